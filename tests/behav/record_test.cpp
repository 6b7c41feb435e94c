// The continuous runtime record and its header operations: the statement
// forms that generated start-up code writes, the zeroing and resetting
// operations, string copies and the dictionary lookup.
#include <cfloat>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Atom.h"
#include "vesk-runt.h"

namespace {

// A fresh block whose bytes are not zero, as generated code gets them from
// new_malloc, so that a field an operation forgets to write shows.
template <class T>
T* garbage() {
  // No constructor runs on the block, so T has to be a plain C record, and the caller releases it
  // with free.
  T* p = static_cast<T*>(new_malloc(sizeof(T)));
  std::memset(static_cast<void*>(p), 0xAB, sizeof(T));
  return p;
}

// A component's continuous block and the record, written the way the code
// generator writes them: a parameter with a two-cell history, a variable
// without history, an atom condition, an expression condition, a global
// variable, an expression node, an influence and the runtime record.
TEST(RecordHeader, GeneratedStatementFormsBuildTheTemplate) {
  std::string name = "room";
  StateVar modeVar("room.mode", {"closed", "open"}, "closed");
  // Made with new, so it is released with delete at the end, unlike the C heap blocks around it.
  Atom* room_mode_open = new Atom(&modeVar, "open", "room.mode=open");

  objet x_1 = (objet)new_malloc(sizeof(s_Objet));
  // Kinds are written as numbers, as generated code does: 0 is OBJ_UNSET, 1 is OBJ_REAL and 2 is
  // OBJ_RANGE, which the checks after the build confirm.
  setObjType(x_1, (objType)1);
  range r_10 = {0.0002, 0, 1, 1};
  setObjRangeVal(x_1, r_10);
  // The array holds pointers and each cell is a block of its own, so the cells have to be freed
  // before the array.
  objet* m_1 = (objet*)new_malloc(2 * sizeof(objet));
  m_1[0] = (objet)new_malloc(sizeof(s_Objet));
  setObjType(m_1[0], (objType)0);
  range r_1h1 = {0, 0, 1, 1};
  setObjRangeVal(m_1[0], r_1h1);
  m_1[1] = (objet)new_malloc(sizeof(s_Objet));
  setObjType(m_1[1], (objType)0);
  range r_1h2 = {0, 0, 1, 1};
  setObjRangeVal(m_1[1], r_1h2);
  objet* o_1 = (objet*)new_malloc(2 * sizeof(objet));
  o_1[0] = (objet)new_malloc(sizeof(s_Objet));
  setObjType(o_1[0], (objType)0);
  range r_1hm3 = {0, 0, 1, 1};
  setObjRangeVal(o_1[0], r_1hm3);
  o_1[1] = (objet)new_malloc(sizeof(s_Objet));
  setObjType(o_1[1], (objType)0);
  range r_1hm4 = {0, 0, 1, 1};
  setObjRangeVal(o_1[1], r_1hm4);
  // calloc starts both alarm histories at zero, so no cell needs a statement of its own.
  long* u_1 = (long*)calloc(2, sizeof(long));
  long* w_1 = (long*)calloc(2, sizeof(long));
  variable Qo = (variable)new_malloc(sizeof(s_Variable));
  // The concatenated string is a temporary that dies at the end of this statement, so nom needs
  // the copy that mkString makes. The variable's nom is freed separately below.
  Qo->nom = mkString((name + ".Qo").c_str());
  Qo->cst = 1;
  Qo->dom = NULL;
  Qo->deter = 0;
  Qo->oldVal = x_1;
  Qo->newVal = NULL;
  Qo->mesVal = NULL;
  // Writes the five alarm and misbehaviour flags together. The block comes from new_malloc, so a
  // field that no statement or reset writes would hold an unknown value.
  resetVarAlarms(Qo);
  Qo->histoMisb = NULL;
  Qo->node = NULL;
  // Gives the length of the four history arrays that follow, which were all allocated with two
  // cells. The length and the arrays have to change together.
  Qo->histoLn = 2;
  Qo->histo = m_1;
  Qo->histoMes = o_1;
  Qo->histoLowAlrm = u_1;
  Qo->histoHighAlrm = w_1;
  Qo->ncd = 0;
  Qo->relCd = NULL;

  objet d_2 = (objet)new_malloc(sizeof(s_Objet));
  setObjType(d_2, (objType)2);
  // The widest finite interval of a double, closed at both ends, stands for a domain without
  // limits.
  range r_20 = {-DBL_MAX, DBL_MAX, 1, 1};
  setObjRangeVal(d_2, r_20);
  objet x_2 = (objet)new_malloc(sizeof(s_Objet));
  setObjType(x_2, (objType)0);
  range r_21 = {0, 0, 1, 1};
  setObjRangeVal(x_2, r_21);
  variable x = (variable)new_malloc(sizeof(s_Variable));
  x->nom = mkString((name + ".x").c_str());
  x->cst = 0;
  x->dom = d_2;
  x->deter = 0;
  x->oldVal = x_2;
  x->newVal = NULL;
  x->mesVal = NULL;
  resetVarAlarms(x);
  x->histoMisb = NULL;
  // The node's contents are not filled in, and the test uses nothing but its address.
  cGraph room_n_2 = (cGraph)new_malloc(sizeof(s_CGraph));
  x->node = room_n_2;
  // The counterpart of the history statements for Qo: it sets the length to 0 and the four arrays
  // to null, so a variable without history needs no allocation.
  resetVarHisto(x);
  x->ncd = 0;
  x->relCd = NULL;

  objet b_0 = (objet)new_malloc(sizeof(s_Objet));
  setObjType(b_0, (objType)1);
  // A real travels as the two-member literal {v, 0}; the flags are zero-filled.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
  range r_b_0 = {0, 0};
#pragma GCC diagnostic pop
  setObjRangeVal(b_0, r_b_0);
  long* lc_0 = (long*)new_malloc(2 * sizeof(long));
  lc_0[0] = 1;
  lc_0[1] = 0;
  gVar f_0 = (gVar)new_malloc(sizeof(s_GVar));
  f_0->tgv = (gVarType)1;
  f_0->uv.var = x;
  f_0->ob = b_0;
  f_0->nex = 0;
  f_0->ex = NULL;
  // Has to equal the number of longs in lc_0, here 2.
  f_0->ncex = 2;
  f_0->cex = lc_0;
  expr s_1 = (expr)new_malloc(sizeof(s_Expr));
  s_1->tex = (exprType)1;
  s_1->gv = f_0;
  s_1->op1 = NULL;
  s_1->op2 = NULL;

  // mkCond returns a zeroed record, so this atom condition needs just its kind, truth and atom;
  // op1 is still null when checked below.
  condition c_7 = mkCond();
  setCondType(c_7, 6);
  setCondCTE(c_7, 0);
  setCondAtom(c_7, room_mode_open);
  long* cle_1 = (long*)new_malloc(1 * sizeof(long));
  cle_1[0] = 0;
  condition c_1 = mkCond();
  // Kind 7 is COND_EXPRESSION, and kind 6 above is COND_ATOM. The expression is reached through e,
  // then gv, then uv.var, which leads back to x.
  setCondType(c_1, 7);
  c_1->op1 = NULL;
  c_1->op2 = NULL;
  c_1->var1 = x;
  // The number 4 is REL_LT, so reordering the opRel values would change what generated code means.
  c_1->opr = (opRel)4;
  c_1->ob = NULL;
  c_1->var2 = NULL;
  c_1->val = (boolean)0;
  c_1->at = NULL;
  c_1->num = 1;
  // Counts the entries of le, one here, and must follow the size of cle_1.
  c_1->nle = 1;
  c_1->le = cle_1;
  c_1->e = s_1;

  // Lives on the stack and is only lent to the influence, so it must outlive i_i1's use and must
  // not be freed.
  enum boolVal t_1[3] = {(boolVal)1, (boolVal)1, (boolVal)1};
  influence i_i1 = (influence)new_malloc(sizeof(s_Influence));
  // Points at a string literal, unlike the variables' nom, so there is nothing to free for it. The
  // same holds for appli.
  i_i1->name = (char*)"R1.i1";
  i_i1->it = (influType)3;
  i_i1->cause = Qo;
  i_i1->effet = x;
  i_i1->cd = c_7;
  i_i1->length_act_cond_hist = 3;
  i_i1->act_cond_array = t_1;

  // The dictionary stores pointers to variables built above, so freeing the array leaves them
  // alive. Its length goes into nvar, which bounds the name lookup.
  variable* dico = (variable*)new_malloc(2 * sizeof(variable));
  dico[0] = Qo;
  dico[1] = x;
  condition* condi = (condition*)new_malloc(2 * sizeof(condition));
  condi[0] = c_7;
  condi[1] = c_1;
  // Not every field of this record is assigned below, so the checks must stay with those that are.
  runtime therm_rt = (runtime)new_malloc(sizeof(s_runtime));
  therm_rt->appli = (char*)"therm";
  therm_rt->num = 0;
  therm_rt->ts = 1;
  therm_rt->nvar = 2;
  therm_rt->dico = dico;
  therm_rt->ncondi = 2;
  therm_rt->condi = condi;
  therm_rt->nmfc = 0;
  therm_rt->mfc = NULL;
  therm_rt->bridgeEvents = NULL;
  // The two lists are embedded in the runtime record and initialised through their addresses; they
  // go away with therm_rt.
  createLeafListvesk(&therm_rt->HSTree);
  createConflictSet(&therm_rt->softConflictListvesk);

  // Values as the runtime reads them.
  EXPECT_EQ(Qo->oldVal->type, OBJ_REAL);
  EXPECT_EQ(Qo->oldVal->val, 0.0002);  // a real lies in the range's lower bound
  EXPECT_EQ(Qo->histo[1]->type, OBJ_UNSET);
  EXPECT_EQ(Qo->histoMes[0]->rng.infClosed, 1);
  // These five flags were never assigned directly, so zeros here show that resetVarAlarms reached
  // all of them.
  for (long* f : {&Qo->lowalarm, &Qo->highalarm, &Qo->lowmisb, &Qo->highmisb, &Qo->misb})
    EXPECT_EQ(*f, 0);
  EXPECT_EQ(x->dom->type, OBJ_RANGE);
  EXPECT_EQ(x->dom->rng.inf, -DBL_MAX);
  EXPECT_EQ(x->dom->rng.sup, DBL_MAX);
  EXPECT_EQ(x->histoLn, 0);
  EXPECT_EQ(x->histo, nullptr);
  EXPECT_EQ(x->histoMes, nullptr);
  EXPECT_EQ(x->histoLowAlrm, nullptr);
  EXPECT_EQ(x->histoHighAlrm, nullptr);
  EXPECT_EQ(f_0->uv.var, x);
  EXPECT_EQ(c_7->type, COND_ATOM);
  EXPECT_EQ(c_7->val, 0);
  EXPECT_EQ(c_7->at, room_mode_open);
  EXPECT_EQ(c_7->op1, nullptr);
  EXPECT_EQ(c_1->type, COND_EXPRESSION);
  EXPECT_EQ(c_1->opr, REL_LT);
  EXPECT_EQ(c_1->e->gv->uv.var, x);
  EXPECT_EQ(i_i1->it, INFL_STATIC);
  EXPECT_EQ(i_i1->act_cond_array[2], BV_TRUE);
  EXPECT_STREQ(therm_rt->dico[1]->nom, "room.x");
  EXPECT_EQ(vk_getVarDico(therm_rt, "room.Qo"), Qo);
  EXPECT_EQ(therm_rt->HSTree.first, nullptr);
  EXPECT_EQ(therm_rt->HSTree.count, 0);
  EXPECT_EQ(therm_rt->softConflictListvesk.last, nullptr);

  // No record frees what it points to, so each block is released by hand. A pointer kept in a
  // record has to be freed before that record, as with x->nom and x.
  free(therm_rt);
  free(condi);
  free(dico);
  free(i_i1);
  free(c_1);
  free(cle_1);
  free(c_7);
  free(s_1);
  free(f_0);
  free(lc_0);
  free(b_0);
  free(x->nom);
  free(x);
  free(room_n_2);
  free(x_2);
  free(d_2);
  free(Qo->nom);
  free(Qo);
  free(w_1);
  free(u_1);
  // Cells first: after free(o_1) or free(m_1) their addresses could no longer be read.
  for (int i = 0; i < 2; ++i) {
    free(o_1[i]);
    free(m_1[i]);
  }
  free(o_1);
  free(m_1);
  free(x_1);
  delete room_mode_open;
}

// setObjRangeVal stores the four members whatever the kind; setObjType
// changes the kind only.
TEST(RecordHeader, RangeValuesAndKinds) {
  struct Case {
    objType kind;
    range r;
  } cases[] = {
      {OBJ_UNSET, {0, 0, 1, 1}},
      {OBJ_REAL, {17, 0, 0, 0}},
      {OBJ_RANGE, {-1.79769e+308, 0, 1, 0}},
      {OBJ_RANGE, {-DBL_MAX, DBL_MAX, 0, 1}},
  };
  for (const Case& c : cases) {
    // Starting from nonzero bytes matters for members that are 0 in the case, such as sup in {17,
    // 0, 0, 0}: a skipped write would otherwise pass.
    objet o = garbage<s_Objet>();
    setObjType(o, c.kind);
    setObjRangeVal(o, c.r);
    EXPECT_EQ(o->type, c.kind);
    EXPECT_EQ(o->rng.inf, c.r.inf);
    EXPECT_EQ(o->rng.sup, c.r.sup);
    EXPECT_EQ(o->rng.infClosed, c.r.infClosed);
    EXPECT_EQ(o->rng.supClosed, c.r.supClosed);
    // val and rng.inf share storage, so this holds for ranges and unset objects too, not just for
    // reals.
    EXPECT_EQ(o->val, c.r.inf);
    setObjType(o, OBJ_REAL);
    EXPECT_EQ(o->rng.sup, c.r.sup);  // the value is left alone
    free(o);
  }
  // The returned object belongs to the caller.
  objet r = mkObjReal(-2.5);
  EXPECT_EQ(r->type, OBJ_REAL);
  EXPECT_EQ(r->val, -2.5);
  free(r);
}

TEST(RecordHeader, MkCondZeroesEveryField) {
  // The null and zero fields are a promise that callers build on when they set just the fields
  // their kind needs.
  condition c = mkCond();
  EXPECT_EQ(c->type, COND_UNSET);
  EXPECT_EQ(c->op1, nullptr);
  EXPECT_EQ(c->op2, nullptr);
  EXPECT_EQ(c->var1, nullptr);
  EXPECT_EQ(c->opr, 0);
  EXPECT_EQ(c->ob, nullptr);
  EXPECT_EQ(c->var2, nullptr);
  EXPECT_EQ(c->val, 0);
  EXPECT_EQ(c->at, nullptr);
  EXPECT_EQ(c->num, 0);
  EXPECT_EQ(c->e, nullptr);
  EXPECT_EQ(c->nle, 0);
  EXPECT_EQ(c->le, nullptr);
  free(c);
}

// setCondCTE writes the truth only: the kind and the links that the kind
// needs survive, whatever order generated code uses.
TEST(RecordHeader, SetCondCTESetsOnlyTheTruth) {
  // A nonzero value is stored as 1: both 5 and -1 give 1. The kinds vary, including unset 0, to
  // show that the result does not depend on them.
  struct Case {
    int kind;
    long value;
    boolean expected;
  } cases[] = {
      {1, 1, 1}, {1, 0, 0}, {1, 5, 1}, {6, 0, 0}, {6, 1, 1}, {0, 1, 1}, {7, -1, 1},
  };
  // Any non-null address will do, since the atom is compared and never dereferenced.
  Atom* atom = reinterpret_cast<Atom*>(&cases[0]);
  for (const Case& k : cases) {
    condition c = mkCond();
    condition operand = mkCond();
    setCondType(c, k.kind);
    setCondAtom(c, atom);
    // The operand, the atom and the number 4 are markers: setCondCTE runs after them and must
    // leave them as they are.
    c->op1 = operand;
    c->num = 4;
    setCondCTE(c, k.value);
    EXPECT_EQ(c->val, k.expected) << "kind " << k.kind << " value " << k.value;
    EXPECT_EQ(c->type, k.kind);
    EXPECT_EQ(c->at, atom);
    EXPECT_EQ(c->op1, operand);
    EXPECT_EQ(c->num, 4);
    free(operand);
    free(c);
  }
}

TEST(RecordHeader, MkStringMakesAnIndependentCopy) {
  // The empty string must give a real block holding the terminator, not null, which is kept for a
  // null source.
  for (const char* s : {"room.x", "", "thermostat.h"}) {
    std::string source = s;
    char* copy = mkString(source.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source.c_str());
    EXPECT_STREQ(copy, s);
    // Overwrites the source in place at the same length, so a copy that shared its buffer would
    // now read as '#' characters.
    source.assign(source.size(), '#');
    EXPECT_STREQ(copy, s);
    copy = static_cast<char*>(realloc(copy, 64));  // the block is the C heap's
    free(copy);
  }
  EXPECT_EQ(mkString(nullptr), nullptr);

  int calls = 0;
  std::string built;
  // Each call changes the text, which shows whether mkString evaluates its argument once. A macro
  // that used it twice would count 2 calls and could copy "room.x2".
  auto next = [&]() -> const char* {
    ++calls;
    built = "room.x" + std::to_string(calls);
    return built.c_str();
  };
  char* once = mkString(next());
  EXPECT_EQ(calls, 1);
  EXPECT_STREQ(once, "room.x1");
  free(once);
}

TEST(RecordHeader, ResetsClearTheirFieldsOnly) {
  variable v = garbage<s_Variable>();
  // nom lies on the stack, so the test frees the variable alone.
  char nom[] = "room.xd";
  v->nom = nom;
  v->cst = 0;
  // Together with nom, a nonzero marker that both resets have to leave alone.
  v->ncd = 2;
  resetVarAlarms(v);
  resetVarHisto(v);
  EXPECT_EQ(v->lowalarm, 0);
  EXPECT_EQ(v->highalarm, 0);
  EXPECT_EQ(v->lowmisb, 0);
  EXPECT_EQ(v->highmisb, 0);
  EXPECT_EQ(v->misb, 0);
  EXPECT_EQ(v->histoLn, 0);
  EXPECT_EQ(v->histo, nullptr);
  EXPECT_EQ(v->histoMes, nullptr);
  EXPECT_EQ(v->histoLowAlrm, nullptr);
  EXPECT_EQ(v->histoHighAlrm, nullptr);
  EXPECT_EQ(v->nom, nom);
  EXPECT_EQ(v->ncd, 2);
  free(v);

  // Both functions share one signature and one contract: clear the list's four fields and return
  // 1, or return 0 for a null list. Garbage memory makes an unwritten field visible.
  for (int (*make)(LISTVESK*) : {createLeafListvesk, createConflictSet}) {
    LISTVESK* l = garbage<LISTVESK>();
    EXPECT_EQ(make(l), 1);
    EXPECT_EQ(l->first, nullptr);
    EXPECT_EQ(l->last, nullptr);
    EXPECT_EQ(l->current, nullptr);
    EXPECT_EQ(l->count, 0);
    free(l);
    EXPECT_EQ(make(nullptr), 0);
  }
}

TEST(RecordHeader, DictionaryLookupGivesTheFirstMatch) {
  // Separate arrays, so a and c are equal text at different addresses, and a is a prefix of b. The
  // lookup therefore has to compare whole strings, not pointers or beginnings.
  char a[] = "room.x", b[] = "room.xd", c[] = "room.x", d[] = "thermostat.h";
  s_Variable vars[4] = {};
  vars[0].nom = a;
  vars[1].nom = b;
  vars[2].nom = c;
  vars[3].nom = d;
  variable dico[4] = {&vars[0], &vars[1], &vars[2], &vars[3]};
  // Zero-filling the record lets the test set just nvar and dico, the two fields it gives the
  // lookup.
  s_runtime rt = {};
  rt.nvar = 4;
  rt.dico = dico;

  struct Case {
    const char* name;
    variable expected;
  } cases[] = {
      {"room.x", &vars[0]},  // two equal names: the first
      {"room.xd", &vars[1]},
      {"thermostat.h", &vars[3]},
      {"room", nullptr},
      {"room.x ", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& k : cases)
    EXPECT_EQ(vk_getVarDico(&rt, k.name), k.expected) << (k.name ? k.name : "(null)");

  // With a count of 0 the lookup must return null without reading the null array.
  s_runtime empty = {};  // a model without variables: count 0, null array
  EXPECT_EQ(vk_getVarDico(&empty, "room.x"), nullptr);
  EXPECT_EQ(vk_getVarDico(nullptr, "room.x"), nullptr);
}

// Fields keep the order that generated literals and readers rely on.
#define O(T, f) offsetof(T, f)

TEST(RecordHeader, FieldsKeepTheirOrder) {
  // Each inner list names one record's fields in the expected order, as byte offsets. A field
  // added to a record has to be entered here at its place to be covered.
  std::vector<std::vector<size_t>> records = {
      {O(range, inf), O(range, sup), O(range, infClosed), O(range, supClosed)},
      {O(s_Condition, type), O(s_Condition, op1), O(s_Condition, op2), O(s_Condition, var1),
       O(s_Condition, opr), O(s_Condition, ob), O(s_Condition, var2), O(s_Condition, val),
       O(s_Condition, at), O(s_Condition, num), O(s_Condition, e), O(s_Condition, nle),
       O(s_Condition, le)},
      {O(s_Variable, nom), O(s_Variable, cst), O(s_Variable, dom), O(s_Variable, deter),
       O(s_Variable, oldVal), O(s_Variable, newVal), O(s_Variable, mesVal),
       O(s_Variable, lowalarm), O(s_Variable, highalarm), O(s_Variable, lowmisb),
       O(s_Variable, highmisb), O(s_Variable, misb), O(s_Variable, histoMisb),
       O(s_Variable, node), O(s_Variable, histoLn), O(s_Variable, histo),
       O(s_Variable, histoMes), O(s_Variable, histoLowAlrm), O(s_Variable, histoHighAlrm),
       O(s_Variable, ncd), O(s_Variable, relCd)},
      {O(s_runtime, appli), O(s_runtime, num), O(s_runtime, ts), O(s_runtime, dts),
       O(s_runtime, twc), O(s_runtime, nvar), O(s_runtime, dico), O(s_runtime, nin),
       O(s_runtime, in), O(s_runtime, inval), O(s_runtime, ndisp), O(s_runtime, disp),
       O(s_runtime, dispinfval), O(s_runtime, dispsupval), O(s_runtime, ndispall),
       O(s_runtime, dispall), O(s_runtime, nmes), O(s_runtime, mes), O(s_runtime, mesval),
       O(s_runtime, lowalarm), O(s_runtime, highalarm), O(s_runtime, lowmisb),
       O(s_runtime, highmisb), O(s_runtime, misb), O(s_runtime, ntemp), O(s_runtime, temp),
       O(s_runtime, nuntemp), O(s_runtime, untemp), O(s_runtime, nifl), O(s_runtime, infl),
       O(s_runtime, condin), O(s_runtime, condout), O(s_runtime, ncg), O(s_runtime, cg),
       O(s_runtime, maxDepth), O(s_runtime, nit), O(s_runtime, iv), O(s_runtime, ngv),
       O(s_runtime, vgv), O(s_runtime, ngc), O(s_runtime, glc), O(s_runtime, inag),
       O(s_runtime, inited), O(s_runtime, runGC), O(s_runtime, cumTime), O(s_runtime, prec),
       O(s_runtime, onlyFaultIso), O(s_runtime, numMisb), O(s_runtime, numOk),
       O(s_runtime, mbVA), O(s_runtime, okVA), O(s_runtime, sfVA), O(s_runtime, oldNumMisb),
       O(s_runtime, oldMisbVarArray), O(s_runtime, numNodesHST), O(s_runtime, HSTree),
       O(s_runtime, softConflictListvesk), O(s_runtime, diagOut), O(s_runtime, ncondi),
       O(s_runtime, condi), O(s_runtime, bridgeEvents), O(s_runtime, bridgeConds),
       O(s_runtime, bridgeTransitions), O(s_runtime, bridgeConflicts), O(s_runtime, ncdc),
       O(s_runtime, cdc), O(s_runtime, nmfc), O(s_runtime, mfc), O(s_runtime, valSpc),
       O(s_runtime, inac)},
  };
  // Comparing neighbours is enough, since strictly rising offsets order the whole list. Fields are
  // reported from 1: i = 1 compares the first two and names field 2.
  for (size_t r = 0; r < records.size(); ++r)
    for (size_t i = 1; i < records[r].size(); ++i)
      EXPECT_LT(records[r][i - 1], records[r][i]) << "record " << r << ", field " << i + 1;
  // Guards the list itself: an entry dropped from the runtime record's row would otherwise leave
  // the order check passing.
  EXPECT_EQ(records[3].size(), 70u);
}

}  // namespace

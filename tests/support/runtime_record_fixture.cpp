// The "tank" record, built the way generated start-up code builds a record,
// and the dump and walks that the copy and release tests compare records by.
#include "runtime_record_fixture.h"
#include "vk_display_history.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>

#include "StateFormula.h"
#include "TrajEl.h"
#include "block_pool.h"
#include "heap_count.h"
#include "vk_release.h"

namespace record_fixture {

namespace {

// Builds one fully populated runtime record by hand and reads it back as text, as a map of owned
// blocks and as lists of links. The small mk helpers each allocate one block, and the TankRecord
// constructor wires them bottom up: variables, global-constraint variables, expressions,
// conditions, influences and graph nodes, then the record that points at them all. Dumper turns
// values into text without printing addresses, while ownedBlocks, internalLinks and sharedPointers
// collect the addresses themselves. These three rely on eachNodeAndCond to reach nodes that
// several parents share. The record points into the fixture's own input and measure arrays, so it
// must be released before the fixture's storage goes away.
objet mkObj(objType t, double l, double u, unsigned char lc, unsigned char uc) {
  objet o = (objet)new_malloc(sizeof(s_Objet));
  setObjType(o, t);
  range r = {l, u, lc, uc};
  setObjRangeVal(o, r);
  return o;
}
// The number is handed over as the lower bound of a range, while Dumper::obj reads a real through
// val, so this relies on val reflecting that bound.
objet real(double v) { return mkObj(OBJ_REAL, v, 0, 1, 1); }
// The flags say whether each bound belongs to the range: (0.9, 1.1, 1, 0) is closed at 0.9 and
// open at 1.1.
objet rangeObj(double l, double u, unsigned char lc = 1, unsigned char uc = 1) {
  return mkObj(OBJ_RANGE, l, u, lc, uc);
}
objet unsetCell() { return mkObj(OBJ_UNSET, 0, 0, 1, 1); }

// Each call returns a separate block, so every array field can own its memory. The caller keeps
// the matching count in step by hand, because the length is not stored with the array.
long* longs(std::initializer_list<long> values) {
  long* a = (long*)new_malloc(values.size() * sizeof(long));
  long i = 0;
  for (long v : values) a[i++] = v;
  return a;
}

// Nothing is stored in the entries here, so the caller has to fill all n of them before the record
// is walked or released.
template <class T>
T* records(long n) {
  return (T*)new_malloc(n * sizeof(T));
}

// A variable of index i at time 10 with a window of n steps.
variable mkVar(const char* name, int i, objet dom, long n, bool measured) {
  // Values encode index and time, so a cell that lands in the wrong place shows up in the dump.
  // For i = 1, oldVal is 110, newVal is 111 and histo runs from 109 down to 104 with n = 6; the
  // measures are 1010, then 1009 down to 1004.
  variable v = (variable)new_malloc(sizeof(s_Variable));
  v->nom = mkString(name);
  v->cst = 0;
  v->dom = dom;
  v->deter = 1;
  v->oldVal = real(value(i, 10));
  v->newVal = real(value(i, 11));
  // Without a measure the current value is a null pointer, but histoMes still gets n unset
  // objects, so both windows have a cell at every index below histoLn.
  v->mesVal = measured ? real(1010) : NULL;
  resetVarAlarms(v);
  v->histoMisb = NULL;
  v->node = NULL;
  v->histoLn = n;
  v->histo = records<objet>(n);
  v->histoMes = records<objet>(n);
  for (long k = 0; k < n; ++k) {
    v->histo[k] = real(value(i, 9 - (int)k));
    v->histoMes[k] = measured ? real(1000 + 9 - k) : unsetCell();
  }
  v->histoLowAlrm = (long*)calloc(n, sizeof(long));
  v->histoHighAlrm = (long*)calloc(n, sizeof(long));
  v->ncd = 0;
  v->relCd = NULL;
  return v;
}

influence mkInfl(const char* name, influType it, variable cause, variable effet, condition cd) {
  // Starts as a first-order influence with a one-entry activation history; callers replace
  // whatever must differ. Cause, effect and condition are links to blocks owned elsewhere, whereas
  // the name, the array and the objects are allocated here for this influence.
  influence f = (influence)new_malloc(sizeof(s_Influence));
  f->name = mkString(name);
  f->it = it;
  f->cause = cause;
  f->effet = effet;
  f->cd = cd;
  f->length_act_cond_hist = 1;
  f->act_cond_array = (boolVal*)new_malloc(sizeof(boolVal));
  f->act_cond_array[0] = BV_TRUE;
  f->gain = real(2);
  f->delinf = 0;
  f->delsup = 1;
  f->tRep = real(3);
  // The coefficients agree with gain 2, tRep 3 and a step of 1: a is exp(-1/3) = 0.71653..., and b
  // is 2 * (1 - a) = 0.56693....
  f->a = real(0.7165313105737893);
  f->b = real(0.5669373788524214);
  f->a2 = real(0);
  f->b2 = real(0);
  // The block comes from new_malloc, so the unused second-order coefficients are nulled
  // explicitly; the dump and the block walk both tell a missing object by its null pointer.
  f->xi = f->w = f->n1 = f->n2 = f->d0 = f->d1 = f->d2 = NULL;
  f->inf_fct = false;
  return f;
}

// The node keeps the arrays it is given without copying them, and ownedBlocks counts them as the
// node's own, so two nodes must not be given the same array.
cGraph mkNode(long ncause, influence* vcause, influType ti, long neffet, influence* veffet) {
  cGraph g = (cGraph)new_malloc(sizeof(s_CGraph));
  g->ncause = ncause;
  g->vcause = vcause;
  g->ti = ti;
  g->neffet = neffet;
  g->veffet = veffet;
  return g;
}

// Keeps ob, ex and cex as passed, so they become blocks of this variable. nex and ncex must equal
// the lengths of the arrays, since the dump reads that many entries.
gVar mkGVar(gVarType t, variable var, objet ob, long nex, long* ex, long ncex, long* cex) {
  gVar g = (gVar)new_malloc(sizeof(s_GVar));
  g->tgv = t;
  // An intermediate carries a number in uv instead of a variable; its creator stores uv.num after
  // this call.
  g->uv.var = var;
  g->ob = ob;
  g->nex = nex;
  g->ex = ex;
  g->ncex = ncex;
  g->cex = cex;
  return g;
}

// Stores plain links, so passing one node or variable to several calls is how the sharing in the
// trees is made.
expr mkExpr(exprType t, gVar gv, expr op1, expr op2) {
  expr x = (expr)new_malloc(sizeof(s_Expr));
  x->tex = t;
  x->gv = gv;
  x->op1 = op1;
  x->op2 = op2;
  return x;
}

// Fields that a caller does not set afterwards keep what mkCond gave them, which matters because
// the dump and the walks read every field whatever the condition type.
condition mkCondition(int type, long num) {
  condition c = mkCond();
  setCondType(c, type);
  c->num = num;
  c->nle = 0;
  return c;
}

}  // namespace

double value(int i, int t) { return 100.0 * i + t; }

TankRecord::TankRecord() : level("tank.level", {"high", "low"}, "low") {
  // Both atoms take the address of level, so level has to exist first; it is a member and is built
  // before this body runs.
  high = new Atom(&level, "high", "tank.level=high");
  low = new Atom(&level, "low", "tank.level=low");
  fill = new Transition(new StateFormula(), new StateFormula(), "Nominal", 0.9, 0.0, false);
  inputs[0] = 1.5;
  measures[0] = 4.25;

  // Variables: an input, a measured and displayed level, a static outflow
  // and a parameter without history.
  variable Qin = mkVar("tank.Qin", QIN, rangeObj(0, 10), 6, false);
  variable h = mkVar("tank.h", H, rangeObj(0, 1000), 6, true);
  h->lowalarm = 1;
  h->misb = 1;
  // The length must equal the record's cumTime, 4, because the dump reads histoMisb with that
  // count and not with histoLn.
  h->histoMisb = longs({0, 1, 0, 1});
  // The low and high windows differ at every set entry, (1,0,0,1,0,0) against (0,1,0,0,1,0), so
  // exchanging the two arrays changes the dump.
  h->histoLowAlrm[0] = 1;
  h->histoLowAlrm[3] = 1;
  h->histoHighAlrm[1] = 1;
  h->histoHighAlrm[4] = 1;
  h->ncd = 2;
  // The entries 0 and 3 match the num of c_cmp and c_or, which is also their position in condi;
  // Qout's single entry 4 matches c_expr in the same way.
  h->relCd = longs({0, 3});
  // Both bounds are open here, so the domain is dumped as ]0,500[ and the closed flags get tested
  // with the value 0 as well as 1.
  variable Qout = mkVar("tank.Qout", QOUT, rangeObj(0, 500, 0, 0), 6, false);
  Qout->ncd = 1;
  Qout->relCd = longs({4});
  // Filled by hand because mkVar would give it a newVal and windows. Each pointer that stays empty
  // is set to NULL, since the walks skip null and would otherwise follow whatever the new block
  // contained.
  variable Kp = (variable)new_malloc(sizeof(s_Variable));
  Kp->nom = mkString("tank.K");
  Kp->cst = 1;
  Kp->dom = NULL;
  Kp->deter = 0;
  Kp->oldVal = real(0.5);
  Kp->newVal = NULL;
  Kp->mesVal = NULL;
  resetVarAlarms(Kp);
  Kp->histoMisb = NULL;
  Kp->node = NULL;
  resetVarHisto(Kp);
  Kp->ncd = 0;
  Kp->relCd = NULL;

  // Global-constraint variables; constants and intermediates outside vgv.
  gVar g_h = mkGVar(GV_VARIABLE, h, rangeObj(0, 1000), 2, longs({1, 0}), 3, longs({2, 0, 1}));
  gVar g_Qin = mkGVar(GV_VARIABLE, Qin, real(1), 0, NULL, 2, longs({1, 0}));
  gVar g_aux = mkGVar(GV_AUXILIARY, NULL, real(3), 0, NULL, 0, NULL);
  gVar c_two = mkGVar(GV_AUXILIARY, NULL, real(2), 0, NULL, 0, NULL);
  gVar inter = mkGVar(GV_INTERMEDIATE, NULL, rangeObj(-1, 1), 0, NULL, 0, NULL);
  // Replaces the null variable that mkGVar stored. The dump selects the uv member by tgv, so the
  // type and the member written here must go together.
  inter->uv.num = 7;
  gVar c_five = mkGVar(GV_AUXILIARY, NULL, real(5), 0, NULL, 0, NULL);
  gVar g_Qout = mkGVar(GV_VARIABLE, Qout, real(0), 0, NULL, 0, NULL);

  // Expression trees: S = Qin - h is shared by both conditions as
  // constraints; cdc[1] is also a mapping-function expression; the
  // constant 2 is one global-constraint variable under two nodes.
  expr leafQin = mkExpr(EX_LEAF, g_Qin, NULL, NULL);
  expr leafH = mkExpr(EX_LEAF, g_h, NULL, NULL);
  expr two = mkExpr(EX_CONSTANT, c_two, NULL, NULL);
  // The tree is reached from three places: C0, C1 and, further down, the e field of c_expr.
  // Releasing it once per parent would free the same blocks several times.
  expr S = mkExpr(EX_MINUS, inter, leafQin, leafH);
  expr C0 = mkExpr(EX_PLUS, g_h, S, two);
  expr C1 = mkExpr(EX_NEGATE, g_h, S, NULL);
  expr two2 = mkExpr(EX_CONSTANT, c_two, NULL, NULL);
  // Multiplies Qin by (aux + 2). It reuses leafQin, so a node is shared between the glc and cdc
  // lists too, and its inner sum has no global-constraint variable, which exercises a null gv.
  expr G0 = mkExpr(EX_TIMES, g_h, leafQin, mkExpr(EX_PLUS, NULL, mkExpr(EX_LEAF, g_aux, NULL, NULL), two2));
  expr M0 = mkExpr(EX_CONSTANT, c_five, NULL, NULL);
  expr M2 = mkExpr(EX_LEAF, g_Qout, NULL, NULL);

  // Conditions: h > 2 is an operand of the and and of the or; the or's
  // second operand (h <= Qin) is not in condi.
  condition c_cmp = mkCondition(COND_COMPARISON, 0);
  c_cmp->var1 = h;
  c_cmp->opr = REL_GT;
  c_cmp->ob = real(2);
  c_cmp->val = 1;
  c_cmp->nle = 1;
  c_cmp->le = longs({0});
  condition c_atom = mkCondition(COND_ATOM, 1);
  setCondAtom(c_atom, high);
  c_atom->val = 1;
  condition c_and = mkCondition(COND_AND, 2);
  c_and->op1 = c_cmp;
  c_and->op2 = c_atom;
  // Its num is one past the last condi position, 4. The walk finds it through c_or's op2, so a
  // copy or release that went through condi alone would miss it.
  condition c_le = mkCondition(COND_COMPARISON, 5);
  c_le->var1 = h;
  c_le->opr = REL_LE;
  c_le->var2 = Qin;
  condition c_or = mkCondition(COND_OR, 3);
  c_or->op1 = c_cmp;
  c_or->op2 = c_le;
  c_or->val = 1;
  condition c_expr = mkCondition(COND_EXPRESSION, 4);
  c_expr->var1 = Qout;
  c_expr->opr = REL_IN;
  c_expr->e = S;
  setCondAtom(c_expr, low);
  c_expr->nle = 2;
  c_expr->le = longs({0, 1});

  influence i_fill = mkInfl("tank.i_fill", INFL_DYNAMIC, Qin, h, c_and);
  // mkInfl has already allocated a one-entry array, so that block is freed before the pointer is
  // replaced. The length and the array must change together, as the dump prints
  // length_act_cond_hist entries.
  free(i_fill->act_cond_array);
  i_fill->length_act_cond_hist = 3;
  i_fill->act_cond_array = (boolVal*)new_malloc(3 * sizeof(boolVal));
  i_fill->act_cond_array[0] = BV_TRUE;
  i_fill->act_cond_array[1] = BV_TRUE;
  i_fill->act_cond_array[2] = BV_FALSE;
  i_fill->inf_fct = true;
  influence i_out = mkInfl("tank.i_out", INFL_DYNAMIC2, h, Qout, NULL);
  // The gain object from mkInfl is released first, otherwise it would leak and upset the byte
  // balances; the new gain is a half-open range instead of a real.
  free(i_out->gain);
  i_out->gain = rangeObj(0.9, 1.1, 1, 0);
  i_out->delsup = 2;
  i_out->xi = real(0.5);
  i_out->w = real(2);
  i_out->n1 = real(0);
  i_out->n2 = real(1);
  i_out->d0 = real(1);
  i_out->d1 = real(2);
  i_out->d2 = real(4);

  // The same influence sits in two arrays because the node of its cause and the node of its effect
  // each own their array; the influence itself belongs to the record's infl.
  influence* v_fill = records<influence>(1);
  v_fill[0] = i_fill;
  influence* v_fill2 = records<influence>(1);
  v_fill2[0] = i_fill;
  influence* v_out = records<influence>(1);
  v_out[0] = i_out;
  influence* v_out2 = records<influence>(1);
  v_out2[0] = i_out;
  // A node without causes has a null vcause and a zero count, and a node without effects mirrors
  // that in veffet, so both empty sides occur in the graph.
  cGraph n_Qin = mkNode(0, NULL, (influType)0, 1, v_fill);
  cGraph n_h = mkNode(1, v_fill2, INFL_DYNAMIC, 1, v_out);
  cGraph n_Qout = mkNode(1, v_out2, INFL_DYNAMIC2, 0, NULL);
  // These links must point at nodes that are also in cg, as the dump prints their position there:
  // 0, 1 and 2 for the three nodes, and -1 for tank.K, which has none.
  Qin->node = n_Qin;
  h->node = n_h;
  Qout->node = n_Qout;

  initVar iv0 = (initVar)new_malloc(sizeof(s_InitVar));
  iv0->var = h;
  iv0->val = real(5);

  // The block is raw memory, so a field added to the record needs an assignment here before the
  // dump, the walks or freeRuntime read it.
  rt = (runtime)new_malloc(sizeof(s_runtime));
  rt->appli = mkString("tank");
  rt->num = 0;
  rt->ts = 1;
  rt->dts = 0;
  rt->twc = 300;
  rt->nvar = 4;
  // Positions must follow the enum, because mkVar derived each variable's values from the same
  // index.
  rt->dico = records<variable>(4);
  rt->dico[QIN] = Qin;
  rt->dico[H] = h;
  rt->dico[QOUT] = Qout;
  rt->dico[K] = Kp;
  rt->nin = 1;
  rt->in = records<variable>(1);
  rt->in[0] = Qin;
  // Points into this fixture object, as mesval does further down, so the array is not a block of
  // the record; ownedBlocks leaves it out and sharedPointers lists it.
  rt->inval = inputs;
  rt->ndisp = 2;
  rt->disp = records<variable>(2);
  rt->disp[0] = h;
  rt->disp[1] = Qout;
  // The bounds sit around the current values: h has exactly 110 on both sides, and Qout's value of
  // 210 lies between 209.5 and 210.5.
  rt->dispinfval = records<double>(2);
  rt->dispinfval[0] = 110;
  rt->dispinfval[1] = 209.5;
  rt->dispsupval = records<double>(2);
  rt->dispsupval[0] = 110;
  rt->dispsupval[1] = 210.5;
  // A row holds 2 * ndisp = 4 numbers, so 8 stands for two rows. The width passed to vk_dispPut
  // has to be the one that history() later passes to vk_dispAt.
  rt->ndispall = 8;
  rt->dispall = nullptr;
  vk_dispPut(&rt->dispall, 4, 0, 101);
  vk_dispPut(&rt->dispall, 4, 1, 102);
  rt->nmes = 1;
  rt->mes = records<variable>(1);
  rt->mes[0] = h;
  rt->mesval = measures;
  // One entry per measured variable, with the same flags as h itself: low alarm and misbehaviour
  // are 1, the other three are 0.
  rt->lowalarm = longs({1});
  rt->highalarm = longs({0});
  rt->lowmisb = longs({0});
  rt->highmisb = longs({0});
  rt->misb = longs({1});
  rt->ntemp = 2;
  rt->temp = records<variable>(2);
  rt->temp[0] = Qin;
  rt->temp[1] = h;
  rt->nuntemp = 1;
  rt->untemp = records<variable>(1);
  rt->untemp[0] = Qout;
  rt->nifl = 2;
  rt->infl = records<influence>(2);
  rt->infl[0] = i_fill;
  rt->infl[1] = i_out;
  rt->condin = longs({1, 1});
  rt->condout = longs({1, 1});
  rt->ncg = 3;
  rt->cg = records<cGraph>(3);
  rt->cg[0] = n_Qin;
  rt->cg[1] = n_h;
  rt->cg[2] = n_Qout;
  rt->maxDepth = 1;
  rt->nit = 1;
  rt->iv = records<initVar>(1);
  rt->iv[0] = iv0;
  // Three of the seven global-constraint variables are listed. The constants 2 and 5, the
  // intermediate and the one for Qout are reached through expression nodes alone, which makes them
  // the nodes' own.
  rt->ngv = 3;
  rt->vgv = records<gVar>(3);
  rt->vgv[0] = g_h;
  rt->vgv[1] = g_Qin;
  rt->vgv[2] = g_aux;
  rt->ngc = 1;
  rt->glc = records<expr>(1);
  rt->glc[0] = G0;
  // One entry per glc expression, whereas valSpc and inac at the end have one per cdc expression;
  // the dump uses ngc and ncdc as their lengths.
  rt->inag = longs({0});
  rt->inited = 1;
  rt->runGC = 1;
  rt->cumTime = 4;
  rt->prec = 0.01;
  rt->onlyFaultIso = 0;
  rt->numMisb = 0;
  rt->numOk = 0;
  rt->mbVA = NULL;
  rt->okVA = NULL;
  rt->sfVA = NULL;
  rt->oldNumMisb = 0;
  rt->oldMisbVarArray = NULL;
  rt->numNodesHST = 0;
  // Both lists are stored inside the record and not behind pointers, so they are initialised in
  // place and the dump can read their count directly.
  createLeafListvesk(&rt->HSTree);
  createConflictSet(&rt->softConflictListvesk);
  rt->diagOut = mkString("[{tank.i_fill,0,((tank.h > 2))}]");
  // Each condition's num equals its position here, so the order of these entries and the numbers
  // given to mkCondition must change together.
  rt->ncondi = 5;
  rt->condi = records<condition>(5);
  rt->condi[0] = c_cmp;
  rt->condi[1] = c_atom;
  rt->condi[2] = c_and;
  rt->condi[3] = c_or;
  rt->condi[4] = c_expr;
  // The containers are made with new because they need constructors, unlike the new_malloc blocks.
  // The record owns the containers, but the atoms inside belong to the fixture.
  rt->bridgeEvents = new std::multimap<bool, Atom*, eqbool>();
  rt->bridgeEvents->insert(std::make_pair(true, high));
  rt->bridgeEvents->insert(std::make_pair(false, low));
  rt->bridgeConds = new std::multimap<bool, Atom*, eqbool>();
  rt->bridgeConds->insert(std::make_pair(true, low));
  rt->bridgeTransitions = new std::vector<Transition*>(1, fill);
  rt->bridgeConflicts = new std::vector<std::vector<Atom*>*>();
  // Each conflict group is a vector on the heap in its own right, so a copy needs new groups while
  // the atoms inside them stay shared.
  rt->bridgeConflicts->push_back(new std::vector<Atom*>{high, low});
  rt->ncdc = 2;
  rt->cdc = records<expr>(2);
  rt->cdc[0] = C0;
  rt->cdc[1] = C1;
  rt->nmfc = 3;
  rt->mfc = records<expr>(3);
  rt->mfc[0] = M0;
  rt->mfc[1] = C1;
  rt->mfc[2] = M2;
  rt->valSpc = longs({1, 0});
  rt->inac = longs({0, 0});
}

TankRecord::~TankRecord() {
  // The record goes first, while the atoms and the transition its containers point to still exist.
  // They are deleted here afterwards, so freeRuntime must leave them alone. level is a member and
  // outlives both atoms that refer to it.
  freeRuntime(rt);
  delete fill;
  delete high;
  delete low;
}

// ---- Dump ------------------------------------------------------------------

namespace {

// Borrows the record and changes nothing in it. The record is kept as a member because naming a
// global-constraint variable needs a lookup in vgv.
class Dumper {
 public:
  explicit Dumper(const s_runtime* r) : rt(r) {}

  // Seventeen significant digits are enough to tell any two different finite doubles apart. An
  // unset cell from unsetCell prints as u[0,0], which keeps it distinct from the range [0,0]; a
  // null pointer prints as a dash.
  std::string obj(const s_Objet* o) const {
    if (o == nullptr) return "-";
    char buf[160];
    switch (o->type) {
      case OBJ_REAL:
        std::snprintf(buf, sizeof buf, "%.17g", o->val);
        break;
      case OBJ_WORD:
        std::snprintf(buf, sizeof buf, "w%d", o->word);
        break;
      default:
        std::snprintf(buf, sizeof buf, "%s%c%.17g,%.17g%c", o->type == OBJ_UNSET ? "u" : "",
                      o->rng.infClosed ? '[' : ']', o->rng.inf, o->rng.sup, o->rng.supClosed ? ']' : '[');
    }
    return buf;
  }

  // A null array prints as null and an existing array with no entries as (), so a copy that turns
  // one into the other is noticed.
  static std::string longs(const long* a, long n) {
    if (a == nullptr) return "null";
    std::string s = "(";
    for (long i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(a[i]);
    return s + ")";
  }

  // The display history read as one array of its run's rows.
  static std::string history(const s_runtime* rt) {
    std::vector<double> v;
    // Reads through vk_dispAt with the row width, so the text depends on the values by position
    // and not on how the history is stored.
    for (long at = 0; at < rt->ndispall; ++at) v.push_back(vk_dispAt(rt->dispall, 2 * rt->ndisp, at));
    return doubles(v.data(), static_cast<long>(v.size()));
  }
  static std::string doubles(const double* a, long n) {
    if (a == nullptr) return "null";
    std::ostringstream s;
    s.precision(17);
    s << "(";
    for (long i = 0; i < n; ++i) s << (i ? "," : "") << a[i];
    s << ")";
    return s.str();
  }

  static std::string var(const s_Variable* v) { return v == nullptr ? "-" : v->nom; }

  static std::string vars(s_Variable* const* a, long n) {
    if (a == nullptr) return "null";
    std::string s = "(";
    for (long i = 0; i < n; ++i) s += (i ? "," : "") + var(a[i]);
    return s + ")";
  }

  // Compares addresses, not contents. The result is -1 for a null array or an absent pointer,
  // which is how a variable without a node appears in the dump.
  template <class T>
  static long indexIn(T* const* a, long n, const T* p) {
    for (long i = 0; a != nullptr && i < n; ++i)
      if (a[i] == p) return i;
    return -1;
  }

  std::string infls(s_Influence* const* a, long n) const {
    if (a == nullptr) return "null";
    std::string s = "(";
    for (long i = 0; i < n; ++i) s += (i ? "," : "") + (a[i] ? std::string(a[i]->name) : "-");
    return s + ")";
  }

  // An entry of vgv is written by position and anything else in full after own. A copy that
  // duplicated a vgv entry under a node, instead of linking to its own vgv, would therefore print
  // own{...} where the origin prints vgv0.
  std::string gvar(const s_GVar* g) const {
    if (g == nullptr) return "-";
    long i = indexIn(rt->vgv, rt->ngv, g);
    if (i >= 0) return "vgv" + std::to_string(i);
    return "own" + gvarBody(g);
  }

  std::string gvarBody(const s_GVar* g) const {
    // The member of uv that may be read depends on tgv. For the remaining types a set variable
    // prints as a question mark, since an address would differ between two equal records.
    std::string uv = g->tgv == GV_VARIABLE       ? var(g->uv.var)
                     : g->tgv == GV_INTERMEDIATE ? std::to_string(g->uv.num)
                                                 : (g->uv.var ? "?" : "-");
    return "{" + std::to_string(g->tgv) + " " + uv + " " + obj(g->ob) + " " + std::to_string(g->nex) + longs(g->ex, g->nex) +
           " " + std::to_string(g->ncex) + longs(g->cex, g->ncex) + "}";
  }

  // A shared node is written out again under each parent, so the text shows its values but not
  // that it is shared; ownedBlocks, keyed by address, shows that. The recursion needs trees
  // without cycles.
  std::string ex(const s_Expr* x) const {
    if (x == nullptr) return "-";
    return "(" + std::to_string(x->tex) + " " + gvar(x->gv) + " " + ex(x->op1) + " " + ex(x->op2) + ")";
  }

  // Operands are expanded in place, so c_cmp appears inside both the and and the or. The atom is
  // written by id, and var1 and var2 by name.
  std::string cond(const s_Condition* c) const {
    if (c == nullptr) return "-";
    return "{" + std::to_string(c->type) + " #" + std::to_string(c->num) + " " + var(c->var1) + " " +
           std::to_string(c->opr) + " " + obj(c->ob) + " " + var(c->var2) + " val" + std::to_string(c->val) +
           " at=" + (c->at ? c->at->id : "-") + " le" + std::to_string(c->nle) + longs(c->le, c->nle) +
           " e=" + ex(c->e) + " op1=" + cond(c->op1) + " op2=" + cond(c->op2) + "}";
  }

  std::string objs(s_Objet* const* a, long n) const {
    if (a == nullptr) return "null";
    std::string s = "(";
    for (long i = 0; i < n; ++i) s += (i ? "," : "") + obj(a[i]);
    return s + ")";
  }

  static std::string atoms(const std::multimap<bool, Atom*, eqbool>* m) {
    if (m == nullptr) return "null";
    std::string s = "(";
    for (const auto& e : *m) s += std::string(e.first ? "+" : "-") + e.second->id + " ";
    return s + ")";
  }

  // Loops run on the record's counters without testing the arrays they index, so a count above
  // zero needs a real array behind it. Keep one fixed order of fields, as callers compare whole
  // strings.
  std::string all() const {
    std::ostringstream o;
    o.precision(17);
    o << "appli=" << (rt->appli ? rt->appli : "-") << " ts=" << rt->ts << " dts=" << rt->dts << " twc=" << rt->twc
      << "\n";
    for (long i = 0; i < rt->nvar; ++i) {
      const s_Variable* v = rt->dico[i];
      o << "var " << v->nom << " cst=" << v->cst << " dom=" << obj(v->dom) << " deter=" << v->deter
        << " old=" << obj(v->oldVal) << " new=" << obj(v->newVal) << " mes=" << obj(v->mesVal) << " alarms="
        << v->lowalarm << v->highalarm << v->lowmisb << v->highmisb << v->misb
        << " histoMisb=" << longs(v->histoMisb, rt->cumTime) << " node=" << indexIn(rt->cg, rt->ncg, v->node)
        << " histoLn=" << v->histoLn << " histo=" << objs(v->histo, v->histoLn)
        << " histoMes=" << objs(v->histoMes, v->histoLn) << " low=" << longs(v->histoLowAlrm, v->histoLn)
        << " high=" << longs(v->histoHighAlrm, v->histoLn) << " relCd=" << longs(v->relCd, v->ncd) << "\n";
    }
    o << "in=" << vars(rt->in, rt->nin) << " inval=" << doubles(rt->inval, rt->nin) << "\n";
    o << "disp=" << vars(rt->disp, rt->ndisp) << " inf=" << doubles(rt->dispinfval, rt->ndisp)
      << " sup=" << doubles(rt->dispsupval, rt->ndisp) << " dispall=" << history(rt) << "\n";
    o << "mes=" << vars(rt->mes, rt->nmes) << " mesval=" << doubles(rt->mesval, rt->nmes)
      << " alarms=" << longs(rt->lowalarm, rt->nmes) << longs(rt->highalarm, rt->nmes)
      << longs(rt->lowmisb, rt->nmes) << longs(rt->highmisb, rt->nmes) << longs(rt->misb, rt->nmes) << "\n";
    o << "temp=" << vars(rt->temp, rt->ntemp) << " untemp=" << vars(rt->untemp, rt->nuntemp)
      << " maxDepth=" << rt->maxDepth << "\n";
    for (long i = 0; i < rt->nifl; ++i) {
      const s_Influence* f = rt->infl[i];
      o << "infl " << f->name << " it=" << f->it << " " << var(f->cause) << "->" << var(f->effet)
        << " cd=" << cond(f->cd) << " act=";
      for (long k = 0; k < f->length_act_cond_hist; ++k) o << f->act_cond_array[k];
      o << " gain=" << obj(f->gain) << " del=" << f->delinf << "," << f->delsup;
      for (const s_Objet* x : {f->tRep, f->a, f->b, f->a2, f->b2, f->xi, f->w, f->n1, f->n2, f->d0, f->d1, f->d2})
        o << " " << obj(x);
      o << " fct=" << f->inf_fct << "\n";
    }
    o << "condin=" << longs(rt->condin, rt->nifl) << " condout=" << longs(rt->condout, rt->nifl) << "\n";
    for (long i = 0; i < rt->ncg; ++i) {
      const s_CGraph* g = rt->cg[i];
      o << "node" << i << " " << g->ncause << infls(g->vcause, g->ncause) << " ti=" << g->ti << " " << g->neffet
        << infls(g->veffet, g->neffet) << "\n";
    }
    for (long i = 0; i < rt->nit; ++i) o << "iv " << var(rt->iv[i]->var) << "=" << obj(rt->iv[i]->val) << "\n";
    for (long i = 0; i < rt->ngv; ++i) o << "vgv" << i << gvarBody(rt->vgv[i]) << "\n";
    for (long i = 0; i < rt->ngc; ++i) o << "glc" << i << ex(rt->glc[i]) << "\n";
    // For the misbehaviour arrays mbVA, okVA and sfVA the text records just whether they are set,
    // because their addresses would differ between a record and its copy.
    o << "inag=" << longs(rt->inag, rt->ngc) << " inited=" << rt->inited << " runGC=" << rt->runGC
      << " cumTime=" << rt->cumTime << " prec=" << rt->prec << " onlyFaultIso=" << rt->onlyFaultIso
      << " numMisb=" << rt->numMisb << " numOk=" << rt->numOk << " mbVA=" << (rt->mbVA != nullptr)
      << " okVA=" << (rt->okVA != nullptr) << " sfVA=" << (rt->sfVA != nullptr) << " oldNumMisb=" << rt->oldNumMisb
      << " oldMisb=" << vars(rt->oldMisbVarArray, rt->oldNumMisb) << " numNodesHST=" << rt->numNodesHST
      << " HSTree=" << rt->HSTree.count << " soft=" << rt->softConflictListvesk.count << "\n";
    o << "diagOut=" << (rt->diagOut ? rt->diagOut : "null") << "\n";
    for (long i = 0; i < rt->ncondi; ++i) o << "condi" << i << cond(rt->condi[i]) << "\n";
    o << "events=" << atoms(rt->bridgeEvents) << " conds=" << atoms(rt->bridgeConds) << " transitions=";
    if (rt->bridgeTransitions == nullptr)
      o << "null";
    else
      for (const Transition* t : *rt->bridgeTransitions) o << t->type << "#" << t->trans_id << " ";
    o << " conflicts=";
    if (rt->bridgeConflicts == nullptr)
      o << "null";
    else
      for (const auto* g : *rt->bridgeConflicts) {
        o << "{";
        for (const Atom* a : *g) o << a->id << " ";
        o << "}";
      }
    o << "\n";
    for (long i = 0; i < rt->ncdc; ++i) o << "cdc" << i << ex(rt->cdc[i]) << "\n";
    for (long i = 0; i < rt->nmfc; ++i) o << "mfc" << i << ex(rt->mfc[i]) << "\n";
    o << "valSpc=" << longs(rt->valSpc, rt->ncdc) << " inac=" << longs(rt->inac, rt->ncdc) << "\n";
    return o.str();
  }

 private:
  const s_runtime* rt;
};

// Calls visit on every expression node and condition of rt, each once.
void eachNodeAndCond(const s_runtime* rt, const std::function<void(const s_Expr*)>& onExpr,
                     const std::function<void(const s_Condition*)>& onCond) {
  // Keyed by address and used for both kinds of object. In the tank record it reduces the many
  // paths to 12 expression nodes and 6 conditions.
  std::set<const void*> seen;
  // Held in a std::function so that the lambda can call itself by reference. A node already seen
  // ends the descent: S is entered through C0 and skipped under C1 and c_expr. Children are read
  // after the callback, so a callback must not free its node.
  std::function<void(const s_Expr*)> walkExpr = [&](const s_Expr* x) {
    if (x == nullptr || !seen.insert(x).second) return;
    onExpr(x);
    walkExpr(x->op1);
    walkExpr(x->op2);
  };
  std::function<void(const s_Condition*)> walkCond = [&](const s_Condition* c) {
    if (c == nullptr || !seen.insert(c).second) return;
    onCond(c);
    walkExpr(c->e);
    walkCond(c->op1);
    walkCond(c->op2);
  };
  for (long i = 0; rt->glc && i < rt->ngc; ++i) walkExpr(rt->glc[i]);
  for (long i = 0; rt->cdc && i < rt->ncdc; ++i) walkExpr(rt->cdc[i]);
  for (long i = 0; rt->mfc && i < rt->nmfc; ++i) walkExpr(rt->mfc[i]);
  for (long i = 0; rt->condi && i < rt->ncondi; ++i) walkCond(rt->condi[i]);
  // Influence conditions are roots as well, because nothing obliges them to be listed in condi.
  for (long i = 0; rt->infl && i < rt->nifl; ++i) walkCond(rt->infl[i]->cd);
}

bool inVgv(const s_runtime* rt, const s_GVar* g) {
  for (long i = 0; rt->vgv && i < rt->ngv; ++i)
    if (rt->vgv[i] == g) return true;
  return false;
}

}  // namespace

// The Dumper is a temporary; the returned string is independent of the record and can be kept
// after the record is released.
std::string dump(const s_runtime* rt) { return Dumper(rt).all(); }

std::map<const void*, std::string> ownedBlocks(const s_runtime* rt) {
  std::map<const void*, std::string> b;
  // Null pointers are dropped, and a block reached by several paths keeps one entry with the last
  // description given, so the map's size is the number of distinct blocks.
  auto add = [&b](const void* p, const std::string& what) {
    if (p != nullptr) b[p] = what;
  };
  add(rt, "record");
  add(rt->appli, "appli");
  add(rt->diagOut, "diagOut");
  // inval and mesval are missing on purpose of ownership: they are the host's arrays. An array
  // added to the record has to be entered here as well, or the walk will not report it.
  const std::pair<const void*, const char*> arrays[] = {
      {rt->dico, "dico"},         {rt->in, "in"},
      {rt->disp, "disp"},         {rt->dispinfval, "dispinfval"},
      {rt->dispsupval, "dispsupval"}, {rt->dispall, "dispall"},
      {rt->mes, "mes"},           {rt->lowalarm, "lowalarm"},
      {rt->highalarm, "highalarm"}, {rt->lowmisb, "lowmisb"},
      {rt->highmisb, "highmisb"}, {rt->misb, "misb"},
      {rt->temp, "temp"},         {rt->untemp, "untemp"},
      {rt->infl, "infl"},         {rt->condin, "condin"},
      {rt->condout, "condout"},   {rt->cg, "cg"},
      {rt->iv, "iv"},             {rt->vgv, "vgv"},
      {rt->glc, "glc"},           {rt->inag, "inag"},
      {rt->oldMisbVarArray, "oldMisbVarArray"}, {rt->condi, "condi"},
      {rt->cdc, "cdc"},           {rt->mfc, "mfc"},
      {rt->valSpc, "valSpc"},     {rt->inac, "inac"},
      {rt->bridgeEvents, "bridgeEvents"}, {rt->bridgeConds, "bridgeConds"},
      {rt->bridgeTransitions, "bridgeTransitions"}, {rt->bridgeConflicts, "bridgeConflicts"}};
  for (const auto& a : arrays) add(a.first, a.second);
  if (rt->bridgeConflicts)
    for (const auto* g : *rt->bridgeConflicts) add(g, "conflict group");
  for (long i = 0; rt->dico && i < rt->nvar; ++i) {
    const s_Variable* v = rt->dico[i];
    // The name prefixes every description of the variable's blocks, so nom must not be null here.
    std::string n = v->nom;
    add(v, n);
    add(v->nom, n + ".nom");
    add(v->dom, n + ".dom");
    add(v->oldVal, n + ".oldVal");
    add(v->newVal, n + ".newVal");
    add(v->mesVal, n + ".mesVal");
    add(v->histoMisb, n + ".histoMisb");
    add(v->histo, n + ".histo");
    add(v->histoMes, n + ".histoMes");
    for (long k = 0; v->histo && k < v->histoLn; ++k) add(v->histo[k], n + ".histo[" + std::to_string(k) + "]");
    for (long k = 0; v->histoMes && k < v->histoLn; ++k)
      add(v->histoMes[k], n + ".histoMes[" + std::to_string(k) + "]");
    add(v->histoLowAlrm, n + ".histoLowAlrm");
    add(v->histoHighAlrm, n + ".histoHighAlrm");
    add(v->relCd, n + ".relCd");
  }
  for (long i = 0; rt->infl && i < rt->nifl; ++i) {
    const s_Influence* f = rt->infl[i];
    std::string n = f->name;
    add(f, n);
    add(f->name, n + ".name");
    add(f->act_cond_array, n + ".act_cond_array");
    // The number advances for null objects too, so it names the same coefficient in every
    // influence: object0 is the gain, object6 is xi and object12 is d2.
    int k = 0;
    for (const s_Objet* x : {f->gain, f->tRep, f->a, f->b, f->a2, f->b2, f->xi, f->w, f->n1, f->n2, f->d0, f->d1, f->d2})
      add(x, n + ".object" + std::to_string(k++));
  }
  for (long i = 0; rt->cg && i < rt->ncg; ++i) {
    add(rt->cg[i], "node" + std::to_string(i));
    add(rt->cg[i]->vcause, "node" + std::to_string(i) + ".vcause");
    add(rt->cg[i]->veffet, "node" + std::to_string(i) + ".veffet");
  }
  for (long i = 0; rt->iv && i < rt->nit; ++i) {
    add(rt->iv[i], "iv" + std::to_string(i));
    add(rt->iv[i]->val, "iv" + std::to_string(i) + ".val");
  }
  // The variable in uv is not added, since it belongs to dico and is merely linked from here.
  auto addGVar = [&](const s_GVar* g, const std::string& n) {
    add(g, n);
    add(g->ob, n + ".ob");
    add(g->ex, n + ".ex");
    add(g->cex, n + ".cex");
  };
  for (long i = 0; rt->vgv && i < rt->ngv; ++i) addGVar(rt->vgv[i], "vgv" + std::to_string(i));
  eachNodeAndCond(
      rt,
      [&](const s_Expr* x) {
        add(x, "expr node");
        // Entries of vgv were added above under their position; this test keeps their names from
        // being replaced. The constant 2 sits under two nodes but still gets one entry.
        if (x->gv && !inVgv(rt, x->gv)) addGVar(x->gv, "node gvar");
      },
      [&](const s_Condition* c) {
        add(c, "condition #" + std::to_string(c->num));
        add(c->ob, "condition.ob");
        add(c->le, "condition.le");
      });
  return b;
}

// In the tank record every target collected here is also a key of ownedBlocks, so a link of a copy
// that still leads to the origin can be found by looking it up in the copy's map. Repeated targets
// are kept, one entry per link.
std::vector<std::pair<std::string, const void*>> internalLinks(const s_runtime* rt) {
  std::vector<std::pair<std::string, const void*>> l;
  auto add = [&l](const std::string& what, const void* p) {
    if (p != nullptr) l.emplace_back(what, p);
  };
  const std::pair<s_Variable* const*, long> roles[] = {
      {rt->in, rt->nin}, {rt->disp, rt->ndisp}, {rt->mes, rt->nmes}, {rt->temp, rt->ntemp}, {rt->untemp, rt->nuntemp}};
  for (const auto& r : roles)
    for (long i = 0; r.first && i < r.second; ++i) add("role entry", r.first[i]);
  for (long i = 0; rt->dico && i < rt->nvar; ++i) add(std::string(rt->dico[i]->nom) + ".node", rt->dico[i]->node);
  for (long i = 0; rt->infl && i < rt->nifl; ++i) {
    add("influence cause", rt->infl[i]->cause);
    add("influence effet", rt->infl[i]->effet);
    add("influence cd", rt->infl[i]->cd);
  }
  for (long i = 0; rt->cg && i < rt->ncg; ++i) {
    for (long k = 0; rt->cg[i]->vcause && k < rt->cg[i]->ncause; ++k) add("vcause entry", rt->cg[i]->vcause[k]);
    for (long k = 0; rt->cg[i]->veffet && k < rt->cg[i]->neffet; ++k) add("veffet entry", rt->cg[i]->veffet[k]);
  }
  for (long i = 0; rt->iv && i < rt->nit; ++i) add("iv var", rt->iv[i]->var);
  for (long i = 0; rt->vgv && i < rt->ngv; ++i)
    if (rt->vgv[i]->tgv == GV_VARIABLE) add("vgv var", rt->vgv[i]->uv.var);
  for (long i = 0; rt->glc && i < rt->ngc; ++i) add("glc entry", rt->glc[i]);
  for (long i = 0; rt->cdc && i < rt->ncdc; ++i) add("cdc entry", rt->cdc[i]);
  for (long i = 0; rt->mfc && i < rt->nmfc; ++i) add("mfc entry", rt->mfc[i]);
  for (long i = 0; rt->condi && i < rt->ncondi; ++i) add("condi entry", rt->condi[i]);
  eachNodeAndCond(
      rt,
      [&](const s_Expr* x) {
        add("expr gv", x->gv);
        add("expr op1", x->op1);
        add("expr op2", x->op2);
        // For a variable listed in vgv this repeats a link taken above, but for one owned by a
        // node, such as Qout's, it is the sole place where the link to the variable is collected.
        if (x->gv && x->gv->tgv == GV_VARIABLE) add("gvar var", x->gv->uv.var);
      },
      [&](const s_Condition* c) {
        add("cond var1", c->var1);
        add("cond var2", c->var2);
        add("cond op1", c->op1);
        add("cond op2", c->op2);
        add("cond e", c->e);
      });
  return l;
}

std::vector<const void*> sharedPointers(const s_runtime* rt) {
  // The entries follow a fixed walk order, and an atom pointer is added for every condition even
  // when it is null, so lists from two records of equal structure can be compared entry by entry.
  std::vector<const void*> s{rt->inval, rt->mesval};
  eachNodeAndCond(
      rt, [](const s_Expr*) {}, [&s](const s_Condition* c) { s.push_back(c->at); });
  for (const auto* m : {rt->bridgeEvents, rt->bridgeConds})
    if (m)
      for (const auto& e : *m) s.push_back(e.second);
  if (rt->bridgeTransitions)
    for (const Transition* t : *rt->bridgeTransitions) s.push_back(t);
  if (rt->bridgeConflicts)
    for (const auto* g : *rt->bridgeConflicts)
      for (const Atom* a : *g) s.push_back(a);
  return s;
}

// The blocks that the pools keep for reuse (the trajectory elements', the
// State maps' entries and buckets) are not held by anything released; the
// blocks they have lent out of their chunks are, each of its own size.
long allocatedBytes() {
  long pooled = 0;
  block_pools::forEachHeld([&](const void* p) { pooled += heapBlockBytes(p); });
  // With 1000 heap bytes, 300 of them in blocks the pools hold, and 120 bytes lent out, the result
  // is 820. Subtracting whole blocks and adding back the lent part keeps pool growth out of a leak
  // balance.
  return heapBytes() - pooled + static_cast<long>(block_pools::lentBytes());
}

// Both n and distinct must be at least 1: the last high alarm is written at n - 1, and later cells
// repeat entry distinct - 1.
void setWindows(s_runtime* rt, long n, long distinct) {
  for (long i = 0; i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    // A variable without a window, such as a parameter, keeps none.
    if (v->histoLn == 0) continue;
    // The cells are freed with the old length, so histoLn may change only after both calls; it is
    // set at the end of the loop body.
    freeArrayObjets(v->histo, v->histoLn);
    freeArrayObjets(v->histoMes, v->histoLn);
    free(v->histoLowAlrm);
    free(v->histoHighAlrm);
    v->histo = records<objet>(n);
    v->histoMes = records<objet>(n);
    for (long k = 0; k < n; ++k) {
      // For variable 1 with n = 5 and distinct = 3 the cells hold 100, 101, 102, 102, 102. Equal
      // values still get an object each, so every cell can be freed separately.
      const double value = 100.0 * static_cast<double>(i) + static_cast<double>(k < distinct ? k : distinct - 1);
      v->histo[k] = mkObjReal(value);
      v->histoMes[k] = mkObjReal(-value);
    }
    v->histoLowAlrm = static_cast<long*>(new_calloc(static_cast<size_t>(n), sizeof(long)));
    v->histoHighAlrm = static_cast<long*>(new_calloc(static_cast<size_t>(n), sizeof(long)));
    v->histoHighAlrm[n - 1] = 1;
    v->histoLn = n;
  }
}

}  // namespace record_fixture

/*
 * Builds a continuous runtime record on the heap for tests. The declaring methods allocate
 * variables, influences and conditions and keep their pointers in vectors; build() then copies
 * those vectors into the record's own arrays and links each variable to its causes and effects.
 * Declarations must precede build(), because the record sees only what the vectors held at that
 * moment. Who releases the pieces depends on whether build() ran.
 */
#include "isolation_record.h"

#include <algorithm>
#include <cstring>

#include "heap_count.h"
#include "listvesk.h"
#include "vk_release.h"

namespace {

template <typename T>
T* block(size_t n) {
  // At least one element is requested even for n = 0, as happens for condin and condout in a
  // record without influences.
  return static_cast<T*>(new_malloc(static_cast<unsigned>(std::max<size_t>(n, 1) * sizeof(T))));
}

template <typename T>
T* arrayOf(const std::vector<T>& items) {
  if (items.empty()) return nullptr;
  T* a = block<T>(items.size());
  std::copy(items.begin(), items.end(), a);
  return a;
}

s_Objet* cell() {
  s_Objet* o = block<s_Objet>(1);
  setObjType(o, (objType)0);
  setObjRangeVal(o, range{0, 0, 1, 1});
  return o;
}

// A bytewise copy in a block of its own, so that the copy and its source can be freed separately.
s_Objet* copyOf(const s_Objet* o) {
  s_Objet* c = block<s_Objet>(1);
  std::memcpy(c, o, sizeof(s_Objet));
  return c;
}

}  // namespace

s_Objet* realValue(double v) { return mkObjReal(v); }

s_Objet* rangeValue(double l, double u) {
  s_Objet* o = block<s_Objet>(1);
  setObjType(o, (objType)2);
  setObjRangeVal(o, range{l, u, 1, 1});
  return o;
}

TestRecord::TestRecord() = default;

TestRecord::~TestRecord() {
  // After build() the pieces belong to the runtime, so releasing them here as well would free them
  // twice.
  if (rt != nullptr) {
    freeRuntime(rt);
    return;
  }
  // Never built: the pieces go one by one.
  for (s_Condition* c : conds_) {
    std::free(c->ob);
    std::free(c->le);
    std::free(c);
  }
  freeArrayInfluences(arrayOf(infl_), static_cast<long>(infl_.size()));
  freeArrayVariables(arrayOf(vars_), static_cast<long>(vars_.size()));
}

// Takes over value without copying it, so one object must not be given to two variables. newVal
// and the history cells receive separate copies.
s_Variable* TestRecord::variable(const std::string& nom, s_Objet* value, long histoLn) {
  s_Variable* v = block<s_Variable>(1);
  v->nom = mkString(nom.c_str());
  v->cst = 0;
  v->dom = nullptr;
  v->deter = 1;
  v->oldVal = value != nullptr ? value : realValue(0);
  v->newVal = copyOf(v->oldVal);
  v->mesVal = nullptr;
  resetVarAlarms(v);
  v->histoMisb = nullptr;
  v->node = nullptr;
  resetVarHisto(v);
  if (histoLn > 0) {
    v->histoLn = histoLn;
    v->histo = block<s_Objet*>(histoLn);
    v->histoMes = block<s_Objet*>(histoLn);
    v->histoLowAlrm = block<long>(histoLn);
    v->histoHighAlrm = block<long>(histoLn);
    for (long i = 0; i < histoLn; ++i) {
      v->histo[i] = copyOf(v->oldVal);
      v->histoMes[i] = cell();
      v->histoLowAlrm[i] = v->histoHighAlrm[i] = 0;
    }
  }
  v->ncd = 0;
  v->relCd = nullptr;
  vars_.push_back(v);
  return v;
}

s_Variable* TestRecord::parameter(const std::string& nom, double value) {
  s_Variable* v = variable(nom, realValue(value), 0);
  v->cst = 1;
  // Frees the copy that variable() made, then clears the pointer so that it is not released again.
  std::free(v->newVal);
  v->newVal = nullptr;
  return v;
}

s_Influence* TestRecord::influence(const std::string& name, s_Variable* cause, s_Variable* effect, long delsup,
                                   s_Condition* cd, influType it, long condHist) {
  s_Influence* i = block<s_Influence>(1);
  i->name = mkString(name.c_str());
  i->it = it;
  i->cause = cause;
  i->effet = effect;
  i->cd = cd;
  i->length_act_cond_hist = condHist;
  i->act_cond_array = block<boolVal>(static_cast<size_t>(condHist));
  for (long k = 0; k < condHist; ++k) i->act_cond_array[k] = BV_TRUE;
  i->gain = realValue(1);
  i->delinf = delsup;
  i->delsup = delsup;
  i->tRep = realValue(0);
  i->a = realValue(0);
  i->b = realValue(1);
  i->a2 = realValue(0);
  i->b2 = realValue(0);
  i->xi = i->w = nullptr;
  i->n1 = i->n2 = i->d0 = i->d1 = i->d2 = nullptr;
  i->inf_fct = false;
  infl_.push_back(i);
  return i;
}

s_Condition* TestRecord::condition(condType type) {
  s_Condition* c = mkCond();
  setCondType(c, type);
  // The number is taken before the push, so it equals the condition's index in condi: the first
  // gets 0.
  c->num = static_cast<long>(conds_.size());
  conds_.push_back(c);
  return c;
}

Atom* TestRecord::atom(const std::string& id) {
  // The atom keeps a pointer to its variable; holding both through unique_ptr keeps their
  // addresses fixed while the vectors grow.
  atomVars_.push_back(std::make_unique<StateVar>(id + ".var", std::set<std::string>{id}));
  atomVars_.back()->type = "Cond";
  atoms_.push_back(std::make_unique<Atom>(atomVars_.back().get(), id, id));
  return atoms_.back().get();
}

s_Condition* TestRecord::atomCondition(const std::string& atomId) {
  s_Condition* c = condition(COND_ATOM);
  setCondAtom(c, atom(atomId));
  return c;
}

// rhs is stored as passed and released with the condition, so each comparison needs its own
// object.
s_Condition* TestRecord::comparison(s_Variable* var1, opRel op, s_Objet* rhs, s_Variable* var2) {
  s_Condition* c = condition(COND_COMPARISON);
  c->var1 = var1;
  c->opr = op;
  c->ob = rhs;
  c->var2 = var2;
  return c;
}

s_Condition* TestRecord::combination(condType type, s_Condition* op1, s_Condition* op2) {
  s_Condition* c = condition(type);
  c->op1 = op1;
  c->op2 = op2;
  return c;
}

// mes_ and measures grow together, so entry k of both describes the same measured variable.
void TestRecord::measure(s_Variable* v, double value) {
  mes_.push_back(v);
  measures.push_back(value);
  std::free(v->mesVal);
  v->mesVal = realValue(value);
}

void TestRecord::input(s_Variable* v) { in_.push_back(v); }

s_runtime* TestRecord::build() {
  rt = static_cast<s_runtime*>(new_calloc(1, sizeof(s_runtime)));
  rt->appli = mkString("iso");
  rt->ts = 1;
  rt->twc = 2;
  rt->nvar = static_cast<long>(vars_.size());
  rt->dico = arrayOf(vars_);
  rt->nin = static_cast<long>(in_.size());
  rt->in = arrayOf(in_);
  rt->nmes = static_cast<long>(mes_.size());
  rt->mes = arrayOf(mes_);
  // Points into the vector's storage, so adding a measure after this could reallocate it and leave
  // mesval dangling.
  rt->mesval = measures.empty() ? nullptr : measures.data();
  const long n = rt->nmes;
  for (long** a : {&rt->lowalarm, &rt->highalarm, &rt->lowmisb, &rt->highmisb, &rt->misb})
    *a = n > 0 ? static_cast<long*>(new_calloc(static_cast<unsigned>(n), sizeof(long))) : nullptr;
  rt->nifl = static_cast<long>(infl_.size());
  rt->infl = arrayOf(infl_);
  rt->condin = block<long>(infl_.size());
  rt->condout = block<long>(infl_.size());
  std::vector<cGraph> nodes;
  // Gathers each variable's influences in declaration order. If i2 enters w, and s1 and s2 leave
  // it, w's node has ncause 1 and neffet 2. A variable with no influence gets no node and keeps
  // its null pointer.
  for (s_Variable* v : vars_) {
    std::vector<s_Influence*> causes, effects;
    for (s_Influence* i : infl_) {
      if (i->effet == v) causes.push_back(i);
      if (i->cause == v) effects.push_back(i);
    }
    if (causes.empty() && effects.empty()) continue;
    s_CGraph* g = block<s_CGraph>(1);
    g->ncause = static_cast<long>(causes.size());
    g->vcause = arrayOf(causes);
    // The first declared cause sets the node's type, even when later causes have another.
    g->ti = causes.empty() ? (influType)0 : causes.front()->it;
    g->neffet = static_cast<long>(effects.size());
    g->veffet = arrayOf(effects);
    v->node = g;
    nodes.push_back(g);
  }
  rt->ncg = static_cast<long>(nodes.size());
  rt->cg = arrayOf(nodes);
  rt->ncondi = static_cast<long>(conds_.size());
  rt->condi = arrayOf(conds_);
  createLeafListvesk(&rt->HSTree);
  createConflictSet(&rt->softConflictListvesk);
  return rt;
}

// Rewrites the flag of each measure, so a later call replaces the earlier marking and an empty
// list clears it. Names that match no measure are ignored.
void setMisbehaving(s_runtime* rt, const std::vector<std::string>& names) {
  for (long k = 0; k < rt->nmes; ++k)
    rt->mes[k]->misb = std::find(names.begin(), names.end(), rt->mes[k]->nom) != names.end() ? 1 : 0;
}

long allocatedBytes() { return heapBytes(); }

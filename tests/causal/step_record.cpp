#include "step_record.h"

#include <cfloat>
#include <cstdlib>

#include "listvesk.h"

namespace {

template <typename T>
T* block(long n) {
  return static_cast<T*>(new_malloc(static_cast<unsigned>((n > 0 ? n : 1) * sizeof(T))));
}

template <typename T>
T* array(const std::vector<T>& items) {
  if (items.empty()) return nullptr;
  T* a = block<T>(static_cast<long>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) a[i] = items[i];
  return a;
}

long* zeros(long n) {
  if (n == 0) return nullptr;
  long* a = block<long>(n);
  for (long i = 0; i < n; ++i) a[i] = 0;
  return a;
}

s_Objet* cell() {
  s_Objet* o = block<s_Objet>(1);
  setObjType(o, (objType)0);
  setObjRangeVal(o, range{0, 0, 1, 1});
  return o;
}

}  // namespace

RecordBuilder::RecordBuilder(const char* appli, double ts, long twc)
    : appli_(appli), ts_(ts), twc_(twc) {}

s_Variable* RecordBuilder::variable(const char* nom, s_Objet* old, long histoLn, s_Objet* dom) {
  s_Variable* v = block<s_Variable>(1);
  v->nom = mkString(nom);
  v->cst = 0;
  v->dom = dom != nullptr ? dom : rangeObj(-DBL_MAX, DBL_MAX, false, false);
  v->deter = 0;
  v->oldVal = old;
  v->newVal = realObj(0);
  v->mesVal = nullptr;
  resetVarAlarms(v);
  v->histoMisb = nullptr;
  v->node = nullptr;
  resetVarHisto(v);
  if (histoLn > 0) {
    v->histoLn = histoLn;
    v->histo = block<s_Objet*>(histoLn);
    v->histoMes = block<s_Objet*>(histoLn);
    v->histoLowAlrm = zeros(histoLn);
    v->histoHighAlrm = zeros(histoLn);
    for (long k = 0; k < histoLn; ++k) {
      v->histo[k] = cell();
      v->histoMes[k] = cell();
    }
  }
  v->ncd = 0;
  v->relCd = nullptr;
  vars_.push_back(v);
  return v;
}

s_Variable* RecordBuilder::parameter(const char* nom, s_Objet* value) {
  s_Variable* v = variable(nom, value, 0);
  v->cst = 1;
  free(v->dom);
  v->dom = nullptr;
  free(v->newVal);
  v->newVal = nullptr;
  v->deter = 1;
  return v;
}

s_Influence* RecordBuilder::influence(const char* name, influType it, s_Variable* cause,
                                      s_Variable* effet, s_Objet* gain, s_Objet* tRep,
                                      long delinf, long delsup, s_Condition* cd, long condHist) {
  s_Influence* i = influenceRec(name, it, cause, effet, cd, gain, delinf, delsup, tRep, condHist);
  infl_.push_back(i);
  return i;
}

s_Condition* RecordBuilder::comparison(s_Variable* v, opRel op, double x) {
  s_Condition* c = mkCond();
  setCondType(c, COND_COMPARISON);
  c->var1 = v;
  c->opr = op;
  c->ob = realObj(x);
  c->val = 1;
  c->num = static_cast<long>(conds_.size());
  conds_.push_back(c);
  return c;
}

void RecordBuilder::measure(s_Variable* v) {
  if (v->mesVal == nullptr) v->mesVal = realObj(0);
  measures_.push_back(v);
}

void RecordBuilder::init(s_Variable* v, s_Objet* value) {
  s_InitVar* iv = block<s_InitVar>(1);
  iv->var = v;
  iv->val = value;
  inits_.push_back(iv);
}

s_runtime* RecordBuilder::build() {
  s_runtime* rt = block<s_runtime>(1);
  rt->appli = const_cast<char*>(appli_);
  rt->num = 0;
  rt->ts = ts_;
  rt->dts = 0;
  rt->twc = twc_;
  rt->nvar = static_cast<long>(vars_.size());
  rt->dico = array(vars_);
  rt->nin = static_cast<long>(inputs_.size());
  rt->in = array(inputs_);
  rt->inval = nullptr;
  rt->ndisp = static_cast<long>(displays_.size());
  rt->disp = array(displays_);
  rt->dispinfval = array(std::vector<double>(displays_.size(), 0.0));
  rt->dispsupval = array(std::vector<double>(displays_.size(), 0.0));
  rt->ndispall = 0;
  rt->dispall = nullptr;
  long nmes = static_cast<long>(measures_.size());
  rt->nmes = nmes;
  rt->mes = array(measures_);
  rt->mesval = nullptr;
  rt->lowalarm = zeros(nmes);
  rt->highalarm = zeros(nmes);
  rt->lowmisb = zeros(nmes);
  rt->highmisb = zeros(nmes);
  rt->misb = zeros(nmes);
  rt->ntemp = static_cast<long>(temp_.size());
  rt->temp = array(temp_);
  rt->nuntemp = static_cast<long>(untemp_.size());
  rt->untemp = array(untemp_);
  rt->nifl = static_cast<long>(infl_.size());
  rt->infl = array(infl_);
  rt->condin = zeros(rt->nifl);
  rt->condout = zeros(rt->nifl);

  std::vector<s_CGraph*> nodes;
  for (s_Variable* v : vars_) {
    std::vector<s_Influence*> causes, effects;
    for (s_Influence* i : infl_) {
      if (i->effet == v) causes.push_back(i);
      if (i->cause == v) effects.push_back(i);
    }
    if (causes.empty() && effects.empty()) continue;
    s_CGraph* n = block<s_CGraph>(1);
    n->ncause = static_cast<long>(causes.size());
    n->vcause = array(causes);
    n->ti = causes.empty() ? (influType)0 : causes[0]->it;
    n->neffet = static_cast<long>(effects.size());
    n->veffet = array(effects);
    v->node = n;
    nodes.push_back(n);
  }
  rt->ncg = static_cast<long>(nodes.size());
  rt->cg = array(nodes);
  rt->maxDepth = 1;
  rt->nit = static_cast<long>(inits_.size());
  rt->iv = array(inits_);
  rt->ngv = 0;
  rt->vgv = nullptr;
  rt->ngc = 0;
  rt->glc = nullptr;
  rt->inag = nullptr;
  rt->inited = rt->runGC = rt->cumTime = 0;
  rt->prec = 0;
  rt->onlyFaultIso = rt->numMisb = rt->numOk = rt->oldNumMisb = rt->numNodesHST = 0;
  rt->mbVA = nullptr;
  rt->okVA = nullptr;
  rt->sfVA = nullptr;
  rt->oldMisbVarArray = nullptr;
  createLeafListvesk(&rt->HSTree);
  createConflictSet(&rt->softConflictListvesk);
  rt->diagOut = nullptr;
  rt->ncondi = static_cast<long>(conds_.size());
  rt->condi = array(conds_);
  rt->bridgeEvents = nullptr;
  rt->bridgeConds = nullptr;
  rt->bridgeTransitions = nullptr;
  rt->bridgeConflicts = nullptr;
  rt->ncdc = 0;
  rt->cdc = nullptr;
  rt->nmfc = 0;
  rt->mfc = nullptr;
  rt->valSpc = nullptr;
  rt->inac = nullptr;
  return rt;
}

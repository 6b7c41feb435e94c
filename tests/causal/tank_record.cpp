#include "tank_record.h"

#include <cfloat>

#include "listvesk.h"

namespace {

template <typename T>
T* block(long n) {
  return static_cast<T*>(new_malloc(static_cast<unsigned>(n * sizeof(T))));
}

s_Objet* cell() {
  s_Objet* o = block<s_Objet>(1);
  setObjType(o, (objType)0);
  setObjRangeVal(o, range{0, 0, 1, 1});
  return o;
}

s_Variable* variableRec(const char* nom, long cst, s_Objet* dom, s_Objet* old, s_Objet* nv,
                        s_Objet* mes, long histoLn) {
  s_Variable* v = block<s_Variable>(1);
  v->nom = mkString(nom);
  v->cst = cst;
  v->dom = dom;
  v->deter = 0;
  v->oldVal = old;
  v->newVal = nv;
  v->mesVal = mes;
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
      v->histo[i] = cell();
      v->histoMes[i] = cell();
      v->histoLowAlrm[i] = 0;
      v->histoHighAlrm[i] = 0;
    }
  }
  v->ncd = 0;
  v->relCd = nullptr;
  return v;
}

s_CGraph* nodeRec(influType ti, long nc, s_Influence** causes, long ne, s_Influence** effects) {
  s_CGraph* n = block<s_CGraph>(1);
  n->ncause = nc;
  n->vcause = causes;
  n->ti = ti;
  n->neffet = ne;
  n->veffet = effects;
  return n;
}

s_GVar* gvarRec(gVarType t, s_Variable* v, s_Objet* ob) {
  s_GVar* g = block<s_GVar>(1);
  g->tgv = t;
  g->uv.var = v;
  g->ob = ob;
  g->nex = 0;
  g->ex = nullptr;
  g->ncex = 0;
  g->cex = nullptr;
  return g;
}

s_Expr* exprRec(exprType t, s_GVar* gv, s_Expr* op1, s_Expr* op2) {
  s_Expr* e = block<s_Expr>(1);
  e->tex = t;
  e->gv = gv;
  e->op1 = op1;
  e->op2 = op2;
  return e;
}

// A counted index list: [count, indices...].
long* counted(std::initializer_list<long> idx, long* n) {
  long* a = block<long>(static_cast<long>(idx.size()) + 1);
  a[0] = static_cast<long>(idx.size());
  long i = 1;
  for (long x : idx) a[i++] = x;
  *n = i;
  return a;
}

template <typename T>
T* array(std::initializer_list<T> items) {
  T* a = block<T>(static_cast<long>(items.size()));
  long i = 0;
  for (T x : items) a[i++] = x;
  return a;
}

}  // namespace

s_Objet* realObj(double v) { return mkObjReal(v); }

s_Influence* influenceRec(const char* name, influType it, s_Variable* cause, s_Variable* effet,
                          s_Condition* cd, s_Objet* gain, long delinf, long delsup,
                          s_Objet* tRep, long condHist) {
  s_Influence* i = block<s_Influence>(1);
  i->name = mkString(name);
  i->it = it;
  i->cause = cause;
  i->effet = effet;
  i->cd = cd;
  i->length_act_cond_hist = condHist;
  i->act_cond_array = block<boolVal>(condHist);
  for (long k = 0; k < condHist; ++k) i->act_cond_array[k] = BV_TRUE;
  i->gain = gain;
  i->delinf = delinf;
  i->delsup = delsup;
  i->tRep = tRep;
  i->a = realObj(0);
  i->b = realObj(0);
  i->a2 = realObj(0);
  i->b2 = realObj(0);
  i->xi = i->w = nullptr;
  i->n1 = i->n2 = i->d0 = i->d1 = i->d2 = nullptr;
  i->inf_fct = false;
  return i;
}

s_Objet* rangeObj(double l, double u, bool lClosed, bool uClosed) {
  s_Objet* o = block<s_Objet>(1);
  setObjType(o, (objType)2);
  setObjRangeVal(o, range{l, u, (unsigned char)lClosed, (unsigned char)uClosed});
  return o;
}

TankModel makeTank() {
  TankModel m{};
  m.regime = new StateVar("tank.regime", {"low", "mid", "high"});
  m.regime->type = "Cond";
  m.low = new Atom(m.regime, "low", "tank.regime=low");
  m.mid = new Atom(m.regime, "mid", "tank.regime=mid");
  m.high = new Atom(m.regime, "high", "tank.regime=high");

  s_runtime* rt = block<s_runtime>(1);
  m.rt = rt;
  rt->appli = const_cast<char*>("tank");
  rt->num = 0;
  rt->ts = 1;
  rt->dts = 0;
  rt->twc = 1;

  m.inflow = variableRec("tank.inflow", 0, rangeObj(0, 100, 1, 1), realObj(2), realObj(2), nullptr, 2);
  m.level = variableRec("tank.level", 0, rangeObj(0, 10, 1, 1), rangeObj(4.5, 5.5, 1, 1),
                        realObj(0), realObj(5.25), 2);
  m.k = variableRec("tank.k", 1, nullptr, realObj(0.5), nullptr, nullptr, 0);
  m.outflow = variableRec("tank.outflow", 0, rangeObj(0, DBL_MAX, 1, 0), realObj(1.5), realObj(0),
                          nullptr, 0);
  m.inflow->deter = 1;
  m.level->deter = 1;
  m.k->deter = 1;
  rt->nvar = 4;
  rt->dico = array<variable>({m.inflow, m.level, m.k, m.outflow});
  rt->nin = 1;
  rt->in = array<variable>({m.inflow});
  rt->inval = nullptr;
  rt->ndisp = 2;
  rt->disp = array<variable>({m.level, m.outflow});
  rt->dispinfval = array<double>({0, 0});
  rt->dispsupval = array<double>({0, 0});
  rt->ndispall = 0;
  rt->dispall = nullptr;
  rt->nmes = 1;
  rt->mes = array<variable>({m.level});
  rt->mesval = nullptr;
  rt->lowalarm = array<long>({0});
  rt->highalarm = array<long>({0});
  rt->lowmisb = array<long>({0});
  rt->highmisb = array<long>({0});
  rt->misb = array<long>({0});
  rt->ntemp = 1;
  rt->temp = array<variable>({m.level});
  rt->nuntemp = 1;
  rt->untemp = array<variable>({m.outflow});

  // Global-constraint variables, constants and solved forms.
  m.gLevel = gvarRec(GV_VARIABLE, m.level, rangeObj(4.5, 5.5, 1, 1));
  m.gLevel->cex = counted({0, 1, 2}, &m.gLevel->ncex);
  m.gLevel->ex = counted({0}, &m.gLevel->nex);
  s_GVar* gOut = gvarRec(GV_VARIABLE, m.outflow, realObj(1.5));
  gOut->ex = counted({0}, &gOut->nex);
  s_GVar* gK = gvarRec(GV_VARIABLE, m.k, realObj(0.5));
  gK->ex = counted({0}, &gK->nex);
  rt->ngv = 3;
  rt->vgv = array<gVar>({m.gLevel, gOut, gK});
  s_Expr* zero = exprRec(EX_CONSTANT, gvarRec(GV_AUXILIARY, nullptr, realObj(0)), nullptr, nullptr);
  auto constant = [](s_Objet* o) {
    return exprRec(EX_CONSTANT, gvarRec(GV_AUXILIARY, nullptr, o), nullptr, nullptr);
  };
  rt->ncdc = 3;
  rt->cdc = array<expr>({exprRec(EX_PLUS, m.gLevel, constant(rangeObj(-DBL_MAX, 4, 0, 0)), zero),
                         exprRec(EX_PLUS, m.gLevel, constant(rangeObj(4, 6, 1, 1)), zero),
                         exprRec(EX_PLUS, m.gLevel, constant(rangeObj(6, DBL_MAX, 0, 0)), zero)});
  rt->valSpc = array<long>({0, 0, 0});
  rt->inac = array<long>({0, 0, 0});
  rt->ngc = 1;
  rt->glc = array<expr>({exprRec(EX_TIMES, gOut, exprRec(EX_LEAF, m.gLevel, nullptr, nullptr),
                                 exprRec(EX_LEAF, gK, nullptr, nullptr))});
  rt->inag = array<long>({0});
  rt->nmfc = 0;
  rt->mfc = nullptr;

  // Conditions.
  auto regimeCond = [&](long k, Atom* at) {
    s_Condition* c = mkCond();
    setCondType(c, 7);
    c->var1 = m.level;
    c->opr = (opRel)7;
    c->e = rt->cdc[k];
    c->nle = 1;
    c->le = array<long>({k});
    setCondAtom(c, at);
    c->num = k;
    return c;
  };
  m.lowCond = regimeCond(0, m.low);
  m.midCond = regimeCond(1, m.mid);
  m.highCond = regimeCond(2, m.high);
  m.above5 = mkCond();
  setCondType(m.above5, 2);
  m.above5->var1 = m.level;
  m.above5->opr = (opRel)6;
  m.above5->ob = realObj(5);
  m.above5->num = 3;
  rt->ncondi = 4;
  rt->condi = array<condition>({m.lowCond, m.midCond, m.highCond, m.above5});
  m.level->ncd = 3;
  m.level->relCd = array<long>({0, 1, 2});

  // Influences and the causal graph.
  s_Influence* fill = influenceRec("fill", INFL_DYNAMIC, m.inflow, m.level, nullptr, realObj(1), 0, 0,
                                   realObj(3));
  s_Influence* drain = influenceRec("drain", INFL_STATIC, m.level, m.outflow, m.above5,
                                    rangeObj(0.4, 0.6, 1, 1), 1, 2, realObj(0));
  rt->nifl = 2;
  rt->infl = array<influence>({fill, drain});
  rt->condin = array<long>({1, 1});
  rt->condout = array<long>({1, 1});
  m.inflow->node = nodeRec((influType)0, 0, nullptr, 1, array<influence>({fill}));
  m.level->node = nodeRec(INFL_DYNAMIC, 1, array<influence>({fill}), 1, array<influence>({drain}));
  m.outflow->node = nodeRec(INFL_STATIC, 1, array<influence>({drain}), 0, nullptr);
  rt->ncg = 3;
  rt->cg = array<cGraph>({m.inflow->node, m.level->node, m.outflow->node});
  rt->maxDepth = 1;
  s_InitVar* init = block<s_InitVar>(1);
  init->var = m.level;
  init->val = realObj(5);
  rt->nit = 1;
  rt->iv = array<initVar>({init});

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
  rt->bridgeEvents = nullptr;
  rt->bridgeConds = nullptr;
  rt->bridgeTransitions = nullptr;
  rt->bridgeConflicts = nullptr;
  return m;
}

// Deep copy of a continuous runtime record. The records point at each other
// (variables at graph nodes, nodes at influences, influences at variables and
// conditions, conditions at sub-conditions and expressions, expressions at
// global-constraint variables), so every link of the copy is re-made to the
// copied counterpart through maps that live for one call. What the source
// shares once (a sub-condition, an expression node) the copy shares once too.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "tirva_globals.h"
#include "vk_copy.h"
#include "vk_roles.h"

namespace {

typedef std::multimap<bool, Atom*, eqbool> BridgeAtoms;

template <class Map, class Key>
typename Map::mapped_type lookup(const Map& m, Key k) {
  auto it = m.find(k);
  return it == m.end() ? nullptr : it->second;
}

// The copy's variable of the same name as the source's variable v.
s_Variable* relinkVar(const VarCopyMap& vars, const s_Variable* v) {
  if (v == nullptr || v->nom == nullptr) return nullptr;
  return lookup(vars, std::string(v->nom));
}

// A new array of the copy's variables for a role array (in, disp, mes, ...).
s_Variable** relinkVarArray(const VarCopyMap& vars, s_Variable** a, long n) {
  if (a == nullptr) return nullptr;
  s_Variable** c =
      static_cast<s_Variable**>(new_malloc(n > 0 ? static_cast<size_t>(n * sizeof(s_Variable*)) : 0));
  for (long i = 0; i < n; ++i) c[i] = relinkVar(vars, a[i]);
  return c;
}

s_Influence** relinkInflArray(const InflCopyMap& infls, s_Influence** a, long n) {
  if (a == nullptr) return nullptr;
  s_Influence** c = static_cast<s_Influence**>(
      new_malloc(n > 0 ? static_cast<size_t>(n * sizeof(s_Influence*)) : 0));
  for (long i = 0; i < n; ++i) c[i] = lookup(infls, a[i]);
  return c;
}

// One copy per source node: the node's copy when the map has it already.
s_Expr* copyExprOnce(s_Expr* x, GVarCopyMap& gvars, ExprCopyMap& exprs, VarCopyMap& vars) {
  if (x == nullptr) return nullptr;
  s_Expr* done = lookup(exprs, x);
  return done != nullptr ? done : vk_copyExpr(x, gvars, exprs, vars);
}

// An array of expression roots (glc, cdc, mfc), each copied once.
s_Expr** copyExprArray(s_Expr** a, long n, GVarCopyMap& gvars, ExprCopyMap& exprs, VarCopyMap& vars) {
  if (a == nullptr) return nullptr;
  s_Expr** c = static_cast<s_Expr**>(new_malloc(n > 0 ? static_cast<size_t>(n * sizeof(s_Expr*)) : 0));
  for (long i = 0; i < n; ++i) c[i] = copyExprOnce(a[i], gvars, exprs, vars);
  return c;
}

s_Condition* copyCondOnce(s_Condition* c, VarCopyMap& vars, CondCopyMap& conds, ExprCopyMap& exprs,
                          GVarCopyMap* gvars) {
  if (c == nullptr) return nullptr;
  s_Condition* done = lookup(conds, c);
  return done != nullptr ? done : vk_copyCondition(c, vars, conds, exprs, gvars);
}

}  // namespace

s_Expr* vk_copyExpr(s_Expr* x, GVarCopyMap& gvars, ExprCopyMap& exprs, VarCopyMap& vars) {
  if (x == nullptr) return nullptr;
  s_Expr* c = copyExpr(x);
  if (x->gv != nullptr) {
    c->gv = lookup(gvars, x->gv);
    if (c->gv == nullptr) {
      // A constant or an intermediate outside vgv: this node's own copy.
      c->gv = copyGVar(x->gv);
      if (x->gv->tgv == GV_VARIABLE) c->gv->uv.var = relinkVar(vars, x->gv->uv.var);
    }
  }
  c->op1 = copyExprOnce(x->op1, gvars, exprs, vars);
  c->op2 = copyExprOnce(x->op2, gvars, exprs, vars);
  exprs[x] = c;
  return c;
}

s_Condition* vk_copyCondition(s_Condition* c, VarCopyMap& vars, CondCopyMap& conds,
                              ExprCopyMap& exprs, GVarCopyMap* gvars) {
  if (c == nullptr) return nullptr;
  s_Condition* n = copyCondition(c);
  n->var1 = relinkVar(vars, c->var1);
  n->var2 = relinkVar(vars, c->var2);
  n->op1 = copyCondOnce(c->op1, vars, conds, exprs, gvars);
  n->op2 = copyCondOnce(c->op2, vars, conds, exprs, gvars);
  // The solved form is normally a node of the cdc trees, copied before the
  // conditions; one that is not is copied here rather than lost.
  n->e = lookup(exprs, c->e);
  if (n->e == nullptr && c->e != nullptr && gvars != nullptr) n->e = vk_copyExpr(c->e, *gvars, exprs, vars);
  conds[c] = n;
  return n;
}

s_runtime* vk_copyRuntime(s_runtime* rt) {
  if (rt == nullptr) return nullptr;
  VarCopyMap vars;
  CondCopyMap conds;
  InflCopyMap infls;
  NodeCopyMap nodes;
  GVarCopyMap gvars;
  ExprCopyMap exprs;

  s_runtime* n = static_cast<s_runtime*>(new_calloc(1, sizeof(s_runtime)));
  n->appli = mkString(rt->appli);
  n->num = rt_num++;
  n->ts = rt->ts;
  n->dts = rt->dts;
  n->twc = rt->twc;

  // Variables, then the role arrays that list them.
  n->nvar = rt->nvar;
  n->dico = copyArrayVariables(rt->dico, rt->nvar, rt->cumTime);
  for (long i = 0; n->dico != nullptr && i < n->nvar; ++i)
    if (n->dico[i] != nullptr && n->dico[i]->nom != nullptr) vars[n->dico[i]->nom] = n->dico[i];
  n->nin = rt->nin;
  n->in = relinkVarArray(vars, rt->in, rt->nin);
  n->inval = rt->inval;
  n->ndisp = rt->ndisp;
  n->disp = relinkVarArray(vars, rt->disp, rt->ndisp);
  n->dispinfval = copyDouble(rt->dispinfval, rt->ndisp);
  n->dispsupval = copyDouble(rt->dispsupval, rt->ndisp);
  n->ndispall = rt->ndispall;
  n->dispall = copyDouble(rt->dispall, rt->ndispall);
  n->nmes = rt->nmes;
  n->mes = relinkVarArray(vars, rt->mes, rt->nmes);
  n->mesval = rt->mesval;
  n->lowalarm = copyLong(rt->lowalarm, rt->nmes);
  n->highalarm = copyLong(rt->highalarm, rt->nmes);
  n->lowmisb = copyLong(rt->lowmisb, rt->nmes);
  n->highmisb = copyLong(rt->highmisb, rt->nmes);
  n->misb = copyLong(rt->misb, rt->nmes);
  n->ntemp = rt->ntemp;
  n->temp = relinkVarArray(vars, rt->temp, rt->ntemp);
  n->nuntemp = rt->nuntemp;
  n->untemp = relinkVarArray(vars, rt->untemp, rt->nuntemp);

  // Global-constraint variables before any expression refers to them.
  n->ngv = rt->ngv;
  n->vgv = copyArrayGVar(rt->vgv, rt->ngv);
  for (long i = 0; n->vgv != nullptr && i < n->ngv; ++i) {
    if (rt->vgv[i] == nullptr) continue;
    if (rt->vgv[i]->tgv == GV_VARIABLE) n->vgv[i]->uv.var = relinkVar(vars, rt->vgv[i]->uv.var);
    gvars[rt->vgv[i]] = n->vgv[i];
  }

  // Conditions as constraints before the conditions (whose solved forms
  // are nodes of these trees), the conditions before the influences.
  n->ncdc = rt->ncdc;
  n->cdc = copyExprArray(rt->cdc, rt->ncdc, gvars, exprs, vars);
  n->ncondi = rt->ncondi;
  if (rt->condi != nullptr) {
    n->condi = static_cast<s_Condition**>(
        new_malloc(rt->ncondi > 0 ? static_cast<size_t>(rt->ncondi * sizeof(s_Condition*)) : 0));
    for (long i = 0; i < rt->ncondi; ++i) n->condi[i] = copyCondOnce(rt->condi[i], vars, conds, exprs, &gvars);
  }
  n->nmfc = rt->nmfc;
  n->mfc = copyExprArray(rt->mfc, rt->nmfc, gvars, exprs, vars);

  // Influences, then the graph nodes that list them.
  n->nifl = rt->nifl;
  n->infl = copyArrayInf(rt->infl, rt->nifl);
  for (long i = 0; n->infl != nullptr && i < n->nifl; ++i) {
    s_Influence* src = rt->infl[i];
    if (src == nullptr) continue;
    n->infl[i]->cause = relinkVar(vars, src->cause);
    n->infl[i]->effet = relinkVar(vars, src->effet);
    n->infl[i]->cd = copyCondOnce(src->cd, vars, conds, exprs, &gvars);
    infls[src] = n->infl[i];
  }
  n->condin = copyLong(rt->condin, rt->nifl);
  n->condout = copyLong(rt->condout, rt->nifl);

  n->ncg = rt->ncg;
  n->cg = copyArrayCGraph(rt->cg, rt->ncg);
  for (long i = 0; n->cg != nullptr && i < n->ncg; ++i) {
    s_CGraph* src = rt->cg[i];
    if (src == nullptr) continue;
    n->cg[i]->vcause = relinkInflArray(infls, src->vcause, src->ncause);
    n->cg[i]->veffet = relinkInflArray(infls, src->veffet, src->neffet);
    nodes[src] = n->cg[i];
  }
  for (long i = 0; n->dico != nullptr && i < n->nvar; ++i)
    if (n->dico[i] != nullptr) n->dico[i]->node = lookup(nodes, rt->dico[i]->node);

  n->maxDepth = rt->maxDepth;
  n->nit = rt->nit;
  n->iv = copyArrayInitV(rt->iv, rt->nit);
  for (long i = 0; n->iv != nullptr && i < n->nit; ++i)
    if (n->iv[i] != nullptr) n->iv[i]->var = relinkVar(vars, rt->iv[i]->var);

  n->ngc = rt->ngc;
  n->glc = copyExprArray(rt->glc, rt->ngc, gvars, exprs, vars);
  n->inag = copyLong(rt->inag, rt->ngc);

  n->inited = rt->inited;
  n->runGC = rt->runGC;
  n->cumTime = rt->cumTime;
  n->prec = rt->prec;
  n->onlyFaultIso = rt->onlyFaultIso;
  n->numMisb = rt->numMisb;
  n->numOk = rt->numOk;
  // A copy starts without isolation results.
  n->mbVA = nullptr;
  n->okVA = nullptr;
  n->sfVA = nullptr;
  n->oldNumMisb = 0;
  n->oldMisbVarArray = nullptr;
  n->numNodesHST = 0;
  createEmpty(&n->HSTree);
  createEmpty(&n->softConflictListvesk);

  n->diagOut = mkString(rt->diagOut);

  n->bridgeEvents = rt->bridgeEvents != nullptr ? new BridgeAtoms(*rt->bridgeEvents) : new BridgeAtoms();
  n->bridgeConds = rt->bridgeConds != nullptr ? new BridgeAtoms(*rt->bridgeConds) : new BridgeAtoms();
  n->bridgeTransitions = rt->bridgeTransitions != nullptr
                             ? new std::vector<Transition*>(*rt->bridgeTransitions)
                             : new std::vector<Transition*>();
  if (rt->bridgeConflicts != nullptr) {
    n->bridgeConflicts = new std::vector<std::vector<Atom*>*>();
    for (std::vector<Atom*>* g : *rt->bridgeConflicts)
      n->bridgeConflicts->push_back(g != nullptr ? new std::vector<Atom*>(*g) : nullptr);
  }

  n->valSpc = copyLong(rt->valSpc, rt->ncdc);
  n->inac = copyLong(rt->inac, rt->ncdc);
  return n;
}

// ---- Copies moved back to a fault ------------------------------------------
// A copy of a record moved back in time to a fault, for the replay of a
// diagnosis and the look-back of mapping functions. The move only reads
// history cells that exist: a fault outside the discrete window, the
// continuous window or some variable's history ends the program instead.
// It lives in the object of the full copy: the hybrid tracking, linked
// after the runtime, reaches both through it.
namespace rollback {

// Value objects are plain data: a move copies every byte of the cell.
void put(s_Objet* dst, const s_Objet* src) {
  if (dst != nullptr && src != nullptr) *dst = *src;
}

void putRealZero(s_Objet* dst) {
  if (dst == nullptr) return;
  s_Objet zero{};
  zero.type = OBJ_REAL;
  zero.val = 0.0;
  *dst = zero;
}

// Steps back from the current time to the fault, as moveHistory counts them.
long depthOf(double contFaultTime, double stime) {
  return static_cast<long>(stime) - static_cast<long>(contFaultTime);
}

// A variable can be moved back d steps when d is 0, when it is a parameter
// or has no history, or when its history reaches d + 1 steps back:
// oldVal takes histo[d], so 1 <= d <= histoLn - 1.
bool depthFits(const s_Variable* v, long d) {
  if (d == 0 || v->cst != 0 || v->histoLn == 0) return true;
  return d >= 1 && d <= v->histoLn - 1;
}

[[noreturn]] void refuseDepth(const s_Variable* v, long d) {
  std::cout << "The fault isn't in the history of " << (v->nom != nullptr ? v->nom : "?") << " ("
            << d << " steps back, " << v->histoLn << " kept) !\n";
  std::exit(1);
}

}  // namespace rollback

using namespace rollback;

void moveHistory(s_runtime* rt, s_Variable* v, double contFaultTime, double stime) {
  if (rt == nullptr || v == nullptr) return;
  long d = depthOf(contFaultTime, stime);
  if (!depthFits(v, d)) refuseDepth(v, d);
  if (d == 0 || v->cst != 0 || v->histoLn == 0) return;
  long n = v->histoLn;

  // The variable stands one step before the fault.
  put(v->newVal, v->histo[d - 1]);
  put(v->oldVal, v->histo[d]);
  for (long i = 0; i < n; ++i) {
    if (i + d + 1 < n)
      put(v->histo[i], v->histo[i + d + 1]);
    else
      putRealZero(v->histo[i]);
  }

  if (!vk_isMeasure(rt, v)) return;
  if (v->histoMes != nullptr) {
    put(v->mesVal, v->histoMes[d - 1]);
    for (long i = 0; i < n; ++i) {
      if (i + d < n)
        put(v->histoMes[i], v->histoMes[i + d]);
      else
        putRealZero(v->histoMes[i]);
    }
  }
  for (long* alarms : {v->histoLowAlrm, v->histoHighAlrm}) {
    if (alarms == nullptr) continue;
    for (long i = 0; i < n; ++i) alarms[i] = i + d < n ? alarms[i + d] : 0;
  }
  if (v->histoMisb != nullptr)
    for (long i = 0; i < rt->cumTime; ++i) v->histoMisb[i] = i + d < rt->cumTime ? v->histoMisb[i + d] : 0;
}

FaultWindow vk_faultWindow(const s_runtime* rt, int discreteFaultTime, double contFaultTime, double stime,
                           int discreteWindow, const s_Variable** shortVar) {
  if (shortVar != nullptr) *shortVar = nullptr;
  // The trajectory keeps the States of its last discreteWindow discrete
  // steps, up to its current one, which the record holds in dts. Discrete
  // steps follow discrete events, not time steps: both sides of this check
  // count them.
  double currentStep = rt->dts;
  double fault = static_cast<double>(discreteFaultTime);
  if (currentStep - static_cast<double>(discreteWindow) >= fault || fault > currentStep)
    return FAULT_OUTSIDE_DISCRETE;
  if (stime - static_cast<double>(rt->twc) > contFaultTime) return FAULT_OUTSIDE_CONTINUOUS;
  long d = depthOf(contFaultTime, stime);
  for (long i = 0; rt->dico != nullptr && i < rt->nvar; ++i)
    if (rt->dico[i] != nullptr && !depthFits(rt->dico[i], d)) {
      if (shortVar != nullptr) *shortVar = rt->dico[i];
      return FAULT_BEYOND_HISTORY;
    }
  return FAULT_IN_WINDOWS;
}

s_runtime* vk_copyPartialFaultyRt(s_runtime* rt, int discreteFaultTime, double contFaultTime,
                                  double stime, int discreteWindow) {
  if (rt == nullptr) return nullptr;
  const s_Variable* shortVar = nullptr;
  switch (vk_faultWindow(rt, discreteFaultTime, contFaultTime, stime, discreteWindow, &shortVar)) {
    case FAULT_OUTSIDE_DISCRETE:
      std::cout << "The fault isn't in the discrete temporal window !\n";
      std::exit(1);
    case FAULT_OUTSIDE_CONTINUOUS:
      std::cerr << "discrete fault time: " << discreteFaultTime << "\n";
      std::cerr << "cont_fault_time: " << contFaultTime << " -- stime: " << stime << "-- twc: " << rt->twc
                << "\n";
      std::cout << "The fault isn't in the continuous temporal window !\n";
      std::exit(1);
    case FAULT_BEYOND_HISTORY:
      refuseDepth(shortVar, depthOf(contFaultTime, stime));
    case FAULT_IN_WINDOWS:
      break;
  }
  s_runtime* copy = vk_copyRuntime(rt);
  for (long i = 0; copy->dico != nullptr && i < copy->nvar; ++i) moveHistory(copy, copy->dico[i], contFaultTime, stime);
  return copy;
}

// Deep copy of a continuous runtime record. The records point at each other
// (variables at graph nodes, nodes at influences, influences at variables and
// conditions, conditions at sub-conditions and expressions, expressions at
// global-constraint variables), so every link of the copy is re-made to the
// copied counterpart through tables that live for one call. What the source
// shares once (a sub-condition, an expression node) the copy shares once too.
// vk_copyRuntime carves the record and most of its parts (variables with
// their windows, influences, graph nodes, constraint variables, conditions,
// expression nodes, most arrays) from one block (record_block.h); the parts
// that other code replaces or frees on their own (the input and display
// arrays, the display history, the initialisations, the agenda of global
// constraints, the misbehaviour windows, the diagnosis text, the bridge
// containers) are blocks of their own. vk_copyCondition and vk_copyExpr
// copy into separate blocks through their caller's maps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "record_block.h"
#include "vk_copy_tables.h"
#include "tirva_globals.h"
#include "vk_copy.h"
#include "vk_diagnosis.h"
#include "vk_display_history.h"
#include "vk_roles.h"
#include "vk_window_store.h"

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

// One copy per source node: the node's copy when the map has it already.
s_Expr* copyExprOnce(s_Expr* x, GVarCopyMap& gvars, ExprCopyMap& exprs, VarCopyMap& vars) {
  if (x == nullptr) return nullptr;
  s_Expr* done = lookup(exprs, x);
  return done != nullptr ? done : vk_copyExpr(x, gvars, exprs, vars);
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

namespace {

using vk_block::AddressTable;
using vk_block::Carver;
using vk_block::NameTable;

// The lookup tables of one vk_copyRuntime: source record -> copy, by
// address, and variable name -> the copy's variable.
struct CopyTables {
  NameTable vars;
  AddressTable gvars, exprs, conds, infls, nodes;
};

// The records a run copies are of one model: the tables of the graphs'
// nodes start at the sizes the last copy's reached, instead of doubling up
// to them.
struct GraphSizes {
  size_t exprs = 0, conds = 0;
};
GraphSizes lastGraphSizes;

// Bytes of the condition and expression graphs of rt, each node counted
// once: the nodes reached from cdc, condi, mfc, the influences'
// conditions and glc, with the solved forms of the conditions, and for each
// expression node that refers to a constraint variable outside vgv, that
// node's own copy of it. Enters every node in the tables, without a copy
// yet, and every entry of vgv in gvars.
struct GraphBytes {
  CopyTables& t;
  size_t bytes = 0;

  void expr(const s_Expr* x) {
    if (x == nullptr || t.exprs.contains(x)) return;
    t.exprs.at(x);
    bytes += vk_block::exprBytes();
    if (x->gv != nullptr && !t.gvars.contains(x->gv)) bytes += vk_block::gvarBytes(x->gv);
    expr(x->op1);
    expr(x->op2);
  }
  void cond(const s_Condition* c) {
    if (c == nullptr || t.conds.contains(c)) return;
    t.conds.at(c);
    bytes += vk_block::conditionBytes(c);
    cond(c->op1);
    cond(c->op2);
    expr(c->e);
  }
  void exprs(s_Expr* const* a, long n) {
    if (a == nullptr) return;
    bytes += vk_block::pointersBytes(a, n);
    for (long i = 0; i < n; ++i) expr(a[i]);
  }
  size_t of(const s_runtime* rt) {
    for (long i = 0; rt->vgv != nullptr && i < rt->ngv; ++i)
      if (rt->vgv[i] != nullptr) t.gvars.at(rt->vgv[i]);
    exprs(rt->cdc, rt->ncdc);
    if (rt->condi != nullptr) {
      bytes += vk_block::pointersBytes(rt->condi, rt->ncondi);
      for (long i = 0; i < rt->ncondi; ++i) cond(rt->condi[i]);
    }
    exprs(rt->mfc, rt->nmfc);
    for (long i = 0; rt->infl != nullptr && i < rt->nifl; ++i)
      if (rt->infl[i] != nullptr) cond(rt->infl[i]->cd);
    exprs(rt->glc, rt->ngc);
    return bytes;
  }
};

// Copies into the block, re-linked through the tables: the same rules as
// vk_copyExpr and vk_copyCondition (a node already copied is reused).
struct BlockCopy {
  Carver& b;
  CopyTables& t;

  s_Variable* var(const s_Variable* v) const {
    if (v == nullptr || v->nom == nullptr) return nullptr;
    return static_cast<s_Variable*>(t.vars.find(v->nom));
  }
  // A role array carved from the block, or (heap) a block of its own.
  s_Variable** vars(s_Variable** a, long n, bool heap = false) {
    if (a == nullptr) return nullptr;
    s_Variable** c = heap ? static_cast<s_Variable**>(new_malloc(
                                n > 0 ? static_cast<size_t>(n) * sizeof(s_Variable*) : 0))
                          : b.array<s_Variable*>(n);
    for (long i = 0; i < n; ++i) c[i] = var(a[i]);
    return c;
  }
  s_Expr* expr(s_Expr* x) {
    if (x == nullptr) return nullptr;
    if (void* done = t.exprs.find(x)) return static_cast<s_Expr*>(done);
    s_Expr* c = vk_block::blockExpr(b, x);
    if (x->gv != nullptr) {
      c->gv = static_cast<s_GVar*>(t.gvars.find(x->gv));
      if (c->gv == nullptr) {
        // A constant or an intermediate outside vgv: this node's own copy.
        c->gv = vk_block::blockGVar(b, x->gv);
        if (x->gv->tgv == GV_VARIABLE) c->gv->uv.var = var(x->gv->uv.var);
      }
    }
    c->op1 = expr(x->op1);
    c->op2 = expr(x->op2);
    t.exprs.at(x) = c;
    return c;
  }
  s_Expr** exprs(s_Expr** a, long n) {
    if (a == nullptr) return nullptr;
    s_Expr** c = b.array<s_Expr*>(n);
    for (long i = 0; i < n; ++i) c[i] = expr(a[i]);
    return c;
  }
  s_Condition* cond(s_Condition* c) {
    if (c == nullptr) return nullptr;
    if (void* done = t.conds.find(c)) return static_cast<s_Condition*>(done);
    s_Condition* n = vk_block::blockCondition(b, c);
    n->var1 = var(c->var1);
    n->var2 = var(c->var2);
    n->op1 = cond(c->op1);
    n->op2 = cond(c->op2);
    // The solved form is normally a node of the cdc trees, copied before
    // the conditions; one that is not is copied here rather than lost.
    n->e = expr(c->e);
    t.conds.at(c) = n;
    return n;
  }
  // An array of records carved from the block, each copied by copy.
  template <class T, class Copy>
  T** records(T** a, long n, Copy copy) {
    if (a == nullptr) return nullptr;
    T** c = b.array<T*>(n);
    for (long i = 0; i < n; ++i) c[i] = copy(b, a[i]);
    return c;
  }
};

}  // namespace

s_runtime* vk_copyRuntime(s_runtime* rt) {
  if (rt == nullptr) return nullptr;
  CopyTables t;
  // The tables whose sizes the record gives are sized at once.
  t.vars.reserve(static_cast<size_t>(std::max(rt->nvar, 0L)));
  t.gvars.reserve(static_cast<size_t>(std::max(rt->ngv, 0L)));
  t.infls.reserve(static_cast<size_t>(std::max(rt->nifl, 0L)));
  t.nodes.reserve(static_cast<size_t>(std::max(rt->ncg, 0L)));
  t.exprs.reserve(lastGraphSizes.exprs);
  t.conds.reserve(lastGraphSizes.conds);
  const size_t bytes = vk_block::blockBytesOf(rt) + GraphBytes{t}.of(rt);
  Carver b(vk_block::takeBlock(bytes), bytes);
  BlockCopy copy{b, t};

  s_runtime* n = static_cast<s_runtime*>(b.take(sizeof(s_runtime)));
  std::memset(static_cast<void*>(n), 0, sizeof(s_runtime));
  n->blockBytes = static_cast<long>(bytes);
  n->appli = vk_block::blockString(b, rt->appli);
  n->num = rt_num++;
  n->ts = rt->ts;
  n->dts = rt->dts;
  n->twc = rt->twc;

  // Variables, then the role arrays that list them. The input and display
  // arrays are blocks of their own: the shell replaces and frees them.
  n->nvar = rt->nvar;
  const long cumTime = rt->cumTime;
  n->dico = copy.records(rt->dico, rt->nvar,
                         [cumTime](Carver& c, s_Variable* v) { return vk_block::blockVariable(c, v, cumTime); });
  for (long i = 0; n->dico != nullptr && i < n->nvar; ++i)
    if (n->dico[i] != nullptr && n->dico[i]->nom != nullptr) t.vars.at(n->dico[i]->nom) = n->dico[i];
  n->nin = rt->nin;
  n->in = copy.vars(rt->in, rt->nin, true);
  n->inval = rt->inval;
  n->ndisp = rt->ndisp;
  n->disp = copy.vars(rt->disp, rt->ndisp, true);
  n->dispinfval = copyDouble(rt->dispinfval, rt->ndisp);
  n->dispsupval = copyDouble(rt->dispsupval, rt->ndisp);
  n->ndispall = rt->ndispall;
  n->dispall = vk_dispShare(rt->dispall);  // the rows written are shared
  n->nmes = rt->nmes;
  n->mes = copy.vars(rt->mes, rt->nmes);
  n->mesval = rt->mesval;
  n->lowalarm = vk_block::blockLongs(b, rt->lowalarm, rt->nmes);
  n->highalarm = vk_block::blockLongs(b, rt->highalarm, rt->nmes);
  n->lowmisb = vk_block::blockLongs(b, rt->lowmisb, rt->nmes);
  n->highmisb = vk_block::blockLongs(b, rt->highmisb, rt->nmes);
  n->misb = vk_block::blockLongs(b, rt->misb, rt->nmes);
  n->ntemp = rt->ntemp;
  n->temp = copy.vars(rt->temp, rt->ntemp);
  n->nuntemp = rt->nuntemp;
  n->untemp = copy.vars(rt->untemp, rt->nuntemp);

  // Global-constraint variables before any expression refers to them.
  n->ngv = rt->ngv;
  n->vgv = copy.records(rt->vgv, rt->ngv, vk_block::blockGVar);
  for (long i = 0; n->vgv != nullptr && i < n->ngv; ++i) {
    if (rt->vgv[i] == nullptr) continue;
    if (rt->vgv[i]->tgv == GV_VARIABLE) n->vgv[i]->uv.var = copy.var(rt->vgv[i]->uv.var);
    t.gvars.at(rt->vgv[i]) = n->vgv[i];
  }

  // Conditions as constraints before the conditions (whose solved forms
  // are nodes of these trees), the conditions before the influences.
  n->ncdc = rt->ncdc;
  n->cdc = copy.exprs(rt->cdc, rt->ncdc);
  n->ncondi = rt->ncondi;
  if (rt->condi != nullptr) {
    n->condi = b.array<s_Condition*>(rt->ncondi);
    for (long i = 0; i < rt->ncondi; ++i) n->condi[i] = copy.cond(rt->condi[i]);
  }
  n->nmfc = rt->nmfc;
  n->mfc = copy.exprs(rt->mfc, rt->nmfc);

  // Influences, then the graph nodes that list them.
  n->nifl = rt->nifl;
  n->infl = copy.records(rt->infl, rt->nifl, vk_block::blockInfluence);
  for (long i = 0; n->infl != nullptr && i < n->nifl; ++i) {
    s_Influence* src = rt->infl[i];
    if (src == nullptr) continue;
    n->infl[i]->cause = copy.var(src->cause);
    n->infl[i]->effet = copy.var(src->effet);
    n->infl[i]->cd = copy.cond(src->cd);
    t.infls.at(src) = n->infl[i];
  }
  n->condin = vk_block::blockLongs(b, rt->condin, rt->nifl);
  n->condout = vk_block::blockLongs(b, rt->condout, rt->nifl);

  n->ncg = rt->ncg;
  n->cg = copy.records(rt->cg, rt->ncg, vk_block::blockNode);
  for (long i = 0; n->cg != nullptr && i < n->ncg; ++i) {
    s_CGraph* src = rt->cg[i];
    if (src == nullptr) continue;
    for (long k = 0; n->cg[i]->vcause != nullptr && k < src->ncause; ++k)
      n->cg[i]->vcause[k] = static_cast<s_Influence*>(t.infls.find(src->vcause[k]));
    for (long k = 0; n->cg[i]->veffet != nullptr && k < src->neffet; ++k)
      n->cg[i]->veffet[k] = static_cast<s_Influence*>(t.infls.find(src->veffet[k]));
    t.nodes.at(src) = n->cg[i];
  }
  for (long i = 0; n->dico != nullptr && i < n->nvar; ++i)
    if (n->dico[i] != nullptr) n->dico[i]->node = static_cast<s_CGraph*>(t.nodes.find(rt->dico[i]->node));

  // The initialisations and the agenda are blocks of their own: callers
  // release and replace them.
  n->maxDepth = rt->maxDepth;
  n->nit = rt->nit;
  n->iv = copyArrayInitV(rt->iv, rt->nit);
  for (long i = 0; n->iv != nullptr && i < n->nit; ++i)
    if (n->iv[i] != nullptr) n->iv[i]->var = copy.var(rt->iv[i]->var);

  n->ngc = rt->ngc;
  n->glc = copy.exprs(rt->glc, rt->ngc);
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

  n->diagOut = vk_shareDiagText(rt);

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

  n->valSpc = vk_block::blockLongs(b, rt->valSpc, rt->ncdc);
  n->inac = vk_block::blockLongs(b, rt->inac, rt->ncdc);
  lastGraphSizes.exprs = t.exprs.size();
  lastGraphSizes.conds = t.conds.size();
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

// Steps back from the current time to the fault, as moveHistory counts them:
// histories hold one cell per time step of the record.
long depthOf(const s_runtime* rt, double contFaultTime, double stime) {
  return vk_stepOfTime(stime, rt->ts) - vk_stepOfTime(contFaultTime, rt->ts);
}

// A variable can be moved back d steps when d is 0, when it is a parameter
// or has no history, or when its history still holds a step before the
// fault once moved: oldVal takes histo[d - 1] and histo[0] histo[d], so
// 1 <= d <= histoLn - 1.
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

long vk_stepOfTime(double t, double ts) {
  if (!(ts > 0.0)) ts = 1.0;
  return static_cast<long>(std::floor(t / ts + 1e-9));
}

void moveHistory(s_runtime* rt, s_Variable* v, double contFaultTime, double stime) {
  if (rt == nullptr || v == nullptr) return;
  long d = depthOf(rt, contFaultTime, stime);
  if (!depthFits(v, d)) refuseDepth(v, d);
  if (d == 0 || v->cst != 0 || v->histoLn == 0) return;
  long n = v->histoLn;
  const bool measure = vk_isMeasure(rt, v);

  // The variable stands at the fault step, as the cycle of that step left
  // it: its value is the one of that step (entry d - 1) and entry i of its
  // history the one of i + 1 steps before, so that the next step made is
  // the one after the fault, with the inputs and measures of its own time.
  put(v->oldVal, v->histo[d - 1]);
  put(v->newVal, v->histo[d - 1]);
  if (measure && v->histoMes != nullptr) put(v->mesVal, v->histoMes[d - 1]);
  s_Objet zero{};
  putRealZero(&zero);
  // The windows are built moved at once; entry by entry where one lacks a
  // cell.
  if (!vk_shiftWindows(v, d, measure, &zero)) {
    vk_spreadWindows(v);  // entries change one by one below
    for (long i = 0; i < n; ++i) {
      if (i + d < n)
        put(v->histo[i], v->histo[i + d]);
      else
        putRealZero(v->histo[i]);
    }
    if (!measure) return;
    if (v->histoMes != nullptr)
      for (long i = 0; i < n; ++i) {
        if (i + d < n)
          put(v->histoMes[i], v->histoMes[i + d]);
        else
          putRealZero(v->histoMes[i]);
      }
    for (long* alarms : {v->histoLowAlrm, v->histoHighAlrm}) {
      if (alarms == nullptr) continue;
      for (long i = 0; i < n; ++i) alarms[i] = i + d < n ? alarms[i + d] : 0;
    }
  }
  if (measure && v->histoMisb != nullptr)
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
  // The continuous window holds twc time steps.
  long d = depthOf(rt, contFaultTime, stime);
  if (d > rt->twc) return FAULT_OUTSIDE_CONTINUOUS;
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
      refuseDepth(shortVar, depthOf(rt, contFaultTime, stime));
    case FAULT_IN_WINDOWS:
      break;
  }
  s_runtime* copy = vk_copyRuntime(rt);
  for (long i = 0; copy->dico != nullptr && i < copy->nvar; ++i) moveHistory(copy, copy->dico[i], contFaultTime, stime);
  return copy;
}

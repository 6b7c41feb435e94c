// Release of copied continuous runtime records, in one place. A copy owns
// every block it points to except the host's arrays, the atoms and the
// transitions; expression nodes and sub-conditions may be reached along
// several paths, so the whole-record release gathers them first and frees
// each block exactly once.
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "tirva_globals.h"
#include "vk_copy.h"
#include "vk_diagnosis.h"
#include "vk_isolation.h"
#include "vk_release.h"

namespace {

template <class T, class FreeParts>
void freeArrayOf(T** a, long n, FreeParts freeParts) {
  if (a == nullptr) return;
  for (long i = 0; i < n; ++i) {
    if (a[i] == nullptr) continue;
    freeParts(a[i]);
    std::free(a[i]);
    a[i] = nullptr;
  }
  std::free(a);
}

void freeVariableParts(s_Variable* v) {
  std::free(v->nom);
  std::free(v->dom);
  std::free(v->oldVal);
  std::free(v->newVal);
  std::free(v->mesVal);
  std::free(v->histoMisb);
  freeArrayObjets(v->histo, v->histoLn);
  freeArrayObjets(v->histoMes, v->histoLn);
  std::free(v->histoLowAlrm);
  std::free(v->histoHighAlrm);
  std::free(v->relCd);
}

void freeGVarParts(s_GVar* g) {
  std::free(g->ob);
  std::free(g->ex);
  std::free(g->cex);
}

void freeCondParts(s_Condition* c) {
  std::free(c->ob);
  std::free(c->le);
}

void freeInfluenceParts(s_Influence* f) {
  std::free(f->name);
  std::free(f->act_cond_array);
  for (s_Objet* o : {f->gain, f->tRep, f->a, f->b, f->a2, f->b2, f->xi, f->w, f->n1, f->n2, f->d0, f->d1, f->d2})
    std::free(o);
}

void freeCGraphParts(s_CGraph* g) {
  std::free(g->vcause);
  std::free(g->veffet);
}

void freeInitVarParts(s_InitVar* iv) { std::free(iv->val); }

// Blocks reached along several paths, each listed once in the order met.
template <class T>
struct UniqueList {
  std::unordered_set<T*> seen;
  std::vector<T*> items;
  bool add(T* p) {
    if (p == nullptr || !seen.insert(p).second) return false;
    items.push_back(p);
    return true;
  }
};

void gatherExpr(s_Expr* x, UniqueList<s_Expr>& nodes) {
  if (!nodes.add(x)) return;
  gatherExpr(x->op1, nodes);
  gatherExpr(x->op2, nodes);
}

void gatherCond(s_Condition* c, UniqueList<s_Condition>& conds, UniqueList<s_Expr>& nodes) {
  if (!conds.add(c)) return;
  gatherExpr(c->e, nodes);
  gatherCond(c->op1, conds, nodes);
  gatherCond(c->op2, conds, nodes);
}

}  // namespace

void freeArrayObjets(s_Objet** a, long n) {
  if (a == nullptr) return;
  for (long i = 0; i < n; ++i) {
    std::free(a[i]);
    a[i] = nullptr;
  }
  std::free(a);
}

void freeArrayVariables(s_Variable** a, long n) { freeArrayOf(a, n, freeVariableParts); }
void freeArrayGVar(s_GVar** a, long n) { freeArrayOf(a, n, freeGVarParts); }
void freeArrayExpr(s_Expr** a, long n) { freeArrayOf(a, n, [](s_Expr*) {}); }
void freeArrayCond(s_Condition** a, long n) { freeArrayOf(a, n, freeCondParts); }
void freeArrayInfluences(s_Influence** a, long n) { freeArrayOf(a, n, freeInfluenceParts); }
void freeArrayCGraph(s_CGraph** a, long n) { freeArrayOf(a, n, freeCGraphParts); }
void freeArrayIV(s_InitVar** a, long n) { freeArrayOf(a, n, freeInitVarParts); }

void freeRuntime(s_runtime* rt) {
  if (rt == nullptr) return;

  // Gather the shared graphs while every link is still valid.
  UniqueList<s_Expr> nodes;
  UniqueList<s_Condition> conds;
  for (long i = 0; rt->glc != nullptr && i < rt->ngc; ++i) gatherExpr(rt->glc[i], nodes);
  for (long i = 0; rt->cdc != nullptr && i < rt->ncdc; ++i) gatherExpr(rt->cdc[i], nodes);
  for (long i = 0; rt->mfc != nullptr && i < rt->nmfc; ++i) gatherExpr(rt->mfc[i], nodes);
  for (long i = 0; rt->condi != nullptr && i < rt->ncondi; ++i) gatherCond(rt->condi[i], conds, nodes);
  for (long i = 0; rt->infl != nullptr && i < rt->nifl; ++i)
    if (rt->infl[i] != nullptr) gatherCond(rt->infl[i]->cd, conds, nodes);
  // A global-constraint variable outside vgv belongs to the nodes that
  // refer to it (one node in a copy).
  std::unordered_set<s_GVar*> listed;
  for (long i = 0; rt->vgv != nullptr && i < rt->ngv; ++i) listed.insert(rt->vgv[i]);
  UniqueList<s_GVar> nodeGVars;
  for (s_Expr* x : nodes.items)
    if (listed.count(x->gv) == 0) nodeGVars.add(x->gv);

  // Whatever an isolation may still hold: the tree, the soft conflicts and
  // the records of an isolation that did not finish.
  vk_freeIsolationResults(rt);
  freeArrayVariables(rt->dico, rt->nvar);
  for (void* a : {static_cast<void*>(rt->in), static_cast<void*>(rt->dispinfval),
                  static_cast<void*>(rt->dispsupval), static_cast<void*>(rt->dispall),
                  static_cast<void*>(rt->disp), static_cast<void*>(rt->mes), static_cast<void*>(rt->lowalarm),
                  static_cast<void*>(rt->highalarm), static_cast<void*>(rt->lowmisb),
                  static_cast<void*>(rt->highmisb), static_cast<void*>(rt->misb), static_cast<void*>(rt->temp),
                  static_cast<void*>(rt->untemp)})
    std::free(a);
  freeArrayInfluences(rt->infl, rt->nifl);
  std::free(rt->condin);
  std::free(rt->condout);
  freeArrayCGraph(rt->cg, rt->ncg);
  freeArrayIV(rt->iv, rt->nit);
  freeArrayGVar(rt->vgv, rt->ngv);
  for (s_GVar* g : nodeGVars.items) {
    freeGVarParts(g);
    std::free(g);
  }
  for (s_Expr* x : nodes.items) std::free(x);
  std::free(rt->glc);
  std::free(rt->cdc);
  std::free(rt->mfc);
  std::free(rt->inag);
  std::free(rt->oldMisbVarArray);
  for (s_Condition* c : conds.items) {
    freeCondParts(c);
    std::free(c);
  }
  std::free(rt->condi);
  delete rt->bridgeEvents;
  delete rt->bridgeConds;
  delete rt->bridgeTransitions;
  freeBridgeConflicts(rt->bridgeConflicts);
  std::free(rt->inac);
  std::free(rt->valSpc);
  std::free(rt->appli);
  // The continuous cycle lends a record the shell's diagnosis buffer.
  if (vk_ownsDiagBuf(rt)) std::free(rt->diagOut);
  std::free(rt);
}

// Release of copied continuous runtime records, in one place. A copy owns
// every block it points to except the host's arrays, the atoms and the
// transitions; expression nodes and sub-conditions may be reached along
// several paths, so the whole-record release gathers them first and frees
// each block exactly once. A copy holds most of its parts in the one block
// that starts at the record (blockBytes): those go with the record, and
// only the parts outside that block are freed one by one. Its windows lie
// in stores that other copies may share: the release gives them up, and a
// store goes with the last record that held it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tirva_globals.h"
#include "vk_copy.h"
#include "vk_copy_tables.h"
#include "vk_diagnosis.h"
#include "vk_display_history.h"
#include "vk_isolation.h"
#include "vk_release.h"
#include "vk_window_store.h"

namespace {

// Frees the blocks that lie outside the record's own block (all of them
// for a record without one).
struct Release {
  const char* from = nullptr;
  const char* to = nullptr;
  Release() = default;
  explicit Release(const s_runtime* rt) {
    if (rt->blockBytes > 0) {
      from = reinterpret_cast<const char*>(rt);
      to = from + rt->blockBytes;
    }
  }
  bool inBlock(const void* p) const {
    const char* c = static_cast<const char*>(p);
    return from != nullptr && c >= from && c < to;
  }
  void operator()(void* p) const {
    if (!inBlock(p)) std::free(p);
  }
  void window(s_Objet** cells, long n) const {
    if (!inBlock(cells)) freeArrayObjets(cells, n);
  }
};

template <class T, class FreeParts>
void freeArrayOf(T** a, long n, FreeParts freeParts, const Release& release = Release()) {
  if (a == nullptr) return;
  for (long i = 0; i < n; ++i) {
    if (a[i] == nullptr) continue;
    freeParts(a[i], release);
    release(a[i]);
    a[i] = nullptr;
  }
  release(a);
}

void freeVariableParts(s_Variable* v, const Release& release) {
  release(v->nom);
  release(v->dom);
  release(v->oldVal);
  release(v->newVal);
  release(v->mesVal);
  release(v->histoMisb);
  if (v->histoStore == nullptr) release.window(v->histo, v->histoLn);
  if (v->mesStore == nullptr) {
    release.window(v->histoMes, v->histoLn);
    release(v->histoLowAlrm);
    release(v->histoHighAlrm);
  }
  vk_dropWindows(v);
  release(v->relCd);
}

void freeGVarParts(s_GVar* g, const Release& release) {
  release(g->ob);
  release(g->ex);
  release(g->cex);
}

void freeCondParts(s_Condition* c, const Release& release) {
  release(c->ob);
  release(c->le);
}

void freeInfluenceParts(s_Influence* f, const Release& release) {
  release(f->name);
  release(f->act_cond_array);
  for (s_Objet* o : {f->gain, f->tRep, f->a, f->b, f->a2, f->b2, f->xi, f->w, f->n1, f->n2, f->d0, f->d1, f->d2})
    release(o);
}

void freeCGraphParts(s_CGraph* g, const Release& release) {
  release(g->vcause);
  release(g->veffet);
}

void freeInitVarParts(s_InitVar* iv, const Release& release) { release(iv->val); }

// Blocks reached along several paths, each listed once in the order met;
// room for about `expected` of them is taken at once.
template <class T>
struct UniqueList {
  vk_block::AddressTable seen;
  std::vector<T*> items;
  explicit UniqueList(size_t expected = 0) {
    seen.reserve(expected);
    items.reserve(std::max<size_t>(expected, 64));
  }
  bool add(T* p) {
    if (p == nullptr || seen.contains(p)) return false;
    seen.at(p);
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
void freeArrayExpr(s_Expr** a, long n) { freeArrayOf(a, n, [](s_Expr*, const Release&) {}); }
void freeArrayCond(s_Condition** a, long n) { freeArrayOf(a, n, freeCondParts); }
void freeArrayInfluences(s_Influence** a, long n) { freeArrayOf(a, n, freeInfluenceParts); }
void freeArrayCGraph(s_CGraph** a, long n) { freeArrayOf(a, n, freeCGraphParts); }
void freeArrayIV(s_InitVar** a, long n) { freeArrayOf(a, n, freeInitVarParts); }

void freeRuntime(s_runtime* rt) {
  if (rt == nullptr) return;

  // Gather the shared graphs while every link is still valid. A copy holds
  // its own conditions and nodes in its block, but a caller may have linked
  // others in: the walk goes through all, the release frees those outside.
  const Release release(rt);
  // The records a run releases are of one model: the lists start at the
  // sizes the last release's reached.
  static size_t lastNodes = 0, lastConds = 0;
  UniqueList<s_Expr> nodes(lastNodes);
  UniqueList<s_Condition> conds(lastConds);
  for (long i = 0; rt->glc != nullptr && i < rt->ngc; ++i) gatherExpr(rt->glc[i], nodes);
  for (long i = 0; rt->cdc != nullptr && i < rt->ncdc; ++i) gatherExpr(rt->cdc[i], nodes);
  for (long i = 0; rt->mfc != nullptr && i < rt->nmfc; ++i) gatherExpr(rt->mfc[i], nodes);
  for (long i = 0; rt->condi != nullptr && i < rt->ncondi; ++i) gatherCond(rt->condi[i], conds, nodes);
  for (long i = 0; rt->infl != nullptr && i < rt->nifl; ++i)
    if (rt->infl[i] != nullptr) gatherCond(rt->infl[i]->cd, conds, nodes);
  // A global-constraint variable outside vgv belongs to the nodes that
  // refer to it (one node in a copy).
  lastNodes = nodes.items.size();
  lastConds = conds.items.size();
  vk_block::AddressTable listed;
  listed.reserve(static_cast<size_t>(std::max(rt->ngv, 0L)));
  for (long i = 0; rt->vgv != nullptr && i < rt->ngv; ++i)
    if (rt->vgv[i] != nullptr) listed.at(rt->vgv[i]);
  UniqueList<s_GVar> nodeGVars;
  for (s_Expr* x : nodes.items)
    if (!listed.contains(x->gv)) nodeGVars.add(x->gv);

  // Whatever an isolation may still hold: the tree, the soft conflicts and
  // the records of an isolation that did not finish.
  vk_freeIsolationResults(rt);
  vk_dispDrop(rt->dispall);  // its rows go when no other record shares them
  rt->dispall = nullptr;
  freeArrayOf(rt->dico, rt->nvar, freeVariableParts, release);
  for (void* a : {static_cast<void*>(rt->in), static_cast<void*>(rt->dispinfval),
                  static_cast<void*>(rt->dispsupval),
                  static_cast<void*>(rt->disp), static_cast<void*>(rt->mes), static_cast<void*>(rt->lowalarm),
                  static_cast<void*>(rt->highalarm), static_cast<void*>(rt->lowmisb),
                  static_cast<void*>(rt->highmisb), static_cast<void*>(rt->misb), static_cast<void*>(rt->temp),
                  static_cast<void*>(rt->untemp)})
    release(a);
  freeArrayOf(rt->infl, rt->nifl, freeInfluenceParts, release);
  release(rt->condin);
  release(rt->condout);
  freeArrayOf(rt->cg, rt->ncg, freeCGraphParts, release);
  freeArrayOf(rt->iv, rt->nit, freeInitVarParts, release);
  freeArrayOf(rt->vgv, rt->ngv, freeGVarParts, release);
  for (s_GVar* g : nodeGVars.items) {
    freeGVarParts(g, release);
    release(g);
  }
  for (s_Expr* x : nodes.items) release(x);
  release(rt->glc);
  release(rt->cdc);
  release(rt->mfc);
  release(rt->inag);
  release(rt->oldMisbVarArray);
  for (s_Condition* c : conds.items) {
    freeCondParts(c, release);
    release(c);
  }
  release(rt->condi);
  delete rt->bridgeEvents;
  delete rt->bridgeConds;
  delete rt->bridgeTransitions;
  freeBridgeConflicts(rt->bridgeConflicts);
  release(rt->inac);
  release(rt->valSpc);
  release(rt->appli);
  // The continuous cycle lends a record the shell's diagnosis buffer;
  // copies share their origin's.
  if (vk_ownsDiagBuf(rt)) vk_releaseDiagText(rt->diagOut);
  // Last: a copy's block starts at the record.
  std::free(rt);
}

// Node kinds and depths. A variable without instantaneous input (a static or
// constant influence whose delay is the real 0) is a root of depth 0; every
// variable that instantaneous influences reach gets the length of the
// longest such chain. Kept true: every variable with a node ends with a
// depth in 0..kMaxDepth-1, or the graph is refused (a loop is fatal 53,
// also a loop that no root reaches; a deeper graph gives implementation
// error 3 and the result 0).
#include "vk_cgraph.h"
#include "vk_errors.h"

s_listveskVar* depthListvesk[kMaxDepth] = {};
long maxDepth = 0;
long numTree = 0;

namespace {

bool isInstantaneous(const s_influence* infl) {
  if (infl->it != INFL_S && infl->it != INFL_C) return false;
  const s_objet* d = infl->delay;
  return d != nullptr && d->type == OBJ_REAL && objReal(d) == 0.0;
}

// A finding about v, which ends the program: at the line of v's
// declaration when it is known, else naming v only.
[[noreturn]] void refuseVariable(long code, const s_variable* v) {
  const char* file = nullptr;
  long line = 0;
  if (declaredAt(v, file, line)) semErrorAt(file, 0, line, code, v->nom);
  semErrorNaming(code, v->nom);
}

// The walk from v at depth d; treeMark is non-zero exactly on the current
// path. false when the graph is too deep (reported once, here).
bool walk(s_variable* v, long d) {
  if (v->treeMark != 0) refuseVariable(53, v);
  if (v->depth >= d) return true;
  if (d >= kMaxDepth) {
    implError(3);
    return false;
  }
  v->depth = d;
  if (d > maxDepth) maxDepth = d;
  v->treeMark = numTree;
  bool ok = true;
  const node* n = v->cGraph;
  for (long i = 0; ok && i < n->neffet; ++i)
    if (isInstantaneous(n->veffet[i])) ok = walk(n->veffet[i]->effet, d + 1);
  v->treeMark = 0;
  return ok;
}

// Kind of v's node from its incoming influences; a root starts a walk.
bool compVarDepth(s_variable* v) {
  node* n = v->cGraph;
  if (n == nullptr) return true;
  bool d = false, integ = false, stat = false, d2 = false, unequal = false, instant = false;
  s_objet* tRep = nullptr;
  for (long i = 0; i < n->ncause; ++i) {
    s_influence* infl = n->vcause[i];
    switch (infl->it) {
      case INFL_D:
        if (!d)
          tRep = infl->tRep;
        else if (!eqObj(tRep, infl->tRep))
          unequal = true;
        d = true;
        break;
      case INFL_I: integ = true; break;
      case INFL_S:
      case INFL_C: stat = true; break;
      case INFL_D2: d2 = true; break;
    }
    if (isInstantaneous(infl)) instant = true;
  }
  if (d) {
    if (integ || stat) refuseVariable(40, v);
    n->ti = INFL_D;
    if (unequal) refuseVariable(41, v);
  } else if (d2) {
    n->ti = INFL_D2;
  } else if (integ && stat) {
    refuseVariable(40, v);
  } else if (integ) {
    n->ti = INFL_I;
  } else if (stat) {
    n->ti = INFL_S;
  }
  if (instant) return true;
  ++numTree;
  return walk(v, 0);
}

bool treeDepths(s_arBin* t) {
  if (t == nullptr) return true;
  return treeDepths(t->left) && compVarDepth(t->var) && treeDepths(t->right);
}

// The first instantaneous cause of v that no walk reached, if any.
s_variable* unreachedCause(const s_variable* v) {
  const node* n = v->cGraph;
  for (long i = 0; i < n->ncause; ++i)
    if (isInstantaneous(n->vcause[i]) && n->vcause[i]->cause->depth < 0)
      return n->vcause[i]->cause;
  return nullptr;
}

// A variable with a node left without depth is fed, instantaneously, by
// another one left without depth: following such causes back from it must
// come round to a variable already met, which lies on a loop that no root
// reaches. That variable is reported.
void reportUnreachedLoop(s_variable* v) {
  long mark = -1;
  while (v->treeMark == 0) {
    v->treeMark = mark--;
    s_variable* cause = unreachedCause(v);
    if (cause == nullptr) break;  // cannot happen: the walks would have reached v
    v = cause;
  }
  refuseVariable(53, v);
}

s_variable* firstUnreached(s_arBin* t) {
  if (t == nullptr) return nullptr;
  if (s_variable* l = firstUnreached(t->left)) return l;
  if (t->var->cGraph != nullptr && t->var->depth < 0) return t->var;
  return firstUnreached(t->right);
}

}  // namespace

int compCGraphDepths(s_arBin* tree) {
  if (!treeDepths(tree)) return 0;
  for (s_variable* c : *constCauses)
    if (!compVarDepth(c)) return 0;
  if (s_variable* v = firstUnreached(tree)) reportUnreachedLoop(v);
  return 1;
}

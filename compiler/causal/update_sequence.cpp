// The updating sequence: the variables sorted by depth, depth 0 (the
// temporal ones) first, in name order within a depth; parameters and inputs
// are never in it. Also the whole compile-time order of the causal graph,
// which refuses a graph deeper than the depth table holds.
#include <cstdio>

#include "vk_cgraph.h"
#include "vk_errors.h"

s_listveskVar* temporalListvesk = nullptr;
s_listveskVar* untemporalListvesk = nullptr;

void sortCGraph(s_arBin* tree) {
  if (tree == nullptr) return;
  sortCGraph(tree->left);
  s_variable* v = tree->var;
  if (!v->param && !(v->inter & INTER_INPUT) && v->depth >= 0 && v->depth < kMaxDepth)
    depthListvesk[v->depth] = appVariable(depthListvesk[v->depth], v);
  sortCGraph(tree->right);
}

void checkInits(s_listveskVar* list) {
  for (s_listveskVar* l = list; l != nullptr; l = l->next) {
    s_variable* v = l->var;
    if (isInInitListvesk(v, initListvesk) != nullptr || (v->inter & INTER_MEASURE)) continue;
    const char* file = nullptr;
    long line = 0;
    if (declaredAt(v, file, line)) semErrorAt(file, 2, line, 46, v->nom);
    else semError(3, 0, 46, v->nom);
  }
}

int compileCausalGraph(s_arBin* tree, double timeStep) {
  temporalListvesk = nullptr;
  untemporalListvesk = nullptr;
  for (long d = 0; d < kMaxDepth; ++d) depthListvesk[d] = nullptr;
  buildCGraph(tree);
  numTree = 0;
  maxDepth = 0;
  if (!compCGraphDepths(tree)) return 0;
  if (maxDepth >= kMaxDepth) {  // the walk refuses it first; never index past the table
    implError(3);
    return 0;
  }
  sortCGraph(tree);
  actCondArrayLength(timeStep);
  temporalListvesk = depthListvesk[0];
  for (long d = 1; d <= maxDepth; ++d)
    untemporalListvesk = catListveskVar(untemporalListvesk, depthListvesk[d]);
  checkInits(temporalListvesk);
  return 1;
}

// The causal graph as text: for each variable with a node, its causes with
// the node's kind, its effects and its depth, in name order.
#include "vk_listings.h"

namespace {

const char* kindWord(int ti) {
  switch (ti) {
    case INFL_D: return "dynamic";
    case INFL_I: return "integral";
    case INFL_S: return "static";
    default: return "";
  }
}

}  // namespace

void printNode(s_variable* v) {
  const node* n = v->cGraph;
  if (n == nullptr) return;
  std::printf("  %s", v->nom);
  if (n->ncause > 0) {
    std::printf(":\n    causes (%s): ", kindWord(n->ti));
    for (long i = 0; i < n->ncause; ++i) std::printf("%s; ", n->vcause[i]->cause->nom);
  } else {
    std::printf(":\n    no causes;");
  }
  if (n->neffet > 0) {
    std::printf("\n    effects: ");
    for (long i = 0; i < n->neffet; ++i) std::printf("%s; ", n->veffet[i]->effet->nom);
  } else {
    std::printf("\n    no effects;");
  }
  std::printf("\n    depth: %ld;\n", v->depth);
}

void printCGraph(s_arBin* tree) {
  if (tree == nullptr) return;
  printCGraph(tree->left);
  printNode(tree->var);
  printCGraph(tree->right);
}

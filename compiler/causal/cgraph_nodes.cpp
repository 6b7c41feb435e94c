// Nodes of the causal graph: every variable that an influence touches gets
// its incoming and outgoing influences in the order of influListvesk; a
// variable that none touches keeps no node. Each compile starts afresh:
// depths back to -1, marks cleared, old nodes replaced.
#include <cstddef>

#include "vk_alloc.h"
#include "vk_cgraph.h"
#include "vk_errors.h"

std::vector<s_variable*>* constCauses = new std::vector<s_variable*>;

namespace {

const char* const tooManyInfluences =
    "more than 100 influences into or out of the same variable:";

s_influence** arrayOf(const std::vector<s_influence*>& side) {
  if (side.empty()) return nullptr;
  s_influence** a = static_cast<s_influence**>(vk_alloc(side.size() * sizeof(s_influence*)));
  for (std::size_t i = 0; i < side.size(); ++i) a[i] = side[i];
  return a;
}

// An effect that no influence may have: reported where the influence is
// written, or without a line when that is not known.
void refuseEffect(const s_influence* infl, long code) {
  if (infl->line > 0) semErrorAt(infl->file, 0, infl->line, code, infl->effet->nom);
  semError(1, 0, code, infl->effet->nom);
}

void buildCNode(s_variable* v) {
  v->depth = -1;
  v->treeMark = 0;
  v->cGraph = nullptr;
  std::vector<s_influence*> causes;
  std::vector<s_influence*> effects;
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) {
    s_influence* infl = l->infl;
    if (infl->cause == v) effects.push_back(infl);
    if (infl->effet != v) continue;
    if (v->param) refuseEffect(infl, 39);
    if (v->inter & INTER_INPUT) refuseEffect(infl, 54);
    causes.push_back(infl);
  }
  if (causes.empty() && effects.empty()) return;
  if (static_cast<long>(causes.size()) > kMaxNodeInfluences ||
      static_cast<long>(effects.size()) > kMaxNodeInfluences)
    limitErrorNaming(tooManyInfluences, v->nom);
  node* n = vk_new<node>();
  n->ncause = static_cast<long>(causes.size());
  n->vcause = arrayOf(causes);
  n->ti = 0;
  n->neffet = static_cast<long>(effects.size());
  n->veffet = arrayOf(effects);
  v->cGraph = n;
}

void buildTreeNodes(s_arBin* t) {
  if (t == nullptr) return;
  buildTreeNodes(t->left);
  buildCNode(t->var);
  buildTreeNodes(t->right);
}

// An anonymous constant holds its own value and is never in the dictionary.
bool isAnonymous(const s_variable* v) { return v != nullptr && v->value != nullptr; }

}  // namespace

void buildCGraph(s_arBin* tree) {
  buildTreeNodes(tree);
  constCauses->clear();
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) {
    s_variable* c = l->infl->cause;
    if (!isAnonymous(c)) continue;
    bool seen = false;
    for (s_variable* k : *constCauses) seen = seen || k == c;
    if (seen) continue;
    constCauses->push_back(c);
    buildCNode(c);
  }
}

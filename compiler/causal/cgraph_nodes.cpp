// Nodes of the causal graph: every variable that an influence touches gets
// its incoming and outgoing influences in the order of influListvesk; a
// variable that none touches keeps no node. Each compile starts afresh:
// depths back to -1, marks cleared, old nodes replaced.
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// The influences out of (causes) and into (effects) each variable, in the
// order of influListvesk, gathered in one pass over the list.
struct Sides {
  std::vector<s_influence*> causes;
  std::vector<s_influence*> effects;
};
typedef std::unordered_map<const s_variable*, Sides> SidesByVariable;

SidesByVariable gatherSides() {
  SidesByVariable sides;
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) {
    s_influence* infl = l->infl;
    sides[infl->cause].effects.push_back(infl);
    sides[infl->effet].causes.push_back(infl);
  }
  return sides;
}

void buildCNode(s_variable* v, const SidesByVariable& sides) {
  v->depth = -1;
  v->treeMark = 0;
  v->cGraph = nullptr;
  auto found = sides.find(v);
  if (found == sides.end()) return;
  const std::vector<s_influence*>& causes = found->second.causes;
  const std::vector<s_influence*>& effects = found->second.effects;
  // The first influence into a parameter or an input is refused.
  if (!causes.empty() && v->param) refuseEffect(causes.front(), 39);
  if (!causes.empty() && (v->inter & INTER_INPUT)) refuseEffect(causes.front(), 54);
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

void buildTreeNodes(s_arBin* t, const SidesByVariable& sides) {
  if (t == nullptr) return;
  buildTreeNodes(t->left, sides);
  buildCNode(t->var, sides);
  buildTreeNodes(t->right, sides);
}

// An anonymous constant holds its own value and is never in the dictionary.
bool isAnonymous(const s_variable* v) { return v != nullptr && v->value != nullptr; }

}  // namespace

void buildCGraph(s_arBin* tree) {
  SidesByVariable sides = gatherSides();
  buildTreeNodes(tree, sides);
  constCauses->clear();
  std::unordered_set<const s_variable*> seen;
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) {
    s_variable* c = l->infl->cause;
    if (!isAnonymous(c) || !seen.insert(c).second) continue;
    constCauses->push_back(c);
    buildCNode(c, sides);
  }
}

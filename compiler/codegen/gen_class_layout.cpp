// The class of a type serves every instance of the type, so what it sizes
// or allocates is taken over all of them, not from the first alone: a
// variable's history window is the longest any instance needs, its node
// exists when any instance has one, and an influence's activation history
// is as long as any instance keeps it.
#include <algorithm>

#include "Comp.h"
#include "DataManager.h"
#include "gen_state.h"
#include "vk_cgraph.h"
#include "vk_influences.h"

namespace {

// Calls f on every instance of c's type (c included) that has an element at
// index i of the member list that `list` picks.
template <typename T, typename F>
void forEachTwin(Comp* c, std::vector<T*>* Comp::*list, size_t i, F f) {
  bool seenSelf = false;
  if (DataManager::active_comps != nullptr) {
    for (auto& entry : *DataManager::active_comps) {
      Comp* o = entry.second;
      if (o == nullptr || o->type != c->type) continue;
      if (o == c) seenSelf = true;
      std::vector<T*>* v = o->*list;
      if (v != nullptr && i < v->size() && (*v)[i] != nullptr) f((*v)[i]);
    }
  }
  std::vector<T*>* own = c->*list;
  if (!seenSelf && own != nullptr && i < own->size() && (*own)[i] != nullptr) f((*own)[i]);
}

}  // namespace

long genClassWindowCells(Comp* c, size_t i) {
  long cells = 0;
  forEachTwin(c, &Comp::variables, i,
              [&](s_variable* v) { cells = std::max(cells, genWindowCells(v)); });
  return cells;
}

bool genClassHasNode(Comp* c, size_t i) {
  bool node = false;
  forEachTwin(c, &Comp::variables, i, [&](s_variable* v) { node = node || v->cGraph != nullptr; });
  return node;
}

long genClassCondHistory(Comp* c, size_t i) {
  long hist = 0;
  forEachTwin(c, &Comp::influences, i,
              [&](s_influence* infl) { hist = std::max(hist, infl->condHistoLn + 1); });
  return hist;
}

// The condition histories by their definition, for comparison: every simple
// path that walks back from a measured variable is followed, each influence
// crossed adding its delay in steps plus 1 when it is not static, a measured
// or input cause ending the path; an influence into v needs the longest lag
// with which a path reaches v. Exponential in the number of paths: for small
// graphs only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vk_cgraph.h"

namespace history_oracle {

inline bool inList(const s_variable* v, const s_listveskVar* list) {
  for (; list != nullptr; list = list->next)
    if (list->var == v) return true;
  return false;
}

inline void walk(s_variable* v, long lag, std::vector<s_variable*>& path, double timeStep,
                 std::map<const s_influence*, long>& out) {
  if (v->cGraph == nullptr) return;
  for (s_variable* p : path)
    if (p == v) return;
  path.push_back(v);
  const node* n = v->cGraph;
  for (long i = 0; i < n->ncause; ++i) {
    s_influence* infl = n->vcause[i];
    long& need = out[infl];
    if (lag > need) need = lag;
    s_variable* cause = infl->cause;
    if (inList(cause, measureListvesk) || inList(cause, inputListvesk)) continue;
    long k = inflDelaySteps(infl, timeStep) + (infl->it != INFL_S ? 1 : 0);
    walk(cause, lag + k, path, timeStep, out);
  }
  path.pop_back();
}

// The history every influence of influListvesk needs (0 when no walk
// reaches it), in the order of the list.
inline std::vector<long> enumerated(double timeStep) {
  std::map<const s_influence*, long> need;
  std::vector<s_variable*> path;
  for (s_listveskVar* l = measureListvesk; l != nullptr; l = l->next)
    walk(l->var, 0, path, timeStep, need);
  std::vector<long> lengths;
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) {
    auto it = need.find(l->infl);
    lengths.push_back(it != need.end() ? it->second : 0);
  }
  return lengths;
}

// What actCondArrayLength gives, from histories of 0.
inline std::vector<long> computed(double timeStep) {
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) l->infl->condHistoLn = 0;
  actCondArrayLength(timeStep);
  std::vector<long> lengths;
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next)
    lengths.push_back(l->infl->condHistoLn);
  return lengths;
}

}  // namespace history_oracle

// The bound on the histories that generated code allocates, checked at the
// time step of a compile before anything is written: a delay counted in
// steps, a variable's history window and an influence's activation history
// each hold at most kMaxHistoryCells cells. Each history beyond it is
// reported by name and the compile is refused.
#include <cmath>
#include <cstdio>
#include <string>

#include "Comp.h"
#include "DataManager.h"
#include "gen_state.h"
#include "qor_conf.h"
#include "vk_cgraph.h"
#include "vk_objet.h"

namespace {

// The influence as the model names it: its rule, else its instance and
// number.
std::string influenceName(const s_influence* i) {
  if (i->rule != nullptr && i->rule[0] != '\0') return i->rule;
  std::string owner = i->comp != nullptr ? i->comp->var_name : std::string("?");
  return owner + ".i" + genNum(i->num);
}

std::string variableName(const s_variable* v) {
  return v != nullptr && v->nom != nullptr ? v->nom : "?";
}

// The longest delay of an influence, 0 without one.
double longestDelay(const s_influence* i) {
  const s_objet* d = i->delay;
  double delay = 0.0;
  if (d != nullptr && d->type == OBJ_REAL) delay = objReal(d);
  if (d != nullptr && d->type == OBJ_RANGE) delay = objRange(d)->high;
  return delay > 0.0 ? delay : 0.0;
}

}  // namespace

bool genHistoriesFit(double step) {
  const std::string ts = geneRealText(step);
  const double bound = static_cast<double>(kMaxHistoryCells);
  // A delay beyond the bound is the cause to report: the windows and the
  // activation histories that it lengthens are not reported again.
  bool fit = true;
  for (auto& entry : *DataManager::active_comps)
    for (s_influence* i : *entry.second->influences) {
      // Counted as a double, so that no delay is too long to compare.
      double delay = longestDelay(i);
      if (!(std::ceil(delay / step - 1e-9) > bound)) continue;
      std::printf("[Error]:At time step %s the delay %s of influence %s is more than %ld steps: "
                  "the history of %s cannot hold it.\n",
                  ts.c_str(), geneRealText(delay).c_str(), influenceName(i).c_str(),
                  kMaxHistoryCells, variableName(i->cause).c_str());
      fit = false;
    }
  if (!fit) return false;
  for (auto& entry : *DataManager::active_comps) {
    Comp* c = entry.second;
    for (s_variable* v : *c->variables) {
      long cells = genWindowCells(v);
      if (cells <= kMaxHistoryCells) continue;
      std::printf("[Error]:At time step %s the history window of %s would need %ld cells, more "
                  "than %ld.\n",
                  ts.c_str(), variableName(v).c_str(), cells, kMaxHistoryCells);
      fit = false;
    }
    for (s_influence* i : *c->influences) {
      if (i->condHistoLn + 1 <= kMaxHistoryCells) continue;
      std::printf("[Error]:At time step %s the activation history of influence %s would need "
                  "%ld cells, more than %ld.\n",
                  ts.c_str(), influenceName(i).c_str(), i->condHistoLn + 1, kMaxHistoryCells);
      fit = false;
    }
  }
  return fit;
}

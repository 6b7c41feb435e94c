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

// The longest delay of an influence in steps, uncapped (a delay too long to
// count is infinite), 0 without a delay.
double delayStepsOf(const s_influence* i, double step) {
  const s_objet* d = i->delay;
  double delay = 0.0;
  if (d != nullptr && d->type == OBJ_REAL) delay = objReal(d);
  if (d != nullptr && d->type == OBJ_RANGE) delay = objRange(d)->high;
  if (!(delay > 0.0)) return 0.0;
  return std::ceil(delay / step - 1e-9);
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
      double steps = delayStepsOf(i, step);
      if (steps <= bound) continue;
      std::printf("[Error]:At time step %s the delay of influence %s is %s steps: the history of "
                  "%s would need more than %ld cells.\n",
                  ts.c_str(), influenceName(i).c_str(), geneRealText(steps).c_str(),
                  variableName(i->cause).c_str(), kMaxHistoryCells);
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

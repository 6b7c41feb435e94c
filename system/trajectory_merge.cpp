// Merging of tracked trajectories: two trajectories in the same discrete
// state whose measured predictions overlap become one, the earlier in key
// order, whose record becomes the envelope of both. A record without
// measured variables never merges.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "DataManager.h"
#include "Scheduler.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_globals.h"
#include "tirva_misb.h"
#include "vk_display_history.h"
#include "vk_exchange.h"
#include "vk_interval.h"
#include "vk_roles.h"

namespace {

struct cstrLess {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// The latest label of every atom the kept States of t hold. A State holds
// only the components that took a transition into it, so two trajectories
// whose last States agree may still differ in a mode reached earlier. The
// ids and labels are the trajectory's own: they live as long as it does.
using Labels = std::map<const char*, const std::string*, cstrLess>;

Labels latestLabels(const Trajectory* t) {
  Labels labels;
  for (int k = t->firstTime; k <= t->currentTime; ++k) {
    State* s = t->getState(k);
    if (s == nullptr || s->elts == nullptr) continue;
    for (const auto& e : *s->elts) labels[e.first] = &e.second->label;
  }
  return labels;
}

// The latest labels of the trajectories of one merge scan, each gathered
// once: a scan changes no trajectory, and drops those it deletes.
class LabelsOfScan {
 public:
  const Labels& of(const hybTrajectory* h) {
    auto it = known_.find(h);
    if (it == known_.end()) it = known_.emplace(h, latestLabels(h->traj)).first;
    return it->second;
  }
  void forget(const hybTrajectory* h) { known_.erase(h); }

 private:
  std::map<const hybTrajectory*, Labels> known_;
};

// a and b are in the same discrete state: their last States hold the same
// elements with the same labels, and no atom both keep has a different
// latest label.
bool sameDiscreteState(const hybTrajectory* a, const hybTrajectory* b, LabelsOfScan& labels) {
  if (!sMM->compareTrajsStates(a->traj->getLastState(), b->traj->getLastState())) return false;
  const Labels& la = labels.of(a);
  for (const auto& entry : labels.of(b)) {
    auto it = la.find(entry.first);
    if (it != la.end() && *it->second != *entry.second) return false;
  }
  return true;
}

}  // namespace

bool intersectObsRt(s_runtime* a, s_runtime* b) {
  bool result = false;
  if (a == nullptr || b == nullptr) return false;
  for (long k = 0; k < a->nvar && k < b->nvar; ++k) {
    s_Variable* v = a->dico[k];
    s_Variable* w = b->dico[k];
    if (vk_isMeasure(a, v) == 0 || v->oldVal == nullptr || w->oldVal == nullptr) continue;
    s_Objet probe = *v->oldVal;
    bool overlap = vk_interObjet(&probe, w->oldVal) != 0 || vk_eqObjet(v->oldVal, w->oldVal) != 0;
    if (!overlap) continue;
    vk_uniObjet(v->oldVal, w->oldVal);
    v->deter = 1;
    result = true;
  }
  return result;
}

void mergeRuntimes(s_runtime* a, s_runtime* b, double time) {
  for (long k = 0; k < a->nvar && k < b->nvar; ++k)
    if (a->dico[k]->oldVal != nullptr && b->dico[k]->oldVal != nullptr)
      vk_uniObjet(a->dico[k]->oldVal, b->dico[k]->oldVal);
  vk_yieldDisplays(a, 0);
  long width = 2 * a->ndisp;
  if (a->ndispall <= 0 || b->ndispall <= 0 || width <= 0 || a->ts <= 0.0) return;
  // The rows of the steps made that both histories hold; those the two
  // records still share are left as they are.
  long rows = static_cast<long>(std::ceil(time / a->ts - 1e-9));
  rows = std::min(rows, std::min(a->ndispall, b->ndispall) / width);
  vk_dispEnvelope(&a->dispall, b->dispall, rows, width);
}

void vk_reduxTrajs(HybTrajectorySet* s, double time) {
  if (s == nullptr) return;
  LabelsOfScan labels;
  for (auto i = s->begin(); i != s->end(); ++i) {
    for (auto j = std::next(i); j != s->end();) {
      hybTrajectory* hi = i->second;
      hybTrajectory* hj = j->second;
      if (sameDiscreteState(hi, hj, labels) && intersectObsRt(hi->rt, hj->rt)) {
        mergeRuntimes(hi->rt, hj->rt, time);
        labels.forget(hj);
        delete hj;
        j = s->erase(j);
      } else {
        ++j;
      }
    }
  }
}

// Merging of tracked trajectories: two trajectories in the same discrete
// state whose measured predictions overlap become one, the earlier in key
// order, whose record becomes the envelope of both. A record without
// measured variables never merges, nor do two that missed other measures:
// the envelope of a record that missed a measure and one that held it would
// hold what the measure refutes, and charge one with the other's misses.
// Of two such records, the one that missed more measures goes.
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
// ids are the trajectory's own and live as long as it does; the labels'
// texts are kept for the whole run.
using Labels = std::map<const char*, const std::string*, cstrLess>;

Labels latestLabels(const Trajectory* t) {
  Labels labels;
  for (int k = t->firstTime; k <= t->currentTime; ++k) {
    State* s = t->getState(k);
    if (s == nullptr || s->elts == nullptr) continue;
    for (const auto& e : *s->elts) labels[e.first] = &e.second->label.str();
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

// How the measures a and b missed compare, each measure's alarms now and
// at every step their windows keep: the same (on the same sides), or fewer
// or more of them for a, or as many others.
enum class Misses { SAME, FEWER, MORE, OTHER };

Misses compareMisses(const s_runtime* a, const s_runtime* b) {
  long aCount = 0, bCount = 0;
  bool differ = false;
  auto add = [&](long aLow, long aHigh, long bLow, long bHigh) {
    const int x = aLow != 0 ? 1 : aHigh != 0 ? 2 : 0;
    const int y = bLow != 0 ? 1 : bHigh != 0 ? 2 : 0;
    aCount += x != 0;
    bCount += y != 0;
    differ = differ || x != y;
  };
  for (long i = 0; i < a->nmes && i < b->nmes; ++i) {
    const s_Variable* v = a->mes[i];
    const s_Variable* w = b->mes[i];
    add(v->lowalarm, v->highalarm, w->lowalarm, w->highalarm);
    if (v->histoLowAlrm == nullptr || v->histoHighAlrm == nullptr || w->histoLowAlrm == nullptr ||
        w->histoHighAlrm == nullptr)
      continue;
    for (long k = 0; k < std::min(v->histoLn, w->histoLn); ++k)
      add(v->histoLowAlrm[k], v->histoHighAlrm[k], w->histoLowAlrm[k], w->histoHighAlrm[k]);
  }
  if (!differ) return Misses::SAME;
  return aCount > bCount ? Misses::MORE : aCount < bCount ? Misses::FEWER : Misses::OTHER;
}

// Whether the predictions of measure v overlap those of w.
bool overlapsAt(const s_Variable* v, const s_Variable* w) {
  if (v->oldVal == nullptr || w->oldVal == nullptr) return false;
  s_Objet probe = *v->oldVal;
  return vk_interObjet(&probe, w->oldVal) != 0 || vk_eqObjet(v->oldVal, w->oldVal) != 0;
}

// Whether some measured prediction of a overlaps b's.
bool predictionsOverlap(s_runtime* a, const s_runtime* b) {
  for (long k = 0; k < a->nvar && k < b->nvar; ++k)
    if (vk_isMeasure(a, a->dico[k]) != 0 && overlapsAt(a->dico[k], b->dico[k])) return true;
  return false;
}

}  // namespace

bool intersectObsRt(s_runtime* a, s_runtime* b) {
  bool result = false;
  if (a == nullptr || b == nullptr) return false;
  for (long k = 0; k < a->nvar && k < b->nvar; ++k) {
    s_Variable* v = a->dico[k];
    s_Variable* w = b->dico[k];
    if (vk_isMeasure(a, v) == 0 || !overlapsAt(v, w)) continue;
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
  auto release = [&](hybTrajectory* h) {
    labels.forget(h);
    if (h == hybNT) hybNT = nullptr;
    delete h;
  };
  for (auto i = s->begin(); i != s->end();) {
    bool goes = false;
    for (auto j = std::next(i); j != s->end();) {
      hybTrajectory* hi = i->second;
      hybTrajectory* hj = j->second;
      const Misses order = sameDiscreteState(hi, hj, labels) ? compareMisses(hi->rt, hj->rt) : Misses::OTHER;
      if (order == Misses::SAME && intersectObsRt(hi->rt, hj->rt)) {
        mergeRuntimes(hi->rt, hj->rt, time);
      } else if (order == Misses::MORE && predictionsOverlap(hi->rt, hj->rt)) {
        goes = true;
        break;
      } else if (order != Misses::FEWER || !predictionsOverlap(hi->rt, hj->rt)) {
        ++j;
        continue;
      }
      // hj merged into hi, or reached the same state missing more
      // measures on its way (as hi goes in the other order).
      release(hj);
      j = s->erase(j);
    }
    if (goes) {
      release(i->second);
      i = s->erase(i);
    } else {
      ++i;
    }
  }
}

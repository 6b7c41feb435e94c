// Forking of hybrid trajectories on a validity split. The split of a record
// (vk_splitValiditySpc) leaves the record and one copy per part of an
// undecided condition in nrt. When trajectories fork, each record of nrt
// gets its own hybrid trajectory with the discrete history (a copy of it for
// every record but the last, which takes the trajectory itself); when
// they do not (a simulation without multi), the trajectory keeps its own
// record, narrowed to the part the split left in place, and the copies are
// released. A record that did not split (nrt holds it alone) stays with its
// trajectory even when trajectories fork: the trajectory is made to read as
// the copy a fork would have given it, and nothing is copied. Either way nrt
// is empty afterwards and no record is owned twice or released while a
// trajectory holds it.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <vector>

#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_misb.h"
#include "vk_condition.h"
#include "vk_release.h"

namespace {

// The most trajectories a detection step forks its tracked set into before
// they merge, or a simulation with multi keeps (its trajectories never
// merge): vk_recordsKept of their record. Each holds a copy of the part's
// record: four linked copies of the example's room and thermostat fork
// about 1,100 around a switch (190 MB), five about 7,100 (1.3 GB), each
// combination of their sides one trajectory; the example's simul 40 multi
// keeps 3,098.
size_t trackedBound(const HybTrajectorySet* set) {
  const s_runtime* rt = set != nullptr && !set->empty() ? set->begin()->second->rt : nullptr;
  return static_cast<size_t>(vk_recordsKept(rt));
}

bool heldBy(const HybTrajectorySet* set, const s_runtime* rt) {
  if (set == nullptr) return false;
  for (const auto& entry : *set)
    if (entry.second != nullptr && entry.second->rt == rt) return true;
  return false;
}

// Some hybrid trajectory of the run holds rt.
bool inUse(const s_runtime* rt) {
  return (hybNT != nullptr && hybNT->rt == rt) || heldBy(tracked_trajs, rt) || heldBy(ntrajs, rt) ||
         heldBy(misbtrajs, rt);
}

}  // namespace

void clearNrt() {
  if (nrt == nullptr) return;
  // A record may stand in nrt more than once; it is released once.
  std::vector<s_runtime*> released;
  for (auto& entry : *nrt) {
    s_runtime* rt = entry.second;
    entry.second = nullptr;
    if (rt == nullptr || inUse(rt)) continue;
    if (std::find(released.begin(), released.end(), rt) != released.end()) continue;
    released.push_back(rt);
    freeRuntime(rt);
  }
  nrt->clear();
}

void forkTrajs(Trajectory* traj, HybTrajectorySet* set) {
  if (nrt == nullptr || nrt->empty()) {
    delete traj;
    return;
  }
  const double proba = traj->proba;
  auto last = std::prev(nrt->end());
  for (auto it = nrt->begin(); it != last; ++it) set->insert(std::make_pair(proba, new hybTrajectory(traj, it->second)));
  // The last branch goes on with traj itself, made to read as its copy.
  traj->settleAsCopy();
  auto* h = new hybTrajectory(static_cast<Trajectory*>(nullptr), last->second);
  h->traj = traj;
  set->insert(std::make_pair(proba, h));
}

bool splitRuntime(s_runtime* rt, Trajectory* traj, HybTrajectorySet* set, long multi, long mode) {
  bool forking = isDetectionMode(mode) || multi == 1;
  // Copies that would be released at once are not made.
  vk_splitKeepsParts(forking);
  vk_splitValiditySpc(rt);
  vk_splitKeepsParts(true);
  if (forking && nrt != nullptr && nrt->size() == 1 && nrt->begin()->second == rt) {
    // No split: the fork would be one copy of traj holding rt, under the
    // same key, in the same place.
    traj->settleAsCopy();
    nrt->clear();
    return false;
  }
  if (forking && nrt != nullptr && !nrt->empty()) {
    forkTrajs(traj, set);
    nrt->clear();
    return true;
  }
  // rt stays with traj; only the copies go.
  if (nrt != nullptr)
    for (auto it = nrt->begin(); it != nrt->end();) it = it->second == rt ? nrt->erase(it) : std::next(it);
  clearNrt();
  return false;
}

void splitTrajs(HybTrajectorySet* set, long mode, long multi) {
  if (set == nullptr) return;
  if (ntrajs == nullptr) ntrajs = new HybTrajectorySet();
  const bool forking = isDetectionMode(mode) || multi == 1;
  const size_t most = trackedBound(set);
  bool over = false;
  for (auto& entry : *set) {
    hybTrajectory* h = entry.second;
    if (over) {
      // Past the bound the rest stays as it was, to be written out.
      ntrajs->insert(std::make_pair(h->traj->proba, h));
      continue;
    }
    if (splitRuntime(h->rt, h->traj, ntrajs, multi, mode)) {
      // Its trajectory was deleted and its record handed over.
      h->traj = nullptr;
      h->rt = nullptr;
      delete h;
      entry.second = nullptr;
    } else {
      ntrajs->insert(std::make_pair(h->traj->proba, h));
    }
    over = vk_splitPassedBound() || (forking && ntrajs->size() > most);
  }
  delete set;
  tracked_trajs = ntrajs;
  ntrajs = nullptr;
  if (!over) return;
  // Components of one part whose conditions are undecided together fork
  // every combination of their sides: past the bound the run cannot go on
  // within memory. Nothing was detected for it: it ends on its own status.
  if (!vk_splitPassedBound())
    std::fprintf(stderr, "The %s tracks more than the %zu trajectories it can keep !\n",
                 isDetectionMode(mode) ? "detection" : "simulation", most);
  tirva_endRunAtBound();
}

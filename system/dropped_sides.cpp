// The misbehaving split sides that a detection step drops while others
// behave, kept per part, the latest MAX_DROPPED_SIDES of them, each until
// it is taken by the diagnosis, dropped before the oldest step that the
// tracked trajectories keep (no placement reaches it then), or released
// with the run. Every side kept is owned here, once.
#include "tirva_dropped_sides.h"

#include <algorithm>
#include <map>

#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_parts.h"

namespace {

// The most dropped sides a part keeps. A band undecided for many steps
// drops one side at each; a failure placed on the latest of them is the
// one the measures place latest.
constexpr size_t MAX_DROPPED_SIDES = 32;

// The time Trajectory::getTimeCorr gives a step it keeps no time for.
constexpr double NO_TIME = 9999.0;

// By part (its instance set; null for an application of one part), in the
// order dropped.
std::map<const void*, std::vector<DroppedSide> > sides;

// The earliest time the oldest kept step of a tracked trajectory holds.
double oldestKeptTime(const HybTrajectorySet* tracked, double now) {
  double oldest = now;
  if (tracked != nullptr)
    for (const auto& entry : *tracked) {
      const Trajectory* traj = entry.second != nullptr ? entry.second->traj : nullptr;
      if (traj == nullptr) continue;
      for (int k = traj->firstTime; k <= traj->currentTime; ++k) {
        const double t = traj->getTimeCorr(k);
        if (t != NO_TIME && traj->getState(k) != nullptr) {
          oldest = std::min(oldest, t);
          break;
        }
      }
    }
  return oldest;
}

}  // namespace

void tirva_keepDroppedSides(HybTrajectorySet* misb, double time, const HybTrajectorySet* tracked) {
  std::vector<DroppedSide>& kept = sides[tirva_partComps];
  if (misb != nullptr) {
    for (auto& entry : *misb) {
      if (entry.second == hybNT) hybNT = nullptr;
      kept.push_back(DroppedSide{entry.second, time});
    }
    misb->clear();
  }
  const double oldest = oldestKeptTime(tracked, time);
  size_t excess = kept.size() > MAX_DROPPED_SIDES ? kept.size() - MAX_DROPPED_SIDES : 0;
  std::vector<DroppedSide> left;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i < excess || kept[i].time < oldest) {
      delete kept[i].h;
      continue;
    }
    left.push_back(kept[i]);
  }
  kept.swap(left);
}

std::vector<DroppedSide> tirva_takeDroppedSides() {
  auto it = sides.find(tirva_partComps);
  if (it == sides.end()) return {};
  std::vector<DroppedSide> taken(it->second.rbegin(), it->second.rend());
  sides.erase(it);
  return taken;
}

void tirva_forgetDroppedSides() {
  for (auto& part : sides)
    for (DroppedSide& d : part.second) delete d.h;
  sides.clear();
}

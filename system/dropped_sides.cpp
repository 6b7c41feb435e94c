// The misbehaving split sides that a detection step drops while others
// behave, kept per part, at most MAX_DROPPED_SIDES of them (beyond that,
// those whose own histories missed the most measures go first, the
// earliest dropped of them first), each until it is taken by the
// diagnosis, dropped before the oldest step that the tracked trajectories
// keep (no placement reaches it then), or released with the run. Every
// side kept is owned here, once.
#include "tirva_dropped_sides.h"

#include <algorithm>
#include <map>

#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_parts.h"
#include "vesk-runt.h"

namespace {

// The most dropped sides a part keeps. A band undecided for many steps
// drops one side at each; a failure placed on the latest of them is the
// one the measures place latest. A side whose history held every measure
// up to its misbehaviour is kept over the later sides of trajectories
// that missed measures before theirs: only it may explain them all.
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

// The measures a side's record missed, now and at the steps its alarm
// windows keep.
long missesOf(const hybTrajectory* h) {
  long n = 0;
  const s_runtime* rt = h != nullptr ? h->rt : nullptr;
  if (rt == nullptr) return 0;
  for (long i = 0; i < rt->nmes; ++i) {
    const s_Variable* v = rt->mes[i];
    n += v->lowalarm != 0 || v->highalarm != 0;
    if (v->histoLowAlrm == nullptr || v->histoHighAlrm == nullptr) continue;
    for (long k = 0; k < v->histoLn; ++k) n += v->histoLowAlrm[k] != 0 || v->histoHighAlrm[k] != 0;
  }
  return n;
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
  std::vector<DroppedSide> left;
  std::vector<long> misses;
  for (DroppedSide& d : kept) {
    if (d.time < oldest) {
      delete d.h;
      continue;
    }
    left.push_back(d);
    misses.push_back(missesOf(d.h));
  }
  while (left.size() > MAX_DROPPED_SIDES) {
    const size_t worst = static_cast<size_t>(std::max_element(misses.begin(), misses.end()) - misses.begin());
    delete left[worst].h;
    left.erase(left.begin() + static_cast<long>(worst));
    misses.erase(misses.begin() + static_cast<long>(worst));
  }
  kept.swap(left);
}

std::vector<DroppedSide> tirva_droppedSides() {
  auto it = sides.find(tirva_partComps);
  if (it == sides.end()) return {};
  return std::vector<DroppedSide>(it->second.rbegin(), it->second.rend());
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

// Where a misbehaving trajectory's failure is tried, back from the
// detection: new steps opened after its last event, the steps it has,
// new steps opened between its events, and, past the span in which a
// failure makes the misbehaviour, new steps at each earlier time back to
// its oldest kept step. A failure at an event is thus found at the event's
// own step before one a step earlier, which the same measures may not tell
// apart from it. A place is tried on a copy of the trajectory and its
// record, cut to the steps its search walks back over: a search costs the
// steps it walks.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "State.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "placement.h"
#include "tirva_globals.h"
#include "vk_copy.h"

namespace placement {

// The time of step k of the explanation traj once placed at p: the opened
// step, when traj keeps a time for it, takes the placement's time.
double placedTime(const Trajectory* traj, int k, const Placement& p) {
  if (p.at >= 0.0 && k == p.after + 1 && traj->timeCorr != nullptr)
    for (const auto& tc : *traj->timeCorr)
      if (tc.first == k) return p.at;
  return traj->getTimeCorr(k);
}

// The fault transitions of an explanation by id, each with the time of its
// step once placed at p: what the explanation is once placed. Two
// placements that give the same are the same explanation, replayed once
// (and copied once). An idle transition without mapping functions changes
// nothing whenever it is taken: its time is left out.
std::vector<std::pair<double, int> > placedFaults(const Trajectory* traj, const Placement& p) {
  std::vector<std::pair<double, int> > faults;
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans) {
      const Transition* tr = entry.second;
      if (tr == nullptr) continue;
      const bool timeless = tr->idle && (tr->mf == nullptr || tr->mf->empty());
      faults.push_back(std::make_pair(timeless ? -1.0 : placedTime(traj, entry.first, p), tr->trans_id));
    }
  std::sort(faults.begin(), faults.end());
  return faults;
}

namespace {

// The last step of traj kept with a time before t; -1 when none is.
int lastStepBefore(const Trajectory* traj, double t, double ts) {
  int after = -1;
  for (int k = traj->firstTime; k <= traj->currentTime; ++k) {
    double tk = traj->getTimeCorr(k);
    if (tk != NO_TIME && tk < t - 1e-9 * ts && traj->getState(k) != nullptr) after = k;
  }
  return after;
}

// Where one misbehaving trajectory's failure is tried, back from the
// detection: within the span, new steps after its last event, then the
// steps it has (-1), which hold its events' times, then new steps opened
// between its events, each after the last step at or before its time (at
// an event's time, after the event); then, beyond the span and back to its
// oldest kept step, new steps at each earlier time. A
// failure at an event is thus found at the event's own step before one a
// step earlier, which the same measures may not tell apart from it.
std::vector<Placement> placementsOf(const hybTrajectory* h, long span, double now) {
  const double ts = stepOf(h->rt);
  const Trajectory* traj = h->traj;
  const double last = lastEventTime(traj);
  std::vector<Placement> after, between, beyond;
  for (long j = 1;; ++j) {
    double t = now - static_cast<double>(j) * ts;
    if (t < ts - 1e-9 * ts) break;
    std::vector<Placement>& into = j <= span ? (t > last + 1e-9 * ts ? after : between) : beyond;
    if (t > last + 1e-9 * ts) {
      into.push_back(Placement{t, traj->currentTime});
      continue;
    }
    // At an event's time, a new step after the last step of that time: a
    // failure that follows the event in the same time step.
    int atEvent = -1;
    for (int k = traj->firstTime; k <= traj->currentTime; ++k)
      if (std::fabs(traj->getTimeCorr(k) - t) <= 1e-9 * ts && traj->getState(k) != nullptr) atEvent = k;
    const bool held = atEvent >= 0;
    int k = held ? atEvent : lastStepBefore(traj, t, ts);
    if (k < 0 && j > span) break;  // before the oldest kept step
    if (k >= 0) into.push_back(Placement{t, k});
  }
  // The steps it has, back to those of the span's first time: where
  // events fill the time steps the discrete window holds fewer of them,
  // and a failure at an older event would otherwise be found only in a
  // step opened after that event, as a second transition of a component
  // in one time step, which no run takes.
  if (traj->currentTime != traj->firstTime) {
    const int before = lastStepBefore(traj, now - static_cast<double>(span) * ts, ts);
    after.push_back(Placement{-1.0, -1, before >= 0 ? before : traj->firstTime});
  }
  after.insert(after.end(), between.begin(), between.end());
  after.insert(after.end(), beyond.begin(), beyond.end());
  return after;
}

}  // namespace

// The oldest step a search for placement p on traj needs: the discrete
// window's before the detection, or the step before the opened one (the
// span's first step, for the steps the trajectory has) where that lies
// further back. A step opened after an event of its own time that maps a
// value keeps the last step before that time: the replay computes the row
// of that time again from it, under every move of the time, the failure's
// among them. The search's cost grows with the steps it walks back over;
// the trajectory keeps more (the placements' reach in time) only for
// placements that need them.
int searchedFrom(const Placement& p, Trajectory* traj) {
  const int last = traj->currentTime;
  const int window = p.at >= 0.0 ? last - Trajectory::twd + 2 : last - Trajectory::twd + 1;
  if (p.at < 0.0) return p.from >= 0 ? std::min(p.from, window) : window;
  int first = std::min(p.after, window);
  const double near = 1e-9 * std::max(1.0, std::fabs(p.at));
  const auto atPlacement = [&](int k) {
    return traj->getTimeCorr(k) != NO_TIME && std::fabs(traj->getTimeCorr(k) - p.at) <= near;
  };
  bool maps = false;
  for (int k = p.after; k >= traj->firstTime && atPlacement(k) && !maps; --k) maps = tirva_stepMaps(traj, k);
  while (maps && first > traj->firstTime && atPlacement(first)) --first;
  return first;
}

// traj without its States before step `first`, as its window would drop
// them.
void startAt(Trajectory* traj, int first) {
  while (traj->firstTime < first && traj->firstTime < traj->currentTime) {
    const int before = traj->firstTime;
    traj->reduceTrajectory();
    if (traj->firstTime == before) return;
  }
}

// A copy of h whose failure goes into a new step, or into the steps it has.
hybTrajectory* trialOf(const hybTrajectory* h, const Placement& p) {
  auto* trial = new hybTrajectory();
  trial->traj = new Trajectory(h->traj, h->traj->currentTime + 1);
  trial->rt = vk_copyRuntime(h->rt);
  if (p.at >= 0.0) {
    trial->traj->openStep(p.after, p.at);
    trial->rt->dts = trial->traj->currentTime;
  }
  startAt(trial->traj, searchedFrom(p, h->traj));
  return trial;
}

// A copy of the explanation e's trajectory with its opened step (after
// step p.after) at the placement's time; its record is e's, read by the
// replay, and the number a copy of it would take is taken.
hybTrajectory* placedCopy(const hybTrajectory* e, const Placement& p, ReplaySource& source) {
  auto* copy = new hybTrajectory();
  copy->traj = new Trajectory(e->traj, e->traj->currentTime + 1);
  source = ReplaySource{e->rt, e->rt != nullptr ? rt_num++ : 0};
  if (p.at >= 0.0 && copy->traj->timeCorr != nullptr)
    for (auto& tc : *copy->traj->timeCorr)
      if (tc.first == p.after + 1) tc.second = p.at;
  return copy;
}

// Where the failure of misbehaving trajectory h is tried, in order.
std::vector<Placement> placementsFor(const hybTrajectory* h, long threshold, double now) {
  return placementsOf(h, tirva_placementSpan(h->rt, threshold), now);
}

// The trace line that opens placement p.
void sayPlacement(const Placement& p) {
  if (p.at >= 0.0)
    std::cerr << "[placeFailures] --> failure placed at time " << p.at << "\n";
  else if (p.before >= 0.0)
    std::cerr << "[placeFailures] --> failure placed at the trajectory's steps, back to before its component's "
                 "transition at time "
              << p.before << "\n";
  else
    std::cerr << "[placeFailures] --> failure placed at the trajectory's steps\n";
}

// The run's misses count from the earliest time a placement reaches, for
// every placement alike: a deviation of the run before a placement counts
// against it, as the replay of an earlier one counts it against that one.
double earliestReach(const hybTrajectory* h, const std::vector<Placement>& placements, double now) {
  double from = now;
  for (const Placement& p : placements) from = std::min(from, p.at >= 0.0 ? p.at : firstKeptTime(h->traj, now));
  return from;
}


}  // namespace placement

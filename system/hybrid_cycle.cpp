// One hybrid time step. The continuous record of every tracked trajectory
// is stepped, records that split on an undecided condition fork their
// trajectories, and then each trajectory takes its discrete step with the
// condition changes of its record: the new discrete state flows back into
// the record's conditions, the measures are checked and the display bounds
// of the step are stored. In a detection run the trajectories are then
// sorted: the behaving ones are kept when there are any (the misbehaving
// ones are kept aside for the run's diagnosis until it is made).
//
// Invariants kept: a record is held by exactly one hybrid trajectory; a
// trajectory forked during its discrete step takes no second discrete step
// in the same cycle; hybNT is the first tracked trajectory after every
// cycle; display rows are written for steps 1, 2, ... only (time 0 is the
// initial line of the display file).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Scheduler.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_bridge.h"
#include "tirva_cycle.h"
#include "tirva_dropped_sides.h"
#include "tirva_mapping.h"
#include "tirva_misb.h"
#include "vk_cycle.h"
#include "vk_exchange.h"

namespace {

// The time steps from `time` back to the oldest State of traj's discrete
// window (its last twd States), where it keeps one with a time.
long windowSteps(const Trajectory* traj, double time, double ts) {
  if (traj == nullptr) return 0;
  const double step = ts > 0.0 ? ts : 1.0;
  for (int k = std::max(traj->firstTime, traj->currentTime - Trajectory::twd + 1); k <= traj->currentTime; ++k) {
    const double t = traj->getTimeCorr(k);
    if (t <= time + 1e-9 * step && traj->getState(k) != nullptr)
      return std::max(0L, std::lround((time - t) / step));
  }
  return 0;
}

// A countdown within this of 0 (relative to the reset period) has run
// down: the countdown is lowered by a time step that is rarely exact.
constexpr double COUNTDOWN_EPS = 1e-9;

// The most misbehaving trajectories a detection tracks while none behaves.
// Merged, the example's unexplained runs keep two or three; without merging
// the set doubles at every split, and this many records stay within a few
// hundred megabytes.
constexpr size_t MAX_MISBEHAVING_TRAJS = 256;

bool countdownDone(double countdown, double resetPeriod) {
  return countdown <= COUNTDOWN_EPS * std::max(1.0, resetPeriod);
}

// Set for the discrete half of a simulation step whose measures replace
// the predictions.
bool resetDue = false;

// The row of the step holds the record's predictions; on a reset step the
// measured variables then take their measures, after the validity split,
// the discrete step and the row have seen the predictions, so that the next
// step starts from the measures.
void recordDisplays(s_runtime* rt, double time) {
  if (rt->ts > 0 && time > 0) tirva_setRTDisplays(rt->ndisp, rt, time / rt->ts);
  if (resetDue) vk_resetMs(rt);
}

// The end of one trajectory's step: the measure check (unless a mapping
// made it already; once the run's diagnosis is made, the tracked
// explanations hold or miss only the measures their records predict), the
// bridge emptied, the sorting of a detection step, the displays of the
// step. After a mapping (check unset) the condition
// events that the split of the mapped values posted stay in the bridge: a
// band that a mapping crossed is an event of the next discrete step, as a
// band crossed by the next continuous step would be.
void settle(hybTrajectory* h, long mode, double time, long threshold, bool check, bool& first) {
  s_runtime* rt = h->rt;
  if (check) {
    vk_checkMs(rt, threshold, diag_flag);
    vk_yieldAlarms(rt);
  }
  bool misb = isMisb(rt) != 0;
  if (check) {
    clearRunTime(rt);
  } else {
    if (rt->bridgeConds != nullptr) rt->bridgeConds->clear();
    if (rt->bridgeTransitions != nullptr) rt->bridgeTransitions->clear();
  }
  if (isDetectionMode(mode)) {
    if (!misb) {
      first = true;
      ntrajs->insert(std::make_pair(-static_cast<double>(rt->num), h));
    } else {
      misbtrajs->insert(std::make_pair(h->traj->rank, h));
    }
  }
  recordDisplays(rt, time);
}

// Sorting of a detection step: the behaving trajectories when there are
// some (in mode 3 those that reached the same state with overlapping
// predictions merged), else the misbehaving ones.
void sortDetection(long mode, double time, bool& first, long& faultMode, long threshold) {
  delete tracked_trajs;  // its trajectories are all in ntrajs or misbtrajs
  tracked_trajs = nullptr;
  if (first) {
    // Before the diagnosis, the misbehaving sides are kept for it: its
    // failure may need a side of a band that only they took.
    if (faultMode > 2 && !diag_flag) {
      tirva_keepDroppedSides(misbtrajs, time, ntrajs);
      delete misbtrajs;
      misbtrajs = nullptr;
    } else {
      clearMultiTrajs(misbtrajs);
    }
    tracked_trajs = ntrajs;
    ntrajs = nullptr;
    if (mode == TRACK_DETECT && tracked_trajs->size() > 1) vk_reduxTrajs(tracked_trajs, time);
    return;
  }
  // The first time isolation is asked in a run: the misbehaving
  // trajectories are isolated, diagnosed and replayed. Both sets are taken
  // over, and tracked_trajs becomes the diagnosed set.
  if (faultMode > 2 && !diag_flag) {
    if (handleMisbTrajs(ntrajs, misbtrajs, faultMode, threshold, time)) {
      switchToBST(faultMode);
    } else if (mode == TRACK_DETECT && tracked_trajs->size() > 1) {
      vk_reduxTrajs(tracked_trajs, time);
    }
    // The run's one diagnosis is made: blind tracking asks for no other,
    // and what is tracked now are its explanations.
    diag_flag = true;
    first = false;
    return;
  }
  std::fprintf(stderr, "all trajs misbehave !\n");
  delete ntrajs;  // empty: nothing behaves
  ntrajs = nullptr;
  tracked_trajs = misbtrajs;
  misbtrajs = nullptr;
  first = false;
  // No measure narrows the predictions of misbehaving trajectories, so they
  // split and fork at every step. Merging keeps those that reached the same
  // state together, as for behaving ones; a set that outgrows the bound
  // all the same explains nothing and would exhaust memory.
  if (mode == TRACK_DETECT && tracked_trajs->size() > 1) vk_reduxTrajs(tracked_trajs, time);
  if (tracked_trajs->size() > MAX_MISBEHAVING_TRAJS) {
    std::fprintf(stderr, "%zu trajectories misbehave, more than the %zu that can be tracked !\n",
                 tracked_trajs->size(), MAX_MISBEHAVING_TRAJS);
    tirva_noDiagnosis();
  }
}

}  // namespace

long isMisb(s_runtime* rt) {
  if (rt == nullptr) return 0;
  for (long i = 0; i < rt->nmes; ++i)
    if (rt->mes[i]->lowmisb != 0 || rt->mes[i]->highmisb != 0) return 1;
  return 0;
}

void clearRunTime(s_runtime* rt) {
  if (rt == nullptr) return;
  if (rt->bridgeEvents != nullptr) rt->bridgeEvents->clear();
  if (rt->bridgeConds != nullptr) rt->bridgeConds->clear();
  if (rt->bridgeTransitions != nullptr) rt->bridgeTransitions->clear();
}

void clearMultiTrajs(HybTrajectorySet*& set) {
  if (set == nullptr) return;
  for (auto& entry : *set) {
    if (entry.second == hybNT) hybNT = nullptr;
    delete entry.second;
  }
  delete set;
  set = nullptr;
}

long tirva_doCycle(long mode, double& countdown, double resetPeriod, double time, long& faultMode,
                   long threshold, long multi, bool& first) {
  bool detection = isDetectionMode(mode);
  long stepMode = detection ? faultMode : 0;
  // One reset decision for the whole step: every trajectory is reset alike,
  // once its row is stored (recordDisplays).
  bool reset = !detection && resetPeriod != 0.0 && countdownDone(countdown, resetPeriod);
  if (reset) countdown = resetPeriod;
  // A detection's trajectories keep their States back over the reach of
  // its placements, also where events fill every time step: the span in
  // which a failure makes the misbehaviour (the alarm threshold's steps,
  // the misbehaviour window, the longest delay to a measure), and back to
  // the earliest deviation that agreeing steps may have followed since:
  // one within the discrete window's States, or one that deviations
  // follow with no stretch of agreeing steps between two longer than the
  // window's count of States or that span (within as many such stretches
  // as the window has States and one, so that no run's data make the
  // steps kept grow without bound). An older deviation lies beyond
  // what a placement reaches (the window is the setting that reaches
  // further).
  Trajectory::keepSpan = 0.0;
  Trajectory::stepTime = time;
  if (detection && tracked_trajs != nullptr)
    for (const auto& entry : *tracked_trajs) {
      const s_runtime* rt = entry.second->rt;
      if (rt == nullptr) continue;
      const long span = tirva_placementSpan(rt, threshold);
      const long gap = std::max(static_cast<long>(Trajectory::twd), span);
      const long inWindow = tirva_deviationReach(rt, time, windowSteps(entry.second->traj, time, rt->ts), LONG_MAX);
      const long chained = tirva_deviationReach(rt, time, (Trajectory::twd + 1L) * gap, gap);
      const long reach = std::max(span, std::max(inWindow, chained));
      Trajectory::keepSpan =
          std::max(Trajectory::keepSpan, static_cast<double>(reach + 1) * (rt->ts > 0.0 ? rt->ts : 1.0));
    }
  // A record without influences (a part of the application made of
  // discrete instances only) has none to be inactive.
  if (tracked_trajs != nullptr)
    for (const auto& entry : *tracked_trajs)
      if (vesk_doCycle2(entry.second->rt, stepMode, detection ? threshold : 0) == -1 && entry.second->rt->nifl > 0)
        std::fprintf(stderr, "Invalid model !\n");
  // A refused value leaves the step's values untold: the run stops after
  // this step, which takes no discrete half.
  if (vk_refused) return 1;
  splitTrajs(tracked_trajs, mode, multi);
  resetDue = reset;
  tirvaDiscreteCycle(mode, time, first, faultMode, threshold);
  resetDue = false;
  return 1;
}

void tirvaDiscreteCycle(long mode, double time, bool& first, long& faultMode, long threshold) {
  first = false;
  if (tracked_trajs == nullptr) tracked_trajs = new HybTrajectorySet();
  bool detection = isDetectionMode(mode);
  if (detection) {
    clearMultiTrajs(ntrajs);
    clearMultiTrajs(misbtrajs);
    ntrajs = new HybTrajectorySet();
    misbtrajs = new HybTrajectorySet();
  }
  // Trajectories forked after a mapping: their discrete step is made.
  HybTrajectorySet forks;
  for (auto it = tracked_trajs->begin(); it != tracked_trajs->end();) {
    hybTrajectory* h = it->second;
    s_runtime* rt = h->rt;
    bridgeIncEvents(rt);
    int from = h->traj->currentTime;
    sMM->doCycle(h->traj, rt, 1, time);
    // The probabilities of the steps this cycle changed or added: the
    // diagnosis search multiplies on from the oldest kept step's.
    for (int k = from; k <= h->traj->currentTime; ++k) h->traj->computeStateProb(k);
    // The discrete state the step reached reaches the record before a
    // mapping: the values it computes again follow the new modes.
    bridgeConditions(rt);
    bool mapped = rt->bridgeTransitions != nullptr && !rt->bridgeTransitions->empty();
    if (mapped) {
      tirva_reinitialize(rt, time, mode, threshold);
      clearRunTime(rt);
      if (splitRuntime(rt, h->traj, &forks, 1, mode)) {
        h->traj = nullptr;  // deleted by the fork
        h->rt = nullptr;    // held by one of the forks
        delete h;
        it = tracked_trajs->erase(it);
        continue;
      }
      // The record did not split: h goes on as the one fork it would have
      // made, in the forks' place.
      forks.insert(std::make_pair(h->traj->proba, h));
      it = tracked_trajs->erase(it);
      continue;
    }
    settle(h, mode, time, threshold, !mapped, first);
    ++it;
  }
  for (const auto& entry : forks) {
    settle(entry.second, mode, time, threshold, false, first);
    if (!detection) tracked_trajs->insert(entry);
  }
  if (detection) sortDetection(mode, time, first, faultMode, threshold);
  hybNT = tracked_trajs != nullptr && !tracked_trajs->empty() ? tracked_trajs->begin()->second : nullptr;
}

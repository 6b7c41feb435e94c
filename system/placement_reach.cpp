// How far back a misbehaving trajectory's failure is looked for: the span
// of time steps back from the detection that a failure's effects take to
// make the misbehaviour (the alarm threshold's steps, the misbehaviour
// window, the longest delay along a causal path to a measure, the step in
// which the failed mode first acts), the steps the trajectory keeps, and
// the deviations of the run over them. The run's misses are read off the
// alarm windows of its measures: nothing is stepped again.
#include <algorithm>

#include "Trajectory.h"
#include "placement.h"
#include "tirva_path_delays.h"
#include "vk_copy.h"
#include "vk_cycle.h"

namespace placement {

// The latest time the trajectory's steps hold; 0 when none has one.
double lastEventTime(const Trajectory* traj) {
  double last = 0.0;
  if (traj->timeCorr != nullptr)
    for (const auto& p : *traj->timeCorr)
      if (p.second != NO_TIME) last = std::max(last, p.second);
  return last;
}

// The earliest time the trajectory's kept steps hold; now when none does.
double firstKeptTime(const Trajectory* traj, double now) {
  double first = now;
  for (int k = traj->firstTime; k <= traj->currentTime; ++k) {
    const double t = traj->getTimeCorr(k);
    if (t != NO_TIME && traj->getState(k) != nullptr) first = std::min(first, t);
  }
  return first;
}

// The earliest time at which a failure can take a transition's place in
// traj: the transition into its oldest kept step came from a step no
// longer kept.
double firstReplaceableTime(const Trajectory* traj, double now) {
  for (int k = traj->firstTime + 1; k <= traj->currentTime; ++k) {
    const double t = traj->getTimeCorr(k);
    if (t != NO_TIME && traj->getState(k) != nullptr) return t;
  }
  return now;
}

// The time of the first step of the deviations that made the detection:
// the steps back from now, each with a measure off its prediction, not
// before `from`. A deviation of the run that an agreeing step followed is
// not part of it.
double misbehaviourStart(const s_runtime* rt, double from, double now) {
  const double ts = stepOf(rt);
  long k = vk_stepOfTime(now, ts);
  const long first = std::max(vk_stepOfTime(from, ts), 0L);
  while (k > first) {
    const double before = static_cast<double>(k - 1) * ts;
    if (tirva_runMisses(rt, before, before, now) == 0) break;
    --k;
  }
  return static_cast<double>(k) * ts;
}

}  // namespace placement

using placement::stepOf;

// The deviating steps that made the misbehaviour, the misbehaviour window,
// and the longest delay through which a failure reaches a measure, plus
// the step in which the failed mode first acts.
long tirva_placementSpan(const s_runtime* rt, long threshold) {
  return std::max(threshold, 1L) + std::max(rt->cumTime, 0L) + tirva_longestPathDelay(rt) + 1;
}

long tirva_deviationReach(const s_runtime* rt, double now, long within, long gap) {
  // The initial line's check (step 0) is no row of the run: no failure
  // explains it.
  const long steps = vk_stepOfTime(now, stepOf(rt));
  long longest = 0;
  for (long i = 0; i < rt->nmes; ++i) {
    const s_Variable* v = rt->mes[i];
    if (v->histoLowAlrm != nullptr && v->histoHighAlrm != nullptr)
      longest = std::max(longest, std::min(v->histoLn, steps - 1));
  }
  // Entry d of an alarm history is d + 1 steps back; the current step's
  // alarms are 0 steps back.
  const auto deviatesAt = [rt](long back) {
    for (long i = 0; i < rt->nmes; ++i) {
      const s_Variable* v = rt->mes[i];
      if (back == 0 && (v->lowalarm != 0 || v->highalarm != 0)) return true;
      if (back > 0 && v->histoLowAlrm != nullptr && v->histoHighAlrm != nullptr &&
          (v->histoLowAlrm[back - 1] != 0 || v->histoHighAlrm[back - 1] != 0))
        return true;
    }
    return false;
  };
  long oldest = -1;
  for (long back = 0; back <= std::min(longest, within); ++back) {
    if (!deviatesAt(back)) continue;
    if (oldest >= 0 && back - oldest > gap) break;
    oldest = back;
  }
  return oldest < 0 ? 0 : std::min(oldest, rt->twc) + tirva_longestPathDelay(rt) + 1;
}

long tirva_runMisses(const s_runtime* rt, double from, double to, double now) {
  const double ts = stepOf(rt);
  const long last = vk_stepOfTime(now, ts);
  long n = 0;
  // The initial line's check (step 0) is no row of the run.
  for (long k = std::max(vk_stepOfTime(from, ts), 1L); k <= std::min(vk_stepOfTime(to, ts), last); ++k)
    for (long i = 0; i < rt->nmes; ++i) {
      const s_Variable* v = rt->mes[i];
      if (k == last) {
        if (v->lowalarm != 0 || v->highalarm != 0) ++n;
        continue;
      }
      long d = last - k - 1;
      if (d < v->histoLn && v->histoLowAlrm != nullptr && v->histoHighAlrm != nullptr &&
          (v->histoLowAlrm[d] != 0 || v->histoHighAlrm[d] != 0))
        ++n;
    }
  return n;
}


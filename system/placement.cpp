// Where a failure is placed. A misbehaving trajectory's failure may lie at
// any time step before the detection, not only at its discrete events: the
// diagnosis is tried with a new step opened at each time step back from
// the detection after the trajectory's last event, then at the events it
// has, then with a new step opened between two events. Each placement's
// explanations are replayed, and every measure their predictions miss
// counts against them: the misses of the run as it went up to the placed
// step, and those of the replay after it. The search stops at the first
// placement that explains the measures without a miss; the explanations
// kept are those with the fewest misses, one per failure placed at one
// time.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Atom.h"
#include "State.h"
#include "StateFormula.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_misb.h"
#include "vk_copy.h"
#include "vk_cycle.h"

namespace {

// The time Trajectory::getTimeCorr gives a step it keeps no time for.
constexpr double NO_TIME = 9999.0;

// What the replay of one explanation found: the diagnosed trajectory it
// replays, the time of its placed step and the measures its predictions
// missed after it.
struct ReplayMisses {
  const hybTrajectory* diagnosed;
  double placed;
  long missed;
};

// By replayed trajectory.
std::map<const hybTrajectory*, ReplayMisses> replayMisses;

double stepOf(const s_runtime* rt) { return rt->ts > 0.0 ? rt->ts : 1.0; }

// The latest time the trajectory's steps hold; 0 when none has one.
double lastEventTime(const Trajectory* traj) {
  double last = 0.0;
  if (traj->timeCorr != nullptr)
    for (const auto& p : *traj->timeCorr)
      if (p.second != NO_TIME) last = std::max(last, p.second);
  return last;
}

// How far back from the detection a failure can lie: the deviating steps
// that made the misbehaviour, the misbehaviour window, and the longest
// delay through which a failure reaches a measure, plus the step in which
// the failed mode first acts.
long placementSpan(const s_runtime* rt, long threshold) {
  long delay = 0;
  for (long i = 0; i < rt->nifl; ++i)
    if (rt->infl[i] != nullptr) delay = std::max(delay, rt->infl[i]->delsup);
  return std::max(threshold, 1L) + std::max(rt->cumTime, 0L) + delay + 1;
}

}  // namespace

long tirva_runMisses(const s_runtime* rt, double from, double to, double now) {
  const double ts = stepOf(rt);
  const long last = vk_stepOfTime(now, ts);
  long n = 0;
  for (long k = std::max(vk_stepOfTime(from, ts), 0L); k <= std::min(vk_stepOfTime(to, ts), last); ++k)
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

namespace {

// The fault transitions of an explanation, by id, for telling placements
// of the same explanation apart from other explanations.
std::vector<int> faultIds(const Trajectory* traj) {
  std::vector<int> ids;
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans)
      if (entry.second != nullptr) ids.push_back(entry.second->trans_id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The time of the step of the explanation's first failure: where its
// failure is placed. Nominal transitions the search chose may come before
// it, and its replay starts there; `replayed` is the time of that start,
// given when the explanation takes no failure.
double failureTime(const Trajectory* traj, double replayed) {
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans)
      if (entry.first > 0 && entry.second != nullptr && entry.second->type == "Fail") {
        double t = traj->getTimeCorr(entry.first);
        return t != NO_TIME ? t : replayed;
      }
  return replayed;
}

// An explanation as the user reads it: its fault transitions by type and
// target, the time of its placed step, its rank.
std::string explanationName(const Trajectory* traj, double replayed) {
  const double placed = failureTime(traj, replayed);
  std::ostringstream name;
  const char* sep = "";
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans) {
      Transition* tr = entry.second;
      if (tr == nullptr) continue;
      name << sep << tr->type << " to";
      if (tr->post != nullptr && tr->post->literals != nullptr)
        for (const auto& lit : *tr->post->literals)
          if (lit.first && lit.second != nullptr) name << " " << lit.second->getId();
      sep = ", ";
    }
  if (*sep == '\0') name << "no fault";
  name << " at time " << placed << ", rank " << traj->rank;
  return name.str();
}

// The modes an explanation's failures reach: two explanations whose
// failures reach the same modes at the same time are one failure, though
// they leave it from other modes.
std::vector<std::string> failureTargets(const Trajectory* traj) {
  std::vector<std::string> targets;
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans) {
      const Transition* tr = entry.second;
      if (tr == nullptr || tr->type != "Fail" || tr->post == nullptr || tr->post->literals == nullptr) continue;
      for (const auto& lit : *tr->post->literals)
        if (lit.first && lit.second != nullptr) targets.push_back(lit.second->getId());
    }
  std::sort(targets.begin(), targets.end());
  return targets;
}

// One explanation found for a misbehaving trajectory.
struct Placed {
  hybTrajectory* h;
  const hybTrajectory* diagnosed;  // the diagnosis it replays
  size_t source;  // the misbehaving trajectory it explains
  double placed;
  long misses;
  int round;  // the round of placements that found it
};

// One place for a failure: a new step opened after step `after` at time
// `at`, or, with `at` below 0, the steps the trajectory has.
struct Placement {
  double at;
  int after;
};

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
// detection and no earlier than one step after the start: new steps after
// its last event, then the steps it has (-1), which hold its events' times,
// then new steps opened between its events, at the times no step holds.
// A failure at an event is thus found at the event's own step before one
// a step earlier, which the same measures may not tell apart from it.
std::vector<Placement> placementsOf(const hybTrajectory* h, long span, double now) {
  const double ts = stepOf(h->rt);
  const Trajectory* traj = h->traj;
  const double last = lastEventTime(traj);
  std::vector<Placement> after, between;
  for (long j = 1; j <= span; ++j) {
    double t = now - static_cast<double>(j) * ts;
    if (t < ts - 1e-9 * ts) break;
    if (t > last + 1e-9 * ts) {
      after.push_back(Placement{t, traj->currentTime});
      continue;
    }
    bool held = false;
    for (int k = traj->firstTime; k <= traj->currentTime && !held; ++k)
      held = std::fabs(traj->getTimeCorr(k) - t) <= 1e-9 * ts;
    int k = held ? -1 : lastStepBefore(traj, t, ts);
    if (k >= 0) between.push_back(Placement{t, k});
  }
  if (traj->currentTime != traj->firstTime) after.push_back(Placement{-1.0, -1});
  after.insert(after.end(), between.begin(), between.end());
  return after;
}

// A copy of h whose failure goes into a new step, or into the steps it has.
hybTrajectory* trialOf(const hybTrajectory* h, const Placement& p) {
  auto* trial = new hybTrajectory();
  trial->traj = new Trajectory(h->traj, h->traj->currentTime + 1);
  trial->rt = vk_copyRuntime(h->rt);
  if (p.at >= 0.0) {
    trial->traj->openStep(p.after, p.at);
    trial->rt->dts = trial->traj->currentTime;
    std::cerr << "[placeFailures] --> failure placed at time " << p.at << "\n";
  } else {
    std::cerr << "[placeFailures] --> failure placed at the trajectory's steps\n";
  }
  return trial;
}

// The explanations of one round: each searching trajectory's diagnosis
// with its failure placed at its round-th placement, all replayed together
// up to now; their misses counted from time `from` on.
void runRound(const std::vector<hybTrajectory*>& misbehaving, const std::vector<std::vector<Placement> >& placements,
              std::vector<bool>& searching, int round, double from, long faultMode, long threshold, double now,
              std::vector<Placed>& found) {
  HybTrajectorySet* kept = tracked_trajs;
  tracked_trajs = new HybTrajectorySet();
  std::map<const hybTrajectory*, size_t> sourceOf;
  for (size_t i = 0; i < misbehaving.size(); ++i) {
    if (!searching[i] || static_cast<size_t>(round) >= placements[i].size()) continue;
    auto* mine = new HybTrajectorySet();
    insertDiagnosis(trialOf(misbehaving[i], placements[i][round]), mine);
    for (auto& entry : *mine) {
      sourceOf[entry.second] = i;
      tracked_trajs->insert(entry);
    }
    delete mine;
  }
  replayMisses.clear();
  if (!tracked_trajs->empty()) verifyAndUpdateTrajs(now, faultMode, threshold);
  for (auto& entry : *tracked_trajs) {
    hybTrajectory* e = entry.second;
    auto it = replayMisses.find(e);
    const hybTrajectory* diagnosed = it != replayMisses.end() ? it->second.diagnosed : e;
    auto src = sourceOf.find(diagnosed);
    if (src == sourceOf.end()) {  // cannot happen: every explanation has its source
      delete e;
      continue;
    }
    double placed = it != replayMisses.end() ? it->second.placed : now;
    long missed = it != replayMisses.end() ? it->second.missed : 0;
    long misses = missed + tirva_runMisses(misbehaving[src->second]->rt, from, placed, now);
    found.push_back(Placed{e, diagnosed, src->second, placed, misses, round});
    if (misses == 0) searching[src->second] = false;
  }
  replayMisses.clear();
  delete tracked_trajs;
  tracked_trajs = kept;
}

}  // namespace

void tirva_noteReplayMisses(const hybTrajectory* diagnosed, const hybTrajectory* replayed, double placed,
                            long missed) {
  replayMisses[replayed] = ReplayMisses{diagnosed, placed, missed};
}

long tirva_leastDeviations(const HybTrajectorySet* s) {
  long least = -1;
  for (const auto& entry : *s) {
    if (entry.second == nullptr || entry.second->rt == nullptr) continue;
    long n = vk_countDeviations(entry.second->rt);
    least = least < 0 ? n : std::min(least, n);
  }
  return least < 0 ? 0 : least;
}

void placeFailures(std::vector<hybTrajectory*>& misbehaving, long faultMode, long threshold, double now,
                   HybTrajectorySet* results) {
  std::vector<std::vector<Placement> > placements;
  std::vector<bool> searching;
  double from = now;
  size_t rounds = 0;
  for (hybTrajectory* h : misbehaving) {
    bool usable = h != nullptr && h->traj != nullptr && h->rt != nullptr;
    long span = usable ? placementSpan(h->rt, threshold) : 0;
    placements.push_back(usable ? placementsOf(h, span, now) : std::vector<Placement>());
    searching.push_back(usable);
    if (usable) from = std::min(from, std::max(now - static_cast<double>(span) * stepOf(h->rt), 0.0));
    rounds = std::max(rounds, placements.back().size());
  }
  // Round r tries the r-th placement of every trajectory that no earlier
  // round explained without a miss.
  std::vector<Placed> found;
  for (size_t r = 0; r < rounds; ++r)
    runRound(misbehaving, placements, searching, static_cast<int>(r), from, faultMode, threshold, now, found);

  // One placement per explanation of a trajectory: the first tried of
  // those with the fewest misses.
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i].h == nullptr) continue;
    for (size_t j = 0; j < found.size(); ++j) {
      if (j == i || found[j].h == nullptr || found[j].source != found[i].source || found[j].round == found[i].round)
        continue;
      if (faultIds(found[j].h->traj) != faultIds(found[i].h->traj)) continue;
      if (found[j].misses < found[i].misses || (found[j].misses == found[i].misses && found[j].round < found[i].round)) {
        delete found[i].h;
        found[i].h = nullptr;
        break;
      }
    }
  }

  // One explanation per failure placed at one time: the search may reach
  // the same failed mode through other nominal transitions before it, which
  // change the history the tracking had followed. The one with the fewest
  // misses is kept, then the one that changes the least before its failure
  // (its replay starts latest), then the first found. Records split off one
  // replay stay together.
  for (Placed& a : found) {
    if (a.h == nullptr) continue;
    const double at = failureTime(a.h->traj, a.placed);
    const std::vector<std::string> targets = failureTargets(a.h->traj);
    for (const Placed& b : found) {
      if (&b == &a || b.h == nullptr || b.source != a.source || b.diagnosed == a.diagnosed) continue;
      if (failureTargets(b.h->traj) != targets || failureTime(b.h->traj, b.placed) != at) continue;
      const bool better = b.misses != a.misses ? b.misses < a.misses
                          : b.placed != a.placed ? b.placed > a.placed
                                                 : &b < &a;
      if (better) {
        delete a.h;
        a.h = nullptr;
        break;
      }
    }
  }

  long fewest = -1;
  for (const Placed& p : found)
    if (p.h != nullptr) fewest = fewest < 0 ? p.misses : std::min(fewest, p.misses);
  for (Placed& p : found) {
    if (p.h == nullptr) continue;
    if (p.misses != fewest) {
      std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(p.h->traj, p.placed)
                << ": its predictions miss " << p.misses << " measures\n";
      delete p.h;
      continue;
    }
    std::cerr << "[placeFailures] --> explanation kept: " << explanationName(p.h->traj, p.placed)
              << ", missed measures " << p.misses << "\n";
    results->insert(std::make_pair(p.h->traj->rank, p.h));
  }
}

// Every single failure in reach, replayed. The candidates of a misbehaving
// trajectory are every Fail transition of every component whose failure
// may change a deviating measure (tirva_componentsInReach), struck at every
// step the trajectory keeps from the earliest one its record can be moved
// back to, where the transition can fire (its component in the mode it
// leaves, the commands its guard names given at that time, none of its
// other literals refuted by the run's state there; the replay reads the
// guard again). A candidate placed after a row where the run already
// deviated misses that row as the run did: the steps tried end at the
// first such row. Each is replayed (failure_replay.cpp) from the step
// before it; it holds where a branch of its replay misses no measure of
// the kept steps. A measure that the run and every candidate miss alike in
// one row, each holding it in the rows around, counts against none (a
// noisy row). The steps are walked back from the latest: of one failure
// (its component's target mode) that holds at several steps, the latest
// is kept, and once it holds with no miss at all it is not replayed
// earlier. Where no single failure holds, the failures of two components
// struck at one step are replayed alike, every pair of failures with
// predictions of distinct components in reach.
#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "DataManager.h"
#include "State.h"
#include "StateFormula.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "failure_replay.h"
#include "hybTrajectory.h"
#include "placement.h"
#include "tirva_misb.h"
#include "tirva_parts.h"
#include "vk_copy.h"

namespace placement {

namespace {

using failure_replay::Branch;
using failure_replay::Miss;
using failure_replay::Replayed;
using failure_replay::RunDeviations;

// The components of the part being diagnosed, in the registry's order.
std::vector<Comp*> partComponents() {
  std::vector<Comp*> comps;
  if (DataManager::active_comps == nullptr) return comps;
  for (const auto& entry : *DataManager::active_comps)
    if (entry.second != nullptr && (tirva_partComps == nullptr || tirva_partComps->count(entry.second) != 0))
      comps.push_back(entry.second);
  return comps;
}

// Whether tr fails into `unknown` or into a mode that silences its
// component: the last resort.
bool lastResort(const Transition* tr, const s_runtime* rt) {
  return (tr->to != nullptr && tr->to->getValue() == "unknown") || tirva_silencingTransition(tr, rt);
}

// Failures struck together at one step, one per component.
using Failures = std::vector<Transition*>;

// A set of failures as one: their components' target modes.
std::vector<std::string> targetsOf(const Failures& failures) {
  std::vector<std::string> targets;
  for (const Transition* tr : failures) appendTargets(tr, targets);
  std::sort(targets.begin(), targets.end());
  return targets;
}

// The most pairs of failures a diagnosis replays at each step: past it,
// failures of several components are left to the diagnosis searches.
constexpr size_t MAX_PAIRS = 2048;

// The element of atom id that holds after step k's time on traj: in the
// last State at or before it that holds the atom.
const TrajEl* eltAfter(const Trajectory* traj, const char* id, long k, double ts) {
  for (int j = traj->currentTime; j >= traj->firstTime; --j) {
    const double t = traj->getTimeCorr(j);
    if (t == NO_TIME || vk_stepOfTime(t, ts) > k) continue;
    const State* s = traj->getState(j);
    if (s == nullptr) continue;
    if (const TrajEl* e = s->getElt(id)) return e;
  }
  return nullptr;
}

// Whether tr can be struck at step `at` of traj: its component in the
// mode it leaves after the step before, every command its guard names
// given at that time (and none it excludes), and none of its other
// literals refuted by the run's state at that time (its bands and the
// modes of other components as the step's events left them). The replay
// reads the guard again on its own state.
bool mayFire(const Trajectory* traj, const Transition* tr, long at, double ts) {
  if (tr->from != nullptr) {
    const TrajEl* e = eltAfter(traj, tr->from->getId(), at - 1, ts);
    if (e == nullptr || e->label != "true") return false;
  }
  if (tr->pre == nullptr) return true;
  SignedAtoms* guard = tr->pre->getAllSignedAtoms();
  bool holds = true;
  const double time = static_cast<double>(at) * ts;
  for (const auto& lit : *guard) {
    const Atom* a = lit.second;
    if (a == nullptr || a == tr->from || !holds) continue;
    if (a->getVarType() == "Command") {
      holds = tirva_commandGivenAt(a, time) == lit.first;
      continue;
    }
    const TrajEl* e = eltAfter(traj, a->getId(), at, ts);
    if (e != nullptr && e->label == (lit.first ? "false" : "true")) holds = false;
  }
  delete guard;
  return holds;
}

// One candidate replayed: its failures, its step and what its replay gave.
struct Tried {
  Failures failures;
  long at;
  Replayed replayed;
};

// Whether every deviation a branch missed counts against none.
bool excused(const Branch& b, const std::set<Miss>& noise) {
  return std::all_of(b.missed.begin(), b.missed.end(), [&](const Miss& m) { return noise.count(m) != 0; });
}

// The failures of the components in reach of h's record: with `lastResorts`
// those into `unknown` (or that silence their component), else the others.
std::vector<Transition*> failuresInReach(const hybTrajectory* h, bool lastResorts) {
  std::vector<Transition*> failures;
  for (Comp* c : tirva_componentsInReach(h->rt, partComponents()))
    if (c->transitions != nullptr)
      for (Transition* tr : *c->transitions)
        if (tr != nullptr && tr->type == "Fail" && tr->post != nullptr && lastResort(tr, h->rt) == lastResorts)
          failures.push_back(tr);
  return failures;
}

// Every candidate of `sets` replayed at every kept step of h, those that
// hold going into found (see replaySingleFailures); `what` names them in
// the line that counts them.
size_t replayEach(hybTrajectory* h, size_t index, long threshold, double now, const std::vector<Failures>& sets,
                  const char* what, bool lastResorts, std::vector<Placed>& found, size_t& replays, double& firstTime,
                  HeldDeviations& held, s_runtime* data, double recordNow) {
  const double ts = stepOf(h->rt);
  const long last = vk_stepOfTime(now, ts);
  if (data == nullptr) data = h->rt;
  if (recordNow < 0.0) recordNow = now;
  // A record that ends before the detection (a side that the tracking
  // dropped) reaches back from its own end; the steps' values come from
  // data's histories, which must reach back as far.
  const long ends = vk_stepOfTime(recordNow, ts);
  long start = failure_replay::earliestStart(h, ends);
  if (start >= 0) start = std::max(start, last - data->twc);
  firstTime = -1.0;
  if (start < 0 || start > ends) return 0;
  const long first = start + 1;
  firstTime = static_cast<double>(first) * ts;
  const RunDeviations run(h->rt, recordNow);
  // A failure placed after the run's first deviating row misses it; one
  // on a dropped side, after the side's own end, is no longer on it.
  const long latest = std::min(run.firstDeviation(first), ends);

  std::vector<Tried> tried;
  std::set<std::vector<std::string> > heldWhole;
  size_t candidates = 0;
  for (long at = latest; at >= first; --at)
    for (const Failures& set : sets) {
      if (heldWhole.count(targetsOf(set)) != 0 ||
          !std::all_of(set.begin(), set.end(), [&](const Transition* tr) { return mayFire(h->traj, tr, at, ts); }))
        continue;
      // A replay starts from a row no mapping made: the band events a
      // mapping posts are not in the record moved back to it.
      long from = at - 1;
      while (from > start && failure_replay::mappedAt(h, from)) --from;
      ++candidates;
      Replayed r = failure_replay::replayFailure(h, set, first, from, at, last, threshold, run, data, recordNow);
      replays += static_cast<size_t>(r.replays);
      held.insert(r.held.begin(), r.held.end());
      if (std::any_of(r.branches.begin(), r.branches.end(), [](const Branch& b) { return b.missed.empty(); }))
        heldWhole.insert(targetsOf(set));
      if (r.branches.empty()) continue;
      tried.push_back(Tried{set, at, std::move(r)});
    }

  // The noisy rows: a measure the run and every candidate that reached
  // its row missed alike (those of the diagnosis's other calls too), each
  // candidate holding it in the rows around.
  std::set<Miss> noise;
  for (const Tried& t : tried)
    for (const Branch& b : t.replayed.branches)
      for (const Miss& m : b.missed)
        if (held.count(m) == 0) noise.insert(m);
  // Of one failure, the latest step at which a branch holds.
  std::map<std::vector<std::string>, long> latestHeld;
  for (const Tried& t : tried)
    for (const Branch& b : t.replayed.branches)
      if (excused(b, noise)) {
        long& at = latestHeld.emplace(targetsOf(t.failures), -1).first->second;
        at = std::max(at, t.at);
      }
  size_t holding = 0;
  const size_t firstFound = found.size();
  for (Tried& t : tried) {
    auto it = latestHeld.find(targetsOf(t.failures));
    const bool kept = it != latestHeld.end() && it->second == t.at;
    if (kept) ++holding;
    const size_t explanation = found.size();
    for (Branch& b : t.replayed.branches) {
      if (!kept || !excused(b, noise)) {
        delete b.h;
        continue;
      }
      b.h->traj->updateStatesProb();
      const State* lastState = b.h->traj->getLastState();
      const double proba = lastState != nullptr ? lastState->proba : 0.0;
      const double placed = static_cast<double>(t.at) * ts;
      b.h->traj->proba = proba;
      std::cerr << "[verifyAndUpdateTrajs] --> replaying "
                << tirva_replayName(b.h->traj, tirva_placedStep(b.h->traj), placed) << "\n";
      found.push_back(
          Placed{b.h, index, explanation, placed, placed, 0, false, true, true, lastResorts, proba});
    }
  }
  // The failures kept, as a diagnosis search lists its results: their
  // trajectories' transitions, step by step.
  if (holding > 0) {
    std::cerr << "res's size : " << holding << "\n";
    for (size_t k = firstFound; k < found.size(); ++k)
      if (k == firstFound || found[k].explanation != found[k - 1].explanation)
        found[k].h->traj->showTrajectoryTransitions();
  }
  std::cerr << "[placeFailures] --> " << what << " replayed from time " << firstTime << " to time " << now << ": "
            << candidates << " candidates, " << holding << " hold every measure\n";
  return holding;
}

}  // namespace

size_t replaySingleFailures(hybTrajectory* h, size_t index, long threshold, double now, bool lastResorts,
                            std::vector<Placed>& found, size_t& replays, double& firstTime, HeldDeviations& held,
                            s_runtime* data, double recordNow) {
  std::vector<Failures> sets;
  for (Transition* tr : failuresInReach(h, lastResorts)) sets.push_back({tr});
  return replayEach(h, index, threshold, now, sets, lastResorts ? "single failures into unknown" : "single failures",
                    lastResorts, found, replays, firstTime, held, data, recordNow);
}

size_t replayFailurePairs(hybTrajectory* h, size_t index, long threshold, double now, std::vector<Placed>& found,
                          size_t& replays, double& firstTime, HeldDeviations& held) {
  const std::vector<Transition*> failures = failuresInReach(h, false);
  std::vector<Failures> sets;
  for (size_t a = 0; a < failures.size(); ++a)
    for (size_t b = a + 1; b < failures.size(); ++b)
      if (failures[a]->modeVar == nullptr || failures[b]->modeVar == nullptr ||
          failures[a]->modeVar->getComp() != failures[b]->modeVar->getComp())
        sets.push_back({failures[a], failures[b]});
  firstTime = -1.0;
  if (sets.empty() || sets.size() > MAX_PAIRS) return 0;
  return replayEach(h, index, threshold, now, sets, "failures of two components at one step", false, found, replays,
                    firstTime, held, nullptr, -1.0);
}

}  // namespace placement

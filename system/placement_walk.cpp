// The walk back over the places of one misbehaving trajectory's failure:
// each place's explanations are replayed, and every measure their
// predictions miss counts against them, for every place from the same
// time, the earliest any place reaches (the misses of the run from there
// up to the placed step, and those of the replay after it), so that a
// deviation of the run before a place counts against it as the replay of
// an earlier place counts it against that one. The walk stops at the first
// place whose explanations miss no measure with predictions; a failure
// that silences its component does not stop it. A replay is cut short
// once it misses more than an explanation already found.
#include <algorithm>
#include <iostream>
#include <set>

#include "Atom.h"
#include "State.h"
#include "StateFormula.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "placement.h"
#include "tirva_held_trace.h"
#include "vk_copy.h"
#include "vk_cycle.h"

namespace placement {

namespace {

// What a trajectory's placements have tried so far: the explanations
// replayed, each at its time, and the own steps searched back to a step
// before a transition that a failure in an opened step followed, each once.
struct Walk {
  std::set<std::vector<std::pair<double, int> > > replayed;
  std::set<int> ownFrom;
};

// An explanation of placement n to try: its copy placed there (null when
// it was tried at that time already), the time of its placed step, and
// the step of its failure's component's other transition in the same
// time step (-1 when none).
struct Candidate {
  hybTrajectory* copy;
  double at;
  int moved;
  ReplaySource source;  // the record the copy stands for
};

Candidate candidateOf(const hybTrajectory* e, const hybTrajectory* h, double now, std::vector<Placement>& placements,
                      size_t n, Walk& walk) {
  const Placement p = placements[n];
  // The same explanation at the same time: replayed already.
  if (!walk.replayed.insert(placedFaults(e->traj, p)).second) return Candidate{nullptr, 0.0, -1, {nullptr, 0}};
  ReplaySource source{nullptr, 0};
  hybTrajectory* copy = placedCopy(e, p, source);
  const int step = tirva_placedStep(copy->traj);
  const double at = step >= 0 ? copy->traj->getTimeCorr(step) : now;
  // A failure after its own component's transition of the same time
  // (the opened step follows that transition's step) is no trajectory
  // of the model; the failure in that transition's place is, found by
  // the search on the trajectory's own steps back to the one before it,
  // tried next. The search keeps no step before the explanation's
  // first: a move into that one is read on h's steps.
  const int moved = tirva_secondMoveInTimeStep(copy->traj, h->traj);
  if (p.at >= 0.0 && moved > h->traj->firstTime && moved <= p.after && walk.ownFrom.insert(moved - 1).second)
    placements.insert(placements.begin() + static_cast<long>(n) + 1,
                      Placement{-1.0, -1, moved - 1, copy->traj->getTimeCorr(moved)});
  // The failure in that transition's place, when the model has a failure
  // from the mode the transition left into the same failed mode.
  if (moved >= 0 && tirva_failInPlaceOfMove(copy->traj, h->traj)) {
    const int placedAt = tirva_placedStep(copy->traj);
    return Candidate{copy, placedAt >= 0 ? copy->traj->getTimeCorr(placedAt) : now,
                     tirva_secondMoveInTimeStep(copy->traj, h->traj), source};
  }
  return Candidate{copy, at, moved, source};
}

// Whether an explanation of `replayed` fails into an `unknown` mode.
bool failsIntoUnknown(const HybTrajectorySet* replayed) {
  for (const auto& entry : *replayed) {
    const Trajectory* traj = entry.second->traj;
    if (traj == nullptr || traj->faultTrans == nullptr) continue;
    for (const auto& ft : *traj->faultTrans) {
      const Transition* tr = ft.second;
      if (tr == nullptr || tr->type != "Fail" || tr->post == nullptr || tr->post->literals == nullptr) continue;
      for (const auto& lit : *tr->post->literals)
        if (lit.first && lit.second != nullptr && lit.second->getValue() == "unknown") return true;
    }
  }
  return false;
}

// Whether the explanation replayed into `replayed` is the last resort: a
// failure into a mode that silences its component (an `unknown` mode,
// under which the record predicts nothing of what the component drives),
// of whichever component, or into an `unknown` mode that leaves measures
// without the predictions the run had for them. It is kept only where no
// failure with predictions holds every measure. A failure into a working
// mode is not one, though influences that act only in the modes it keeps
// its component out of (its own or its neighbours') stay off and leave
// their measures without predictions: that is what the model says the
// failed system does, and its own influences still predict what they
// drive.
bool isLastResort(const s_runtime* run, const HybTrajectorySet* replayed) {
  for (const auto& entry : *replayed)
    if (tirva_silencingFailure(entry.second->traj, entry.second->rt)) return true;
  return failsIntoUnknown(replayed) && tirva_silencedMeasures(run, replayed) > 0;
}

}  // namespace

// Whether the placements of tracked trajectory h, tried as placeOne tries
// them, make failures that pass the diagnosis's bound before one explains
// the measures without a miss. Each search is made as placeOne would make
// it, its trace held for its turn, its failures added to `failures`, and
// the placement into `walked`; of a replay only whether it misses nothing
// is asked (it stops at its first miss), and what it writes is dropped. An
// explanation that the run misses measures before misses some: it is not
// replayed.
bool placementsPassBound(const hybTrajectory* h, long faultMode, long threshold, double now,
                         Explanations& explanations, std::vector<Placement> placements,
                         std::vector<Explanations::Failure>& failures, std::vector<Placement>& walked) {
  const double from = earliestReach(h, placements, now);
  Walk walk;
  for (size_t n = 0; n < placements.size(); ++n) {
    const Placement p = placements[n];
    walked.push_back(p);
    const std::vector<Explanations::Failure>& made = explanations.ahead(p);
    failures.insert(failures.end(), made.begin(), made.end());
    if (tirva_failuresPassBound(failures)) return true;
    bool explained = false;
    for (const hybTrajectory* e : explanations.listOf(p)) {
      Candidate c = candidateOf(e, h, now, placements, n, walk);
      if (c.copy == nullptr) continue;
      if (explained || (c.moved >= 0 && c.moved == c.copy->traj->firstTime) ||
          tirva_runMisses(h->rt, from, c.at, now) > 0) {
        delete c.copy;
        continue;
      }
      tirva_dropHeldTrace(tirva_holdTrace([&] {
        ReplayResult r = tirva_replay(c.copy, now, faultMode, threshold, 0, &c.source);
        explained = r.replayed != nullptr && !r.cut && r.missed == 0 && !isLastResort(h->rt, r.replayed);
        if (r.replayed != nullptr)
          for (auto& entry : *r.replayed) delete entry.second;
        delete r.replayed;
      }));
    }
    if (explained) return false;
  }
  return false;
}

// Tries the placements of misbehaving trajectory i in order up to the
// first whose explanations miss no measure, and adds what they give.
void placeOne(hybTrajectory* h, size_t i, long faultMode, long threshold, double now, Explanations& explanations,
              std::vector<Placement> placements, std::vector<Placed>& found, size_t& replays,
              PlacementOutcome& outcome) {
  const double from = earliestReach(h, placements, now);
  const double misbehaving = misbehaviourStart(h->rt, from, now);
  // The failure the measures show may lie before every placement: the
  // deviations go on before the earliest, or a failure against a command
  // given before the earliest step a failure can take, in place of the
  // transition that left its component in the mode it still holds, may be
  // it.
  const double ts = stepOf(h->rt);
  double beyond = -1.0;
  // A run's first step is no limit of the steps kept: nothing is placed
  // before it.
  if (misbehaving <= from && from >= 2.0 * ts - 1e-9 * ts &&
      tirva_runMisses(h->rt, from - ts, from - ts, now) > 0)
    beyond = from;
  const double replaceable = firstReplaceableTime(h->traj, now);
  if (tirva_failureCommandedBefore(h->traj, replaceable)) beyond = std::max(beyond, replaceable);
  if (beyond >= 0.0) outcome.beyondFrom = outcome.beyondFrom < 0.0 ? beyond : std::min(outcome.beyondFrom, beyond);
  Walk walk;
  // The latest time at which an explanation held every measure: the places
  // left at that time are tried too, for the other failures that hold
  // every measure there (the latest step the measures allow, and every
  // failure that holds them at it); an earlier place ends the walk.
  double explainedAt = -1.0;
  std::set<std::vector<Atom*> > explainers;
  for (size_t n = 0; n < placements.size(); ++n) {
    const Placement p = placements[n];
    if (explainedAt >= 0.0 && p.at >= 0.0 && p.at < explainedAt - 1e-9 * ts) break;
    if (explainedAt >= 0.0 && (p.at < 0.0 || p.at > explainedAt + 1e-9 * ts)) continue;
    sayPlacement(p);
    // At the places left at that time only the groups that have not
    // explained every measure are searched.
    tirva_searchesLeaveOut(explainers);
    const std::vector<hybTrajectory*>& list = explanations.of(p);
    tirva_searchesLeaveOut({});
    for (const hybTrajectory* e : list) {
      Candidate c = candidateOf(e, h, now, placements, n, walk);
      if (c.copy == nullptr) continue;
      hybTrajectory* copy = c.copy;
      const double at = c.at;
      if (c.moved >= 0 && c.moved == copy->traj->firstTime) {
        // The replay, which sees the explanation's steps only, would not
        // tell it.
        std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(copy->traj, at)
                  << ": its failure's component takes another transition in the same time step\n";
        delete copy;
        continue;
      }
      if (lastResortHeld(found, i, failureTargets(copy->traj))) {
        delete copy;
        continue;
      }
      const long before = tirva_runMisses(h->rt, from, at, now);
      // An explanation that misses more than one found cannot be kept:
      // its replay stops once it does. The rows from the step the replay
      // starts at on are the replay's, whose misses count in place of the
      // run's there: only the run's rows before it count here.
      const int start = tirva_replayStartStep(copy->traj);
      const double departs = start >= 0 ? copy->traj->getTimeCorr(start) : at;
      const long runBefore = std::min(before, tirva_runMisses(h->rt, from, departs - ts, now));
      const long fewest = fewestOf(found);
      if (fewest >= 0 && runBefore > fewest) {
        std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(copy->traj, at)
                  << ": the run misses " << runBefore << " measures before it\n";
        delete copy;
        continue;
      }
      const State* last = copy->traj->getLastState();
      const double proba = last != nullptr ? last->proba : 0.0;
      ReplayResult r = tirva_replay(copy, now, faultMode, threshold, fewest >= 0 ? fewest - before : -1, &c.source);
      if (r.replayed == nullptr) continue;
      const bool lastResort = isLastResort(h->rt, r.replayed);
      const size_t index = replays++;
      const size_t first = found.size();
      // The failure acts on the steps after its own: the deviations of the
      // run up to it are not its to hold, unless the misbehaviour was whole
      // before it. A deviation followed by agreeing steps is not part of
      // the misbehaviour.
      const long deviatingBefore = vk_stepOfTime(at, stepOf(h->rt)) - vk_stepOfTime(misbehaving, stepOf(h->rt));
      const bool accounts = r.missedAfter == 0 && deviatingBefore < std::max(threshold, 1L);
      const bool accountsAll = accounts && deviatingBefore <= 0;
      for (auto& entry : *r.replayed)
        found.push_back(Placed{entry.second, i, index, r.placed, r.departed, before + r.missed, r.cut, accounts,
                               accountsAll, lastResort, proba});
      delete r.replayed;
      mergeSameFailure(found, first);
      // A last resort that misses nothing does not end the walk: a failure
      // with predictions may explain the measures further back.
      if (!r.cut && before + r.missed == 0 && !lastResort) {
        explainedAt = std::max(explainedAt, r.placed);
        if (const std::vector<Atom*>* g = tirva_groupOf(e)) explainers.insert(*g);
      }
    }
    if (std::none_of(placements.begin() + static_cast<long>(n) + 1, placements.end(),
                     [&](const Placement& q) { return q.after == p.after && q.from == p.from; }))
      explanations.release(p);
  }
}

}  // namespace placement

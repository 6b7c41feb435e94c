// Where the failures of a detection's misbehaving trajectories are placed.
// First every single failure in reach is replayed at every kept step of
// each trajectory that reached the detection (failure_candidates.cpp):
// those that hold every measure are the answer. Where none does, on the
// sides of a band that the tracking dropped. Where none does either, the
// failures of two components struck at one step are replayed alike; where
// no pair holds, failures of several components at one step are searched,
// round by round, until an explanation holds every measure with its
// predictions:
// the first round searches the conditions that the isolations suspect,
// the second adds the measures that deviate short of the alarm; then the
// isolations' candidates that suspect several conditions of distinct
// components are searched as one observation each, the fewest conditions
// first, then the commanded transitions of several components at the
// detection's time that a failure alone replaced, then failures of
// components that each explained part of the measures. In each round
// every trajectory's places are walked back from the detection
// (placement_walk.cpp over placement_sites.cpp and placement_searches.cpp,
// as far back as placement_reach.cpp says); of the searches' explanations
// only those of two or more failures that hold every measure are kept.
// Where none is, a failure into `unknown` is the last resort; where that
// holds nothing either, what the searches found that misses fewest is
// kept, and the run says that the failure may lie before the first kept
// step or be more than one. Bounds: the diagnosis's bound on the distinct
// failures its searches make (the first place of every trajectory is
// searched ahead of any replay, so that a diagnosis that passes the bound
// with its first searches ends before its replays).
#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "Trajectory.h"
#include "hybTrajectory.h"
#include "placement.h"
#include "tirva_dropped_sides.h"

using namespace placement;

namespace {

// One round of placements: every misbehaving trajectory's failure tried at
// its placements with the diagnosis searches its record's suspects give,
// the explanations replayed into found. With `untilSatisfied` (a round
// that looks further after others found nothing satisfying), the
// trajectories are tried in turn only until an explanation explains every
// measure: their searches are the dearest of the diagnosis.
void placeRound(std::vector<hybTrajectory*>& misbehaving, long faultMode, long threshold, double now,
                std::vector<Placed>& found, size_t& replays, PlacementOutcome& outcome, bool untilSatisfied = false) {
  if (untilSatisfied) {
    for (size_t i = 0; i < misbehaving.size() && !satisfied(found); ++i) {
      hybTrajectory* h = misbehaving[i];
      if (h == nullptr || h->traj == nullptr || h->rt == nullptr) continue;
      Explanations explanations(h, i);
      placeOne(h, i, faultMode, threshold, now, explanations, placementsFor(h, threshold, now), found, replays,
               outcome);
    }
    return;
  }
  // Each trajectory's first placement is searched whatever the replays
  // find: those searches are made first, their traces held for their turn.
  // When the distinct failures they make pass the diagnosis's bound, the
  // run ends there, as it would once their turns came, without replaying
  // the explanations before them. When they make more than half of it, the
  // placements are walked as they will be tried, each replay asked only
  // whether it misses nothing, up to the bound or to the end.
  std::vector<std::unique_ptr<Explanations> > explanations(misbehaving.size());
  std::vector<std::vector<Placement> > placements(misbehaving.size()), walked(misbehaving.size());
  std::vector<Explanations::Failure> failures;
  size_t passed = misbehaving.size();
  for (size_t i = 0; i < misbehaving.size() && passed == misbehaving.size(); ++i) {
    hybTrajectory* h = misbehaving[i];
    if (h == nullptr || h->traj == nullptr || h->rt == nullptr) continue;
    explanations[i].reset(new Explanations(h, i));
    placements[i] = placementsFor(h, threshold, now);
    if (placements[i].empty()) continue;
    walked[i].push_back(placements[i].front());
    const std::vector<Explanations::Failure>& made = explanations[i]->ahead(placements[i].front());
    failures.insert(failures.end(), made.begin(), made.end());
    if (tirva_failuresPassBound(failures)) passed = i;
  }
  if (passed == misbehaving.size() && tirva_failuresPassBound(failures, 2)) {
    failures.clear();
    for (size_t i = 0; i < misbehaving.size() && passed == misbehaving.size(); ++i) {
      if (explanations[i] == nullptr || placements[i].empty()) continue;
      walked[i].clear();
      if (placementsPassBound(misbehaving[i], faultMode, threshold, now, *explanations[i], placements[i], failures,
                              walked[i]))
        passed = i;
    }
  }
  // Past the bound: the searches' traces at their turns, and the failures
  // counted as they come, up to the one past it, which ends the run.
  for (size_t j = 0; j < misbehaving.size() && passed < misbehaving.size() && j <= passed; ++j)
    for (const Placement& p : walked[j]) {
      sayPlacement(p);
      explanations[j]->of(p);
    }
  for (size_t i = 0; i < misbehaving.size(); ++i) {
    hybTrajectory* h = misbehaving[i];
    if (explanations[i] == nullptr) continue;
    placeOne(h, i, faultMode, threshold, now, *explanations[i], placements[i], found, replays, outcome);
    explanations[i].reset();
  }
}


// The searches of the suspects the isolations give, round by round (the
// conditions suspected, then the measures that deviate short of the alarm,
// then failures of several components at one step): their explanations go
// into found, the rounds ending at the first that holds every measure.
void searchSeveral(std::vector<hybTrajectory*>& misbehaving, long faultMode, long threshold, double now,
                   std::vector<Placed>& found, size_t& replays, PlacementOutcome& outcome) {
  placeRound(misbehaving, faultMode, threshold, now, found, replays, outcome);
  // No explanation with predictions holds every measure: measures that
  // deviate without having reached the alarm may show a second failure,
  // or another of the same component; their suspects are searched too.
  if (!satisfied(found) && tirva_isolateDeviating(misbehaving, faultMode)) {
    std::cerr << "[placeFailures] --> no explanation holds every measure: the measures that deviate short of the "
                 "alarm are suspected too\n";
    placeRound(misbehaving, faultMode, threshold, now, found, replays, outcome, true);
  }
  // Nor does any single failure: failures of several components at one
  // step may. The candidates of the isolations that suspect several
  // conditions, each of which alone led to an explanation, are searched as
  // one observation, the fewest conditions first.
  for (size_t conditions : tirva_jointSizes(misbehaving)) {
    if (satisfied(found)) break;
    if (!tirva_jointSuspects(misbehaving, conditions)) continue;
    std::cerr << "[placeFailures] --> no single failure explains every measure: failures of the " << conditions
              << " conditions that isolation suspects together are searched\n";
    tirva_searchRanks(static_cast<int>(conditions), static_cast<int>(conditions));
    placeRound(misbehaving, faultMode, threshold, now, found, replays, outcome, true);
  }
  // Nor do those: components commanded at the detection's time, whose
  // commanded transitions a failure alone replaced, may all have failed in
  // their place. The isolation, which saw the modes before the commands,
  // suspects none of them together.
  for (size_t components : tirva_componentJointSizes(JointKind::replaced)) {
    if (satisfied(found)) break;
    if (!tirva_jointSuspects(misbehaving, components, JointKind::replaced)) continue;
    std::cerr << "[placeFailures] --> no single failure explains every measure: failures in place of the commanded "
                 "transitions of "
              << components << " components are searched\n";
    tirva_searchRanks(static_cast<int>(components), static_cast<int>(components));
    placeRound(misbehaving, faultMode, threshold, now, found, replays, outcome, true);
  }
  // Nor do those: failures of components that each explained part of the
  // measures alone may together, where they share one measure or their
  // measures reach the alarm at different steps, which no candidate of
  // the isolation joins.
  for (size_t components : tirva_componentJointSizes(JointKind::components)) {
    if (satisfied(found)) break;
    if (!tirva_jointSuspects(misbehaving, components, JointKind::components)) continue;
    std::cerr << "[placeFailures] --> no single failure explains every measure: failures of " << components
              << " components that each explain part of them are searched together\n";
    tirva_searchRanks(static_cast<int>(components), static_cast<int>(components));
    placeRound(misbehaving, faultMode, threshold, now, found, replays, outcome, true);
  }
  tirva_searchRanks(1, 0);
}

// The placements in the order above, the first kind that holds every
// measure giving the explanations kept.
PlacementOutcome placeAll(std::vector<hybTrajectory*>& misbehaving, long faultMode, long threshold, double now,
                          HybTrajectorySet* results) {
  std::vector<Placed> found;
  size_t replays = 0;
  PlacementOutcome outcome;
  HeldDeviations held;
  // Every single failure with predictions in reach, at every kept step:
  // those that hold every measure are the answer.
  double first = -1.0;
  const auto replayEvery = [&](bool lastResorts) {
    size_t holding = 0;
    for (size_t i = 0; i < misbehaving.size(); ++i) {
      hybTrajectory* h = misbehaving[i];
      if (h == nullptr || h->traj == nullptr || h->rt == nullptr) continue;
      double from = -1.0;
      holding += replaySingleFailures(h, i, threshold, now, lastResorts, found, replays, from, held);
      if (from >= 0.0) first = first < 0.0 ? from : std::min(first, from);
    }
    return holding;
  };
  if (replayEvery(false) > 0) {
    keepExplanations(found, results, outcome);
    return outcome;
  }
  // None does on the trajectories that reached the detection: a failure
  // may need a side of a band that the tracking dropped, its replay taking
  // the detection's inputs and measures after the side's end.
  s_runtime* data = nullptr;
  for (hybTrajectory* h : misbehaving)
    if (data == nullptr && h != nullptr) data = h->rt;
  size_t onSides = 0, side = misbehaving.size();
  if (data != nullptr)
    for (const DroppedSide& d : tirva_droppedSides()) {
      if (d.h == nullptr || d.h->traj == nullptr || d.h->rt == nullptr) continue;
      double from = -1.0;
      onSides += replaySingleFailures(d.h, side++, threshold, now, false, found, replays, from, held, data, d.time);
      if (onSides > 0) break;
    }
  if (onSides > 0) {
    keepExplanations(found, results, outcome);
    return outcome;
  }
  // Nor there: failures of two components at one step.
  size_t pairs = 0;
  for (size_t i = 0; i < misbehaving.size(); ++i) {
    hybTrajectory* h = misbehaving[i];
    if (h == nullptr || h->traj == nullptr || h->rt == nullptr) continue;
    double from = -1.0;
    pairs += replayFailurePairs(h, i, threshold, now, found, replays, from, held);
  }
  if (pairs > 0) {
    keepExplanations(found, results, outcome);
    return outcome;
  }
  // None does: failures of several components at one step may, which the
  // searches find; their explanations of one failure are the replays'.
  std::vector<Placed> searched;
  searchSeveral(misbehaving, faultMode, threshold, now, searched, replays, outcome);
  const auto joint = [](const Placed& p) {
    return p.h != nullptr && p.h->traj->rank >= 2.0 && !p.cut && p.misses == 0 && p.accounts && !p.lastResort;
  };
  if (std::any_of(searched.begin(), searched.end(), joint)) {
    for (Placed& p : searched)
      if (p.h != nullptr && !joint(p)) {
        delete p.h;
        p.h = nullptr;
      }
    keepExplanations(searched, results, outcome);
    return outcome;
  }
  // Nor do they: a failure into `unknown` is the last resort.
  if (replayEvery(true) > 0) {
    for (Placed& p : searched) delete p.h;
    keepExplanations(found, results, outcome);
    return outcome;
  }
  // Nothing holds every measure of the kept steps: what the searches
  // found that misses measures is kept, and the run says that the failure
  // may lie before the first kept step or be more than one. Where nothing
  // is kept, no transition of the model explains the detection (unless the
  // searches found that it may lie before the kept steps).
  for (Placed& p : searched)
    if (p.h != nullptr && p.misses == 0 && p.h->traj->rank < 2.0) {
      delete p.h;
      p.h = nullptr;
    }
  // The failure may lie before the first step the replays reached.
  if (outcome.beyondFrom >= 0.0 && first >= 0.0) outcome.beyondFrom = first;
  const size_t before = results->size();
  keepExplanations(searched, results, outcome);
  if (results->size() > before) {
    if (first >= 0.0) outcome.beyondFrom = first;
    tirva_sayBeyondWindow(outcome);
  }
  return outcome;
}

}  // namespace

PlacementOutcome placeFailures(std::vector<hybTrajectory*>& misbehaving, long faultMode, long threshold, double now,
                               HybTrajectorySet* results) {
  PlacementOutcome outcome = placeAll(misbehaving, faultMode, threshold, now, results);
  // The sides the tracking dropped served this diagnosis only.
  for (DroppedSide& d : tirva_takeDroppedSides()) delete d.h;
  return outcome;
}

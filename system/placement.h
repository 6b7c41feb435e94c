// The parts of the placement of failures (placement.cpp), each in a file of
// its own: every single failure replayed (failure_candidates.cpp, over
// failure_replay.cpp); for the searches of failures of several
// components, how far back a failure is looked for (placement_reach.cpp),
// where it is tried (placement_sites.cpp), the diagnosis searches made for
// each place (placement_searches.cpp), the walk back over the places with
// the replays of their explanations (placement_walk.cpp); and the choice
// of the explanations kept, with the lines that name them
// (placement_choice.cpp). Internal to the hybrid tracking library.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Diagnoser.h"  // HybTrajectorySet
#include "tirva_misb.h"
#include "vesk-runt.h"

class Trajectory;
class Transition;
class hybTrajectory;


namespace placement {

// The time Trajectory::getTimeCorr gives a step it keeps no time for.
constexpr double NO_TIME = 9999.0;

inline double stepOf(const s_runtime* rt) { return rt->ts > 0.0 ? rt->ts : 1.0; }

// ---- Reach (placement_reach.cpp) ---------------------------------------

// The latest time the trajectory's steps hold; 0 when none has one.
double lastEventTime(const Trajectory* traj);
// The earliest time the trajectory's kept steps hold; now when none does.
double firstKeptTime(const Trajectory* traj, double now);
// The earliest time at which a failure can take a transition's place in
// traj: the transition into its oldest kept step came from a step no
// longer kept.
double firstReplaceableTime(const Trajectory* traj, double now);
// The time of the first step of the deviations that made the detection:
// the steps back from now, each with a measure off its prediction, not
// before `from`. A deviation of the run that an agreeing step followed is
// not part of it.
double misbehaviourStart(const s_runtime* rt, double from, double now);

// ---- Where a failure is tried (placement_sites.cpp) -----------------------

// One place for a failure: a new step opened after step `after` at time
// `at`, or, with `at` below 0, the steps the trajectory has, searched back
// to step `from` (the discrete window's oldest step when that lies further
// back, or when `from` is below 0).
struct Placement {
  double at;
  int after;
  int from = -1;
  // For the steps it has searched back to before a transition that a
  // failure in an opened step followed: that transition's time.
  double before = -1.0;
};

// The time of step k of the explanation traj once placed at p: the opened
// step, when traj keeps a time for it, takes the placement's time.
double placedTime(const Trajectory* traj, int k, const Placement& p);
// The fault transitions of an explanation by id, each with the time of its
// step once placed at p: what the explanation is once placed. Two
// placements that give the same are the same explanation, replayed once
// (and copied once). An idle transition without mapping functions changes
// nothing whenever it is taken: its time is left out.
std::vector<std::pair<double, int> > placedFaults(const Trajectory* traj, const Placement& p);
// Where the failure of misbehaving trajectory h is tried, in order.
std::vector<Placement> placementsFor(const hybTrajectory* h, long threshold, double now);
// The run's misses count from the earliest time a placement reaches, for
// every placement alike: a deviation of the run before a placement counts
// against it, as the replay of an earlier one counts it against that one.
double earliestReach(const hybTrajectory* h, const std::vector<Placement>& placements, double now);
// A copy of h whose failure goes into a new step, or into the steps it has.
hybTrajectory* trialOf(const hybTrajectory* h, const Placement& p);
// The oldest step a search for placement p on traj needs (see
// placement_sites.cpp).
int searchedFrom(const Placement& p, Trajectory* traj);
// traj without its States before step `first`, as its window would drop
// them.
void startAt(Trajectory* traj, int first);
// A copy of the explanation e's trajectory with its opened step (after
// step p.after) at the placement's time, without a record: its replay
// reads e's, and copies from it only what it replays. `source` is e's
// record with the number a copy of it would have taken, taken here.
hybTrajectory* placedCopy(const hybTrajectory* e, const Placement& p, ReplaySource& source);
// The trace line that opens placement p.
void sayPlacement(const Placement& p);

// ---- The searches of each place (placement_searches.cpp) --------------

// The explanations of one misbehaving trajectory, searched once per place
// of the opened step (after a step, or none) and shared by the placements
// that open a step there: they differ only by the time of that step. Each
// distinct failure among them (its failed modes at its placed time) counts
// once against the diagnosis's bound, however many explanations place it
// there with other nominal moves beside or before it (a neighbour's that no
// measure sees may take any step its inputs allow), when the placement
// first asks for them; a search made ahead of that turn holds its trace
// until then. A search's explanations are released once no placement left
// to try shares them.
class Explanations {
 public:
  using Failure = std::tuple<size_t, std::vector<std::string>, double>;

  Explanations(const hybTrajectory* source, size_t index) : source_(source), index_(index) {}
  ~Explanations();
  Explanations(const Explanations&) = delete;
  Explanations& operator=(const Explanations&) = delete;

  // p's explanations, its held trace written and its failures counted.
  const std::vector<hybTrajectory*>& of(const Placement& p);
  // p's search made now, its trace held for the turn at which the
  // placement asks for it; its failures, not counted yet.
  const std::vector<Failure>& ahead(const Placement& p);
  // The explanations of p's search made ahead, their trace still held and
  // their failures not counted.
  const std::vector<hybTrajectory*>& listOf(const Placement& p) const { return found_.at(key(p)).list; }
  // The explanations of p's search, released.
  void release(const Placement& p);

 private:
  struct Searched {
    std::vector<hybTrajectory*> list;
    std::vector<Failure> failures;
    long held = -1;  // the number of its held trace, -1 once written
    bool counted = false;
  };

  static std::pair<int, int> key(const Placement& p) { return std::make_pair(p.after, p.from); }
  Searched& searched(const Placement& p);

  const hybTrajectory* source_;
  size_t index_;
  std::map<std::pair<int, int>, Searched> found_;
};

// ---- The explanations found and kept (placement_choice.cpp) ------------

// One replayed explanation of a misbehaving trajectory.
struct Placed {
  hybTrajectory* h;
  size_t source;       // the misbehaving trajectory it explains
  size_t explanation;  // the replay it comes from, in the order replayed
  double placed;
  double departed;  // where its replay left the tracked history
  long misses;      // past `fewest` when its replay was cut short
  bool cut;
  // Whether it accounts for the misbehaviour: its predictions hold every
  // measure after its placed step, and the deviations that made the
  // detection had not already lasted the alarm threshold before it.
  bool accounts;
  // Whether it accounts for all of it: none of those deviations came
  // before its placed step.
  bool accountsAll;
  // Its failure leaves measures without the predictions the run had for
  // them (an `unknown` mode): it is kept only where no failure with
  // predictions explains the measures.
  bool lastResort;
  // The probability of its last State before its replay, the same measure
  // for every explanation of a diagnosis: the kept ones are tracked, and
  // named, the most probable first.
  double proba;
};

// The targets of a transition's effect, by atom id, appended to out.
void appendTargets(const Transition* tr, std::vector<std::string>& out);
// The modes an explanation's failures reach: two explanations whose
// failures reach the same modes at the same time are one failure, though
// they leave it from other modes.
std::vector<std::string> failureTargets(const Trajectory* traj);
// An explanation as the user reads it: its fault transitions by type and
// target, the time of its placed step, its rank.
std::string explanationName(const Trajectory* traj, double placed);
// One explanation per failure placed at one time, kept as the replays come
// in (see placement_choice.cpp).
void mergeSameFailure(std::vector<Placed>& found, size_t first);
// The fewest misses of the explanations found so far; -1 before any.
long fewestOf(const std::vector<Placed>& found);
// Whether an explanation found explains every measure of its placement's
// reach with predictions: replayed whole, missing none, and not a last
// resort. Until one does, the diagnosis looks further.
bool satisfied(const std::vector<Placed>& found);
// Whether found holds a last resort of trajectory `source` that fails into
// the modes `targets` missing no measure: the same failure placed earlier
// cannot be kept over it, and is not replayed.
bool lastResortHeld(const std::vector<Placed>& found, size_t source, const std::vector<std::string>& targets);
// Whether an explanation found with the fewest misses, not a last resort,
// accounts for the misbehaviour.
bool accounted(const std::vector<Placed>& found);
// Of the explanations found, those kept go into results; the others are
// released. What the choice says of the diagnosis joins `outcome`.
void keepExplanations(std::vector<Placed>& found, HybTrajectorySet* results, PlacementOutcome& outcome);

// ---- Every single failure replayed (failure_candidates.cpp) -------------

// Every single failure in reach of misbehaving trajectory h (number
// `index`) replayed at every step it keeps: those into `unknown` (or that
// silence their component) with `lastResorts`, the others without. Those
// that hold every measure of the kept steps go into found, each at the
// latest step the measures cannot tell from its others, its branches as
// one explanation. `replays` counts the record steps taken; `firstTime` is
// the earliest failure time tried (-1 where the record cannot be moved
// back). A side that the tracking dropped has a record that ends at
// `recordNow`; the steps' values then come from `data`, a record that
// reached the detection. Returns the number of failures kept.
//
// `held` gathers the run's deviations (step, measure) that some candidate
// of the diagnosis held, over every call: a deviation that one candidate
// holds is no noisy row for any other, whichever kind of candidate
// held it.
using HeldDeviations = std::set<std::pair<long, long> >;
size_t replaySingleFailures(hybTrajectory* h, size_t index, long threshold, double now, bool lastResorts,
                            std::vector<Placed>& found, size_t& replays, double& firstTime, HeldDeviations& held,
                            s_runtime* data = nullptr, double recordNow = -1.0);
// The same with the failures of two components struck at one step: every
// pair of failures with predictions of distinct components in reach
// (none past a bound on the pairs, which the diagnosis searches then
// look for).
size_t replayFailurePairs(hybTrajectory* h, size_t index, long threshold, double now, std::vector<Placed>& found,
                          size_t& replays, double& firstTime, HeldDeviations& held);

// ---- The walk over the places (placement_walk.cpp) ----------------------

// Whether the placements of tracked trajectory h, tried as placeOne tries
// them, make failures that pass the diagnosis's bound before one explains
// the measures without a miss (see placement_walk.cpp).
bool placementsPassBound(const hybTrajectory* h, long faultMode, long threshold, double now,
                         Explanations& explanations, std::vector<Placement> placements,
                         std::vector<Explanations::Failure>& failures, std::vector<Placement>& walked);
// Tries the placements of misbehaving trajectory i in order up to the
// first whose explanations miss no measure, and adds what they give; where
// the failure may lie before them all, `outcome` says from when.
void placeOne(hybTrajectory* h, size_t i, long faultMode, long threshold, double now, Explanations& explanations,
              std::vector<Placement> placements, std::vector<Placed>& found, size_t& replays,
              PlacementOutcome& outcome);

}  // namespace placement

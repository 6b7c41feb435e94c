// Misbehaving trajectories of a detection run: fault isolation on each,
// diagnosis search per conflict group, replay of every diagnosed trajectory
// from its fault step to the current time, blind state tracking when no
// diagnosed trajectory has a known discrete state, and the merging of
// trajectories that reached the same discrete state with overlapping
// predictions.
//
// Ownership: the sets own their hybrid trajectories. handleMisbTrajs takes
// over both sets it is given (their trajectories and containers) and leaves
// the caller's pointers null; tracked_trajs is replaced by the diagnosed
// and replayed set.
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Diagnoser.h"  // HybTrajectorySet

class Atom;
class Comp;
class State;
class StateVar;
class TrajEl;
class Trajectory;
class Transition;
struct s_runtime;

// Isolation and diagnosis of every trajectory of misb (highest rank
// first), the failures placed and explained (placeFailures). good's
// trajectories are deleted. Ends the program with status 255 after
// "[Error]: Can't find any diagnose for this fault.\n" when nothing
// explains the fault, unless the failure may lie before the steps kept
// (PlacementOutcome::beyondFrom): then the misbehaving trajectories stay
// tracked. Returns true when every diagnosed trajectory is unknown.
bool handleMisbTrajs(HybTrajectorySet*& good, HybTrajectorySet*& misb, long faultMode, long threshold,
                     double time);
// What a placement of failures says of its diagnosis besides the
// explanations it keeps: whether they leave measures of the misbehaviour
// unexplained (the run then ends with status 2), and the earliest time its
// places reached where the failure the measures show may lie before it
// (-1 otherwise).
struct PlacementOutcome {
  bool unexplained = false;
  double beyondFrom = -1.0;
  bool said = false;  // the run said so already
};
// The failures of the misbehaving trajectories placed and explained: for
// each, the diagnosis with a new step opened at each time step back from
// the detection (after its last discrete event), then at the steps it has,
// then between them, up to the first placement whose replayed
// explanations miss no measure; past the reach of the detection, further
// back within the discrete window when none within it misses none. The
// explanations with the fewest missed measures go into results, keyed by
// rank, each replayed up to now; the others are deleted. The trajectories
// given stay the caller's.
PlacementOutcome placeFailures(std::vector<hybTrajectory*>& misbehaving, long faultMode, long threshold, double now,
                               HybTrajectorySet* results);
// The line that says that no explanation could be placed inside the window
// and from when the failure may lie before it; the outcome is then
// unexplained.
void tirva_sayBeyondWindow(PlacementOutcome& outcome);
// The numbers of conditions that the isolations of the running diagnosis
// suspect together in one candidate (two or more), where each condition
// alone led a search to an explanation; in increasing order.
std::vector<size_t> tirva_jointSizes(const std::vector<hybTrajectory*>& isolated);
// Each trajectory isolated again with every measure that deviates now
// counted as misbehaving, whether or not its alarm reached the threshold
// (failures whose measures reach the alarm at different steps); the
// searches from here on leave out the groups searched before. Whether any
// trajectory has a group not searched before.
bool tirva_isolateDeviating(const std::vector<hybTrajectory*>& isolated, long faultMode);
// Where the groups of a joint round come from: the isolations' candidates
// that suspect several conditions; the commanded transitions at the
// detection's time that a failure alone replaced (the isolation, which saw
// the modes before the commands, suspects none of them together); or the
// groups of distinct components whose failures alone explained part of
// the measures with predictions (failures seen through one shared measure,
// or whose measures reach the alarm at different steps, which no
// candidate joins).
enum class JointKind { candidates, replaced, components };
// The numbers, from two up, of components whose fruitful groups a joint
// round of that kind (not `candidates`) joins.
std::vector<size_t> tirva_componentJointSizes(JointKind kind);
// Each trajectory's conflict groups become the joint groups of its
// candidates of `conditions` conditions (tirva_jointSizes) that each name a
// component of their own: every union of one fruitful group of each; for
// the other kinds, every union of the fruitful groups of `conditions`
// components (tirva_componentJointSizes), one of each, instead. As many
// failures, one of each component, explain such a group where no single
// failure does. Past the diagnosis's bound on its explanations the run
// ends. Whether any trajectory has one.
bool tirva_jointSuspects(const std::vector<hybTrajectory*>& isolated, size_t conditions,
                         JointKind kind = JointKind::candidates);
// Whether the searches take joint groups: their explanations are failures
// with predictions, one of each component a group names (one into a mode
// that silences its component is left to the single failures).
bool tirva_jointRound();
void tirva_setJointRound(bool on);
// The explanations the running diagnosis made are counted against its
// bound from here on afresh: those counted so far were released.
void tirva_countExplanationsAfresh();
// One failure the running diagnosis made for misbehaving trajectory
// `source`: the modes its Fail transitions reach (sorted), at its placed
// time. Each distinct one counts against the diagnosis's bound; past it
// the run ends, as when nothing explains the fault.
void tirva_countFailure(size_t source, const std::vector<std::string>& targets, double placed);
// Whether the failures counted so far and those of `more` (each as
// tirva_countFailure takes it: source, targets, placed time) pass the
// running diagnosis's bound, or the part 1 / parts of it; nothing is
// counted.
bool tirva_failuresPassBound(const std::vector<std::tuple<size_t, std::vector<std::string>, double> >& more,
                             size_t parts = 1);
// How many time steps back from the detection failures are placed first:
// the alarm threshold's steps, the misbehaviour window and the longest
// delay along a causal path to a measure, plus one.
long tirva_placementSpan(const s_runtime* rt, long threshold);
// Whether a diagnosis since the last call kept only explanations that miss
// measures of the misbehaviour it was made for (none within the
// placements' reach explains it); the answer is cleared.
bool tirva_takeUnexplained();
// The placed step of an explanation, where the user reads it placed: the
// first step after step 0 at which it takes a Fail transition, or else
// the first at which it takes a fault transition; -1 when it takes none.
// Its replay starts at its first fault transition, which may be earlier.
int tirva_placedStep(const Trajectory* traj);
// The step at which the replay of an explanation starts: its first fault
// transition after step 0; -1 when it takes none.
int tirva_replayStartStep(const Trajectory* traj);
// Whether a transition fired into step k of traj maps a value.
bool tirva_stepMaps(Trajectory* traj, int k);
// Whether a Fail transition of traj leads into a mode that silences its
// component in rt: every influence of the component (its rule name begins
// with the instance's) whose condition names its mode variable is inactive
// under it (an `unknown` mode).
bool tirva_silencingFailure(const Trajectory* traj, const s_runtime* rt);
// Whether tr is a Fail transition into a mode that silences its component
// in rt, as tirva_silencingFailure asks of each failure of a trajectory.
bool tirva_silencingTransition(const Transition* tr, const s_runtime* rt);

// A joint round's search (tirva_jointRound) looks for failures of several
// components at one step: the failures of the trajectory it begins from
// are left as they are, and those it adds come at one step, none into a
// mode that silences its component (the single failures' last resort).
// The search's start: the failures traj already holds.
void tirva_jointSearchBegins(const Trajectory* traj);
// In a joint round, the components of the observed atoms entered, in
// their idle stays, into every kept step of traj before step t that lacks
// them: a failure of each may then be placed at the step another's
// failure is bound to (a failure against a command at the command's step).
void tirva_jointComponentsInEveryStep(Trajectory* traj, const SignedAtoms* obs, int t);
// Whether the joint round's search refuses failure tr at step t of traj:
// silencing, or at another step than a failure the search added to traj.
bool tirva_jointFailureRefused(const Transition* tr, const Trajectory* traj, int t);
// Whether traj, its walk back at its consistTime, can no longer reach
// `bound` in a joint round: it holds a failure the search added at a later
// step and fewer failures than the bound, and the walk adds transitions
// only at the steps it comes to.
bool tirva_jointFailuresBehind(const Trajectory* traj, double bound);
// The diagnosis searches from here on insert their observations into step
// `step` of the trajectory searched where it lies before its last step
// (-1: into the last step, as by default); the later steps follow the
// observed one, their transitions checked against it: the discrete state
// that made a deviation may lie before the run's last moves.
void tirva_observeAtStep(int step);
// The step the searches insert their observations into, in traj.
int tirva_observationStep(const Trajectory* traj);
// traj, cut after step `from` of source, takes source's later States again
// (its rank counting them once), up to source's last step.
void tirva_appendLaterSteps(Trajectory* traj, const Trajectory* source, int from);
// The group whose search found explanation e in the running diagnosis;
// null when unknown.
const std::vector<Atom*>* tirva_groupOf(const hybTrajectory* e);
// The diagnosis searches from here on leave out the groups `groups` (those
// that explained every measure at a later place already).
void tirva_searchesLeaveOut(const std::set<std::vector<Atom*> >& groups);
// The diagnosis searches from here on look for explanations of `fewest` to
// `most` failures more than the trajectory searched holds; with `fewest`
// 1, of one to three, as a diagnosis begins.
void tirva_searchRanks(int fewest, int most);
// How many time steps back a failure may lie that explains the earliest
// deviation of rt's run that its measures' alarm windows still hold, where
// agreeing steps may have followed each deviation: among the deviations at
// most `within` steps back, those followed back from the latest while each
// lies at most `gap` steps before the one after it. The reach is that
// deviation's age, the longest delay along a causal path to a measure and
// the step in which the failed mode first acts; 0 when there is none after
// the run's initial line, now being the time of rt's current values.
long tirva_deviationReach(const s_runtime* rt, double now, long within, long gap);
// The fewest deviating measures of a record of s (0 for an empty set):
// of those it predicted (vk_countDeviations), or of all with
// `unpredictedToo`.
long tirva_leastDeviations(const HybTrajectorySet* s, bool unpredictedToo = false);
// The fewest measures, over the records of s, that run's record predicts
// and the record does not (vk_predicted), both at their last step: the
// measures that the explanation replayed into s silenced (0 for an empty
// set). It neither holds nor misses them.
long tirva_silencedMeasures(const s_runtime* run, const HybTrajectorySet* s);
// What the replay of one explanation gave: the trajectories it replayed
// into (owned by the caller; null when the explanation could not be
// replayed), the time of its placed step, the time its replay started
// from (the placed step's or an earlier one's), the measures its
// predictions missed after the placed step (where it started earlier, its
// rows up to the placed step count in place of the run's there), and
// whether it stopped early at its bound.
struct ReplayResult {
  HybTrajectorySet* replayed = nullptr;
  double placed = 0.0;
  double departed = 0.0;
  long missed = 0;
  bool cut = false;
  // Those of the misses at the steps after the placed one, without the
  // placed step's own row where the replay computes it again.
  long missedAfter = 0;
};
// The record of an explanation that a replayed trajectory without one of
// its own stands for (a placed copy of the explanation): the replay reads
// it and copies from it, never changes it. `num` is the number that a
// copy of it made for the trajectory would have had, taken already.
struct ReplaySource {
  s_runtime* record;
  long num;
};
// Replays the explanation h from its first fault transition to now (as
// verifyAndUpdateTrajs does for each trajectory of its set) and deletes
// h. With a bound of 0 or more the replay stops once its misses pass it.
// Every step's inputs and measures are those of h's record's histories.
// When h has no record, `source` gives the one it stands for; h takes a
// copy of it, numbered source->num, only where h itself is the result.
ReplayResult tirva_replay(hybTrajectory* h, double now, long faultMode, long threshold, long bound,
                          const ReplaySource* source = nullptr);
// The number of (step, measure) pairs of rt's run that deviated at the
// steps from time `from` to time `to`, now being the time of rt's current
// values: the alarms of each measure's history. The initial line's check
// (step 0) is no row of the run and is not counted.
long tirva_runMisses(const s_runtime* rt, double from, double to, double now);
// The targets of each transition (not idle, not a failure, its guard naming
// a command) that took traj's mode variables into its last step when that step is at time now: groups
// of atoms of which a failure that replaced the transition makes one false.
std::vector<std::vector<Atom*> > tirva_replacedTargets(Trajectory* traj, double now, double ts);
// Keeps of those groups the ones whose component, failing at the step,
// may change a measure of rt that deviated: through the conditions of the
// influences that reach it, the discrete constraints tied to them, or its
// transitions' mappings. Where no measure deviated every group is kept.
void tirva_keepReachingReplaced(const s_runtime* rt, std::vector<std::vector<Atom*> >& groups);
// Of the components `comps`, those whose failure may change a measure of
// rt that deviated: through the conditions of the influences that reach
// it, the discrete constraints tied to them, the guards of the transitions
// of components that reach it, or its transitions' mappings. Where no
// measure deviated, every one.
std::vector<Comp*> tirva_componentsInReach(const s_runtime* rt, const std::vector<Comp*>& comps);
// The command values the run gave and when: forgotten as a run starts,
// noted as each is given.
void tirva_forgetCommands();
void tirva_noteCommandGiven(const Atom* a, double time);
// Whether the run gave the command value a at `time` (within
// tirva_timeTolerance). A State keeps a command's value true after the
// step it was given in: its label alone does not say the run gave it.
bool tirva_commandGivenAt(const Atom* a, double time);
// The earliest time the run gave the command value a; -1 when it never did.
double tirva_firstCommandTime(const Atom* a);
// The tolerance within which two times of a run are one: 1e-9 of the
// time, or of 1 near 0.
double tirva_timeTolerance(double time);
// Whether every command value (other than "none") that tr's guard names is
// true in guardState, the State its guard holds in, and was given by the
// run at that State's time, `time`, and whether tr's effect then falls in
// the step the command makes, at the same time (effectTime; in a
// discrete-only run, whose steps are timed by their numbers, the next
// step): a command acts on the transition out of the step it was given in,
// and on no later one.
bool tirva_commandGuardGiven(Transition* tr, State* guardState, double time, double effectTime);
// Whether a failure against a command may lie before `time`: the run gave
// before it every command value that the guard of a Fail transition of the
// model names, and traj, at the oldest kept step that holds it, is in a
// mode that a transition of the same mode and command leads to (the one
// the failure would have replaced).
bool tirva_failureCommandedBefore(const Trajectory* traj, double time);

// The record whose conditions the running diagnosis search reads (null
// when none runs, as in a discrete-only run).
void tirva_searchRecord(const s_runtime* rt);
// The record tirva_searchRecord last gave (null when none).
const s_runtime* tirva_searchedRecord();
// Whether a, the atom of a condition variable's value, stands for a
// condition of that record over inputs, parameters and constants only:
// the run's data decide it at every step, and no failure changes it.
bool tirva_conditionOfInputs(const Atom* a);
// The transitions that gave e its value at its step: the one it names, and
// every other that fired from the State before (its nextTrans) into the
// same value (two enabled transitions into one mode, a commanded one and
// one that is not, both fire; the element names only one of them).
std::vector<Transition*> tirva_takenInto(const TrajEl* e, const State* before);
// Whether a transition with mapping functions, out of a mode that a fault
// transition of traj's step leaves, whose guard held where the run would
// have taken it into step (its modes before the step, its bands and
// commands as the step's events left them) does not reach its target at
// step: a failure took its place there, and its mapping does not apply.
bool tirva_replacesMapping(Trajectory* traj, int step);
// The step of traj at which the component of a Fail transition traj takes
// (the first such Fail) changes its mode at another step of the Fail's
// time; -1 when none does. A component takes one transition in a time
// step: a failure that follows its own transition of the same time is no
// trajectory of the model, where the failure in place of that transition
// may be one. With `source`, the trajectory traj was cut from (the same
// steps up to traj's first), the move into traj's first step is read
// against the source's step before it too.
int tirva_secondMoveInTimeStep(const Trajectory* traj, const Trajectory* source = nullptr);
// Puts each Fail transition of traj that follows its component's move of the
// same time step (tirva_secondMoveInTimeStep) in that move's place: the
// component fails from the mode it left, into the same failed mode, and
// stays there up to the failure's old step. False, with traj untouched,
// where no failure can be so placed (the model has no Fail transition from
// that mode into the failed one).
bool tirva_failInPlaceOfMove(Trajectory* traj, const Trajectory* source = nullptr);
// Whether a mode that tr, a transition that is not idle, sets changes its
// value into a step of traj after step t at t's time. A component takes
// one transition in a time step: a search that walks back and has settled
// such a move takes no other move of that component into t.
bool tirva_movesLaterInTimeStep(const Trajectory* traj, const Transition* tr, int t);
// One diagnosis search per conflict group of h's record, and one per
// transition into its last step at the detection's time that a failure may
// have replaced; every explanation goes into results. h is deleted.
void insertDiagnosis(hybTrajectory* h, HybTrajectorySet* results);
// Replays every diagnosed trajectory of tracked_trajs from its fault step to
// now, one replay step per time step of its record, and re-keys the set by
// rank. A trajectory whose fault lies beyond what
// it or its record keeps is dropped with a message naming it (the set may
// end empty). Returns true when every trajectory kept was unknown before
// the replay.
bool verifyAndUpdateTrajs(double now, long faultMode, long threshold);
// Ends the program when nothing explains the measures: "[Error]: Can't
// find any diagnose for this fault.\n", the display file of the run with
// the rows of the steps made (from tracked_trajs, which handleMisbTrajs
// then holds the misbehaving trajectories), and status 255.
[[noreturn]] void tirva_noDiagnosis();
// Ends the program past a bound of the diagnosis, after the message that
// names it: the explanations made so far go, and the run ends with the
// misbehaving trajectories as tirva_noDiagnosis does.
[[noreturn]] void tirva_endDiagnosisAtBound();
// The bound on the trajectories one diagnosis search holds: a search
// begins by noting those alive, and past the bound the run ends, after a
// message that names the bound, through `end` as last set (a diagnosis of
// a detection sets tirva_endDiagnosisAtBound; without one, the run ends
// with status 255 as when nothing explains the observations).
void tirva_searchBoundEnds(void (*end)());
void tirva_searchBegins();
void tirva_checkSearchHolds();
// Restarts the moved-back record rt in traj's discrete state of step, at
// time tc: conditions, fault transitions with their mapping functions,
// displays, alarms cleared.
void updateDiagConds(Trajectory* traj, s_runtime*& rt, const int& step, const double& tc,
                     const double& now, const long& threshold);
// The fault transitions that traj records at step, handed to the bridge.
void addDiagBridgeTrans(Trajectory* traj, s_runtime* rt, int step);
// A record moved back to step `step` of traj takes the conditions every
// component had there (those a State does not hold from the latest
// earlier State that holds them); its bridge is emptied.
void tirva_restoreStepConditions(Trajectory* traj, s_runtime* rt, int step);
// The discrete steps traj keeps, for the windows a record moved back to one
// of them is checked against: its window, or more where its span keeps more.
int tirva_keptSteps(const Trajectory* traj);
// What names a replayed explanation to the user: its fault transitions of
// step `step` by type and target, the step and its time tc, its rank and
// probability.
std::string tirva_replayName(Trajectory* traj, int step, double tc);
// Every variable's deviation counters and misbehaviour flags back to 0.
void tirva_clearAlarms(s_runtime* rt);
// The measures of rt's next step as a replay reads them: a measure stands
// for its prediction only where it lies within it; the others stand in
// alarm, without misbehaving.
void tirva_holdMeasures(s_runtime* rt);
// The failures the next prediction step strikes (none: empty), one per
// component: each fires where its guard holds on the step's state, the
// step's commands and events asserted, in place of every move its
// component would take there.
void tirva_forceFailures(const std::vector<Transition*>& failures);
// Whether every failure struck in the last prediction step fired.
bool tirva_forcedFailureFired();
// While on, the prediction steps are a replay's: the commands they give
// again are not echoed.
void tirva_replayingSteps(bool on);
// The component of mode variable v (null: none) takes no move in the next
// prediction step: it stays in its mode, as its mode's idle transition
// lets it where the step's commands would move it otherwise.
void tirva_holdMode(StateVar* v);
// Whether the guard of that stay held in the last prediction step.
bool tirva_heldModeStays();
// The inputs (measures) of time t from rt's histories, now being the time
// of rt's current values: history entry d holds the time step d + 1 steps
// before now (steps of rt's ts).
void tirva_diagGetInputs(s_runtime* rt, double t, double now, double* values);
void tirva_diagGetMeasures(s_runtime* rt, double t, double now, double* values);
// One replay step of every trajectory of s, which holds the successor set
// on return. Returns 1.
long tirva_checkCycle(HybTrajectorySet*& s, double countdown, double resetPeriod, double time,
                      long faultMode, long threshold, long multi);
// The discrete half of a replay step: displays and bridge emptied, no
// discrete step.
void tirvaDiagDiscreteCycle(long mode, double time, HybTrajectorySet* s);
// Starts blind state tracking: no further isolation in this run.
void switchToBST(long& faultMode);

// Merges the trajectories of s with equal last States and overlapping
// measured predictions into the earlier one.
void vk_reduxTrajs(HybTrajectorySet* s, double time);
// Whether some measured prediction of a overlaps b's; widens a's.
bool intersectObsRt(s_runtime* a, s_runtime* b);
// a becomes the envelope of a and b, display history included.
void mergeRuntimes(s_runtime* a, s_runtime* b, double time);

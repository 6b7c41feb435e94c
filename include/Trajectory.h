// One hypothesis about the discrete history: a window of `twd` consecutive
// States (steps firstTime..currentTime), or more while they lie within
// `keepSpan` of the latest time kept, with its probability,
// rank (number of "Fail" transitions assumed), inserted fault transitions and
// the step-to-time correspondence. A trajectory owns its States.
#pragma once

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "cstr_hash_map.h"
#include "gnu_hash_map.h"

class Atom;
class Comp;
class State;
class StateVar;
class TrajEl;
class Transition;

class Trajectory {
 public:
  __gnu_cxx::hash_map<int, State*>* states;      // step -> State; owned
  int currentTime;                               // step of the latest State
  int firstTime;                                 // step of the oldest State kept
  double rank;
  double proba;
  int consistTime;
  std::multimap<int, Transition*>* faultTrans;   // step -> inserted fault transition; owned; may be null
  std::vector<std::pair<int, double> >* timeCorr;  // (step, time) pairs; owned; may be null

  // The discrete window; defined by the generated application unit.
  static int twd;
  // The time back from the latest step kept that the States reach however
  // many events fill it (0: the window alone); a detection run sets it to
  // the reach of its placements.
  static double keepSpan;
  // The time of the step being made (below 0: none): its States, and one
  // added without a time yet, do not count against the window, so that the
  // events of one step never push out the States before it.
  static double stepTime;
  static int traj_created;
  static int traj_del;

  Trajectory();
  explicit Trajectory(cstr_hash_map<Atom*>* atoms);
  // Copy of o's States before step t, each with its locks and probabilities.
  Trajectory(Trajectory* o, int t);
  // The same copy without the States of the steps `replaced`, for a caller
  // that puts States of its own there with addCopyState: the copy reads
  // as the whole copy would after those calls, and no State is copied only
  // to be deleted. Left whole where a left-out State could change how the
  // map grows.
  Trajectory(Trajectory* o, int t, std::initializer_list<int> replaced);
  ~Trajectory();
  Trajectory(const Trajectory&) = delete;
  Trajectory& operator=(const Trajectory&) = delete;
  // Makes this trajectory read exactly as its whole copy
  // Trajectory(this, currentTime + 1) would, without copying an element:
  // for a trajectory that goes on in place of such a copy.
  void settleAsCopy();
  // The same for the copy Trajectory(this, t): the States of t and later
  // steps are released.
  void settleAsCopy(int t);
  // The same for the copy Trajectory(this, currentTime + 1, replaced),
  // for a caller that puts States of its own at the steps replaced.
  void settleAsCopy(std::initializer_list<int> replaced);

  void addState(int t, State* s);
  // Opens a step after step `after`, at `time`: every later step, with its
  // elements' steps, its fault transitions and its time, moves one step on.
  // Between two steps, the new one holds every component the earlier steps
  // hold, with their values at `after`, each mode in its idle transition;
  // after the last step it is empty. A step past the window drops the
  // oldest one, as addState does.
  void openStep(int after, double time);
  void addCopyState(int t, State* s, bool keep);
  // Takes s, which its owner would release after addCopyState(t, s, true),
  // and leaves the trajectory as that call would: s reads as its copy.
  void addStateAsCopy(int t, State* s);
  void removeLastState();
  void reduceTrajectory();
  // Drops the oldest States while the window is full and the State after
  // the oldest still lies keepSpan back from the latest time kept.
  void keepWindow();
  // The States at the end of the trajectory that belong to the step being
  // made.
  int statesOfStep() const;
  int getCurrentTime() const { return currentTime; }
  State* getState(int t) const;
  State* getLastState() const { return getState(currentTime); }
  State* getLastNonEmptyState() const;
  double getStateRank(State* s) const;
  int getNext(StateVar* v, int t) const;
  std::vector<Transition*>* getStateTransitions(int t) const;
  void setTimeCorr(double time);
  double getTimeCorr(int t) const;
  int getDiscTimeCorr(double time) const;
  // Whether the discrete state reached is undetermined: the last State is
  // unknown (blind state tracking starts when every diagnosed trajectory is).
  // Only the last State tells: an earlier unknown outcome that later steps
  // settled leaves the state reached known.
  bool isUnknown() const;

  // Element of an atom id at a starting step or the closest earlier kept one.
  TrajEl* getElt(int t, const char* id) const;
  TrajEl* getElt(const char* id) const;
  TrajEl* getElt(const char* id, int& step) const;
  TrajEl* getElt(const char* id, int t2) const;
  TrajEl* getElt(const char* id, int t, int t2) const;
  TrajEl* getElt(const char* id, int t, int t2, int& step) const;

  void addComp(Comp* c, State* s, int t, bool linkIdle, bool keepLocks);
  void removeComp(Comp* c, int t);
  void insertElt(TrajEl* e, int spare, int t, bool withDependents);

  void computePrevTransSetProb(int t);
  void computeStateProb(int t);
  void updateStatesProb();
  void updateCover(State* s, Transition* tr);
  void updateCover(State* a, State* b, int t, int t2, Transition* tr);

  void showTrajectory(int t) const;
  void showTrajectoryFull(int t) const;
  void showTrajectoryLight() const;
  void showTrajectoryTransitions() const;

 private:
  TrajEl* searchElt(const char* id, int from, int* step, bool report) const;
  // Puts State c at step t in place of the one there, if any.
  void placeState(int t, State* c);
  // Whether a copy of this trajectory may leave out the States its caller
  // replaces: only while its step map cannot grow past a new map's buckets.
  bool leavesOutReplaced() const;
};

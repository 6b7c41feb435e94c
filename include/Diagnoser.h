// The diagnoser: layer of the class chain between the scheduler and the
// reasoner (Scheduler : Diagnoser : itms : mdlChk : DataManager). It holds no
// data of its own. It locks trajectory elements so that the reasoner leaves
// them alone, finds the transitions of a trajectory that its labels
// contradict (conflicts), builds the successor trajectories that resolve
// them, and searches, rank by rank, for the most probable trajectories that
// explain an observation (cover tracking).
#pragma once

#include <ext/hash_map>
#include <functional>
#include <map>
#include <vector>

#include "Atom.h"
#include "DataManager.h"
#include "cstr_hash_map.h"
#include "eqbool.h"
#include "itms.h"

class State;
class StateVar;
class TrajEl;
class Trajectory;
class Transition;
class hybTrajectory;

// One conflict found at one step of a trajectory.
class disConflict {
 public:
  int pos;      // latest step before the conflict step that holds the atom's element
  TrajEl* elt;  // post conflict: the element labelled "false" at the conflict
                // step; pre conflict: the element found at pos. Not owned.
  bool sign;    // true for a post conflict; for a pre conflict the sign of the
                // guard literal (true for a positive literal)
  // Pre conflict: the mode variables of the recorded transitions whose
  // guard it violates (the variables whose transitions can replace them).
  std::vector<StateVar*> violatedBy;

  disConflict(TrajEl* e, int p) : pos(p), elt(e), sign(true) {}
  disConflict(TrajEl* e, int p, bool s) : pos(p), elt(e), sign(s) {}
};

// Atom id (the atom's own buffer) -> conflict on that atom. Whoever gets a
// map from getConflicts owns it and its records (deleteConflicts).
typedef cstr_hash_map<disConflict*> ConflictMap;

// One candidate transition of the successor search.
class likelyTransition {
 public:
  Atom* fromAtom;     // atom of the conflicting element
  Atom* toAtom;       // atom whose referring transitions gave the candidate
  double proba;       // post probability in the State at the conflict step; ranking key
  Transition* trans;  // not owned
  int startStep;      // the conflict's pos: the step the guard is asserted on

  explicit likelyTransition(Transition* t)
      : fromAtom(nullptr), toAtom(nullptr), proba(0.0), trans(t), startStep(0) {}
};

// Candidates by probability, greatest first; equal keys in the order found.
typedef std::multimap<double, likelyTransition*, std::greater<double> > LikelyTransitions;

// Tracked sets of hybrid trajectories, greatest key first.
typedef std::multimap<double, hybTrajectory*, std::greater<double> > HybTrajectorySet;

// Sets of trajectories (results, agendas, successor sets) are TrajectorySet
// (DataManager.h); observation sets are SignedAtoms (Atom.h): key true for an
// atom observed true, false for an atom observed false.

class Diagnoser : public itms {
 public:
  // Uncommanded "Fail" transitions already admitted by the running diagnosis
  // search, by trans_id. Lives for the whole process; emptied at the end of
  // every completed coverTrack3.
  static __gnu_cxx::hash_map<int, Transition*>* redux_diag;

  Diagnoser();
  ~Diagnoser();
  Diagnoser(const Diagnoser&) = delete;
  Diagnoser& operator=(const Diagnoser&) = delete;

  // --- Locks (locks.cpp) ---
  void lockTrajEls(TrajEl* e, State* s);
  void lockTrajElsPerm(TrajEl* e, State* s);
  void lockTrajElsPerm(TrajEl* e, State* s, bool neg);
  void lockTrajElsNegPerm(TrajEl* e, State* s);
  void unlockState(State* s);
  void unlockTrajectory(Trajectory* traj);
  void setObservation(Atom* a, State* s);

  // --- Conflicts (conflicts.cpp) ---
  // New map of the post (post true) or pre conflicts of traj at step t.
  ConflictMap* getConflicts(Trajectory* traj, int t, bool post);
  void viewHashMapConflicts(ConflictMap* m);
  // Deletes the records and the map; null is accepted.
  static void deleteConflicts(ConflictMap* m);

  // --- Successor search (successors.cpp) ---
  // Resolves the conflicts of traj at step t and adds every finished
  // successor to results, which it returns. Consumes traj; the conflict map
  // stays the caller's.
  TrajectorySet* immediateSuccessors(ConflictMap* conflicts, Trajectory* traj, int t, double bound,
                                     TrajectorySet* results, bool post);
  // Adds to succs (keyed by rank) the successors of traj in which the
  // candidate is taken; deletes the candidate. traj stays the caller's;
  // or, when takesTraj points to true, the last successor may be traj
  // itself, made to read as its copy: *takesTraj then stays true, and is
  // false where traj was left as it was.
  TrajectorySet* constructSuccessors(likelyTransition* cand, Trajectory* traj, int t,
                                     TrajectorySet* succs, double bound, bool* takesTraj = nullptr);
  bool checkForDeadEnd(Transition* tr);
  bool checkForDeadEndExt(Transition* tr, Trajectory* traj);
  // Whether traj already took the uncommanded "Fail" transition tr (its
  // fault transitions hold it): a branch takes each such failure once.
  static bool tookFailure(Transition* tr, Trajectory* traj);

  // --- Cover tracking (cover_tracking.cpp) ---
  // Every consistent insertion of obs into traj's State at t, each as a new
  // trajectory keyed by its normalised observation factor. traj stays as it
  // was and stays the caller's; or, with takesTraj, the call takes it: the
  // last result is traj itself, made to read as its copy, else it is
  // released.
  TrajectorySet* observationResults(SignedAtoms* obs, Trajectory* traj, int t, double bound,
                                    bool nominalMode, bool takesTraj = false);
  // A new trajectory: traj's States before t, then the result's State at t
  // with the elements the insertion changed locked (true) or kept as
  // observed (false); the rank of traj's old State at t is taken back.
  // inPlace: traj itself becomes that trajectory instead of a copy.
  Trajectory* observationTrajectory(ItmsRes* r, Trajectory* traj, int t, double stepRank,
                                    bool inPlace = false);
  // Older form over atoms asserted true; consumes traj.
  TrajectorySet* observationResults(std::vector<Atom*>* obs, Trajectory* traj, int t, double bound,
                                    bool nominalMode);
  // Searches by increasing rank from lo to hi for the most probable
  // trajectories explaining obs at traj's last step. Consumes traj; the
  // returned set and its trajectories belong to the caller.
  TrajectorySet* coverTrack3(Trajectory* traj, double lo, double hi, SignedAtoms* obs, int n,
                             double& rankOut);
  // Depth-first variant of coverTrack3.
  TrajectorySet* coverTrack2(Trajectory* traj, double lo, double hi, SignedAtoms* obs, int n,
                             double& rankOut);
  void addResult(Trajectory* traj, TrajectorySet* results, double& sum);
};

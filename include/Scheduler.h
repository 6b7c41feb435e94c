// The scheduler: top of the class chain Scheduler : Diagnoser : itms :
// mdlChk : DataManager, and the one object `sMM` of an application. It keeps
// the map of scenario events (read from the hybrid or the discrete scenario
// file, or scheduled by transitions), predicts the next discrete state of a
// trajectory from its commands and condition events, and runs a
// discrete-only model line by line of its scenario, diagnosing when an
// observation contradicts every tracked trajectory.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Atom.h"
#include "DataManager.h"
#include "Diagnoser.h"
#include "Trajectory.h"
#include "cstr_hash_map.h"
#include "eqbool.h"
#include "gnu_hash_map.h"
#include "itms.h"
#include "tirva_globals.h"

class State;
class TrajEl;
class Transition;
struct s_runtime;

// One event of the event map: commands to assert, or observations.
class scenarEvent {
 public:
  bool isCommand;              // true: command event; false: observation event
  std::vector<Atom*>* atoms;   // in file order; owned list, the atoms belong to the registry

  scenarEvent(bool command, std::vector<Atom*>* list) : isCommand(command), atoms(list) {}
  scenarEvent() : isCommand(false), atoms(nullptr) {}
  ~scenarEvent() { delete atoms; }
  scenarEvent(const scenarEvent&) = delete;
  scenarEvent& operator=(const scenarEvent&) = delete;
};

// A transition that takes several steps (numbered posts) and was fired by a
// command: it is followed until the step its duration names.
class transitionCM {
 public:
  Transition* trans;  // not owned
  int start;          // step at which the transition fired
  Atom* cmd;          // the (last) "Command" atom of its guard

  transitionCM(Transition* t, int s, Atom* c) : trans(t), start(s), cmd(c) {}
  // True when start + the transition's duration equals t.
  bool getEnd(int t) const;
};

// Scenario events by key: the step number in a discrete-only run, the date
// in a hybrid run (for the commands that transitions schedule too). Lines of
// a hybrid scenario that share a date are events of their own, in file
// order. Owns its events.
typedef std::multimap<double, scenarEvent*> EventMap;
// Transitions in progress by trans_id; owns its records.
typedef __gnu_cxx::hash_map<int, transitionCM*> TransitionProgress;
// Transitions already tested in one prediction step, by trans_id.
typedef __gnu_cxx::hash_map<int, Transition*> ConsideredTransitions;

class Scheduler : public Diagnoser {
 public:
  int curStep;                          // last step of the discrete-only run; 0 after initSchD and raz
  std::string scenarioName;             // path of the discrete scenario file, set by runSchD
  FILE* scenarioStream;                 // the open scenario file, or null; owned
  long scenarioLine;                    // number of the last line read from scenarioStream
  EventMap* events;                     // owned with its events
  SignedAtoms* contEvents;              // condition atoms from the continuous side (key: their truth); owned
  std::vector<Atom*>* pendingCommands;  // atoms to apply as commands at the next command step; owned
  s_runtime* runtime;                   // record of the trajectory being stepped; not owned
  double rankBound;                     // rank of the explanations of the last diagnosis
  bool running;                         // set by the constructor and setRunningStatus; never read

  // Simulation time of the current hybrid cycle; new states record it.
  static double simTime;

  // Builds the class chain, names the model, and ends the program with
  // status 1 when the scheduler cannot be set up.
  explicit Scheduler(std::string name);
  // Releases the scheduler's containers, then the registry (which deletes
  // every registered component, atom and clause).
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- Construction and commands (Scheduler.cpp) ---
  int initSchD();
  void setRunningStatus(bool status) { running = status; }
  // Back to step 0: the tracked set emptied (its container only), a new
  // empty event map.
  void raz();
  // Schedules a command atom at step t, or at the first later step whose
  // commands do not interfere with it.
  void addCommandEvent(Atom* a, int t);
  // The same in a hybrid run: the command is due at the cycle at time (the
  // cycles ts apart), or at the first later cycle whose commands do not
  // interfere with it; it joins an event dated that time within the
  // tolerance of eventsDue.
  void addCommandEventAt(Atom* a, double time, double ts);
  // Schedules a later target of a transition that takes several steps at
  // the step (or cycle, ts apart) the transition puts it at, whatever else
  // is due there: the model dates it, so it is never moved on.
  void addTargetEvent(Atom* a, double key, double ts);
  bool organizeCommands(int t, bool next);
  // The "none" atoms of the variables of the given atoms; the caller owns
  // the new vector.
  std::vector<Atom*>* getNoneCommands(std::vector<Atom*>* atoms);
  // Stores ev at key; where an event is already stored, ev joins it (its
  // atoms appended; a command event when either was one) and is released.
  void storeEvent(double key, scenarEvent* ev);

 private:
  // Schedules a at key, or at key + spacing, key + 2 spacing, ... : the
  // first whose slot (the events dated after key - spacing and up to key,
  // within tolerance) is empty or does not interfere with a.
  void scheduleCommand(Atom* a, double key, double spacing, double tolerance);
  // The first of key, key + spacing, ... whose slot is empty or holds no
  // atom that interferes with atoms.
  double freeSlot(const std::vector<Atom*>& atoms, double key, double spacing, double tolerance);
  // The event dated key within tolerance, made a command event; a new one
  // when there is none.
  scenarEvent* eventAt(double key, double tolerance);

 public:
  // --- Scenario files (scenario_files.cpp) ---
  // The next line of the discrete scenario as a new event (the caller owns
  // it); null at the end of the file, on a line longer than MAX_TEXT_LINE
  // or on an id that names no atom.
  scenarEvent* readFromScenario();
  // Reads the whole hybrid scenario file named by scenarFile into the map,
  // one event per line, after the events already there. False, with nothing loaded, when
  // the file cannot be opened or a line cannot be applied (the message
  // names the file, the line and the reason).
  bool loadScenario();
  // The same check of the hybrid file at path, without loading it or
  // printing the reader's traces; its messages are those of loadScenario.
  bool checkHybridScenario(const std::string& path);
  // Checks every line of the discrete scenario file at path as
  // readFromScenario reads it: false after the message naming the file,
  // the line and the reason when one cannot be applied.
  bool checkScenario(const std::string& path);
  // The atom that id names for a scenario line, or null with the reason
  // (in fault) why no line can apply it: an id that names no atom (which
  // part of it names nothing), or an exogenous command.
  Atom* scenarioAtom(const std::string& id, std::string& fault);
  // The events that the hybrid cycle at time (cycle k at k * ts) applies,
  // in date order: every event dated after the previous cycle and up to
  // time, both ends within a billionth of the time step; the first cycle
  // after time 0 takes every date up to its own.
  std::pair<EventMap::iterator, EventMap::iterator> eventsDue(double time, double ts);
  // Before the cycle at time applies its events: in date order, a command
  // event that interferes with the command events before it in the cycle
  // moves to the next cycle (after the events dated there), as a command
  // that a transition schedules does; a command given again is no
  // interference. Linear in the cycle's commands and their clauses.
  void deferInterferingEvents(double time, double ts);

 private:
  // The reader of the hybrid file: its events into `into` (when not null)
  // when every line can be applied, with the reader's traces when traces.
  bool readHybridScenario(const std::string& path, EventMap* into, bool traces);
  // The kind word words[kind] and the atoms after it into ev (its kind
  // set by the caller), with "Scheduler receives ..." traces when received
  // and "regular token" traces when tokenTraces; false after the message
  // naming the line when it cannot be applied.
  bool lineEvent(const std::vector<std::string>& words, size_t kind, scenarEvent* ev, const char* reader, long line,
                 const std::string& file, bool received, bool tokenTraces);
  // The atom of id on line `line` of file, or null after the messages.
  Atom* lineAtom(const std::string& id, const char* reader, long line, const std::string& file);

 public:

  // --- Discrete-only run (discrete_run.cpp) ---
  int runSchD(const std::string& path);
  void run2();

  // --- Next-state prediction (prediction.cpp) ---
  // One nominal step of traj: the commands are asserted on its last State
  // and the transitions they enable fire into a new State. The command list
  // grows by the command atoms of the progress records.
  void constructNextNominalStateLarge(Trajectory* traj, std::vector<Atom*>* commands,
                                      TransitionProgress* progress);
  // Fires tr from cur (step t) into next (step t + 1); next is replaced by
  // the reasoner's State, the one it replaced is released.
  void triggerTransition(Transition* tr, State*& cur, State*& next, Trajectory* traj,
                         TransitionProgress* progress, int t);
  void addBridgeConditions(cstr_hash_map<TrajEl*>* changed);
  // Asserts contEvents on traj's last State; ends the program with status 1
  // when they admit no consistent State.
  void addContEvents(Trajectory* traj);
  int syncPreviousState(Trajectory* traj);
  // The discrete half of a hybrid time step for one trajectory; the count
  // is not consulted. Returns 1.
  int doCycle(Trajectory* traj, s_runtime* rt, unsigned int count, double time);

  // --- Built with the diagnosis and the Graphviz output ---
  // Diagnosis of one hybrid trajectory; the explanations go into results,
  // each with a copy of rt. With takes the call takes traj and rt: the
  // observations' last trajectory is traj itself (observationResults), and
  // the last explanation holds rt itself, numbered as its copy would be;
  // what no result holds is released.
  void Diagnose(Trajectory* traj, s_runtime* rt, SignedAtoms* obs, HybTrajectorySet* results,
                bool takes = false);
  // One Graphviz file "traj<i>.dot" per trajectory of the set.
  void graphTraj(TrajectorySet* trajs);
};

// Set when a discrete-only run starts, never reset: the prediction then
// reports nothing to a continuous record.
extern bool discretemdl;

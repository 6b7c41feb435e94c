// Models for the scheduler's tests and its probe program: small hand-made
// components with their domain clauses and transitions, the example model's
// registration, and the first trajectory of a discrete-only run. No test
// framework here: the probe program links it too.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Comprt.h"
#include "Scheduler.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "therm_fixture.h"

namespace sched_test {

// The initial trajectory of a discrete-only run over the registered atoms,
// every registered component entered in its first State.
Trajectory* firstTrajectory();

// One hand-made component: variables of any kind with their domain
// clauses, transitions, and the registry set-up. Everything it made is
// released with it (register it again in each test that uses it).
class HandModel {
 public:
  explicit HandModel(const std::string& name);
  ~HandModel();
  HandModel(const HandModel&) = delete;
  HandModel& operator=(const HandModel&) = delete;

  // A variable of the kind ("Mode", "Cond", "Command", "Dependent") with its
  // values; the first one is its current value. Adds its domain clauses
  // (at most one value, at least one). Returns its atoms in that order.
  std::vector<Atom*> variable(const std::string& var, const std::string& kind,
                              std::vector<std::string> values);
  // A clause of the literals (negated, atom).
  Clause* clause(std::initializer_list<std::pair<bool, Atom*>> literals);
  // A one-step transition: the conjunction of the guard atoms, the
  // conjunction of the targets.
  Transition* transition(std::initializer_list<Atom*> guard, std::initializer_list<Atom*> targets,
                         const char* type, double proba, bool idle = false);
  // A transition with numbered targets: delay -> target atom.
  Transition* numbered(std::initializer_list<Atom*> guard, std::map<int, Atom*> targets,
                       const char* type, double proba);

  // Registers the component and its clauses with s.
  void enlist(Scheduler& s);
  // enlist, then the reasoner's set-up (its trace on the standard output).
  void setUp(Scheduler& s);

  Comp* comp;
  std::vector<Clause*> clauses;

 private:
  std::vector<__gnu_cxx::hash_map<int, StateFormula*>*> numberedTargets;
};

// A pump: a start command, a mode (idle, running, worn, broken) and a flow
// (zero, high, low) that the mode decides. Starting runs it with a high
// flow; two "Fail" transitions (worn 0.02, broken 0.01) start it badly,
// with a low flow. A meter, a component of its own, is switched on by the
// same command (0.9).
class PumpModel {
 public:
  PumpModel();
  // Registers both components and runs the reasoner's set-up.
  void setUp(Scheduler& s);
  HandModel h;
  HandModel meter;
  std::vector<Atom*> cmd, mode, flow, display;
};

// Two pumps, pa and pb, whose modes a constraint ties: both out of "off"
// mark pa's duty d high. Each start (command cmd=start from "off") takes
// two steps ("starting", then "on") when numbered, else one ("on" at
// once); a "Fail" transition jams a pump against its start ("stuck"); the
// pumps idle in every mode. Registers both and runs the reasoner's set-up.
struct TiedPumps {
  TiedPumps(Scheduler& s, bool numbered);
  HandModel a, b;
  std::vector<std::vector<Atom*>> cmd, mode;  // by pump: none/start; off/starting/on/stuck
  std::vector<Transition*> start;             // each pump's start
};

// Registers the example model (thermostat, room, 23 clauses) with s and runs
// the reasoner's set-up (trace on the standard output).
void registerExample(therm_fixture::ThermModel& m, Scheduler& s);

}  // namespace sched_test

// Shared pieces of the reasoner's tests: the one reasoner of the test
// program, the example model registered and set up as the application's
// start-up does it, and small hand-made models whose States are written
// label by label.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Comprt.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "capture.h"
#include "itms.h"
#include "therm_fixture.h"

namespace itms_test {

// Never destroyed: destroying an object of the registry's class chain
// deletes every registered component, atom and clause.
inline itms& reasoner() {
  static itms* r = new itms();
  return *r;
}

// Puts the registry and the reasoner back as a test found them, without
// deleting the objects its model owns.
inline void forgetModel() {
  DataManager::active_comps->clear();
  DataManager::active_atoms->clear();
  DataManager::active_trans->clear();
  DataManager::cls->clear();
  itms& r = reasoner();
  delete r.stateVars;
  r.stateVars = nullptr;
  delete r.piTable;
  r.piTable = nullptr;
  r.itmsMode = false;
}

// The example model registered (thermostat, room, the 23 clauses) and set
// up by rtInit, whose trace is kept in `setUpTrace`.
class ExampleModel : public ::testing::Test {
 protected:
  void SetUp() override {
    forgetModel();
    prepare();
    r.addComp(m.T1);
    r.addComp(m.R1);
    DataManager::cls->assign(m.cls->begin(), m.cls->end());
    setUpTrace = captureStdout([&] { r.rtInit(); });
  }
  void TearDown() override { forgetModel(); }
  // Changes to the model before the set-up.
  virtual void prepare() {}

  TrajEl* el(State* s, const char* id) { return s->getElt(id); }

  therm_fixture::ThermModel m;
  itms& r = reasoner();
  std::string setUpTrace;
};

// Labels of every element of s, by atom id.
inline std::map<std::string, std::string> labels(State* s) {
  std::map<std::string, std::string> out;
  for (const auto& entry : *s->elts) out[entry.first] = entry.second->label;
  return out;
}

// Number of elements labelled "true" per variable of s.
inline std::map<std::string, int> trueCounts(State* s) {
  std::map<std::string, int> out;
  for (const auto& entry : *s->elts) {
    TrajEl* e = entry.second;
    out[e->getStateVar()->getName()] += e->label == "true" ? 1 : 0;
  }
  return out;
}

inline void expectNoVariableTwiceTrue(State* s) {
  for (const auto& count : trueCounts(s)) EXPECT_LE(count.second, 1) << count.first;
}

// Deletes the records and the vector, and the States other than keep.
inline void release(std::vector<ItmsRes*>* results, State* keep) {
  for (ItmsRes* res : *results) {
    if (res->state != keep) res->clear();
    delete res;
  }
  delete results;
}

// One hand-made component: variables of any kind, atoms "<var>=<value>",
// clauses, transitions, and a trajectory whose step 0 holds one element per
// atom with the labels given. Everything is released with the object.
class MiniModel {
 public:
  explicit MiniModel(const std::string& name) : comp(new Comp(name)) {}
  ~MiniModel() {
    delete traj;
    for (Clause* c : clauses) delete c;
    std::vector<Atom*>* atoms = comp->getAllAtoms();
    delete comp;
    for (Atom* a : *atoms) delete a;
    delete atoms;
  }
  MiniModel(const MiniModel&) = delete;
  MiniModel& operator=(const MiniModel&) = delete;

  // A variable of the kind ("Mode", "Cond", "Command" or any other word) with
  // its values in order; the first is the current value. Returns its atoms.
  std::vector<Atom*> variable(const std::string& var, const std::string& kind,
                              std::vector<std::string> values) {
    std::set<std::string> domain(values.begin(), values.end());
    std::string name = comp->name + "." + var;
    StateVar* v;
    if (kind == "Mode")
      v = new ModeVar(name, domain, values.front(), comp);
    else if (kind == "Cond")
      v = new CondVar(name, domain, values.front(), comp);
    else if (kind == "Command")
      v = new CommandVar(name, domain, values.front(), comp);
    else {
      v = new StateVar(name, domain, values.front(), comp);
      v->type = kind;
    }
    comp->addStateVar(v);
    std::vector<Atom*> atoms;
    for (const std::string& value : values) {
      Atom* a = new Atom(v, value, name + "=" + value);
      (*comp->atoms)[a->getId()] = a;
      atoms.push_back(a);
    }
    return atoms;
  }
  Atom* atom(const std::string& var, const std::string& kind = "Plain") {
    return variable(var, kind, {"t"}).front();
  }

  // Literals (negated, atom) inserted in the order given, each atom told.
  Clause* clause(std::initializer_list<std::pair<bool, Atom*>> literals, bool internal = false) {
    auto* c = new Clause(comp);
    for (const auto& lit : literals) c->addAtomRef(lit.second, lit.first);
    if (internal) {
      c->setInternal(true);
      literals.begin()->second->getStateVar()->internal_clauses->push_back(c);
    }
    clauses.push_back(c);
    return c;
  }

  Transition* transition(Atom* from, Atom* to, double proba, const std::string& type = "Nominal") {
    auto* t = new Transition(new StateFormula(from), new StateFormula(to), type, proba, 0.0, false);
    t->trans_id = static_cast<int>(comp->transitions->size()) + idBase;
    comp->addTransitionToC(t);
    return t;
  }

  // Step 0 of a new trajectory: one element per atom, "false" unless told.
  State* start(std::initializer_list<std::pair<Atom*, const char*>> given) {
    delete traj;
    traj = new Trajectory();
    auto* s = new State();
    addElements(s, given);
    traj->addState(0, s);
    return s;
  }
  // Adds this component's elements to a State of another model, which must
  // be destroyed first (declare this model before it).
  void addElements(State* s, std::initializer_list<std::pair<Atom*, const char*>> given) {
    std::map<Atom*, const char*> label(given.begin(), given.end());
    std::vector<Atom*>* atoms = comp->getAllAtoms();
    for (Atom* a : *atoms) {
      auto it = label.find(a);
      (*s->elts)[a->getId()] =
          new TrajEl(a, nullptr, nullptr, it != label.end() ? it->second : "false");
    }
    delete atoms;
    (*s->comps)[comp->getName()] = comp;
  }

  Comp* comp;
  std::vector<Clause*> clauses;
  Trajectory* traj = nullptr;
  int idBase = 0;
};

}  // namespace itms_test

// Shared pieces of the diagnoser's tests: the one diagnoser of the test
// program, the example model registered and set up as the application's
// start-up does it, and trajectories of the example built the way a
// discrete-only run leaves them. The small hand-made models come from the
// reasoner's tests (MiniModel).
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Diagnoser.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "capture.h"
#include "itms_support.h"
#include "therm_fixture.h"

namespace diagnoser_test {

// Never destroyed: destroying an object of the registry's class chain
// deletes every registered component, atom and clause.
inline Diagnoser& diagnoser() {
  static Diagnoser* d = new Diagnoser();
  return *d;
}

// Puts the registry and the diagnoser back as a test found them, without
// deleting the objects its model owns.
inline void forgetModel() {
  DataManager::active_comps->clear();
  DataManager::active_atoms->clear();
  DataManager::active_trans->clear();
  DataManager::cls->clear();
  Diagnoser& d = diagnoser();
  delete d.stateVars;
  d.stateVars = nullptr;
  delete d.piTable;
  d.piTable = nullptr;
  d.itmsMode = false;
  Diagnoser::redux_diag->clear();
}

// Deletes the trajectories of a set and the set.
inline void release(TrajectorySet* set) {
  for (auto& entry : *set) delete entry.second;
  delete set;
}

// The example registered (thermostat, room, the 23 clauses) and set up.
class Example : public ::testing::Test {
 protected:
  void SetUp() override {
    forgetModel();
    d.addComp(m.T1);
    d.addComp(m.R1);
    DataManager::cls->assign(m.cls->begin(), m.cls->end());
    captureStdout([&] { d.rtInit(); });
  }
  void TearDown() override { forgetModel(); }

  // A trajectory of steps 0..last as a discrete-only run leaves it when no
  // command made anything fire: step 0 is the initial State with its true
  // non-command elements held for good; every later step repeats it, free,
  // with the idle transitions as previous transitions.
  Trajectory* quietRun(int last) {
    auto* traj = new Trajectory(DataManager::active_atoms);
    State* s0 = traj->getState(0);
    for (int t = 1; t <= last; ++t) {
      traj->addCopyState(t, s0, true);
      State* s = traj->getState(t);
      for (const auto& entry : *s->elts) entry.second->lock = 2;
      s->locked = false;
    }
    for (const auto& entry : *s0->elts) {
      TrajEl* e = entry.second;
      if (e->label == "true" && e->getVarType() != "Command") d.lockTrajElsPerm(e, s0);
    }
    return traj;
  }

  Transition* trans(int id) {
    auto it = DataManager::active_trans->find(id);
    return it != DataManager::active_trans->end() ? it->second : nullptr;
  }
  Atom* atom(const char* id) { return d.getAtom(id); }

  therm_fixture::ThermModel m;
  Diagnoser& d = diagnoser();
};

// The ids of the atoms labelled "true" in s.
inline std::set<std::string> trueIds(State* s) {
  std::set<std::string> out;
  for (const auto& entry : *s->elts)
    if (entry.second->label == "true") out.insert(entry.first);
  return out;
}

inline size_t occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

}  // namespace diagnoser_test

// The scheduler's test support, and the executive shell's globals that the
// scheduler and the bridge read, defined here as the shell defines them.
#include "scheduler_support.h"

#include "tirva_globals.h"

// Gives a test program one Scheduler, built on first use and also reachable through sMM, with
// stdout captured during construction and model set-up. That object and the registry's static
// containers outlive each test, so forgetModel empties them between models. Small helpers copy
// labels and ids out as plain strings.
Scheduler* sMM = nullptr;
std::string scenarFile;

namespace sched_test {

Scheduler& scheduler() {
  static Scheduler* s = [] {
    Scheduler* made = nullptr;
    captureStdout([&] { made = new Scheduler("schedtest"); });
    // Set once the constructor has returned, so sMM is still null while it runs.
    sMM = made;
    return made;
  }();
  return *s;
}

void forgetModel() {
  Scheduler& s = scheduler();
  DataManager::active_comps->clear();
  DataManager::active_atoms->clear();
  DataManager::active_trans->clear();
  DataManager::cls->clear();
  // The map holds plain pointers, so clearing it alone would leak the trajectories.
  for (auto& entry : *DataManager::tracked_traj) delete entry.second;
  DataManager::tracked_traj->clear();
  DataManager::states_cover->clear();
  (*DataManager::states_cover)[0] = 0.0;
  delete s.stateVars;
  // Without this, the next reset would delete the same object again.
  s.stateVars = nullptr;
  s.itmsMode = false;
  s.raz();
  s.contEvents->clear();
  s.pendingCommands->clear();
  s.runtime = nullptr;
  s.rankBound = 0.0;
  if (s.scenarioStream != nullptr) std::fclose(s.scenarioStream);
  s.scenarioStream = nullptr;
  Scheduler::simTime = 0.0;
  Diagnoser::redux_diag->clear();
}

void setUpQuietly(HandModel& h) {
  captureStdout([&] { h.setUp(scheduler()); });
}

void registerExample(therm_fixture::ThermModel& m) {
  captureStdout([&] { registerExample(m, scheduler()); });
}

std::map<std::string, std::string> labels(State* s) {
  std::map<std::string, std::string> out;
  for (const auto& entry : *s->elts) out[entry.first] = entry.second->label;
  return out;
}

std::vector<std::string> ids(const std::vector<Atom*>* atoms) {
  std::vector<std::string> out;
  // A null list reads the same as an empty one.
  if (atoms != nullptr)
    for (Atom* a : *atoms) out.push_back(a->getId());
  return out;
}

}  // namespace sched_test

// Runs one discrete-only run, as the shell's disc command does, in the
// directory it is started in (where its bench files are opened):
//   scheduler_run_probe <therm|pump> <scenario file>
// The model is registered and set up, the first trajectory is tracked, and
// Scheduler::runSchD runs the scenario. Then "summary.txt" receives the
// step reached, the rank of the last diagnosis and one line per tracked
// trajectory, in the set's order: its key, probability, rank, last step and
// the latest true "Mode" atom of each mode variable it keeps.
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scheduler_models.h"
#include "tirva_globals.h"

// The model lives until the program ends, as in an application.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

Scheduler* sMM = nullptr;
std::string scenarFile;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  sMM = new Scheduler("probe");
  therm_fixture::ThermModel* therm = nullptr;
  sched_test::PumpModel* pump = nullptr;
  if (std::strcmp(argv[1], "therm") == 0) {
    therm = new therm_fixture::ThermModel();
    sched_test::registerExample(*therm, *sMM);
  } else {
    pump = new sched_test::PumpModel();
    pump->setUp(*sMM);
  }
  DataManager::tracked_traj->insert(std::make_pair(1.0, sched_test::firstTrajectory()));
  sMM->runSchD(argv[2]);

  std::ofstream out("summary.txt");
  out << "step " << sMM->curStep << "\n";
  out << "rankBound " << sMM->rankBound << "\n";
  for (const auto& entry : *DataManager::tracked_traj) {
    Trajectory* traj = entry.second;
    std::map<std::string, std::string> modes;  // variable -> its latest true atom
    for (int t = traj->currentTime; t >= traj->firstTime; --t) {
      State* s = traj->getState(t);
      if (s == nullptr || s->elts == nullptr) continue;
      for (const auto& e : *s->elts)
        if (e.second->label == "true" && e.second->getVarType() == "Mode")
          modes.insert(std::make_pair(e.second->getStateVar()->getName(), e.first));
    }
    out << entry.first << " " << traj->proba << " " << traj->rank << " " << traj->currentTime;
    for (const auto& m : modes) out << " " << m.second;
    out << "\n";
  }
  return 0;
}

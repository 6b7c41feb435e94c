// Where the shell meets the discrete model: the truth of the condition and
// mode atoms copied into the continuous record at start-up, the hybrid
// scenario handed to the scheduler at init, and the Graphviz files of the
// tracked trajectories after a detection run.
#include <cstring>
#include <map>
#include <string>

#include "Atom.h"
#include "CondVar.h"
#include "ModeVar.h"
#include "Scheduler.h"
#include "dot_output.h"
#include "hybTrajectory.h"
#include "tirva_bridge.h"
#include "vk_exec.h"

void localInit(s_runtime* rt, Scheduler*) {
  if (DataManager::active_atoms != nullptr) {
    for (auto& entry : *DataManager::active_atoms) {
      Atom* a = entry.second;
      if (a == nullptr || !a->cond || a->var == nullptr) continue;
      std::string kind = a->getVarType();
      std::multimap<const char*, int>* conds = nullptr;
      if (kind == "Mode")
        conds = static_cast<ModeVar*>(a->var)->conditions;
      else if (kind == "Cond")
        conds = static_cast<CondVar*>(a->var)->conditions;
      if (conds == nullptr) continue;
      for (auto& c : *conds)
        if (std::strcmp(c.first, a->getId()) == 0) setRTCondVal(rt, c.second, a->evalAtom());
    }
  }
  if (nrt == nullptr) nrt = new std::multimap<long, s_runtime*>();
}

int prepareSc() {
  std::printf("scenarFIle: %s\n", scenarFile.c_str());
  if (!scenarFile.empty() && !sMM->loadScenario()) return 0;
  return 1;
}

void graphTrajs(HybTrajectorySet* set) { graphTrajs(std::vector<HybTrajectorySet*>{set}); }

void graphTrajs(const std::vector<HybTrajectorySet*>& sets) {
  int i = 0;
  for (HybTrajectorySet* set : sets)
    if (set != nullptr)
      for (auto& entry : *set) toDot(entry.second->traj, "htraj" + std::to_string(i++));
}

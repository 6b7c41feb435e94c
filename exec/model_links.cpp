// Where the shell meets the discrete model: the truth of the condition and
// mode atoms copied into the continuous record at start-up, the hybrid
// scenario handed to the scheduler at init (for a model with commands run
// without one, a warning that none is ever given), and the Graphviz files
// of the tracked trajectories after a detection run (those of an earlier
// run that this one did not write again removed).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Atom.h"
#include "CommandVar.h"
#include "Comp.h"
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

namespace {

// The command variables a scenario gives values to: every instance's own,
// but for the exogenous ones, which the model does not take from it.
long scenarioCommands() {
  long n = 0;
  if (DataManager::active_comps == nullptr) return 0;
  for (const auto& entry : *DataManager::active_comps) {
    if (entry.second == nullptr || entry.second->state_variables == nullptr) continue;
    for (StateVar* v : *entry.second->state_variables)
      if (v != nullptr && v->getType() == "Command" && !static_cast<CommandVar*>(v)->exo) ++n;
  }
  return n;
}

}  // namespace

int prepareSc() {
  std::printf("scenarFIle: %s\n", scenarFile.c_str());
  if (!scenarFile.empty()) return sMM->loadScenario() ? 1 : 0;
  // Without a scenario no command is ever given: the run is that of a
  // model whose commands keep their declared first value.
  long commands = scenarioCommands();
  if (commands > 0)
    std::fprintf(stderr,
                 "Warning : no scenario file given: the commands of %ld command input%s stay at their first value !\n",
                 commands, commands == 1 ? "" : "s");
  return 1;
}

void graphTrajs(HybTrajectorySet* set) { graphTrajs(std::vector<HybTrajectorySet*>{set}); }

namespace {

// The number n of a name "htraj<n>.dot" as graphTrajs writes it (no sign,
// no leading zero), or -1 for any other name.
long graphNumber(const char* name) {
  if (std::strncmp(name, "htraj", 5) != 0) return -1;
  const char* digits = name + 5;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return -1;
  if (*digits == '0' && std::isdigit(static_cast<unsigned char>(digits[1]))) return -1;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(digits, &end, 10);
  return errno == 0 && std::strcmp(end, ".dot") == 0 ? n : -1;
}

// Removes the graph files htraj<n>.dot, n >= count, that an earlier
// detection wrote in the current folder and this one did not write again:
// they would be taken for graphs of this run. Anything else of that name
// (a folder) is left; a failure is reported.
void removeOlderGraphs(long count) {
  DIR* folder = opendir(".");
  if (folder == nullptr) {
    std::fprintf(stderr, "Can't read the current folder to remove graph files of an earlier run: %s !\n",
                 std::strerror(errno));
    return;
  }
  std::vector<std::string> older;
  while (const dirent* entry = readdir(folder))
    if (graphNumber(entry->d_name) >= count) older.push_back(entry->d_name);
  closedir(folder);
  for (const std::string& name : older) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
    if (unlink(name.c_str()) != 0)
      std::fprintf(stderr, "Can't remove %s, a graph file of an earlier run: %s !\n", name.c_str(),
                   std::strerror(errno));
  }
}

}  // namespace

void graphTrajs(const std::vector<HybTrajectorySet*>& sets) {
  long i = 0;
  for (HybTrajectorySet* set : sets)
    if (set != nullptr)
      for (auto& entry : *set) toDot(entry.second->traj, "htraj" + std::to_string(i++));
  removeOlderGraphs(i);
}

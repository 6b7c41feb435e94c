// Start-up of an application executable: the scheduler and the generated
// model, the reasoner's run-time set-up, the link between the continuous
// record and the discrete model, the data-file arguments; then the command
// loop until quit or the end of the input. An output file that may not be
// written (one of the inputs or of the model's files, one that leads out of
// its folder or is no regular file) ends the start-up; a command that
// failed, or a display file that could not be written, makes the exit
// status 1; a detection that ended on a misbehaviour it did not diagnose, 2.
// Exhausted memory ends the program with its message and status 1.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "Comp.h"
#include "DataManager.h"
#include "Scheduler.h"
#include "Trajectory.h"
#include "tirva_parts.h"
#include "vesk-runt.h"
#include "vk_exec.h"

namespace {

// The model's files in the application's folder: <appli>.mdl and the
// definition file of each component type, once each.
std::vector<std::string> modelFiles() {
  std::vector<std::string> files = {model_name + ".mdl"};
  if (DataManager::active_comps != nullptr)
    for (const auto& entry : *DataManager::active_comps) {
      const std::string def = entry.second->type + ".def";
      if (!entry.second->type.empty() && std::find(files.begin(), files.end(), def) == files.end())
        files.push_back(def);
    }
  return files;
}

}  // namespace

int vkStartUp(int argc, char** argv) {
  hybNT = nullptr;
  std::printf("appliName: %s\n", model_name.c_str());
  // A trajectory keeps at most twd States; below 1 nothing would ever be
  // dropped and the States of a run would pile up without bound.
  if (Trajectory::twd < 1) {
    std::fprintf(stderr, "Wrong discrete time window %d: it must be 1 or more !\n", Trajectory::twd);
    return 1;
  }
  sMM = new Scheduler(model_name);
  startinit(sMM);
  std::printf("model successfully loaded.\n");
  sMM->rtInit();
  discrete = tirva_rt == nullptr;
  if (!discrete) {
    localInit(tirva_rt, sMM);
    tirva_findParts(tirva_rt);
  }

  auxFile = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  vkModelShape model = {discrete, 0, 0, 0};
  if (!discrete) {
    model.nin = tirva_rt->nin;
    model.nmes = tirva_rt->nmes;
    model.ndisp = tirva_rt->ndisp;
  }
  vkModelFiles = modelFiles();
  std::vector<std::string> taken;
  if (vkTakeArgs(argc, argv, model, taken) != 0) return 1;
  // An output named onto an input or a model file would destroy it at init.
  if (vkCheckOutputs() != 1) return 1;

  std::string name = vkProgramName(auxFile);
  if (!discrete)
    std::fprintf(stderr, "Ready for executing %s with time step = %g;\n", name.c_str(), tirva_rt->ts);
  std::fprintf(stderr, "Execution parameters: ");
  for (size_t i = 0; i < taken.size(); ++i)
    std::fprintf(stderr, "%s%s", i > 0 ? ", " : "", taken[i].c_str());
  std::fprintf(stderr, ";\n");
  return -1;
}

namespace {

int session(int argc, char** argv) {
  vkBufferTraceLines();
  vkShell.commands = cde;
  vkShell.out = stderr;
  vkShell.words = cdeWords;
  int status = vkStartUp(argc, argv);
  if (status >= 0) return status;
  vkLoop(cde);
  // A display file still open (init without a run) is written out here.
  closeRunStreams();
  std::fprintf(stderr, "Leaving %s.\n", vkProgramName(auxFile).c_str());
  if (displayWriteFailed || commandFailed) return 1;
  // A detection that ended while every tracked trajectory misbehaved
  // explained the data only in part.
  return runUndiagnosed ? 2 : 0;
}

}  // namespace

int vkExecMain(int argc, char** argv) {
  vkEndOnExhaustedMemory();
  // What throws std::bad_alloc without asking operator new (a container's
  // own allocation) ends as operator new does.
  try {
    return session(argc, argv);
  } catch (const std::bad_alloc&) {
    vkOutOfMemory();
  }
}

// The run commands: init opens the data files and builds the first tracked
// hybrid trajectory; simul predicts over a total time and detect runs the
// same loop with detection; disc runs a discrete-only model from its
// scenario. A run consumes the initialisation.
//
// Time runs by a step counter: step k is at time k * ts, and a run of total
// time T makes floor(T / ts) steps (vkStepCount), so that a time step that
// is not exact in binary neither loses nor adds a step. A run stops early,
// with a message, when a data file has no line left for a step, when the
// runtime refused a value of the step or at the end of the step in which an
// interrupt (Ctrl-C) or a SIGTERM came; the display file then holds the rows
// of the steps made, as it does when the runtime ends the program in a step
// (tirva_writeRunDisplays). A second interrupt or a SIGTERM ends the program
// once those rows are written (run_interrupts.cpp). Arguments are read into
// strings first: the command line belongs to the line input, which a
// question to the user reads again; what the words ask for is read by
// vk_command_words.h. A total time of 0 or less ends simul and detect
// silently.
//
// Every refusal, a failed init and a run that stops before its end fail
// the session (vkCommandFailed); a detection that ends while no trajectory
// behaves marks it undiagnosed: the program's exit status tells a script.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "DataManager.h"
#include "Scheduler.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_dropped_sides.h"
#include "tirva_misb.h"
#include "tirva_own_files.h"
#include "tirva_parts.h"
#include "vesk-runt.h"
#include "vk_command_words.h"
#include "vk_condition.h"
#include "vk_cycle.h"
#include "vk_exec.h"

bool disc_init = false;
double simTime = 0.0;
double totalTime = 0.0;
long accuTime = 0;
double precision = 0.01;
int simu_multi = 0;

namespace {

// Whether the command goes on after reading its words: a refusal fails the
// session; words left over were reported and the command goes on without
// them, which is no failure.
bool goesOn(vkWordsRead read) {
  if (read == vkWordsRead::Refused) vkCommandFailed(0);
  return read == vkWordsRead::Run;
}

// The head trajectory's record while a hybrid run is initialised, else null;
// for an application of parts, the first part's.
s_runtime* headRecord() {
  if (hybrid_parts != nullptr)
    return tirva_partsInited() && hybrid_parts->front()->head != nullptr ? hybrid_parts->front()->head->rt : nullptr;
  return hybNT != nullptr ? hybNT->rt : nullptr;
}

// The application's counts of inputs and measures: the template's when the
// application runs in parts.
const s_runtime* countsRecord() { return hybrid_parts != nullptr ? tirva_rt : headRecord(); }

// The display store of the run: every part's head record, or the head's.
void initRunDisplays(long steps) {
  if (hybrid_parts == nullptr) {
    initDispAll(headRecord(), steps);
    return;
  }
  for (HybridPart* p : *hybrid_parts)
    if (p->head != nullptr) initDispAll(p->head->rt, steps);
}

// The trajectories of the run: those of every part in turn, or the tracked set.
std::vector<HybTrajectorySet*> runSets() {
  std::vector<HybTrajectorySet*> sets;
  if (hybrid_parts == nullptr) {
    sets.push_back(tracked_trajs);
    return sets;
  }
  for (HybridPart* p : *hybrid_parts) sets.push_back(p->tracked);
  return sets;
}

// The answer to a yes/no question, read as a command line is (so that a
// script's next commands stay in place): false for an answer that begins
// with 'n' or 'N', at the end of the input and after an interrupt.
bool confirmed() {
  char* answer = do_gets("");
  if (answer == nullptr || vkLineInterrupted()) return false;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) std::fprintf(stderr, "%s\n", answer);
  return answer[0] != 'n' && answer[0] != 'N';
}

// One step of a run at the given time; false when the run cannot go on.
typedef std::function<bool(double)> StepFunction;

// The step that runSteps is making (1, 2, ...), 0 outside a run.
long stepInProgress = 0;

// The exit status of a run that passed a bound of what it keeps.
constexpr int BOUND_STATUS = 255;

// Steps 1 to steps: the step's line of inputs and of measures, then step.
// An interrupt or a SIGTERM stops the run at the end of the step it came
// in; the caller gives the signals back (vkReleaseInterrupts) once the
// run's rows are written. Returns the number of steps made; a run that
// stops before its end fails the session.
long runSteps(long steps, double ts, const StepFunction& step) {
  const s_runtime* head = countsRecord();
  long nin = head->nin;
  long nmes = measIn != nullptr ? head->nmes : 0;
  long made = 0;
  vk_refused = false;
  vkCatchInterrupts();
  for (long k = 1; k <= steps; ++k) {
    simTime = static_cast<double>(k) * ts;
    std::fprintf(stderr, "-- time = %g --------------------------\n", simTime);
    if ((dataIn != nullptr && tirva_getInputs(model_name.c_str(), nin, inps) != 1) ||
        (measIn != nullptr && nmes > 0 && tirva_getMeasures(model_name.c_str(), nmes, meas) != 1)) {
      std::fprintf(stderr, "The run stops at time %g: no data left for this step !\n", simTime);
      vkCommandFailed(0);
      break;
    }
    stepInProgress = k;
    vk_step = k;
    bool stepped = step(simTime);
    // A split past its bound cut the step short of some of its environments.
    if (vk_splitPassedBound()) tirva_endRunAtBound();
    stepInProgress = 0;
    if (!stepped) break;
    if (vk_refused) {
      // The step's values cannot be told: its rows stay out, as those of a
      // step without data.
      std::fprintf(stderr, "The run stops at time %g: a value of this step was refused !\n", simTime);
      vkCommandFailed(0);
      break;
    }
    ++made;
    if (const char* stopper = vkRunStopper()) {
      std::fprintf(stderr, "The run stops at time %g: %s !\n", simTime, stopper);
      vkCommandFailed(0);
      break;
    }
    bool emptied = hybrid_parts != nullptr ? tirva_partsEmptied() : tracked_trajs == nullptr || tracked_trajs->empty();
    if (emptied) {
      std::fprintf(stderr, "No trajectory left to track: the run stops at time %g !\n", simTime);
      if (k < steps) vkCommandFailed(0);
      break;
    }
  }
  return made;
}

// The end of a simul or detect run that made `made` steps: the display
// file, the trajectories, the streams and the step's values.
void finishRun(long made, bool graphs) {
  std::vector<HybTrajectorySet*> sets = runSets();
  for (HybTrajectorySet* set : sets) {
    if (set == nullptr) continue;
    // Rows of steps that were not made stay out of the display file.
    for (const auto& entry : *set) {
      s_runtime* rt = entry.second->rt;
      long rows = made * 2 * rt->ndisp;
      if (rt->ndispall > rows) rt->ndispall = rows;
    }
  }
  writeDispAll(dataOut != nullptr ? dataOut : stdout, sets);
  if (graphs) graphTrajs(sets);
  releaseRun();
}

// Since when every tracked trajectory of each set of the run misbehaves
// (the time of the first step of that stretch), -1 for a set in which some
// trajectory behaves or none is left.
void noteBehaviour(std::vector<double>& since, double time) {
  std::vector<HybTrajectorySet*> sets = runSets();
  since.resize(sets.size(), -1.0);
  for (size_t i = 0; i < sets.size(); ++i) {
    bool all = sets[i] != nullptr && !sets[i]->empty();
    if (all)
      for (const auto& entry : *sets[i]) all = all && isMisb(entry.second->rt) != 0;
    if (!all)
      since[i] = -1.0;
    else if (since[i] < 0.0)
      since[i] = time;
  }
}

// A detection that ends while no trajectory of a set behaves has seen a
// misbehaviour it does not explain (a fault after the one diagnosis a run
// makes, or an explanation that misses measures): said, and the session
// ends with status 2.
void reportUndiagnosed(const std::vector<double>& since) {
  for (size_t i = 0; i < since.size(); ++i) {
    if (since[i] < 0.0) continue;
    std::string part = since.size() > 1 ? " of part " + std::to_string(i + 1) : "";
    std::fprintf(stderr,
                 "No tracked trajectory%s behaves since time %g: the run ends on a misbehaviour that it has not "
                 "diagnosed !\n",
                 part.c_str(), since[i]);
    runUndiagnosed = true;
  }
}

}  // namespace

void tirva_writeRunDisplays() {
  // The step in progress stored its rows before the run found it could not
  // go on.
  tirva_keepInstalledPart();
  long made = stepInProgress;
  stepInProgress = 0;
  if (made > 0) finishRun(made, false);
}

void tirva_endRunAtBound() {
  tirva_keepInstalledPart();
  const long made = stepInProgress > 0 ? stepInProgress - 1 : 0;
  stepInProgress = 0;
  if (made > 0) finishRun(made, false);
  closeRunStreams();
  std::exit(BOUND_STATUS);
}

void releaseRun() {
  tirva_releaseParts();
  clearMultiTrajs(tracked_trajs);
  tirva_forgetDroppedSides();
  hybNT = nullptr;
  simu_multi = 0;
  closeRunStreams();
  std::free(inps);
  inps = nullptr;
  std::free(meas);
  meas = nullptr;
}

int vkInit(char* rest) {
  if (!discrete && (hybNT != nullptr || tirva_partsInited())) {
    std::printf("The model has already been inited\n");
    return vkCommandFailed(0);
  }
  vkInitWords args;
  vkWordsRead read = vkReadInitWords(vkWords(rest), &args);
  if (!goesOn(read)) return 0;
  long glob = args.glob;

  rt_num = 0;
  simTime = 0.0;
  accuTime = args.accuTime;
  precision = args.precision;
  if (discrete) {
    if (disc_init) {
      std::fprintf(stderr, "Already inited !\n");
      return vkCommandFailed(0);
    }
    if (discreteScenarioReadable() != 1) return 0;
    disc_init = true;
    tirva_initialize_discrete();
    return 1;
  }

  if (scenarioReadable() != 1 || prepareEI() != 1 || prepareMS() != 1 || prepareDO() != 1 ||
      prepareMO() != 1)
    return vkCommandFailed(0);
  int result = 0;
  vk_refused = false;
  vk_forgetSplitBound();
  long inited = hybrid_parts != nullptr ? tirva_initializeParts(glob, precision, diagOut, accuTime)
                                        : tirva_initialize(glob, precision, diagOut, accuTime);
  // The first state's split already holds more environments than a run keeps.
  if (vk_splitPassedBound()) tirva_endRunAtBound();
  // The scenario was checked before the files were opened; one that
  // changed since undoes the initialisation, and so does an initial value
  // that the runtime refused.
  if (inited == 1 && (vk_refused || prepareSc() != 1)) {
    releaseRun();
    inited = 0;
  }
  if (inited == 1) {
    std::fprintf(stderr, "  Initializations done.\n");
    if (hybrid_parts == nullptr) {
      s_runtime* rt = headRecord();
      tirva_setDisplays(rt->appli, rt->ndisp, rt->dispinfval, rt->dispsupval, rt->num);
    } else {
      for (HybridPart* p : *hybrid_parts) {
        s_runtime* rt = p->head->rt;
        tirva_setDisplays(rt->appli, rt->ndisp, rt->dispinfval, rt->dispsupval, rt->num);
      }
    }
    result = 1;
  } else {
    std::fprintf(stderr, "  Initializations failed.\n");
    vkCommandFailed(0);
  }
  // The line is in the file when init ends, whatever ends the program later.
  if (dataOut != nullptr) {
    std::fprintf(dataOut, "\n");
    flushDisplay();
  }
  return result;
}

int vkSimul(char* rest) {
  if (headRecord() == nullptr) {
    std::fprintf(stderr, "Please initialize first !\n");
    return vkCommandFailed(0);
  }
  double ts = headRecord()->ts;
  vkSimulWords args;
  vkWordsRead read = vkReadSimulWords(vkWords(rest), ts, measIn != nullptr, &args);
  if (!goesOn(read)) return 0;
  const long steps = args.steps;
  const long resetMode = args.resetMode;
  const double resetTime = args.resetTime;
  const bool multi = args.multi;
  if (guards_int == 1 && !multi) {
    std::fprintf(stderr,
                 "Warning the model contains spontaneous transitions jumps on non-measured values: "
                 "predicted bounds will drift away. Try simulation with 'multi' flag instead.\n"
                 "Do you want to continue anyway ? (y/n)\n");
    if (!confirmed()) return 0;
  }
  simu_multi = multi ? 1 : 0;
  totalTime = args.total;

  clearNrt();
  initRunDisplays(steps);
  std::printf("mode: %ld\n", resetMode);
  double countdown = resetTime - ts;
  long faultMode = 0;
  bool flag = true;
  long made = runSteps(steps, ts, [&](double time) {
    long done = hybrid_parts != nullptr
                    ? tirva_doCycleParts(resetMode, countdown, resetTime, time, faultMode, 0, simu_multi, flag)
                    : tirva_doCycle(resetMode, countdown, resetTime, time, faultMode, 0, simu_multi, flag);
    if (done == -1) {
      std::fprintf(stderr, "Tirva cycle failed!\n");
      vkCommandFailed(0);
    }
    countdown -= ts;
    return true;
  });
  finishRun(made, false);
  vkReleaseInterrupts();
  return 1;
}

int vkDetect(char* rest) {
  s_runtime* head = headRecord();
  if (head == nullptr) {
    std::fprintf(stderr, "Please initialize first !\n");
    return vkCommandFailed(0);
  }
  if (countsRecord()->nmes == 0) {
    std::fprintf(stderr, "No measure variable: detection impossible !\n");
    return vkCommandFailed(0);
  }
  if (head->inited == 0) {
    std::fprintf(stderr, "Please initialize first !\n");
    return vkCommandFailed(0);
  }
  double ts = head->ts;
  vkDetectWords args;
  vkWordsRead read = vkReadDetectWords(vkWords(rest), ts, &args);
  if (!goesOn(read)) return 0;
  // A refused detect says only why.
  std::printf("entering detect\n");
  const long steps = args.steps;
  long faultMode = args.isolation;  // the cycle may change it
  const long threshold = args.threshold;
  const long mode = args.tracking;
  totalTime = args.total;

  clearNrt();
  initRunDisplays(steps);
  std::fprintf(stderr, "mode: %ld\n", mode);
  std::string why;
  FILE* bench = tirva_openOwnFile("cycbench.bmk", why);
  if (bench == nullptr) {
    std::fprintf(stderr, "cycbench.bmk: %s\n", why.c_str());
    std::printf("Cannot create cycle benchmark file...\n");
    std::exit(1);
  }
  double countdown = 0.0;
  bool flag = true;
  std::vector<double> misbehavingSince;
  tirva_takeUnexplained();  // an earlier run's diagnosis is not this one's
  long made = runSteps(steps, ts, [&](double time) {
    std::clock_t start = std::clock();
    long done = hybrid_parts != nullptr
                    ? tirva_doCycleParts(mode, countdown, 0.0, time, faultMode, threshold, 0, flag)
                    : tirva_doCycle(mode, countdown, 0.0, time, faultMode, threshold, 0, flag);
    if (done == -1) {
      std::fprintf(stderr, "Tirva cycle failed!\n");
      vkCommandFailed(0);
    }
    double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::cout << "cycle: " << seconds << " seconds\n" << std::flush;
    size_t tracked = hybrid_parts != nullptr ? tirva_partsTracked() : tracked_trajs != nullptr ? tracked_trajs->size() : 0;
    std::fprintf(bench, "%i\t%g\n", static_cast<int>(tracked),
                 seconds);
    noteBehaviour(misbehavingSince, time);
    return true;
  });
  reportUndiagnosed(misbehavingSince);
  // A diagnosis whose explanations miss measures of its misbehaviour (the
  // run said so) explained the data only in part.
  if (tirva_takeUnexplained()) runUndiagnosed = true;
  finishRun(made, true);
  std::fclose(bench);
  vkReleaseInterrupts();
  return 1;
}

int vkDisc(char* rest) {
  // The scenario run has no continuous part to step: a hybrid application
  // runs through simul and detect, initialised or not.
  if (!discrete) {
    std::fprintf(stderr, "disc runs only discrete models: this application is hybrid (use simul or detect)\n");
    return vkCommandFailed(1);
  }
  if (!disc_init) {
    std::fprintf(stderr, "Should init first !\n");
    return vkCommandFailed(1);
  }
  vkReportLeftOver(vkWords(rest), 0);
  std::printf("inputFile: %s\n", inputFile.c_str());
  sMM->runSchD(inputFile);
  disc_init = false;
  delete hybNT;  // the run's marker: its trajectory went to the registry's set
  hybNT = nullptr;
  // The run's trajectories are done with: the next init starts afresh.
  for (auto& entry : *DataManager::tracked_traj) delete entry.second;
  DataManager::tracked_traj->clear();
  return 1;
}

int vkDiagnosis(char* rest) {
  if (tirva_rt == nullptr) {
    std::fprintf(stderr, "No continuous part in this model.\n");
    return 0;
  }
  if (tirva_rt->diagOut == nullptr) tirva_rt->diagOut = diagOut;
  // The words live in this copy while the callbacks read them.
  std::string line = rest != nullptr ? rest : "";
  std::vector<std::string> w = vkWords(line.c_str());
  static const char* const ISOLATION_MODES =
      "\t fault1 ---> NO One-Fault-Exoneration AND    Multiple-Fault-Compensation\n"
      "\t fault2 --->    One-fault-Exoneration AND    Multiple-Fault-Compensation\n"
      "\t fault3 --->    One-fault-Exoneration AND NO Multiple-Fault-Compensation";
  if (w.empty()) {
    std::fprintf(stderr, "\nUsage: diagnosis fault[1 2 3] misb-var1 misb-var2 ...\n%sn\n", ISOLATION_MODES);
    return 0;
  }
  long mode = 0;
  static const struct {
    const char* word;
    long mode;
  } isolationModes[] = {{"fault1", 6}, {"fault2", 7}, {"fault3", 8}};
  for (const auto& m : isolationModes)
    if (mode == 0 && w[0].find(m.word) != std::string::npos) mode = m.mode;
  if (mode == 0) {
    std::fprintf(stderr, "Unknown parameter %s. Expecting one of\n%s\n\n", w[0].c_str(), ISOLATION_MODES);
    return 0;
  }
  if (w.size() < 2) {
    std::fprintf(stderr, "Missing misbehaving variables !\n");
    return 0;
  }
  size_t first = line.find(w[0]) + w[0].size();
  tDiag = line.c_str() + line.find(w[1], first);
  if (vesk_doCycle(tirva_rt, mode, 0) == -1) std::fprintf(stderr, "Invalid model !\n");
  vesk_close(tirva_rt);
  tDiag = nullptr;
  return 0;
}

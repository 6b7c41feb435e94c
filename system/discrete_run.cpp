// The discrete-only run: one scenario line per step. A command line predicts
// the next state of every tracked trajectory and renormalises their
// probabilities; an observation line keeps the trajectories that take the
// observations in exactly one consistent way, and when none does, the
// diagnosis search replaces the tracked set. The tracked set owns its
// trajectories: one taken out of it is released or handed to the search.
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "Scheduler.h"
#include "State.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "tirva_misb.h"

namespace {

double secondsSince(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / 1000000.0;
}

// A probability divided by a sum of probabilities; a sum of 0 (every
// probability 0) leaves the value as it is.
double normalised(double p, double sum) { return sum != 0.0 ? p / sum : p; }

// A discrete-only run keeps the number of each step as its time. The
// commands of a scenario line, and those that transitions taking several
// steps hold, are asserted in the State of step `step` and are noted as
// given at that time: the diagnosis search takes a transition whose guard
// names a command only from a step where the run gave that command, not
// from a later step that still carries the command's label.
void noteStepCommands(int step, const std::vector<Atom*>& commands,
                      const TransitionProgress& progress) {
  const double time = static_cast<double>(step);
  for (Atom* a : commands) tirva_noteCommandGiven(a, time);
  for (const auto& entry : progress) tirva_noteCommandGiven(entry.second->cmd, time);
}

}  // namespace

int Scheduler::runSchD(const std::string& path) {
  scenarioName = path;
  run2();
  return 1;
}

void Scheduler::run2() {
  discretemdl = true;
  auto* progress = new TransitionProgress();
  if (scenarioStream != nullptr) std::fclose(scenarioStream);
  scenarioStream = std::fopen(scenarioName.c_str(), "r");
  scenarioLine = 0;
  if (scenarioStream == nullptr) {
    std::cerr << "can't open scenario file: " << scenarioName << "\n";
    delete progress;
    return;
  }
  scenarEvent* firstEvent = readFromScenario();
  if (firstEvent == nullptr) {
    std::cerr << "exiting run2.\n";
    std::exit(1);
  }
  storeEvent(curStep + 1.0, firstEvent);

  // A run from a fresh initialisation (step 0) searches its first diagnosis
  // from the rank of the trajectory it starts with, not from the rank that
  // an earlier run's diagnosis reached: rankBound carries the rank of the
  // explanations from step to step within one run only.
  if (curStep == 0) rankBound = tracked_traj->empty() ? 0.0 : tracked_traj->begin()->second->rank;
  // A fresh run numbers its steps from 0 again: the commands an earlier
  // run gave at those numbers are not given in this one.
  if (curStep == 0) {
    tirva_forgetCommands();
    simTime = 0.0;
  }

  if (curStep == 0)
    for (const auto& entry : *tracked_traj) {
      State* s = entry.second->getState(0);
      if (s == nullptr || s->elts == nullptr) continue;
      for (const auto& e : *s->elts)
        if (e.second->label == "true" && e.second->getVarType() != "Command")
          lockTrajElsPerm(e.second, s);
    }

  for (auto at = events->find(curStep + 1.0); at != events->end(); at = events->find(curStep + 1.0)) {
    scenarEvent* ev = at->second;
    std::cerr << "Time : " << curStep + 1 << "\n";
    std::cerr << "From scenario:\n";
    if (ev->atoms != nullptr)
      for (Atom* a : *ev->atoms) std::cerr << a->getId() << " ";
    std::cerr << "\n";
    if (ev->atoms == nullptr) ev->atoms = new std::vector<Atom*>();

    if (ev->isCommand) {
      ++curStep;
      std::clock_t start = std::clock();
      double sum = 0.0;
      for (const auto& entry : *tracked_traj) {
        Trajectory* traj = entry.second;
        int before = traj->currentTime;
        noteStepCommands(before, *ev->atoms, *progress);
        // The step that the commands make is timed by its own number.
        simTime = before + 1;
        constructNextNominalStateLarge(traj, ev->atoms, progress);
        if (traj->currentTime == before) syncPreviousState(traj);
        State* s = traj->getState(curStep);
        if (s != nullptr) {
          traj->computeStateProb(curStep);
          sum += s->proba;
        }
      }
      for (const auto& entry : *tracked_traj) {
        Trajectory* traj = entry.second;
        State* s = traj->getState(curStep);
        if (s == nullptr) continue;
        std::cerr << "state proba : " << s->proba << "\n";
        traj->proba = normalised(s->proba, sum);
        std::cerr << "normalized proba : " << traj->proba << "\n";
      }
      double seconds = secondsSince(start);
      std::cerr << "[Scheduler] --> elapsed time : " << seconds << "\n";
      addBmkEntry(curStep, seconds, false, tracked_traj->size());
    } else {
      std::clock_t start = std::clock();
      if (tracked_traj->empty()) {
        std::cerr << "[Scheduler] --> no tracked trajectory left to take the observations: "
                     "end of the run !\n";
        break;
      }
      Trajectory* best = tracked_traj->begin()->second;
      auto* copy = new Trajectory(best, best->currentTime + 1);
      TrajectorySet kept;
      double sum = 0.0;
      SignedAtoms* obs = nullptr;
      for (auto it = tracked_traj->begin(); it != tracked_traj->end();) {
        Trajectory* traj = it->second;
        std::cerr << "[Scheduler] --> updating tracked trajectories with observations (" << curStep
                  << ")\n";
        delete obs;
        obs = new SignedAtoms();
        for (Atom* a : *ev->atoms) obs->insert(std::make_pair(true, a));
        TrajectorySet* results = observationResults(obs, traj, traj->currentTime, 0.0, true);
        bool keep = false;
        if (results->size() == 1) {
          Trajectory* r = results->begin()->second;
          ConflictMap* conflicts = getConflicts(r, traj->currentTime, true);
          keep = conflicts->empty();
          deleteConflicts(conflicts);
          if (keep) {
            kept.insert(std::make_pair(results->begin()->first, r));
            sum += results->begin()->first;
          }
        }
        if (!keep)
          for (const auto& r : *results) delete r.second;
        delete results;
        std::cerr << "[Scheduler] --> elapsed time (observations insertion) : "
                  << secondsSince(start) << "\n";
        delete traj;
        it = tracked_traj->erase(it);
      }
      if (!kept.empty()) {
        for (const auto& entry : kept) {
          double p = normalised(entry.first, sum);
          tracked_traj->insert(std::make_pair(p, entry.second));
          entry.second->proba = p;
          std::cerr << "normalized proba after inserting obs : " << p << "\n";
        }
        double seconds = secondsSince(start);
        std::cerr << "[Scheduler] --> elapsed time : " << seconds << "\n";
        addBmkEntry(curStep, seconds, false, tracked_traj->size());
        delete copy;
      } else {
        std::cerr << "---------> Diagnosing...\n";
        TrajectorySet* found =
            coverTrack3(copy, rankBound + 1.0, copy->rank + 10.0, obs, 0, rankBound);
        delete tracked_traj;
        tracked_traj = found != nullptr ? found : new TrajectorySet();
        double seconds = secondsSince(start);
        std::cerr << "[Scheduler] --> elapsed time : " << seconds << "\n";
        addBmkEntry(curStep, seconds, true, tracked_traj->size());
      }
      delete obs;
      ++curStep;
    }

    auto done = events->find(static_cast<double>(curStep));
    if (done != events->end()) {
      delete done->second;
      events->erase(done);
    }
    scenarEvent* following = readFromScenario();
    if (following != nullptr) storeEvent(curStep + 1.0, following);
  }

  for (auto& entry : *progress) delete entry.second;
  delete progress;
  std::fclose(scenarioStream);
  scenarioStream = nullptr;
}

// The start of a hybrid run: the first trajectory, made from the model's
// active atoms and a copy of the template record, its first inputs and
// measures, the initialisation of its continuous record and the discrete
// step at time 0 that settles and locks the initial state. A discrete-only
// model starts from the same atoms without a record.
#include <cstdio>
#include <cstdlib>

#include "Atom.h"
#include "Comp.h"
#include "DataManager.h"
#include "Scheduler.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "listvesk.h"
#include "tirva_bridge.h"
#include "tirva_cycle.h"
#include "tirva_mapping.h"
#include "tirva_misb.h"
#include "vk_cycle.h"
#include "vk_init.h"

namespace {

void freeValues(double*& values) {
  std::free(values);
  values = nullptr;
}

// A new array of n values filled from the next line of a data file; null,
// after the reader's message, when the line lacks values.
double* readFirstLine(long n, int (*reader)(const char*, long, double*)) {
  auto* values = static_cast<double*>(new_calloc(static_cast<size_t>(n), sizeof(double)));
  if (reader(model_name.c_str(), n, values) != 1) freeValues(values);
  return values;
}

}  // namespace

void initNominalTraj(cstr_hash_map<Atom*>* atoms, s_runtime* rt) {
  std::vector<Comp*> comps;
  if (DataManager::active_comps != nullptr)
    for (const auto& entry : *DataManager::active_comps) comps.push_back(entry.second);
  initNominalTraj(atoms, rt, comps);
}

void initNominalTraj(cstr_hash_map<Atom*>* atoms, s_runtime* rt, const std::vector<Comp*>& comps) {
  if (tracked_trajs != nullptr) clearMultiTrajs(tracked_trajs);
  tracked_trajs = new HybTrajectorySet();
  hybNT = new hybTrajectory(atoms, rt);
  State* first = hybNT->traj->getState(0);
  if (first != nullptr)
    for (Comp* c : comps) (*first->comps)[c->getName()] = c;
  tracked_trajs->insert(std::make_pair(1.0, hybNT));
}

void lockFirstTrajState(Trajectory* traj) {
  State* s = traj != nullptr ? traj->getState(0) : nullptr;
  if (s == nullptr || s->elts == nullptr) return;
  for (const auto& entry : *s->elts) {
    TrajEl* e = entry.second;
    if (e->label != "true") continue;
    Transition* idle = e->atom != nullptr ? e->atom->idle_trans : nullptr;
    if (idle != nullptr) {
      e->prevTrans = idle;
      Comp* c = e->atom->getVarComp();
      if (c != nullptr) (*s->comps)[c->getName()] = c;
    }
    sMM->lockTrajElsPerm(e, s);
  }
}

long tirva_initialize(long global, double precision, char* diagBuf, long window) {
  tirva_forgetCommands();
  diag_flag = false;
  initNominalTraj(DataManager::active_atoms, tirva_rt);
  s_runtime* rt = hybNT->rt;
  vk_updateDico(rt);
  std::fprintf(stderr, "-- time = 0 --------------------------\n");

  // Measures first, then inputs. A file too short for its first line ends
  // the initialisation: nothing of the run is kept.
  freeValues(meas);
  freeValues(inps);
  bool read = true;
  if (rt->nmes > 0) read = (meas = readFirstLine(rt->nmes, tirva_getMeasures)) != nullptr;
  if (read && rt->nin > 0) read = (inps = readFirstLine(rt->nin, tirva_getInputs)) != nullptr;
  if (!read) {
    freeValues(meas);
    freeValues(inps);
    clearMultiTrajs(tracked_trajs);
    hybNT = nullptr;
    return 0;
  }

  sMM->raz();
  tirva_settleFirstState(global, precision, diagBuf, window);
  return 1;
}

void tirva_settleFirstState(long global, double precision, char* diagBuf, long window) {
  s_runtime* rt = hybNT->rt;
  vesk_initialize(rt, global, precision, diagBuf, window);
  // The first validity space left the record (and any split of it) in nrt;
  // the run tracks the record of hybNT alone.
  clearNrt();
  bridgeIncEvents(rt);
  sMM->doCycle(hybNT->traj, rt, 1, 0.0);
  lockFirstTrajState(hybNT->traj);
  // The first steps' probabilities, which every later step multiplies on.
  for (int k = hybNT->traj->firstTime; k <= hybNT->traj->currentTime; ++k)
    hybNT->traj->computeStateProb(k);
  bridgeConditions(rt);
  if (rt->bridgeTransitions != nullptr && !rt->bridgeTransitions->empty()) tirva_initMappingFuncs(rt);
  clearRunTime(rt);
}

long tirva_initialize_discrete() {
  initNominalTraj(DataManager::active_atoms, nullptr);
  // The registry's tracked set owns the trajectory from here on: the
  // discrete-only run replaces and deletes its trajectories.
  Trajectory* traj = hybNT->traj;
  hybNT->traj = nullptr;
  delete tracked_trajs;
  tracked_trajs = nullptr;
  sMM->raz();
  DataManager::tracked_traj->insert(std::make_pair(1.0, traj));
  return 0;
}

// Misbehaving trajectories of a detection step: each one's record goes
// through fault isolation, whose suspected conditions come back as conflict
// groups of discrete atoms; each group is an observation (every atom false)
// for the scheduler's diagnosis search, whose explanations become the new
// tracked trajectories, then replayed up to now. Each set handed in is
// taken over here and released once.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "Scheduler.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_misb.h"
#include "vk_copy.h"
#include "vk_cycle.h"
#include "vk_release.h"

namespace {

// Exit status of a fault that nothing explains.
constexpr int NO_DIAGNOSIS_STATUS = 255;

}  // namespace

bool handleMisbTrajs(HybTrajectorySet*& good, HybTrajectorySet*& misb, long faultMode, long threshold,
                     double time) {
  if (tracked_trajs != good && tracked_trajs != misb) delete tracked_trajs;
  tracked_trajs = nullptr;
  clearMultiTrajs(good);
  tracked_trajs = new HybTrajectorySet();

  if (misb != nullptr) {
    for (auto& entry : *misb) {
      hybTrajectory* h = entry.second;
      entry.second = nullptr;
      if (h == hybNT) hybNT = nullptr;
      std::clock_t t0 = std::clock();
      vk_detectAndIsolate(h->rt, faultMode, threshold);
      std::clock_t t1 = std::clock();
      if (h->rt->bridgeConflicts != nullptr) sMM->viewAtomVector2(h->rt->bridgeConflicts);
      std::cerr << "Diagnosis at continuous level in: " << static_cast<double>(t1 - t0) / 1000000.0
                << " seconds.\n";
      insertDiagnosis(h, tracked_trajs);
    }
    delete misb;
    misb = nullptr;
  }
  std::cerr << "Diagnosis completed\n";

  // The replay may drop diagnoses it cannot reach; the run ends only when
  // none is left to track.
  bool allUnknown = !tracked_trajs->empty() && verifyAndUpdateTrajs(time, faultMode, threshold);
  if (!tracked_trajs->empty()) return allUnknown;
  tirva_noDiagnosis();
}

void tirva_noDiagnosis() {
  std::cerr << "[Error]: Can't find any diagnose for this fault.\n";
  std::exit(NO_DIAGNOSIS_STATUS);
}

void insertDiagnosis(hybTrajectory* h, HybTrajectorySet* results) {
  std::vector<std::vector<Atom*>*>* groups = h->rt != nullptr ? h->rt->bridgeConflicts : nullptr;
  if (groups != nullptr)
    for (std::vector<Atom*>* g : *groups) {
      if (g == nullptr) continue;
      auto* obs = new SignedAtoms();
      for (Atom* a : *g) obs->insert(std::make_pair(false, a));
      // The search works on its own copies: the trajectory and the record
      // given stay ours, and each explanation carries its own record.
      auto* traj = new Trajectory(h->traj, h->traj->currentTime + 1);
      s_runtime* rt = vk_copyRuntime(h->rt);
      sMM->Diagnose(traj, rt, obs, results);
      sMM->runtime = nullptr;
      delete traj;
      freeRuntime(rt);
      delete obs;
    }
  delete h;
}

void switchToBST(long& faultMode) {
  std::cerr << "switching to blind state tracking\n";
  faultMode = 2;
}

// Hybrid trajectories: creation from atoms, from a split record or from an
// earlier hypothesis, and release. A hybrid trajectory always owns both of
// its parts, so deleting it releases its Trajectory and its record once.
#include "hybTrajectory.h"

#include "Trajectory.h"
#include "vk_copy.h"
#include "vk_release.h"

hybTrajectory::hybTrajectory() : traj(nullptr), rt(nullptr) {}

hybTrajectory::hybTrajectory(hybTrajectory* h, int t) : traj(nullptr), rt(nullptr) {
  if (h == nullptr) return;
  if (h->traj != nullptr) traj = new Trajectory(h->traj, t);
  rt = vk_copyRuntime(h->rt);
}

hybTrajectory::hybTrajectory(Trajectory* tr, s_runtime* r) : traj(nullptr), rt(r) {
  if (tr != nullptr) traj = new Trajectory(tr, tr->currentTime + 1);
}

hybTrajectory::hybTrajectory(cstr_hash_map<Atom*>* atoms, s_runtime* r)
    : traj(new Trajectory(atoms)), rt(vk_copyRuntime(r)) {}

hybTrajectory::~hybTrajectory() {
  delTraj();
  delRuntime();
}

void hybTrajectory::delTraj() {
  delete traj;
  traj = nullptr;
}

void hybTrajectory::delRuntime() {
  freeRuntime(rt);
  rt = nullptr;
}

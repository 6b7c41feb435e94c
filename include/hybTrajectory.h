// A hybrid trajectory: one tracked hypothesis of a hybrid model, a discrete
// Trajectory paired with its own continuous runtime record, so that every
// hypothesis simulates the continuous part under its own discrete history.
#pragma once

#include "cstr_hash_map.h"

class Atom;
class Trajectory;
struct s_runtime;

class hybTrajectory {
 public:
  Trajectory* traj;  // owned; deleted with the hybrid trajectory, or by delTraj
  s_runtime* rt;     // owned, never shared with another hybrid trajectory and
                     // never the template tirva_rt; released with the hybrid
                     // trajectory, or by delRuntime; null for a discrete-only model

  // Both fields null; the caller fills them with blocks it hands over.
  hybTrajectory();
  // h's States before step t, and a deep copy of h's record (null when h
  // has none).
  hybTrajectory(hybTrajectory* h, int t);
  // A copy of every State of traj, and rt itself, which the new hybrid
  // trajectory takes over (a record split off the validity space).
  hybTrajectory(Trajectory* traj, s_runtime* rt);
  // The initial trajectory of the atoms, and a deep copy of rt when given.
  hybTrajectory(cstr_hash_map<Atom*>* atoms, s_runtime* rt);
  ~hybTrajectory();
  hybTrajectory(const hybTrajectory&) = delete;
  hybTrajectory& operator=(const hybTrajectory&) = delete;

  void delTraj();     // deletes traj; rt stays
  void delRuntime();  // releases rt; traj stays
};

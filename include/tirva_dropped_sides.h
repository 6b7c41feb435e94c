// The misbehaving sides of a split that a detection step drops while other
// sides still behave, kept (a bounded number, the latest) until the run's
// diagnosis: a failure that needs the dropped side of a band (a switch
// missed where the room was below a limit) can only be placed on it.
#pragma once

#include <vector>

#include "Diagnoser.h"  // HybTrajectorySet

class hybTrajectory;

// One dropped side and the time of the step that dropped it, which its
// record's histories end at.
struct DroppedSide {
  hybTrajectory* h;
  double time;
};

// Takes over the trajectories of misb (the set is emptied, not deleted),
// kept as dropped at time `time` for the part that steps; the oldest go
// past the bound, and so do those dropped before the oldest step that
// the tracked set `tracked` keeps.
void tirva_keepDroppedSides(HybTrajectorySet* misb, double time, const HybTrajectorySet* tracked);
// The dropped sides of the part that steps, the latest dropped first; the
// caller owns them.
std::vector<DroppedSide> tirva_takeDroppedSides();
// The same, left where they are: the caller only reads them.
std::vector<DroppedSide> tirva_droppedSides();
// Releases every dropped side of every part.
void tirva_forgetDroppedSides();

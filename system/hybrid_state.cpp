// The state of the one running hybrid run: the tracked set and the sets of a
// detection step, the head trajectory, the input and measure values of the
// current step and the diagnosis flag; the application's parts, and the
// instances of the part that steps. Kept apart from the operations so
// that a program linking the continuous runtime alone finds the arrays it
// reads without taking in the hybrid cycle.
#include "tirva_cycle.h"
#include "tirva_parts.h"

HybTrajectorySet* tracked_trajs = nullptr;
HybTrajectorySet* ntrajs = nullptr;
HybTrajectorySet* misbtrajs = nullptr;
hybTrajectory* hybNT = nullptr;
double* inps = nullptr;
double* meas = nullptr;
bool diag_flag = false;
std::vector<HybridPart*>* hybrid_parts = nullptr;
const std::set<const Comp*>* tirva_partComps = nullptr;

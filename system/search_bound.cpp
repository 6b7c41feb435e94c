// The bound on what one diagnosis search holds: the trajectories it made
// and has not released yet (its agenda, the successors being completed,
// the results found). Components that no observation constrains may take
// any nominal path over the discrete window, and the search lists them
// all; past the bound the run ends with a message that names it.
#include <cstdio>
#include <cstdlib>

#include "Trajectory.h"
#include "tirva_misb.h"

namespace {

// The most trajectories one search holds. A trajectory carries a copy of
// every State of its window: a run that reaches this many stays under a
// gigabyte even with the sanitizers, where the searches of the example
// hold a dozen at most.
constexpr long MAX_SEARCH_TRAJECTORIES = 1024;

// The trajectories alive when the running search began.
long aliveBefore = 0;

long alive() { return static_cast<long>(Trajectory::traj_created) - static_cast<long>(Trajectory::traj_del); }

// Where no diagnosis of a detection runs (a discrete run), the run ends
// as when nothing explains the observations.
[[noreturn]] void endWithoutDiagnosis() {
  std::fprintf(stderr, "[Error]: Can't find any diagnose for this fault.\n");
  std::exit(255);
}

void (*endAtBound)() = endWithoutDiagnosis;

}  // namespace

void tirva_searchBoundEnds(void (*end)()) { endAtBound = end != nullptr ? end : endWithoutDiagnosis; }

void tirva_searchBegins() { aliveBefore = alive(); }

void tirva_checkSearchHolds() {
  if (alive() - aliveBefore <= MAX_SEARCH_TRAJECTORIES) return;
  std::fprintf(stderr, "The diagnosis search holds more than the %ld trajectories it can keep !\n",
               MAX_SEARCH_TRAJECTORIES);
  endAtBound();
  std::exit(255);  // an end that returned
}

// Simulations of a built random fault model (random_models.h) with chosen
// instances broken at chosen steps: their input files, and many runs of
// `simul` made by one process of the application, which reads its files
// again at each `init` (a process a simulation cost more than the
// simulation itself).
#pragma once

#include <string>
#include <vector>

#include "random_models.h"

using Rows = std::vector<std::vector<double>>;

// The input file of a run in which the instances `broken` break at step
// `at` (never for a negative one): every column of the model's inputs
// `inputs` (their names in the file's order) but the fz ones takes its
// line's value in the data of the part it belongs to (one of `parts`, by
// its instance's display name), the fz ones 0, and 1 for the broken
// instances from that step on.
std::string inputsBreaking(const std::vector<RandomModel>& parts, const std::vector<std::string>& inputs,
                           const std::vector<std::string>& broken, int at);

// One simulation: the texts of its input file and of its scenario (no
// command for an empty one).
struct Simulation {
  std::string inputs, scenario;
};

// The display rows of each simulation over `steps` steps of `timeStep`
// (steps + 1 rows), run one after another by one process of bin/rnd_xe in
// the current directory, on the measure file obs/<measures>. Empty where
// `why` says what went wrong (then it is not empty).
std::vector<Rows> simulateEach(const std::vector<Simulation>& sims, int steps, double timeStep,
                               const std::string& measures, std::string* why);

// The replay campaign's exact oracle: the single failures that hold every
// measure of the steps a detection kept (from its first replayed step to
// the detection), each at the latest step at which it holds, found by
// forced simulations of the model; and the verdict on the explanations a
// detection kept against them.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A failure struck: the instance (its display name) and the mode it fails
// into (brk, worn).
struct Strike {
  std::string instance, mode;
};

// A failure that holds every measure of the kept steps, at the latest step
// at which it holds.
struct Holding {
  Strike strike;
  int step = 0;
};

using Rows = std::vector<std::vector<double>>;

// The first row from `from` to `to` at which the measured columns of a
// simulation's rows leave the data's (each measure's display at `measured`,
// its low and high bounds against the data's low one, as the run compares a
// measure with its prediction: within the run's precision for a value,
// inside for a range; a display that `ranged` marks is left out); -1 where
// none does.
int measuresLeaveFrom(const Rows& rows, const Rows& data, const std::vector<size_t>& measured,
                      const std::vector<bool>& ranged, int from, int to);

// Why the explanations a detection kept (their lines, in order) are not
// exactly `holding` at the time step `timeStep`: each failure kept once, at
// its step, alone (rank 1) and missing no measure, and nothing else kept
// (no failure into unknown, no other failure or step); empty when they are.
std::string wrongKeptSet(const std::vector<std::string>& kept, const std::vector<Holding>& holding, double timeStep);

// The failures of `holding` as text: "<instance>=<mode> at step <s>, ...".
std::string holdingText(const std::vector<Holding>& holding);

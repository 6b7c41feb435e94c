// The replay property's verdict on one explanation kept by a detection
// (its line "[placeFailures] --> explanation kept: <failures> at time <t>,
// rank <r>, missed measures <n>") for a run in which known instances broke
// at one known step: the breakdown's own explanation must name the failure
// into brk (worn for a feeder) of each of them and no other failure, at a
// step the measures allow, missing no measure; any other explanation kept
// beside it must miss no measure, be of no higher rank, and name only
// failures that a simulation can force (into brk or worn), never one into
// unknown, which the breakdown, a failure with predictions, outdoes.
#pragma once

#include <string>
#include <vector>

#include "random_models.h"

// What a run broke and what the measures allow.
struct BrokenRun {
  std::vector<std::string> broken;  // display names of the instances broken
  int at = 0;                       // the step of their breakdown
  // The latest step up to the detection whose breakdown the measures up to
  // the detection cannot tell from the one at `at` (at itself when none).
  int latest = 0;
  Breakdown kind = Breakdown::plain;
  std::vector<int> pushed;  // the steps at which the first broken instance's kick was pushed
  double timeStep = 1;
};

// Whether a kind breaks only at a push of the instance's command.
bool againstPush(Breakdown kind);

// An explanation line read: the targets of its Fail transitions
// ("<instance>.<variable>=<value>"), its placed time, rank and misses;
// -1 for a number the line lacks.
struct KeptLine {
  std::vector<std::string> failed;
  double time = -1;
  long rank = -1, missed = -1;
};

KeptLine readKeptLine(const std::string& line);

// The placed step of a time: the nearest step of the time step.
int stepOfTime(double time, double timeStep);

// Why `line` is not an explanation the property allows for `run`; empty
// when it is one. A breakdown against a push, which only a failure guarded
// by the push causes, may lie only at a push; any other at the breakdown's
// step or at `latest`.
std::string wrongExplanation(const std::string& line, const BrokenRun& run);

// Whether `line` names a failure of each broken instance of `run` and of
// no other instance: the line is the breakdown's, right or wrong.
bool namesBreakdown(const std::string& line, const BrokenRun& run);

// Why `line`, an explanation kept beside the breakdown's, is not one the
// property allows for `run`; empty when it may be, and then `instances`
// holds the instances its failures force, for a simulation to confirm.
std::string wrongOtherExplanation(const std::string& line, const BrokenRun& run, std::vector<std::string>* instances);

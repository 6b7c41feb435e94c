// The example application's model and the start of a run on its nominal
// measures, shared by the benchmarks of one tirvabench process.
#pragma once

#include <string>

// The nominal measure file of the example.
extern const std::string NOMINAL;

// Builds the model once per process, as the executive's start-up builds it
// (another benchmark of the program may have built it already).
void buildModelOnce();

// init on the nominal measures with a display history of steps steps;
// false when init fails or tracks no trajectory.
bool beginNominalRun(long steps);

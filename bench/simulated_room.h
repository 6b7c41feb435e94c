// The example's room simulated as examples/therm/tools/make_measures.py
// simulates it, for any number of steps, without its noise: the measure
// files of the benchmarks whose runs outlast the example's own files.
#pragma once

#include <string>

// The measures of room.xd at steps 0 to last (the gain 1, the disturbance
// 0.15), the thermostat sticking on at its first switch-off from step
// faultFrom on (none when negative): the thermostat's cycle settles within
// its first two periods and repeats, so that a failure late in a run meets
// the room as one early does. Writes the file name in the current
// directory; its absolute path, or empty.
std::string simulatedMeasures(const std::string& name, long last, long faultFrom);

// The example's rooms and thermostats linked in a ring that forms one part:
// thermostat k watches and heats room k+1, room k reads thermostat k. The
// room's gains are made exact (integration 1, disturbance 0.15): with the
// example's interval gains every thermostat's switching stays undecided
// together and a run forks at every step. A second model adds a command
// that sticks a working thermostat on, to simulate the measures of a
// failure; the diagnosed model does not have it.
#pragma once

#include <string>

// The example's room.def with exact gains; empty when a gain to replace
// is not found.
std::string ringRoomDef(const std::string& exampleRoomDef);

// The example's therm.def; with stick, a command "stick" that moves a
// working thermostat to stuck_on. Empty when the text to extend is not found.
std::string ringThermDef(const std::string& exampleThermDef, bool stick);

// The model of n rooms and n thermostats in a ring.
std::string ringModel(int n);

// The scenario that sticks thermostat1 on at time 20.
std::string ringStickScenario();

// The measures of n rooms from a display file of the ring (each room's xd
// and x, each a lower and an upper bound): each room's xd, which the exact
// gains make a point, then the row's time. Empty when a row has not 4 n
// columns or an xd is not a point.
std::string ringMeasures(const std::string& display, int n);

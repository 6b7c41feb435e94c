// Shared pieces of the scheduler's tests: the one scheduler of a test
// program (also the shell's sMM), the registry put back between tests, and
// small views of States and atom lists.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "scheduler_models.h"

namespace sched_test {

// Never destroyed: destroying an object of the registry's class chain
// deletes every registered component, atom and clause. sMM points to it.
Scheduler& scheduler();

// Puts the registry and the scheduler back as a test found them, without
// deleting the objects a model owns: no component, atom, transition,
// clause, tracked trajectory, event or pending command left.
void forgetModel();

// Set-up of a model with the test program's scheduler, its trace dropped.
void setUpQuietly(HandModel& h);
void registerExample(therm_fixture::ThermModel& m);

// Labels of every element of s, by atom id.
std::map<std::string, std::string> labels(State* s);

// The ids of the atoms of a list, in order.
std::vector<std::string> ids(const std::vector<Atom*>* atoms);

}  // namespace sched_test

// tirvabench run again in a child process on one of its own flags, so that a
// figure is that of a process that makes only the run measured: its peak
// memory, and the instructions cachegrind counts over the whole process.
#pragma once

#include <string>
#include <vector>

// Whether valgrind is on the path: instructions can be counted.
bool valgrindOnPath();

struct ChildStatus {
  std::string error;          // empty when the child exited with status 0
  double instructions = 0.0;  // counted by cachegrind, when asked
};

// This program with the arguments args (its flag first), its standard
// streams those of this process; under cachegrind when counted.
ChildStatus runThisProgram(const std::vector<std::string>& args, bool counted);

// The scenario child: init and `simul 31 multi` on the example with a
// scenario of `lines` command lines dated within one time step, in the
// current directory; writes the processor seconds of init and simul to
// result. Exit status 0, else 1.
extern const char* const kScenarioFlag;
int scenarioChild(long lines, const std::string& result);

// The early-stick child: init and `detect 160 fault1 3` on the example
// with the measure file measures, its trace (both output streams) written
// to the file trace. Exit status 0, else 1.
extern const char* const kEarlyStickFlag;
int earlyStickChild(const std::string& measures, const std::string& trace);

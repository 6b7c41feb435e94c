// Runs a piece of code in a child process and hands back its exit status and
// what it wrote on standard error, so that tests can check reports that end
// the program.
#pragma once

#include <functional>
#include <string>

struct ChildRun {
  int status;       // exit status; -1 when the child did not exit normally
  std::string err;  // everything the child wrote on standard error
};

// The child runs body and then exits with status 0 unless body ended it.
ChildRun runInChild(const std::function<void()>& body);

// Runs a program in the current directory with a given standard input and
// collects its exit status and both output streams (no shell in between).
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int status;       // exit status; -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// extraPath, when not empty, is put in front of PATH for the program; with
// onlyExtraPath it is the program's whole PATH.
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& input, const std::string& extraPath = "",
                      bool onlyExtraPath = false);

// runProgram with both output streams in `out`, in the order written.
ProgramRun runMerged(const std::string& program, const std::vector<std::string>& args, const std::string& input);

std::string readFile(const std::string& name);
void writeFile(const std::string& name, const std::string& text);

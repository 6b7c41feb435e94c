// Child processes of the compile command: command lines as vectors of words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The words joined by single blanks, as the command is printed.
std::string commandText(const std::vector<std::string>& args);
// Runs args[0] (looked up in PATH) with args, after printing the command
// line when echo is set; true when it exited with status 0.
bool runBuildCommand(const std::vector<std::string>& args, bool echo);

// One compilation of a build that runs beside others: the words run and
// the line printed for it.
struct BuildStep {
  std::vector<std::string> args;
  std::string text;
};
enum class StepResult { NotRun, Succeeded, Failed };
// Runs the steps side by side, at most jobs at a time, each printed when it
// starts, in their order. After a step fails (or cannot start) no further
// step starts; those already running are waited for. The result of every
// step, in order.
std::vector<StepResult> runBuildSteps(const std::vector<BuildStep>& steps, size_t jobs);
// How many compilations run at once: the processors this program may use.
size_t buildJobs();

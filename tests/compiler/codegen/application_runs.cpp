// The sessions a whole-program test runs in a built application: the
// commands typed on its standard input, as a user types them.
#include "application_runs.h"

ProgramRun printLists(const std::string& app, const std::vector<std::string>& files,
                      const std::vector<std::string>& lists) {
  std::string input;
  for (const std::string& l : lists) input += "print " + l + "\n";
  return runMerged("bin/" + app + "_xe", files, input + "quit\n");
}

ProgramRun runSteps(const std::string& app, const std::vector<std::string>& files, const std::string& command,
                    int steps, int threshold) {
  const std::string options = command == "detect" ? " fault1 " + std::to_string(threshold) : "";
  return runMerged("bin/" + app + "_xe", files,
                   "init\n" + command + " " + std::to_string(steps) + options + "\nquit\n");
}

// A detection run's processor time and peak memory, and their limits.
#include "detection_limits.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>

#include "bound_checks.h"

namespace {

// What a detection that explained its measures writes once for each
// explanation it keeps.
const char* const kKept = "[placeFailures] --> explanation kept: ";

// A trace that cannot be opened yields no lines, so it counts as no explanation kept. The text
// must open the line: rfind from position 0 finds it nowhere else.
bool keptExplanation(const std::string& trace) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(kKept, 0) == 0) return true;
  return false;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

}  // namespace

DetectionRunCost detectionRunCost(const std::vector<std::string>& args, const std::string& dir,
                                  const std::string& session, const std::string& trace) {
  DetectionRunCost cost;
  std::vector<char*> argv;
  // The pointers borrow the strings of args, which stay alive until execv has copied them.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Both files are opened before chdir, so relative paths mean the caller's directory, the one
    // keptExplanation later reads the trace from. A relative args[0], in contrast, is resolved
    // inside dir, and without a search of PATH.
    const int in = open(session.c_str(), O_RDONLY);
    const int out = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.c_str()) != 0 || in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 ||
        dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0)
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would add up earlier ones. If
  // fork or the wait fails, the defaults go back: status -1 and nothing explained.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return cost;
  cost.seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  cost.megabytes = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;  // ru_maxrss is in KiB
  // A run ended by a signal has no exit status and gets -1, though its time and peak are kept.
  cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  cost.explained = keptExplanation(trace);
  return cost;
}

void recordDetectionLimits(const std::string& run, const DetectionRunCost& cost) {
  std::printf("%-34s %8.3f s %8.1f MB  status %d  %s\n", run.c_str(), cost.seconds, cost.megabytes, cost.status,
              cost.explained ? "explanation kept" : "NO EXPLANATION KEPT");
  std::fflush(stdout);
  // A run that failed fails both checks: its figures are not counted.
  const bool done = cost.status == 0 && cost.explained;
  const std::string failure = done ? "" : " (FAILED: status " + std::to_string(cost.status) +
                                              (cost.explained ? ")" : ", no explanation kept)");
  // NaN replaces the figures of a failed run, because its -1 or the small cost of an early exit
  // would lie below the limits.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  recordCheck({run + ", processor s" + failure, done ? cost.seconds : nan, "the limit", kLimitSeconds, 1.0});
  recordCheck({run + ", peak MB" + failure, done ? cost.megabytes : nan, "the limit", kLimitMegabytes, 1.0});
}

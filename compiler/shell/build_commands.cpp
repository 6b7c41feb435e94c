// The outside programs that compile runs: the C++ compiler and the archiver,
// each a child process with an argument vector (no shell in between), whose
// command line is printed first. A child that cannot start, is killed or
// exits non-zero is a failure, reported on standard output. Compilations
// that do not depend on each other run side by side, as many as there are
// processors; the compiler has no other children while it builds.
#include "build_commands.h"

#include <errno.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>

extern char** environ;

namespace {

// Starts args as a child: false, after the report, when it cannot start.
bool spawn(const std::vector<std::string>& args, pid_t& pid) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    std::printf("Can't run %s: %s\n", argv[0], std::strerror(err));
    return false;
  }
  return true;
}

// Whether the child program ended with status 0; a child killed by a
// signal is reported.
bool succeeded(const std::string& program, int status) {
  if (WIFSIGNALED(status)) {
    std::printf("%s killed by signal %d\n", program.c_str(), WTERMSIG(status));
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string commandText(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

bool runBuildCommand(const std::vector<std::string>& args, bool echo) {
  if (args.empty()) return false;
  if (echo) std::printf("%s\n", commandText(args).c_str());
  pid_t pid;
  if (!spawn(args, pid)) return false;
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got != pid) {
    std::printf("%s: %s\n", args[0].c_str(), std::strerror(errno));
    return false;
  }
  return succeeded(args[0], status);
}

std::vector<StepResult> runBuildSteps(const std::vector<BuildStep>& steps, size_t jobs) {
  std::vector<StepResult> results(steps.size(), StepResult::NotRun);
  if (jobs < 1) jobs = 1;
  std::map<pid_t, size_t> running;
  size_t next = 0;
  bool stop = false;
  for (;;) {
    while (!stop && next < steps.size() && running.size() < jobs) {
      const BuildStep& s = steps[next];
      std::printf("%s\n", s.text.c_str());
      pid_t pid;
      if (s.args.empty() || !spawn(s.args, pid)) {
        results[next++] = StepResult::Failed;
        stop = true;
        break;
      }
      running[pid] = next++;
    }
    if (running.empty()) break;
    int status = 0;
    pid_t got = waitpid(-1, &status, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // No child left to wait for: the running ones cannot be known.
      std::printf("%s: %s\n", steps[running.begin()->second].args[0].c_str(), std::strerror(errno));
      for (const auto& r : running) results[r.second] = StepResult::Failed;
      break;
    }
    auto it = running.find(got);
    if (it == running.end()) continue;
    size_t i = it->second;
    running.erase(it);
    results[i] = succeeded(steps[i].args[0], status) ? StepResult::Succeeded : StepResult::Failed;
    if (results[i] == StepResult::Failed) stop = true;
  }
  return results;
}

size_t buildJobs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<size_t>(CPU_COUNT(&set));
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<size_t>(n) : 1;
}

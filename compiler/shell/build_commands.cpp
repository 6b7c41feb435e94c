// The outside programs that compile runs: the C++ compiler and the archiver,
// each a child process with an argument vector (no shell in between), whose
// command line is printed first. A child that cannot start, is killed or
// exits non-zero is a failure, reported on standard output.
#include "build_commands.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

extern char** environ;

std::string commandText(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

bool runBuildCommand(const std::vector<std::string>& args, bool echo) {
  if (args.empty()) return false;
  if (echo) std::printf("%s\n", commandText(args).c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid;
  int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    std::printf("Can't run %s: %s\n", argv[0], std::strerror(err));
    return false;
  }
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got != pid) {
    std::printf("%s: %s\n", argv[0], std::strerror(errno));
    return false;
  }
  if (WIFSIGNALED(status)) {
    std::printf("%s killed by signal %d\n", argv[0], WTERMSIG(status));
    return false;
  }
  return WEXITSTATUS(status) == 0;
}

// Runs of this program in a child process, counted by cachegrind or not.
#include "child_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Starts this same executable again as a child, waits for it and, for a counted run, reads the
// instruction total from the file cachegrind leaves. Counted runs need valgrind on the PATH, which
// valgrindOnPath tests beforehand. The argument list must not be empty, since error texts name its
// first entry.
bool valgrindOnPath() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/valgrind").c_str(), X_OK) == 0) return true;
  return false;
}

ChildStatus runThisProgram(const std::vector<std::string>& args, bool counted) {
  ChildStatus r;
  std::error_code failure;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", failure).string();
  if (failure) {
    r.error = "cannot find this program: " + failure.message();
    return r;
  }
  const std::string counts = std::filesystem::absolute("child.cachegrind").string();
  // A file left by an earlier run could otherwise be read as this run's count.
  std::filesystem::remove(counts);
  std::vector<std::string> argv;
  if (counted) argv = {"valgrind", "--tool=cachegrind", "--cache-sim=no", "--cachegrind-out-file=" + counts};
  argv.push_back(self);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // These point into argv's strings, so argv must stay unchanged until execvp.
  for (std::string& a : argv) pointers.push_back(&a[0]);
  pointers.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execvp(pointers[0], pointers.data());
    // Reached only when execvp fails; _exit skips the exit handlers and stdio buffers inherited
    // from the parent.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    r.error = "cannot start " + args.front();
    return r;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.error = args.front() + " ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return r;
  }
  if (!counted) return r;
  std::ifstream count(counts);
  for (std::string line; std::getline(count, line);)
    if (line.rfind("summary:", 0) == 0) r.instructions = std::atof(line.c_str() + 8);
  if (r.instructions <= 0.0) r.error = "cachegrind counted no instructions in " + args.front();
  return r;
}

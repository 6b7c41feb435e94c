// The predefined macros of the application's C++ compiler: the compiler
// named by the installation builds the application, and the one tirva was
// built with may predefine other names. The installation keeps them, asked
// when it was built; an installation without them has the compiler asked
// at load, as a child with an argument vector whose standard output comes
// back through a pipe, read to its end before the child is waited for.
#include "compiler_macros.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "compile_command.h"
#include "reserved_names.h"
#include "tirva_shell.h"

extern char** environ;

namespace {

// The name of a "#define NAME ..." or "#define NAME(...) ..." line; empty
// for any other line.
std::string definedName(const std::string& line) {
  const std::string head = "#define ";
  if (line.compare(0, head.size(), head) != 0) return "";
  std::size_t end = line.find_first_of(" (\t", head.size());
  return line.substr(head.size(), end == std::string::npos ? std::string::npos : end - head.size());
}

}  // namespace

bool askCompilerMacros(std::vector<std::string>& names) {
  std::vector<std::string> args = compilerPrefix();
  for (const char* w : {"-dM", "-E", "-x", "c++", "/dev/null"}) args.push_back(w);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid;
  int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    return false;
  }
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  names.clear();
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string name = definedName(out.substr(at, end - at));
    if (!name.empty()) names.push_back(name);
    at = end + 1;
  }
  // A compiler that prints no macro at all is not one that builds C++.
  return !names.empty();
}

std::string installedMacrosFile() { return veskDir + "/cxx_macros.txt"; }

bool readInstalledMacros(const std::string& file, std::vector<std::string>& names) {
  std::ifstream in(file);
  if (!in) return false;
  names.clear();
  std::string line;
  while (std::getline(in, line)) {
    std::size_t end = line.find_last_not_of(" \t\r");
    if (end == std::string::npos) continue;
    names.push_back(line.substr(0, end + 1));
  }
  return !in.bad();
}

void learnCompilerMacros() {
  static bool asked = false;
  if (asked) return;
  asked = true;
  std::vector<std::string> names;
  if (readInstalledMacros(installedMacrosFile(), names)) {
    setCompilerMacros(names);
    return;
  }
  if (askCompilerMacros(names)) {
    setCompilerMacros(names);
    return;
  }
  std::printf("Warning: %s does not tell its predefined macros (%s -dM -E): the names known when tirva was "
              "built are refused.\n",
              compilerPrefix().front().c_str(), compilerPrefix().front().c_str());
}

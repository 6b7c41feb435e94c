#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

std::string readFile(const std::string& name) {
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& input, const std::string& extraPath, bool onlyExtraPath) {
  writeFile("program.stdin", input);
  std::vector<std::string> argv_s = {path};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_s) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  std::string pathVar = extraPath;
  const char* p = onlyExtraPath ? nullptr : std::getenv("PATH");
  if (p != nullptr) pathVar += (pathVar.empty() ? "" : ":") + std::string(p);

  pid_t pid = fork();
  if (pid == 0) {
    int in = open("program.stdin", O_RDONLY);
    int out = open("program.stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("program.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("PATH", pathVar.c_str(), 1);
    // Leak detection on (the test programs themselves run without it): a
    // whole run must release everything it no longer reaches; the model,
    // reachable until the program ends, is not reported. A sanitizer report
    // ends the program with status 23, which no program here uses, so that
    // it never passes for the status of a run that fails as expected.
    setenv("ASAN_OPTIONS", "detect_leaks=1:exitcode=23", 1);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ProgramRun r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.out = readFile("program.stdout");
  r.err = readFile("program.stderr");
  return r;
}

ProgramRun runMerged(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>&1", program};
  shell.insert(shell.end(), args.begin(), args.end());
  return runProgram("/bin/sh", shell, input);
}

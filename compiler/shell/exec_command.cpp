// execute [files]: compiles the runtime start-up file (and, side by side
// with it, the units of the clause files of a large model), links
// bin/<appli>_xe and runs it as a child process on the compiler's own
// standard streams. The build is skipped when the executable is newer than
// everything it is built from. Its file words are checked first: each
// names a file inside its folder, which no link there leads out of and
// which is none of the model's files, and the files the application reads
// are there. Every path is appliPath followed by the path the build lines give,
// as compile does, so that both agree wherever the application lies; the
// clause-file list stays until the next compile, so a later execute builds
// and links the same files.
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "build_commands.h"
#include "clause_units.h"
#include "compile_command.h"
#include "def_state.h"
#include "exec_command.h"
#include "gen_state.h"
#include "mdl_parser.h"
#include "runtime_head.h"
#include "session_words.h"
#include "shell_state.h"
#include "tirva_shell.h"

namespace {

// An outside command: the text printed for it and the words run.
struct OutsideCommand {
  std::string text;
  std::vector<std::string> words;
  // Appends a word, after `before` unless it is the first.
  OutsideCommand& add(const std::string& word, const char* before = " ") {
    if (!words.empty()) text += before;
    text += word;
    words.push_back(word);
    return *this;
  }
};

OutsideCommand compilation(const std::string& source, const std::string& object) {
  OutsideCommand c;
  for (const std::string& w : compilerPrefix()) c.add(w);
  c.add("-I" + vkIncDir()).add("-I" + sysDir()).add("-I" + itmsDir()).add("-I" + behDir());
  c.add("-c").add(source).add("-o").add(object);
  return c;
}

std::string runtimeObject() { return appliPath + "runtime/" + appliName + "_rt.o"; }

// The link always carries -g; two blanks stand before -l<appli> and before
// -ltirvaexec in its text, as the build line has always been printed.
OutsideCommand linkCommand(const std::string& exeFile) {
  OutsideCommand c;
  c.add("c++").add("-g").add("-Wno-deprecated");
  c.add("-I" + vkIncDir()).add("-I" + sysDir()).add("-I" + itmsDir()).add("-I" + behDir());
  c.add("-I/usr/local/include").add("-L" + vkLibDir()).add("-L/usr/local/lib");
  c.add("-L" + (appliPath.empty() ? std::string(".") : appliPath));
  c.add("-o").add(exeFile).add(runtimeObject());
  for (const std::string& u : clauseUnits()) c.add(appliPath + u + ".o");
  c.add("-l" + appliName, "  ");
  c.add("-ltirvaexec", "  ");
  c.add(veskDir + "/nelder/nelder.o").add(veskDir + "/nelder/optim.o");
  for (const char* lib : {"-lvkrunt", "-ltirvasysrt", "-litmsrt", "-ltirvabehrt", "-ltirva", "-lreadline",
                          "-ltermcap"})
    c.add(lib);
  return c;
}

// The text of the symbolic link path, as it is written.
std::string linkText(const std::string& path) {
  std::vector<char> buf(4096);
  ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
  return n < 0 ? std::string() : std::string(buf.data(), static_cast<size_t>(n));
}

// The file that a word names in its folder stays there: a symbolic link
// must lead to a file of the same folder (a link to nothing included: the
// application would create or look for its file wherever the link points),
// and the file is none of the model's own (the .mdl file and the
// definition files beside it), under a link or another name. False after
// the message.
bool fileStaysInFolder(const std::string& word, const char* kind, const char* folder) {
  const std::string path = folder + word;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return true;
  if (S_ISLNK(st.st_mode)) {
    char* target = realpath(path.c_str(), nullptr);
    char* dir = realpath(folder, nullptr);
    const bool there = target != nullptr;
    const bool inside = there && dir != nullptr && std::string(target).rfind(std::string(dir) + "/", 0) == 0;
    std::free(target);
    std::free(dir);
    if (!there) {
      std::printf("%s file %s is a link to %s, which is not there: refused !\n", kind, path.c_str(),
                  linkText(path).c_str());
      return false;
    }
    if (!inside) {
      std::printf("%s file %s is a link to %s, outside %s: refused !\n", kind, path.c_str(), linkText(path).c_str(),
                  folder);
      return false;
    }
  }
  struct stat file;
  if (stat(path.c_str(), &file) != 0) return true;
  std::vector<std::string> model = {fileIn};
  if (declarations != nullptr)
    for (const std::string& type : *declarations) model.push_back(defFileOf(type));
  for (const std::string& m : model) {
    struct stat in;
    if (stat(m.c_str(), &in) == 0 && in.st_dev == file.st_dev && in.st_ino == file.st_ino) {
      std::printf("%s file %s is the same file as %s: refused !\n", kind, path.c_str(), m.c_str());
      return false;
    }
  }
  return true;
}

// A data-file word of the given kind: a name inside its folder, whose file
// stays there; a file that the application reads (input, measure,
// scenario) must be there to read. False after the message.
bool dataFileWord(const std::string& word, const char* kind, const char* folder, bool read) {
  if (!vkDataFileWord(stdout, kind, folder, word.c_str())) return false;
  if (!fileStaysInFolder(word, kind, folder)) return false;
  if (!read) return true;
  const std::string path = folder + word;
  struct stat st;
  int error = 0;
  if (stat(path.c_str(), &st) != 0 || access(path.c_str(), R_OK) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  if (error == 0) return true;
  std::printf("Can't open file %s: %s\n", path.c_str(), std::strerror(error));
  return false;
}

// A display word that is the last word and names a file of inp/ may be a
// scenario file given without the display file: the application would
// write its displays under that name and run without the scenario. What
// cannot be told apart is refused. The input file's own name, which a
// display file may share, is not in doubt.
bool displayWordDistinct(const std::string& word, const std::string& input) {
  struct stat st;
  if (word == input || stat(("inp/" + word).c_str(), &st) != 0) return true;
  std::printf("Display file %s refused: inp/%s exists, so it may be the scenario file given without a display "
              "file; name the display file, then the scenario file !\n",
              word.c_str(), word.c_str());
  return false;
}

// The words of the argument: the input file when the model has inputs, the
// measure file when it has measures, the display file when it has displays
// (all three required, as the application requires them), then one more
// word (the scenario file); words beyond those are reported and left out.
// Each names a file inside its folder; the files to read must be there.
// False after the message of a missing or refused word: nothing has been
// built or written.
bool takeParameters(const char* rest, std::vector<std::string>& params) {
  const std::vector<std::string> words = sessionWords(rest);
  size_t next = 0;
  if (numInput > 0) {
    if (next == words.size()) {
      std::printf("Not enough parameters (expecting input file) !\n");
      return false;
    }
    if (!dataFileWord(words[next], "Input", "inp/", true)) return false;
    params.push_back(words[next++]);
  }
  if (numMeasure > 0) {
    if (next == words.size()) {
      std::printf("Not enough parameters (expecting measure file) !\n");
      return false;
    }
    if (!dataFileWord(words[next], "Measure", "obs/", true)) return false;
    params.push_back(words[next++]);
  }
  if (numDisplay > 0) {
    // The application would refuse to start without it.
    if (next == words.size()) {
      std::printf("Not enough parameters (expecting display file) !\n");
      return false;
    }
    if (!dataFileWord(words[next], "Display", "disp/", false)) return false;
    const std::string input = numInput > 0 ? words[0] : "";
    if (next + 1 == words.size() && !displayWordDistinct(words[next], input)) return false;
    params.push_back(words[next++]);
  }
  if (next < words.size()) {
    if (!dataFileWord(words[next], "Scenario", "inp/", true)) return false;
    params.push_back(words[next++]);
  }
  reportLeftOver(words, next);
  return true;
}

bool laterThan(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Whether the executable exeFile was written after every file its build
// reads: the start-up file and its header, the units of the clause files,
// the class library, and the installation's libraries and optimiser
// objects. A file that is missing makes the build run, which reports it.
bool applicationUpToDate(const std::string& exeFile) {
  struct stat exe;
  if (stat(exeFile.c_str(), &exe) != 0) return false;
  std::vector<std::string> inputs = {runtimeSourcePath(), runtimeHeaderPath(), appliPath + "lib" + appliName + ".a",
                                     veskDir + "/nelder/nelder.o", veskDir + "/nelder/optim.o"};
  for (const std::string& u : clauseUnits()) inputs.push_back(appliPath + u + ".cpp");
  for (const char* lib : {"tirvaexec", "vkrunt", "tirvasysrt", "itmsrt", "tirvabehrt", "tirva"})
    inputs.push_back(vkLibDir() + "/lib" + lib + ".a");
  for (const std::string& f : inputs) {
    struct stat in;
    if (stat(f.c_str(), &in) != 0 || !laterThan(exe.st_mtim, in.st_mtim)) return false;
  }
  return true;
}

// Runs the application on the compiler's standard streams and waits for
// it: its exit status, or 128 + the signal that killed it. A child whose
// exec fails says why on the standard error and ends at once with 127.
// While it runs the compiler ignores the interrupt and quit keys, which
// reach both programs from the terminal: the application stops its run at
// an interrupt and goes on with its session, which the compiler waits for.
int runApplication(const std::string& file, const std::string& name,
                   const std::vector<std::string>& params) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& p : params) argv.push_back(const_cast<char*>(p.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  struct sigaction ignore {}, interruptBefore {}, quitBefore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &interruptBefore);
  sigaction(SIGQUIT, &ignore, &quitBefore);
  auto restore = [&]() {
    sigaction(SIGINT, &interruptBefore, nullptr);
    sigaction(SIGQUIT, &quitBefore, nullptr);
  };
  pid_t pid = fork();
  if (pid < 0) {
    restore();
    std::printf("Can't start %s: %s\n", file.c_str(), std::strerror(errno));
    return 127;
  }
  if (pid == 0) {
    restore();
    execv(file.c_str(), argv.data());
    std::fprintf(stderr, "Can't execute %s: %s\n", file.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  restore();
  if (got != pid) {
    std::printf("%s: %s\n", name.c_str(), std::strerror(errno));
    return 127;
  }
  if (WIFSIGNALED(status)) {
    std::printf("%s killed by signal %d\n", name.c_str(), WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  int code = WEXITSTATUS(status);
  if (code != 0) std::printf("%s exited with status %d\n", name.c_str(), code);
  return code;
}

}  // namespace

bool execBuildApplication() {
  std::printf("Compiling runtime\n");
  // The start-up file, the longest to compile, first; the units of the
  // clause files beside it.
  std::vector<BuildStep> steps;
  OutsideCommand runtime = compilation(runtimeSourcePath(), runtimeObject());
  steps.push_back({runtime.words, runtime.text});
  for (const std::string& u : clauseUnits()) {
    OutsideCommand c = compilation(appliPath + u + ".cpp", appliPath + u + ".o");
    steps.push_back({c.words, c.text});
  }
  std::vector<StepResult> results = runBuildSteps(steps, buildJobs());
  bool ok = true;
  for (size_t i = 0; i < results.size(); ++i) {
    if (results[i] != StepResult::Failed) continue;
    std::printf(i == 0 ? "... runtime compilation failed.\n" : "... clause file compilation failed.\n");
    ok = false;
  }
  if (!ok) return false;
  std::printf("runtime compilation successful.\n");
  std::printf("C-linking\n");
  OutsideCommand link = linkCommand(apBinDir + appliName + "_xe");
  std::printf("%s", link.text.c_str());
  timeInit();
  if (!runBuildCommand(link.words, false)) {
    std::printf("... failed.\n");
    return false;
  }
  std::printf("            ... done. C-link time: %.2f s.\n", spentTime());
  return true;
}

int vkExec(char* rest) {
  if (!loaded) {
    std::printf("Please load application first !\n");
    return vkFailed(0);
  }
  if (!compiled) {
    std::printf("Please compile application first !\n");
    return vkFailed(0);
  }
  std::vector<std::string> params;
  if (!takeParameters(rest, params)) return vkFailed(0);
  const std::string exeName = appliName + "_xe";
  const std::string exeFile = apBinDir + exeName;
  if (applicationUpToDate(exeFile))
    std::printf("%s is newer than its start-up file, its class library and the installation's libraries: "
                "build skipped.\n",
                exeFile.c_str());
  else if (!execBuildApplication())
    return vkFailed(0);
  int status = runApplication(exeFile, exeName, params);
  // A failed application ends the compiler's shell after this command,
  // and the session with a status that is not 0.
  if (status != 0) {
    done = 1;
    vkFailed(0);
  } else {
    executed = 1;
  }
  return status;
}

// The graph command: the causal graph of the compiled model as the Graphviz
// file fig/<appli>.dot of the application's directory, converted to
// PostScript by dot and shown by gv. Both run as child processes from an
// argument vector; a program that cannot start or fails is reported, and
// the .dot file stays written whatever becomes of them.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "itms.h"
#include "runtime_head.h"
#include "session_words.h"
#include "shell_state.h"
#include "tirva_shell.h"
#include "vk_listings.h"
#include "vk_variable.h"

extern char** environ;

namespace {

// Starts argv[0] (looked up in PATH). With wait, true when it exited with
// status 0; without, true when it started. A failure is reported on the
// standard error, naming the program.
bool runChild(const std::vector<std::string>& args, bool wait) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  pid_t pid;
  int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    std::fprintf(stderr, "Can't run %s: %s\n", argv[0], std::strerror(err));
    return false;
  }
  if (!wait) return true;
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got != pid) {
    std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(errno));
    return false;
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "%s killed by signal %d\n", argv[0], WTERMSIG(status));
    return false;
  }
  if (WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s exited with status %d\n", argv[0], WEXITSTATUS(status));
    return false;
  }
  return true;
}

}  // namespace

int vkDotPs(const std::string& name) {
  std::string base = figDir + name;
  if (!runChild({"dot", "-Tps", base + ".dot", "-o", base + ".ps"}, true)) {
    std::fprintf(stderr, "Fail to convert dot file to ps.\n");
    return 0;
  }
  return 1;
}

void launchPs(const std::string& name) {
  if (vkDotPs(name) != 1) return;
  // The viewer runs in the background, as the user looks at the graph.
  if (!runChild({"gv", figDir + name + ".ps"}, false))
    std::fprintf(stderr, "Fail to view ps file.\n");
}

int vkGraph(char* rest) {
  const std::vector<std::string> words = sessionWords(rest);
  if (words.empty()) {
    std::printf("Missing argument for graph.\n");
    return vkFailed(0);
  }
  if (words[0] == "cg") {
    if (!compiled) {
      std::printf("Please compile application first !\n");
      return vkFailed(0);
    }
    reportLeftOver(words, 1);
    if (writeCGraphDot(figDir + appliName + ".dot", appliName.c_str()) == 1)
      launchPs(appliName);
    return 0;
  }
  if (!loaded || reasoner == nullptr) {
    std::printf("Please load application first !\n");
    return vkFailed(0);
  }
  reportLeftOver(words, 1);
  // A name that is no component is refused: the session has failed.
  if (!reasoner->graphComp(words[0].c_str())) return vkFailed(0);
  return 0;
}

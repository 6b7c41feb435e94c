// reload and unload: the compiler replaces itself by a new run of the
// installed program (vkPath), in the same mode, which loads the same
// application or none, so that every global starts afresh; so does a load
// after one refused once its model was read. Output is flushed first; a
// restart that fails is reported and the current run goes on. A failure of
// the run being replaced is handed to the new one through the environment.
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qor_conf.h"
#include "runtime_head.h"
#include "session_words.h"
#include "shell_state.h"
#include "tirva_shell.h"

namespace {

// Replaces the program by vkPath named "tirva" with the argument, after the
// mode word when one is given; returns 1 only when that failed.
int restartWith(const std::string& argument, const char* mode = nullptr) {
  std::fflush(nullptr);
  // The new run ends the same session: a failure before it still counts.
  if (sessionFailed) setenv(kSessionFailedVar, "1", 1);
  std::vector<char*> argv = {const_cast<char*>("tirva")};
  if (mode != nullptr) argv.push_back(const_cast<char*>(mode));
  argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(vkPath.c_str(), argv.data());
  std::fprintf(stderr, "Can't restart %s: %s\n", vkPath.c_str(), std::strerror(errno));
  return vkFailed(1);
}

// The mode word that starts a new run in the mode of this one. A
// continuous-only run never reads a model: only the discrete mode is handed
// on.
const char* modeWord() { return conf_get("discrete") == 1 ? "-disc" : nullptr; }

}  // namespace

int vkReload(char* rest) {
  reportLeftOver(sessionWords(rest), 0);
  return restartWith(fileIn, modeWord());
}

int vkLoadInNewRun(const std::string& file) { return restartWith(file, modeWord()); }

int vkUnload(char* rest) {
  reportLeftOver(sessionWords(rest), 0);
  if (!loaded) {
    std::printf("No application to unload.\n");
    return vkFailed(1);
  }
  std::printf("Application \"%s\" unloaded.\n", appliName.c_str());
  return restartWith("new", modeWord());
}

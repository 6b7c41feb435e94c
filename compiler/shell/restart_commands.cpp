// reload and unload: the compiler replaces itself by a new run of the
// installed program (vkPath), which loads the same application or none, so
// that every global starts afresh. Output is flushed first; a restart that
// fails is reported and the current run goes on. A failure of the run
// being replaced is handed to the new one through the environment.
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime_head.h"
#include "shell_state.h"
#include "tirva_shell.h"

namespace {

// Replaces the program by vkPath named "tirva" with the one argument;
// returns 1 only when that failed.
int restartWith(const std::string& argument) {
  std::fflush(nullptr);
  // The new run ends the same session: a failure before it still counts.
  if (sessionFailed) setenv(kSessionFailedVar, "1", 1);
  char* argv[] = {const_cast<char*>("tirva"), const_cast<char*>(argument.c_str()), nullptr};
  execv(vkPath.c_str(), argv);
  std::fprintf(stderr, "Can't restart %s: %s\n", vkPath.c_str(), std::strerror(errno));
  return vkFailed(1);
}

}  // namespace

int vkReload(char*) { return restartWith(fileIn); }

int vkUnload(char*) {
  if (!loaded) {
    std::printf("No application to unload.\n");
    return vkFailed(1);
  }
  std::printf("Application \"%s\" unloaded.\n", appliName.c_str());
  return restartWith("new");
}

// Commands that are in the table but whose work this compiler cannot do
// yet. Each answers with the one text of vkNotAvailable, kept here so that
// every such command says the same thing.
#include <cstdio>

#include "tirva_shell.h"

int vkNotAvailable(const char* command) {
  std::printf("%s: not available yet in this compiler.\n", command);
  return 0;
}

int vkExec(char*) { return vkNotAvailable("execute"); }
int vkReload(char*) { return vkNotAvailable("reload"); }
int vkUnload(char*) { return vkNotAvailable("unload"); }

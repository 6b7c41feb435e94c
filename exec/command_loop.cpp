// The command loop of the executive: one command line at a time from
// Readline with the prompt "e> ", dispatched through a command table. When
// the input is not a terminal every line read is echoed on the standard
// error stream, so that the commands of a script show in its output. The
// end of the input ends the loop as quit does. An unknown command word
// fails the session.
#include <unistd.h>

#include "vk_exec.h"

void vkLoop(vkCom* table) {
  bool echo = !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
  while (!done) {
    char* line = do_gets("e> ");
    if (line == nullptr) {
      done = 1;
      break;
    }
    if (*line == '\0') continue;
    if (echo) std::fprintf(stderr, "%s\n", line);
    if (line[0] == '#') continue;
    stripWhite(line);
    if (*line == '\0') continue;
    char* rest = nullptr;
    char* word = vkSplitCommand(line, &rest);
    vkCom* c = whichCom(table, word);
    if (c != nullptr)
      c->func(rest);
    else {
      std::fprintf(stderr, "%s: Unknown Tirva executer subcommand.\n", word);
      vkCommandFailed(0);
    }
  }
}

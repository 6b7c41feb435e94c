// The compiler's command loop: one line at a time from Readline with the
// prompt "> ", dispatched through cde. When the input or the output is not
// a terminal every line read is echoed on the standard output, so that a
// script's commands show in its output. The end of the input ends the loop
// as quit does. A command that fails or is unknown marks the session as
// failed (sessionFailed), and the loop reads on.
#include <unistd.h>

#include <cstdio>

#include "tirva_shell.h"

int sessionFailed = 0;

int vkFailed(int result) {
  sessionFailed = 1;
  return result;
}

void vkCompilerLoop() {
  bool echo = !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
  while (!done) {
    char* line = do_gets("> ");
    if (line == nullptr) {
      // Ends the prompt's line, as a terminal's end of input leaves it open.
      std::printf("\n");
      done = 1;
      break;
    }
    if (*line == '\0') continue;
    if (echo) std::printf("%s\n", line);
    if (line[0] == '#') continue;
    stripWhite(line);
    if (*line == '\0') continue;
    char* rest = nullptr;
    char* word = vkSplitCommand(line, &rest);
    vkCom* c = whichCom(cde, word);
    // What is printed so far goes out before a handler's children (system,
    // the compilers) write to the same output.
    std::fflush(stdout);
    if (c != nullptr)
      c->func(rest);
    else {
      std::printf("%s: Unknown Tirva command.\n", word);
      vkFailed(0);
    }
  }
}

// Interrupts of a running simul or detect. While a run steps, the first
// interrupt (Ctrl-C) only asks the run to stop at the end of its step, so
// that the rows of the steps made are written and the session reads its
// next command; the handler then gives way to the action the program had
// before the run, so that a second interrupt ends the program as it would
// at the prompt.
#include <csignal>

#include "vk_exec.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction before;
bool catching = false;

extern "C" void noteInterrupt(int) { interrupted = 1; }

}  // namespace

void vkCatchInterrupts() {
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  // Once: the second interrupt finds the default action. Reads of the data
  // files that the signal meets go on.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  catching = sigaction(SIGINT, &action, &before) == 0;
}

void vkReleaseInterrupts() {
  if (catching) sigaction(SIGINT, &before, nullptr);
  catching = false;
  interrupted = 0;
}

bool vkInterrupted() { return interrupted != 0; }

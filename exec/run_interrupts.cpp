// Interrupts and SIGTERM during a run of simul or detect. The handlers only
// note the signal; the run looks at the notes at the end of each step. The
// first interrupt (Ctrl-C) stops the run there, so that the rows of the
// steps made are written and the session reads its next command. A second
// interrupt, or a SIGTERM, stops it the same way and ends the program once
// the run has written its rows and closed its files: the signal then takes
// its default action, so that whoever sent it sees the program end by it.
// No row of the display file is torn, and none made is lost.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "vk_exec.h"

namespace {

volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t terminated = 0;

// A signal noted during the run, with the action it had before.
struct Caught {
  int number;
  struct sigaction before;
  bool caught;
};
Caught caught[] = {{SIGINT, {}, false}, {SIGTERM, {}, false}};

extern "C" void noteRunSignal(int number) {
  if (number == SIGTERM)
    terminated = 1;
  else if (interrupts < 2)
    interrupts = interrupts + 1;
}

}  // namespace

void vkCatchInterrupts() {
  interrupts = 0;
  terminated = 0;
  struct sigaction action {};
  action.sa_handler = noteRunSignal;
  sigemptyset(&action.sa_mask);
  for (Caught& c : caught) sigaddset(&action.sa_mask, c.number);
  // Reads of the data files that a signal meets go on.
  action.sa_flags = SA_RESTART;
  for (Caught& c : caught) {
    c.caught = false;
    // A program started with the signal ignored (in the background) keeps
    // ignoring it.
    if (sigaction(c.number, nullptr, &c.before) != 0 || c.before.sa_handler == SIG_IGN) continue;
    c.caught = sigaction(c.number, &action, nullptr) == 0;
  }
}

void vkReleaseInterrupts() {
  // What the run printed is out before a signal may end the program.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  for (Caught& c : caught) {
    if (c.caught) sigaction(c.number, &c.before, nullptr);
    c.caught = false;
  }
  const int end = terminated != 0 ? SIGTERM : interrupts >= 2 ? SIGINT : 0;
  interrupts = 0;
  terminated = 0;
  if (end == 0) return;
  std::signal(end, SIG_DFL);
  std::raise(end);
}

const char* vkRunStopper() {
  if (terminated != 0) return "terminated";
  return interrupts != 0 ? "interrupted" : nullptr;
}

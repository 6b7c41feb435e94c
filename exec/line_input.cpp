// Line input of the interactive shells: the prompt's command lines and the
// answers to questions.
//
// Lines typed at a terminal are read with Readline. Lines from a file or a
// pipe (Readline's input stream, the standard input unless it was given
// another) are read as they are, one byte at a time up to the line end (so a
// program that the session starts reads on where the shell stopped): no
// key of the line editor acts on them, a tab is a tab. They are shown as
// Readline shows such lines: the prompt, the line and a line end on the
// standard output, and the prompt alone at the end of the input.
//
// An interrupt (Ctrl-C) while a line is read drops the line: do_gets
// returns an empty line, which the shells skip before they prompt again,
// and vkLineInterrupted tells a question that it was not answered. The
// interrupt is caught only while a line is read, so that one during a
// command acts as the command chose; a program started with interrupts
// ignored keeps ignoring them.
#include <poll.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vk_shell.h"

char* ligne = nullptr;

namespace {

volatile std::sig_atomic_t interruptCame = 0;
// The last line read was dropped by an interrupt.
bool dropped = false;

extern "C" void noteLineInterrupt(int) { interruptCame = 1; }

// The interrupt caught while it lives, unless interrupts are ignored: the
// wait for the line (awaitInput) ends with EINTR.
class InterruptWhileReading {
 public:
  InterruptWhileReading() {
    interruptCame = 0;
    struct sigaction action {};
    action.sa_handler = noteLineInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (sigaction(SIGINT, nullptr, &before_) != 0 || before_.sa_handler == SIG_IGN) return;
    caught_ = sigaction(SIGINT, &action, nullptr) == 0;
  }
  ~InterruptWhileReading() {
    if (caught_) sigaction(SIGINT, &before_, nullptr);
    interruptCame = 0;
  }
  InterruptWhileReading(const InterruptWhileReading&) = delete;
  InterruptWhileReading& operator=(const InterruptWhileReading&) = delete;

 private:
  struct sigaction before_ {};
  bool caught_ = false;
};

// Takes the interrupt noted since the line began: true once per interrupt.
bool takeInterrupt() {
  if (interruptCame == 0) return false;
  interruptCame = 0;
  return true;
}

// The stream Readline reads (the standard input unless it was given
// another) and the one it writes.
FILE* lineInput() { return rl_instream != nullptr ? rl_instream : stdin; }
FILE* lineOutput() { return rl_outstream != nullptr ? rl_outstream : stdout; }

// Waits until fd can be read (true) or a signal came (false, with errno
// EINTR), without losing a signal that came before the wait: the signals
// that the shells and Readline (inReadline) look at stay blocked from the
// check of their notes until ppoll waits, which lets them in as they were
// let in before.
bool awaitInput(int fd, bool inReadline) {
  static const int watched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH};
  sigset_t block, before;
  sigemptyset(&block);
  for (int sig : watched) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &before);
  int ready = -1;
  if (interruptCame != 0 || (inReadline && rl_pending_signal() != 0)) {
    errno = EINTR;
  } else {
    pollfd readable{fd, POLLIN, 0};
    ready = ppoll(&readable, 1, nullptr, &before);
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return ready > 0;
}

// Readline's key reader. A signal that Readline caught while the read
// waited is handed to Readline first: it puts the terminal back as it
// found it and passes the signal on to the program's own action (for an
// interrupt, the note above; a SIGTERM ends the program with the terminal
// restored), then takes the terminal again. An interrupt then ends the
// line as a read error does, without a key that an editing mode would
// bind otherwise: readline returns null, and do_gets knows why.
int keyOrInterrupt(FILE* stream) {
  const int fd = fileno(stream);
  for (;;) {
    if (!awaitInput(fd, true)) {
      if (errno != EINTR) return READERR;
      if (rl_pending_signal() != 0) rl_check_signals();
      if (takeInterrupt()) {
        dropped = true;
        return READERR;
      }
      continue;
    }
    unsigned char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n == 1) return c;
    if (n == 0) return EOF;
    if (errno != EINTR) return READERR;
  }
}

// The next line of the line input read as it is, shown after the prompt;
// null at the end of the input when nothing is left. An interrupt drops
// what was read of the line and ends the prompt's line.
char* plainLine(const char* prompt) {
  FILE* out = lineOutput();
  std::fputs(prompt != nullptr ? prompt : "", out);
  std::fflush(out);
  const int in = fileno(lineInput());
  std::string line;
  bool any = false;
  char c = 0;
  for (;;) {
    if (!awaitInput(in, false)) {
      if (errno != EINTR) break;
      if (takeInterrupt()) {
        dropped = true;
        std::fputs("\n", out);
        std::fflush(out);
        return nullptr;
      }
      continue;
    }
    const ssize_t n = read(in, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!any) return nullptr;
  std::fprintf(out, "%s\n", line.c_str());
  std::fflush(out);
  char* copy = strdup(line.c_str());
  if (copy == nullptr) vkOutOfMemory();  // not the end of the input
  return copy;
}

// Readline's line at a terminal. After an interrupt the next prompt starts
// on a line of its own: Readline ends the line when it leaves bracketed
// paste mode, else the cursor stands after what was typed.
char* editedLine(const char* prompt) {
  rl_getc_function = keyOrInterrupt;
  char* line = readline(prompt);
  if (dropped) {
    std::free(line);
    line = nullptr;
    const char* paste = rl_variable_value("enable-bracketed-paste");
    if (paste == nullptr || std::strcmp(paste, "on") != 0) {
      std::fputs("\n", lineOutput());
      std::fflush(lineOutput());
    }
  }
  return line;
}

}  // namespace

char* do_gets(const char* prompt) {
  if (ligne != nullptr) {
    std::free(ligne);
    ligne = nullptr;
  }
  dropped = false;
  {
    InterruptWhileReading interrupts;
    ligne = isatty(fileno(lineInput())) ? editedLine(prompt) : plainLine(prompt);
  }
  if (dropped) {
    ligne = strdup("");
    if (ligne == nullptr) vkOutOfMemory();
  }
  if (ligne != nullptr && *ligne != '\0') add_history(ligne);
  return ligne;
}

bool vkLineInterrupted() { return dropped; }

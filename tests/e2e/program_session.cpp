/*
 * Runs a program in a child process and drives it through in_ and out_, two pipes or one shared
 * terminal descriptor. The constructor forks and execs; a setup that fails before the fork leaves
 * pid_ at -1. Output is read by readUntil alone, which keeps it in text_, so the other waits watch
 * the child through /proc and ioctl and leave its output queued. wait reaps the child and sets
 * pid_ back to -1, which tells the destructor that nothing is left to kill.
 */
#include "program_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// In the child, before the program replaces it: every signal at its
// default action but those asked ignored, none blocked.
void defaultSignals(const std::vector<int>& ignored) {
  // Ignored signals stay ignored across exec, so each is reset here; SIGKILL and SIGSTOP cannot be
  // changed.
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) std::signal(sig, SIG_DFL);
  for (int sig : ignored) std::signal(sig, SIG_IGN);
  // The mask of blocked signals also survives fork and exec.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void execute(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<int>& ignored) {
  defaultSignals(ignored);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A sanitizer report ends the program with a status no program here uses.
  setenv("ASAN_OPTIONS", "detect_leaks=1:exitcode=23", 1);
  execv(program.c_str(), argv.data());
  // _exit skips the exit handlers and stream buffers copied from the test, which exit would run
  // and flush a second time.
  _exit(127);
}

}  // namespace

ProgramSession::ProgramSession(const std::string& program, const std::vector<std::string>& args, Input input,
                               const std::vector<int>& ignored) {
  if (input == Input::Pipes) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return;
    if (pipe(fromChild) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      dup2(fromChild[1], STDERR_FILENO);
      // If the child kept toChild[1], its own input could never reach its end.
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      execute(program, args, ignored);
    }
    // The parent drops the child's ends: with fromChild[1] still open here, reading the output
    // would never meet its end.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    return;
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
    close(master);
    return;
  }
  // Copied before the fork because ptsname returns a buffer that a later call may overwrite.
  const std::string slaveName = ptsname(master);
  pid_ = fork();
  if (pid_ == 0) {
    // A session of its own whose controlling terminal is the slave: the
    // program's process group is the terminal's foreground group.
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    close(master);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
    if (slave > STDERR_FILENO) close(slave);
    execute(program, args, ignored);
  }
  in_ = master;
  out_ = master;
}

ProgramSession::~ProgramSession() {
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // On a terminal both members hold the same descriptor, which must be closed once.
  if (in_ >= 0 && in_ != out_) close(in_);
  if (out_ >= 0) close(out_);
}

void ProgramSession::writeInput(const std::string& text) const {
  // A write may take only part of the text, so the loop resumes after the bytes done; any error
  // but EINTR drops the rest without a report.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

namespace {

// Polls done until it holds or seconds pass.
template <typename Done>
bool within(int seconds, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    usleep(1000);
  }
  return true;
}

}  // namespace

bool ProgramSession::inputRead(int seconds) const {
  return within(seconds, [&] {
    int unread = 0;
    return ioctl(in_, FIONREAD, &unread) == 0 && unread == 0;
  });
}

// Signal n is bit n - 1: a mask of 4002 (hex) holds SIGINT (2, bit 1) and SIGTERM (15, bit 14). A
// missing process or field gives 0, the same as an empty mask.
unsigned long long ProgramSession::statusMask(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  const std::string head = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, head.size(), head) == 0) return std::stoull(line.substr(head.size()), nullptr, 16);
  return 0;
}

bool ProgramSession::catching(int sig, int seconds) const {
  return within(seconds, [&] { return (statusMask("SigCgt") >> (sig - 1) & 1) != 0; });
}

char ProgramSession::state() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the last
  // one is sought: in "42 (a b) S" it is at 7 and the state at 9.
  const std::string::size_type close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

bool ProgramSession::heldOnOutput(int seconds) const {
  // Kept from one poll to the next; -1 matches no queue length, so the first poll never succeeds,
  // nor does one that follows a poll where the program was awake.
  int before = -1;
  return within(seconds, [&] {
    int queued = -1;
    if (ioctl(out_, FIONREAD, &queued) != 0) return false;
    // Asleep twice with nothing taken from the pipe meanwhile: waiting for room.
    const bool held = state() == 'S' && queued > 0 && queued == before;
    before = state() == 'S' ? queued : -1;
    if (!held) usleep(10000);
    return held;
  });
}

bool ProgramSession::signalTaken(int sig, int seconds) const {
  if (kill(pid_, sig) != 0) return false;
  // A signal is normally blocked while its own handler runs, so neither pending nor blocked means
  // the handler has returned.
  return within(seconds, [&] {
    const unsigned long long bit = 1ULL << (sig - 1);
    return ((statusMask("SigPnd") | statusMask("ShdPnd")) & bit) == 0 && (statusMask("SigBlk") & bit) == 0;
  });
}

// Text already received counts, so a match there returns at once without reading. Callers pass the
// size of text() as from to accept new output only.
bool ProgramSession::readUntil(const std::string& part, size_t from, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[1 << 16];
  while (text_.find(part, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd readable{out_, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The end of the output (a terminal whose program ended says EIO).
    if (n <= 0) return false;
    text_.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Without the check on pid_, kill(-1, sig) would signal every process the user may signal.
bool ProgramSession::signal(int sig) const { return pid_ > 0 && kill(pid_, sig) == 0; }

// The part asked for starts with a zero byte, which text output does not hold, so the read goes on
// to the end of the output or the time limit. The wait for the exit then counts its seconds
// afresh.
int ProgramSession::wait(int seconds) {
  // The output to its end, so that a program writing much is never blocked.
  readUntil(std::string(1, '\0') + "never", text_.size(), seconds);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) break;
    if (got < 0 || std::chrono::steady_clock::now() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    usleep(10000);
  }
  pid_ = -1;
  return status;
}

// Holding what the process writes on its standard output and error: file
// descriptors 1 and 2 go to temporary files while the work runs (the C
// streams and the iostreams both write through them; one file for both
// when they are one file, so that their lines stay interleaved), then come
// back. Each held text waits under its number until written or dropped;
// an exit inside a hold gives the descriptors back and writes the waiting
// texts, then the running one.
#include "tirva_held_trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <utility>

namespace {

// What one descriptor wrote while held.
struct Stream {
  int fd;
  int saved = -1;  // the descriptor it stood for, while held
  std::FILE* holder = nullptr;
};

// The texts a work wrote on the standard output and error.
using Held = std::pair<std::string, std::string>;

std::map<size_t, Held> waiting;
size_t nextHeld = 0;
Stream out{STDOUT_FILENO}, err{STDERR_FILENO};
bool holding = false;
// Whether the standard output and error are one file, held in one.
bool shared = false;

void flushStreams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

void writeAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool sameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// s's descriptor into a temporary file (into `into`'s, when given).
bool hold(Stream& s, std::FILE* into) {
  s.holder = into != nullptr ? into : std::tmpfile();
  if (s.holder == nullptr) return false;
  s.saved = dup(s.fd);
  if (s.saved >= 0 && dup2(fileno(s.holder), s.fd) >= 0) return true;
  if (s.saved >= 0) close(s.saved);
  if (into == nullptr) std::fclose(s.holder);
  s.saved = -1;
  s.holder = nullptr;
  return false;
}

// s's descriptor back; what its file holds, returned (read once).
std::string release(Stream& s, bool read) {
  if (s.holder == nullptr) return std::string();
  dup2(s.saved, s.fd);
  close(s.saved);
  s.saved = -1;
  std::string text;
  if (read) {
    std::rewind(s.holder);
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, s.holder)) > 0;) text.append(buffer, n);
    std::fclose(s.holder);
  }
  s.holder = nullptr;
  return text;
}

Held releaseBoth() {
  flushStreams();
  holding = false;
  Held h;
  h.second = release(err, true);
  h.first = release(out, !shared);
  return h;
}

void writeHeld(const Held& h) {
  writeAll(STDOUT_FILENO, h.first);
  writeAll(STDERR_FILENO, h.second);
}

void writeWaitingAtExit() {
  if (!holding) return;
  const Held running = releaseBoth();
  for (const auto& entry : waiting) writeHeld(entry.second);
  waiting.clear();
  writeHeld(running);
}

}  // namespace

size_t tirva_holdTrace(const std::function<void()>& work) {
  static const bool registered = std::atexit(writeWaitingAtExit) == 0;
  (void)registered;
  const size_t held = nextHeld++;
  flushStreams();
  shared = sameFile(STDOUT_FILENO, STDERR_FILENO);
  holding = hold(err, nullptr) && hold(out, shared ? err.holder : nullptr);
  if (!holding) {
    // Nothing to hold them in: the work writes now.
    release(out, false);
    release(err, true);
    work();
    return held;
  }
  work();
  waiting[held] = releaseBoth();
  return held;
}

void tirva_writeHeldTrace(size_t held) {
  auto it = waiting.find(held);
  if (it == waiting.end()) return;
  flushStreams();
  writeHeld(it->second);
  waiting.erase(it);
}

void tirva_dropHeldTrace(size_t held) { waiting.erase(held); }

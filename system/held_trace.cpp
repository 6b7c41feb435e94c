// Holding what the process writes on its standard output and error: file
// descriptors 1 and 2 go to spool files while the work runs (the C streams
// and the iostreams both write through them; one spool for both when they
// are one file, so that their lines stay interleaved), then come back.
// Each held text is a range of a spool, written out by the kernel's copy
// of that range (the process never reads it) or dropped; the spools start
// again once nothing waits. An exit inside a hold gives the descriptors
// back and writes the waiting texts, then the running one.
#include "tirva_held_trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

namespace {

// A range of a spool: where a held text begins and ends.
struct Range {
  off_t from = 0, to = 0;
};

// A descriptor held into its spool.
struct Stream {
  int fd;
  std::FILE* spool = nullptr;  // made at the first hold, kept
  int saved = -1;              // the descriptor it stood for, while held
};

// What a work wrote on the standard output and error; `shared` when both
// went to the standard error's spool.
struct Held {
  Range out, err;
  bool shared = false;
};

std::map<size_t, Held> waiting;
size_t nextHeld = 0;
Stream out{STDOUT_FILENO}, err{STDERR_FILENO};
bool holding = false;
Held running;

void flushStreams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

void writeAll(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Copies range r of spool s to descriptor fd.
void copyOut(const Stream& s, const Range& r, int fd) {
  char buffer[65536];
  for (off_t at = r.from; at < r.to;) {
    const size_t want = static_cast<size_t>(std::min<off_t>(r.to - at, sizeof buffer));
    const ssize_t n = pread(fileno(s.spool), buffer, want, at);
    if (n <= 0) return;
    writeAll(fd, buffer, static_cast<size_t>(n));
    at += n;
  }
}

off_t endOf(const Stream& s) { return lseek(fileno(s.spool), 0, SEEK_END); }

bool sameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// s's descriptor into spool `into`.
bool hold(Stream& s, const Stream& into) {
  s.saved = dup(s.fd);
  if (s.saved >= 0 && dup2(fileno(into.spool), s.fd) >= 0) return true;
  if (s.saved >= 0) close(s.saved);
  s.saved = -1;
  return false;
}

void giveBack(Stream& s) {
  if (s.saved < 0) return;
  dup2(s.saved, s.fd);
  close(s.saved);
  s.saved = -1;
}

// Ends the running hold: the descriptors back, what it wrote returned.
Held releaseRunning() {
  flushStreams();
  holding = false;
  giveBack(err);
  giveBack(out);
  Held h = running;
  h.err.to = endOf(err);
  if (!h.shared) h.out.to = endOf(out);
  return h;
}

void writeHeld(const Held& h) {
  if (!h.shared) copyOut(out, h.out, STDOUT_FILENO);
  copyOut(err, h.err, STDERR_FILENO);
}

// Nothing waits: the spools start again.
void emptySpools() {
  if (!waiting.empty() || holding) return;
  for (Stream* s : {&out, &err})
    if (s->spool != nullptr && ftruncate(fileno(s->spool), 0) == 0) lseek(fileno(s->spool), 0, SEEK_SET);
}

void writeWaitingAtExit() {
  if (!holding) return;
  const Held last = releaseRunning();
  for (const auto& entry : waiting) writeHeld(entry.second);
  waiting.clear();
  writeHeld(last);
}

}  // namespace

size_t tirva_holdTrace(const std::function<void()>& work) {
  static const bool registered = std::atexit(writeWaitingAtExit) == 0;
  (void)registered;
  const size_t held = nextHeld++;
  flushStreams();
  for (Stream* s : {&out, &err})
    if (s->spool == nullptr) s->spool = std::tmpfile();
  running = Held();
  running.shared = sameFile(STDOUT_FILENO, STDERR_FILENO);
  holding = out.spool != nullptr && err.spool != nullptr && hold(err, err) && hold(out, running.shared ? err : out);
  if (!holding) {
    // Nothing to hold them in: the work writes now, and the run says so
    // once, as its trace is then out of its order.
    giveBack(err);
    giveBack(out);
    static bool said = false;
    if (!said)
      std::cerr << "[placeFailures] --> no spool file for the trace of searches made ahead: "
                   "it is written as they run\n";
    said = true;
    work();
    return held;
  }
  running.err.from = endOf(err);
  if (!running.shared) running.out.from = endOf(out);
  work();
  waiting[held] = releaseRunning();
  return held;
}

void tirva_writeHeldTrace(size_t held) {
  auto it = waiting.find(held);
  if (it == waiting.end()) return;
  flushStreams();
  writeHeld(it->second);
  waiting.erase(it);
  emptySpools();
}

void tirva_dropHeldTrace(size_t held) {
  waiting.erase(held);
  emptySpools();
}

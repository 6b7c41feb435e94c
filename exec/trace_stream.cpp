// The standard error stream of the C++ traces, written a line at a time.
// std::cerr writes every piece of a line at once (and flushes the standard
// output before each); here a line is gathered and written in one call when
// it ends. Where both streams go to one file (a terminal, a log) the order
// of what reaches it stays as it was: the standard output is flushed before
// a line is written, and anything written to std::cout first writes the
// line begun on std::cerr (std::cout is tied to std::cerr only while a line
// is begun there: a flush of nothing per piece of std::cout costs as much as
// the piece). Elsewhere the standard output keeps its buffer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include "vk_exec.h"

namespace {

// Whether the two descriptors are one open file; when unknown, they are.
bool oneFile(int a, int b) {
  struct stat sa, sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return true;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

class LineBuffer : public std::streambuf {
 public:
  explicit LineBuffer(bool flushOut) : flushOut_(flushOut) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    line_.push_back(traits_type::to_char_type(c));
    if (c == '\n') emit();
    tieWhileBegun();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    line_.append(s, static_cast<size_t>(n));
    if (std::memchr(s, '\n', static_cast<size_t>(n)) != nullptr) emit();
    tieWhileBegun();
    return n;
  }
  int sync() override {
    emit();
    tieWhileBegun();
    return 0;
  }

 private:
  // Whatever std::cout writes first writes the line begun here.
  void tieWhileBegun() { std::cout.tie(line_.empty() ? nullptr : &std::cerr); }

  // std::cout writes into the C standard output (the streams are kept in
  // step with stdio): what it holds goes first, as the tie of std::cerr
  // to std::cout made it go.
  void emit() {
    if (line_.empty()) return;
    if (flushOut_) std::fflush(stdout);
    std::fwrite(line_.data(), 1, line_.size(), stderr);
    line_.clear();
  }
  bool flushOut_;
  std::string line_;
};

}  // namespace

void vkBufferTraceLines() {
  static LineBuffer* buffer = nullptr;
  if (buffer != nullptr) return;
  // Never destroyed: the streams are flushed at exit after static objects go.
  buffer = new LineBuffer(oneFile(STDOUT_FILENO, STDERR_FILENO));
  std::cerr.flush();
  std::cerr.rdbuf(buffer);
  std::cerr.unsetf(std::ios::unitbuf);
  std::cerr.tie(nullptr);
  std::cout.tie(nullptr);
}

// The line-buffered trace stream: a child process writes the same mix of
// std::cout, std::cerr (whole lines, lines in pieces, a line begun on
// std::cerr while std::cout writes) and C stdio, once with the standard
// streams and once with std::cerr written a line at a time; the bytes each
// file receives are the same, both streams into one file (their order
// included) and each into its own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "vk_exec.h"

namespace {

void writeMix() {
  std::cout << "a";
  std::cerr << "b";
  std::cout << "c" << std::endl;
  std::cerr << "d " << 1.5 << " " << 7 << "\n";
  std::printf("e\n");
  std::cerr << "f" << '\n' << "g";
  std::cout << "h\n";
  std::cerr << "i\n";
  std::fprintf(stderr, "j\n");
  std::cout << "k\n";
  std::cerr << "l";  // a line left open at exit
}

std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The mix written by a child whose standard output goes to `out` and its
// standard error to `err` (the same name: one file).
void runChild(bool buffered, const std::string& out, const std::string& err) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = err == out ? o : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    if (buffered) vkBufferTraceLines();
    writeMix();
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TraceStream, LinesWrittenAtOnceReachTheFilesAsPiecesDid) {
  runChild(false, "plain.both", "plain.both");
  runChild(true, "lines.both", "lines.both");
  EXPECT_EQ(slurp("plain.both"), "abc\nd 1.5 7\ne\nf\ngh\ni\nj\nk\nl");
  EXPECT_EQ(slurp("lines.both"), slurp("plain.both"));

  runChild(false, "plain.out", "plain.err");
  runChild(true, "lines.out", "lines.err");
  EXPECT_EQ(slurp("lines.out"), slurp("plain.out"));
  EXPECT_EQ(slurp("lines.err"), slurp("plain.err"));
  EXPECT_EQ(slurp("lines.err"), "bd 1.5 7\nf\ngi\nj\nl");
}

}  // namespace

// Output held while work runs ahead of its turn: what the work writes on
// the standard output and error, through the C streams and the iostreams,
// appears where it is written out and nowhere else, dropped output never,
// on separate files as on one file for both; an exit inside a hold writes
// what waits and what the running work wrote, an exit elsewhere writes
// nothing that still waits. Each case runs in a child process whose
// descriptors 1 and 2 go to files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tirva_held_trace.h"

namespace {

struct ChildOutput {
  std::string out, err;
  int status;
};

std::string heldFileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs body in a child whose standard output goes to out.txt and whose
// standard error goes to err.txt, or to out.txt too when shared.
ChildOutput runInChild(bool shared, const std::function<void()>& body) {
  std::fflush(stdout);
  std::cout.flush();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = shared ? out : open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    body();
    std::cout.flush();
    std::exit(0);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  ChildOutput w{heldFileText("out.txt"), shared ? std::string() : heldFileText("err.txt"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  std::remove("out.txt");
  std::remove("err.txt");
  return w;
}

// Writes `text` on the standard output with the iostreams (flushed: the
// order on one file is then the order written) and `other` on the
// standard error with the C streams.
void writeOnBoth(const char* text, const char* other) {
  std::cout << text << std::flush;
  std::fprintf(stderr, "%s", other);
}

TEST(HeldTrace, HeldOutputAppearsWhereItIsWrittenOut) {
  const auto run = [] {
    writeOnBoth("1", "a");
    const size_t later = tirva_holdTrace([] {
      writeOnBoth("3", "c");
      std::cerr << "d";
    });
    const size_t dropped = tirva_holdTrace([] { writeOnBoth("x", "y"); });
    writeOnBoth("2", "b");
    tirva_writeHeldTrace(later);
    tirva_writeHeldTrace(later);  // once only
    tirva_dropHeldTrace(dropped);
    tirva_writeHeldTrace(dropped);
    writeOnBoth("4", "e");
  };
  const ChildOutput apart = runInChild(false, run);
  EXPECT_EQ(apart.status, 0);
  EXPECT_EQ(apart.out, "1234");
  EXPECT_EQ(apart.err, "abcde");
  // One file for both: each piece lands in the order the work wrote it.
  const ChildOutput shared = runInChild(true, run);
  EXPECT_EQ(shared.status, 0);
  EXPECT_EQ(shared.out, "1a2b3cd4e");
}

TEST(HeldTrace, AnExitInsideAHoldWritesWhatWaitsAndWhatTheWorkWrote) {
  const struct {
    bool shared;
    const char* out;
    const char* err;
  } cases[] = {{false, "0AB", "waiting\nending\n"}, {true, "0waiting\nAending\nB", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shared ? "one file" : "two files");
    const ChildOutput w = runInChild(c.shared, [] {
      std::cout << "0" << std::flush;
      tirva_holdTrace([] {
        std::cerr << "waiting\n";
        std::cout << "A" << std::flush;
      });
      tirva_holdTrace([] {
        std::cerr << "ending\n";
        std::cout << "B" << std::flush;
        std::exit(7);
      });
    });
    EXPECT_EQ(w.status, 7);
    EXPECT_EQ(w.out, c.out);
    EXPECT_EQ(w.err, c.err);
  }
}

TEST(HeldTrace, AnExitOutsideAHoldLeavesWhatStillWaitsUnwritten) {
  const ChildOutput w = runInChild(false, [] {
    tirva_holdTrace([] { writeOnBoth("never", "never"); });
    writeOnBoth("1", "a");
    std::exit(5);
  });
  EXPECT_EQ(w.status, 5);
  EXPECT_EQ(w.out, "1");
  EXPECT_EQ(w.err, "a");
}

}  // namespace

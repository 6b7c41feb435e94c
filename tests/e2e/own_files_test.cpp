// The files thermrun names itself (the bench files it makes at start-up,
// the detection's bench and its trajectory graphs) are written in its
// folder only: whatever stands at such a name, a symbolic link to a file
// outside, a link to a file that is not there or a second name of a file
// outside, is replaced by a new file, and the file outside stays as it was
// (or is not made).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t lineCount(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

std::string tail(const std::string& text) { return text.substr(text.size() > 3000 ? text.size() - 3000 : 0); }

TEST(OwnFiles, WhatStandsAtANameTheApplicationWritesIsReplacedAndNothingOutsideChanges) {
  for (const char* dir : {"obs", "inp"})
    fs::copy(fs::path(THERM_EXAMPLE_DIR) / dir, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directory("disp");
  // The detection writes one graph a tracked trajectory: the names past
  // those it writes are removed.
  const std::vector<std::string> names = {"bench1.bmk", "itmsbench.bmk", "cycbench.bmk",
                                          "htraj0.dot", "htraj1.dot",    "htraj2.dot"};
  enum Kind { LINK, DANGLING_LINK, SECOND_NAME };
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {{"a link to a file outside", LINK},
               {"a link to a file outside that is not there", DANGLING_LINK},
               {"a second name of a file outside", SECOND_NAME}};
  const fs::path outside = fs::absolute("outside");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(outside);
    fs::create_directory(outside);
    for (const std::string& n : names) {
      const fs::path target = outside / n;
      fs::remove(n);
      if (c.kind != DANGLING_LINK) writeFile(target.string(), "outside " + n + "\n");
      if (c.kind == SECOND_NAME)
        fs::create_hard_link(target, n);
      else
        fs::create_symlink(target, n);
    }
    ProgramRun r = runMerged(THERMRUN_PATH, {"stuck_on.dat", "stuck_on.dat"}, "init\ndetect 40 fault1 3\nquit\n");
    EXPECT_EQ(r.status, 0) << tail(r.out);
    EXPECT_TRUE(contains(r.out, "Diagnosis completed\n")) << tail(r.out);
    for (const std::string& n : names) {
      SCOPED_TRACE(n);
      const fs::path target = outside / n;
      if (c.kind == DANGLING_LINK)
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
      else
        EXPECT_EQ(readFile(target.string()), "outside " + n + "\n");
      const fs::file_status here = fs::symlink_status(n);
      EXPECT_TRUE(!fs::exists(here) || fs::is_regular_file(here));
      if (fs::exists(here)) {
        EXPECT_EQ(fs::hard_link_count(n), 1u);
      }
    }
    // What the run wrote is in its folder.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("bench1.bmk")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("itmsbench.bmk")));
    EXPECT_EQ(lineCount(readFile("cycbench.bmk")), 40u);
    EXPECT_EQ(readFile("htraj0.dot").rfind("digraph", 0), 0u);
  }
}

// A name the application cannot make its file at (a folder stands there)
// is reported with the name and the reason, and no file is written through
// it.
TEST(OwnFiles, AFolderAtTheBenchNameIsReported) {
  fs::create_directory("cycbench.bmk");
  fs::create_directory("bench1.bmk");
  for (const char* dir : {"obs", "inp"})
    fs::copy(fs::path(THERM_EXAMPLE_DIR) / dir, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directory("disp");
  ProgramRun r = runMerged(THERMRUN_PATH, {"stuck_on.dat", "stuck_on.dat"}, "init\ndetect 5 fault1 3\nquit\n");
  EXPECT_TRUE(contains(r.out, "Can't create the bench file bench1.bmk: a folder stands at that name !\n"))
      << tail(r.out);
  EXPECT_TRUE(contains(r.out, "cycbench.bmk: a folder stands at that name\n")) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "Cannot create cycle benchmark file...\n")) << tail(r.out);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::is_empty("cycbench.bmk"));
}

}  // namespace

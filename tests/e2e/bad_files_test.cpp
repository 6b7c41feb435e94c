// thermrun on files it must not trust: measure lines holding values that are
// not finite numbers, files without line ends, scenario dates that are not
// times or fall between whole times, outputs named onto its inputs and a
// display file that cannot be written. Every run ends by itself, names the
// file and line at fault, and loses neither an input nor the rows it
// computed.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "example_data.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The part of text from the line start to the next line that begins with
// next ("" when start is missing).
std::string between(const std::string& text, const std::string& start, const std::string& next) {
  size_t from = text.find(start);
  if (from == std::string::npos) return "";
  size_t to = text.find("\n" + next, from);
  return text.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

TEST(ThermrunBadData, ARefusedMeasureStopsTheDetectionAndKeepsTheRowsMade) {
  struct Case {
    int line;  // line of the measure file replaced (line k + 1 holds step k)
    const char* value;
  } cases[] = {
      {5, "nan"}, {5, "inf"}, {5, "-1e999"}, {5, "1.5abc"}, {5, "0,5"}, {1, "NaN"},
      // Finite, but beyond what the model can sum and multiply.
      {5, "1.7976931348623157e308"}, {5, "-2e150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " on line " + std::to_string(c.line));
    copyExample();
    std::vector<std::string> lines = linesOf(readFile("obs/nominal.dat"));
    lines[c.line - 1] = std::string(c.value) + "\t" + std::to_string(c.line - 1);
    std::string bad;
    for (const std::string& l : lines) bad += l + "\n";
    writeFile("obs/bad.dat", bad);
    ProgramRun r = runProgram(THERMRUN_PATH, {"bad.dat", "d.dat"}, "init\ndetect 10 fault1 3\nquit\n");
    // The failed init, or the run stopped for want of data, fails the session.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, std::string("Wrong value ") + c.value + " in file obs/bad.dat, line " +
                                    std::to_string(c.line) +
                                    " (expecting a finite number of magnitude at most 1e+150) !\n"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "quit\nLeaving thermrun.\n")) << r.err;
    std::vector<std::string> rows = linesOf(readFile("disp/d.dat"));
    if (c.line == 1) {
      EXPECT_TRUE(contains(r.err, "  Initializations failed.\n"));
      EXPECT_TRUE(contains(r.err, "Please initialize first !\n"));
    } else {
      // The steps before the bad line were made and written.
      int time = c.line - 1;
      EXPECT_TRUE(contains(r.err, "The run stops at time " + std::to_string(time))) << r.err;
      ASSERT_EQ(rows.size(), static_cast<size_t>(time));
      for (const std::string& row : rows) EXPECT_FALSE(row.empty());
      EXPECT_FALSE(contains(readFile("disp/d.dat"), "nan"));
    }
  }
}

TEST(ThermrunBadData, AFileWithoutLineEndsIsRefusedWithoutGrowingTheProgram) {
  copyExample();
  // Regular files of 4 GB of NUL bytes (sparse: they take no room), and no
  // line end: read whole, they would grow the program past any bound.
  for (const char* name : {"obs/zero.dat", "inp/zero.scn"}) {
    writeFile(name, "");
    ASSERT_EQ(truncate(name, 4LL << 30), 0) << name;
  }
  const std::string bound = " is too long (more than 1048576 characters) !\n";
  struct Case {
    std::vector<std::string> args;
    const char* message;
    bool inited;
  } cases[] = {
      {{"zero.dat", "d.dat"}, "Line 1 of file obs/zero.dat", false},
      {{"nominal.dat", "d.dat", "zero.scn"}, "Scheduler::loadScenario --> line 1 of inp/zero.scn", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Before the bound a run read the whole file as one line; timeout
    // turns that into a failure.
    std::vector<std::string> args = {"-s", "KILL", "20", THERMRUN_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramRun r = runProgram("/usr/bin/timeout", args, "init\nsimul 3 multi\nquit\n");
    EXPECT_EQ(r.status, c.inited ? 0 : 1) << r.err;
    EXPECT_TRUE(contains(r.err, c.message + bound)) << r.err;
    EXPECT_EQ(contains(r.err, "  Initializations done.\n"), c.inited);
    EXPECT_TRUE(contains(r.err, "Leaving thermrun.\n"));
  }
  // The largest program run here stayed below a gigabyte (ru_maxrss counts
  // kilobytes); an unbounded line grows by the size of the file read.
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 1024L * 1024L);
}

TEST(ThermrunScenario, ATimeStepOfATenthFiresEventsAtTheirStepsAndRefusesBadDates) {
  copyExample();
  // A date that is not a time fails the init; nothing is run.
  for (const char* date : {"nan", "-0.2"}) {
    SCOPED_TRACE(date);
    writeFile("inp/tenth.scn", std::string("0.3 Command room.cmdin=open\n") + date + " Command room.cmdin=close\n");
    ProgramRun r =
        runProgram(THERMRUN_TS01_PATH, {"nominal.dat", "d.dat", "tenth.scn"}, "init\nsimul 1 multi\nquit\n");
    EXPECT_TRUE(contains(r.err, std::string("Scheduler::loadScenario --> line 2 of inp/tenth.scn: wrong date ") +
                                    date + " (expecting a finite time of at least 0) !\nsimul 1 multi\nPlease initialize first !\n"))
        << r.err;
  }
  writeFile("inp/tenth.scn",
            "0.3 Command room.cmdin=open\n"
            "0.7 Command room.cmdin=close\n");
  ProgramRun r = runProgram(THERMRUN_TS01_PATH, {"nominal.dat", "d.dat", "tenth.scn"}, "init\nsimul 1 multi\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The prediction names each command it applies on a line of its own, in
  // the step whose time the event is dated at, and in no other.
  size_t applied = 0;
  for (const std::string& line : linesOf(r.err)) applied += line.rfind("room.cmdin=", 0) == 0;
  EXPECT_EQ(applied, 2u);
  EXPECT_TRUE(contains(between(r.err, "-- time = 0.3 ", "-- time"), "\nroom.cmdin=open\n")) << r.err;
  EXPECT_TRUE(contains(between(r.err, "-- time = 0.7 ", "-- time"), "\nroom.cmdin=close\n")) << r.err;
  EXPECT_TRUE(contains(r.out, "room.mode=closed --------> room.mode=open"));
  EXPECT_TRUE(contains(r.out, "room.mode=open --------> room.mode=closed"));
}

// A scenario file that cannot be opened fails the init as a missing input
// does: no run goes without the events it was given. A later init with the
// file there runs with them.
TEST(ThermrunScenario, AScenarioFileThatCannotBeOpenedFailsTheInit) {
  copyExample();
  ProgramRun r = runProgram(THERMRUN_PATH, {"room.dat", "d.dat", "absent.scn"},
                            "init\nsimul 2\nsystem cp inp/room.scn inp/absent.scn\ninit\nquit\n");
  // The failed init fails the session, though the later one went through.
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(contains(r.err, "init\nCan't open file inp/absent.scn\nsimul 2\nPlease initialize first !\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err, "  Initializations done.\n")) << r.err;
  EXPECT_TRUE(contains(r.err, "event date: 30\n")) << r.err;
}

TEST(ThermrunOutputs, AnOutputThatIsAnInputEndsTheStartUpAndTheInputIsKept) {
  copyExample();
  const std::string measures = readFile("obs/nominal.dat");
  const std::string scenario = readFile("inp/room.scn");
  ASSERT_EQ(link("obs/nominal.dat", "disp/linked.dat"), 0);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"nominal.dat", "../obs/nominal.dat"},
       "Display file name ../obs/nominal.dat refused: a data file is named inside disp/ (no '/', no '..') !\n"},
      {{"nominal.dat", "linked.dat"}, "Display file disp/linked.dat is the same file as obs/nominal.dat: refused !\n"},
      {{"nominal.dat", "d.dat", "room.scn", "obs/nominal.dat"},
       "Mode file name obs/nominal.dat refused: a data file is named inside disp/ (no '/', no '..') !\n"},
      {{"nominal.dat", "d.dat", "room.scn", "linked.dat"},
       "Mode file disp/linked.dat is the same file as obs/nominal.dat: refused !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ProgramRun r = runProgram(THERMRUN_PATH, c.args, "init\nsimul 5 multi\nquit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(contains(r.err, "Leaving thermrun.")) << r.err;
    EXPECT_EQ(readFile("obs/nominal.dat"), measures);
    EXPECT_EQ(readFile("inp/room.scn"), scenario);
  }
}

// A display file that cannot take its rows is reported when it is closed:
// the program's files may not grow (a file-size limit of 0, whose signal is
// ignored, fails every write to a file), while its output streams go
// through a pipe, which the limit does not bound.
TEST(ThermrunOutputs, ADisplayFileThatCannotBeWrittenIsReportedAndTheStatusIsOne) {
  copyExample();
  for (const char* input : {"init\nsimul 5 multi\nquit\n", "init\nquit\n"}) {
    SCOPED_TRACE(input);
    ProgramRun r = runProgram("/bin/bash",
                              {"-c", "set -o pipefail; (ulimit -f 0 && trap '' XFSZ && exec \"$0\" \"$@\") 2>&1 | cat",
                               THERMRUN_PATH, "nominal.dat", "full.dat"},
                              input);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Can't write display file disp/full.dat: File too large !\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Leaving thermrun.\n"));
  }
}

}  // namespace

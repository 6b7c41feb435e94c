// A door's scenario run whole, through a model compiled by tirva: two
// commands dated within one time step reach the door one cycle apart, in
// the order of their dates; a scenario holding a line that cannot be
// applied is refused by init, which names the file, the line and what is
// wrong, and no run follows. Two doors: lines of one date all apply; run
// without the scenario word, init warns that no command is ever given.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "output_text.h"
#include "run_program.h"

namespace {

// The door's rows 0 to 8 with u = 1 at every step, the door closed at
// first and open at the steps given: q = u while open, else 0; l(k) =
// l(k - 1) + q(k - 1) from l(0) = 0. A row holds the bounds of q, then of l.
std::vector<std::string> doorRows(const std::vector<int>& openSteps) {
  std::vector<std::string> rows;
  double l = 0.0, qPrev = 0.0;
  for (int k = 0; k <= 8; ++k) {
    bool open = false;
    for (int s : openSteps) open = open || s == k;
    double q = open ? 1.0 : 0.0;
    if (k > 0) l += qPrev;
    std::ostringstream row;
    row << q << " " << q << " " << l << " " << l << " ";
    rows.push_back(row.str());
    qPrev = q;
  }
  return rows;
}

class DoorScenario : public CompileCommand {
 protected:
  void SetUp() override {
    CompileCommand::SetUp();
    buildModel("doors", {"doors.mdl", "door.def", "latch.def"});
    if (HasFatalFailure()) return;
    writeFile("inp/u.dat", "1\n1\n1\n1\n1\n1\n1\n1\n1\n");
    writeFile("obs/q.dat", "0\n0\n0\n0\n0\n0\n0\n0\n0\n");
  }
  ProgramRun run(const std::string& scenario, const std::string& input) {
    writeFile("inp/cmd.scn", scenario);
    return runProgram("bin/doors_xe", {"u.dat", "q.dat", "d.dat", "cmd.scn"}, input);
  }
};

// A command applied at the cycle at time k shows in the row of step k + 1.
// Opened at 3 and closed at 4, the door is open in row 4 alone; closed at
// 3 (it is closed already) and opened at 4, it is open from row 5 on. Both
// commands applied at 3 together admitted no state: the door stayed shut.
TEST_F(DoorScenario, TwoCommandsOfOneCycleTakeEffectInTheOrderOfTheirDates) {
  if (HasFatalFailure()) return;
  struct Case {
    const char* scenario;
    const char* moved;
    std::vector<int> openSteps;
  } cases[] = {
      {"2.2 Command dr.cmd=open\n2.6 Command dr.cmd=close\n", "dr.cmd=close", {4}},
      {"2.2 Command dr.cmd=close\n2.6 Command dr.cmd=open\n", "dr.cmd=open", {5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    ProgramRun r = run(c.scenario, "init\nsimul 8\nquit\n");
    ASSERT_EQ(r.status, 0) << tail(r.err);
    EXPECT_FALSE(contains(r.err, "no valid state found")) << tail(r.err);
    EXPECT_TRUE(contains(r.err,
                         "[Scheduler] --> the commands dated 2.6 interfere with those applied at 3: moved to 4\n"))
        << tail(r.err);
    // The moved command is applied by the cycle at time 4.
    std::string::size_type at4 = r.err.find("-- time = 4 ");
    std::string::size_type at5 = r.err.find("-- time = 5 ");
    ASSERT_NE(at4, std::string::npos);
    EXPECT_NE(r.err.substr(at4, at5 - at4).find("\n" + std::string(c.moved) + "\n"), std::string::npos)
        << r.err.substr(at4, at5 - at4);
    EXPECT_EQ(lines(readFile("disp/d.dat")), doorRows(c.openSteps));
  }
}

// Every kind of line that cannot be applied, as the second line of the
// file: init fails with the file, the line and the reason, and the run
// that follows finds nothing initialised.
TEST_F(DoorScenario, ALineThatCannotBeAppliedFailsTheInit) {
  if (HasFatalFailure()) return;
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"3 Command door.cmd=open", "no instance is displayed as door in door.cmd=open"},
      {"3 Command D1.cmd=open", "D1 is the model name of the instance displayed as dr: write dr.cmd=open"},
      {"3 Command dr.cmd=opened", "dr.cmd has no value opened (its values: none, open, close)"},
      {"3 Command dr.cmnd=open", "instance dr has no variable cmnd"},
      {"3 Command lt.set=on", "lt.set is an exogenous command: the model does not take it from a scenario"},
      {"3.5.1 Command dr.cmd=close", "wrong date 3.5.1 (expecting a finite time of at least 0)"},
      {"three Command dr.cmd=close", "wrong date three (expecting a finite time of at least 0)"},
      {"3", "no event kind after the date 3"},
      {"3 Command dr.cmd", "dr.cmd is not of the form <instance>.<variable>=<value>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramRun r = run(std::string("1 Command dr.cmd=open\n") + c.line + "\n5 Command dr.cmd=close\n",
                       "init\nsimul 4\nquit\n");
    EXPECT_TRUE(contains(r.err, std::string("Scheduler::loadScenario --> line 2 of inp/cmd.scn: ") + c.reason +
                                    " !\nsimul 4\nPlease initialize first !\n"))
        << tail(r.err);
    EXPECT_FALSE(contains(r.err, "Initializations done")) << tail(r.err);
    EXPECT_FALSE(contains(r.err, "-- time = 1 ")) << tail(r.err);
  }
}

}  // namespace

namespace {

// Two doors of the door model, dr and dr2, each on a draught u = 1 and
// commanded by the scenario alone: D2 is bound after D1, and the latch
// watches D1.
class TwoDoorScenario : public CompileCommand {
 protected:
  void SetUp() override {
    CompileCommand::SetUp();
    const std::string models = MODELS_DIR;
    for (const char* f : {"door.def", "latch.def"})
      std::filesystem::copy_file(models + "/doors/" + f, f, std::filesystem::copy_options::overwrite_existing);
    writeFile("twodoors.mdl",
              "uses door, latch;\n<door> D1;\n<door> D2;\n<latch> L1;\n"
              "D1(dr, NULL, NULL);\nD2(dr2, NULL, NULL);\nL1(lt, NULL, NULL, D1);\n");
    ProgramRun r = tirvaOn(tirvadir_, {"twodoors.mdl"}, "compile\nquit\n");
    ASSERT_NE(r.out.find("Application \"twodoors\" compiled.\n"), std::string::npos) << r.out << r.err;
    buildFromScript("twodoors.build");
    for (const char* d : {"inp", "obs", "disp"}) std::filesystem::create_directory(d);
    std::string inputs, measures;
    for (int k = 0; k <= 9; ++k) inputs += "1 1\n", measures += "0 0\n";
    writeFile("inp/u.dat", inputs);
    writeFile("obs/q.dat", measures);
  }
  ProgramRun run(const std::string& scenario) {
    writeFile("inp/cmd.scn", scenario);
    return runProgram("bin/twodoors_xe", {"u.dat", "q.dat", "d.dat", "cmd.scn"}, "init\nsimul 8\nquit\n");
  }
};

// Each door's rows as doorRows gives them, side by side in the display
// order of the application (dr2's displays first, then dr's).
std::vector<std::string> twoDoorRows(const std::vector<int>& dr, const std::vector<int>& dr2) {
  std::vector<std::string> first = doorRows(dr2), second = doorRows(dr), rows;
  for (size_t k = 0; k < first.size(); ++k) rows.push_back(first[k] + second[k]);
  return rows;
}

// Every kind of scenario line that passes the reader: lines of one date
// each apply, the later of two that interfere moves to the next cycle, a
// command given twice is given once, an observation beside a command
// leaves the command; lines that no run could apply fail init with the
// file, the line and the reason, and no step runs.
TEST_F(TwoDoorScenario, EveryLineIsAppliedOrRefusedWithItsReason) {
  if (HasFatalFailure()) return;
  const std::vector<int> from4 = {4, 5, 6, 7, 8};
  const std::string refused = "Scheduler::loadScenario --> line 2 of inp/cmd.scn: ";
  struct Case {
    const char* what;
    std::string scenario;
    std::string says;        // in the standard error stream ("" for nothing to find)
    bool applied;            // false: init refuses the file
    std::vector<int> dr, dr2;  // the steps at which each door is open
  } cases[] = {
      {"two instances at one date", "3 Command dr.cmd=open\n3 Command dr2.cmd=open\n", "", true, from4, from4},
      {"the same two on one line", "3 Command dr.cmd=open dr2.cmd=open\n", "", true, from4, from4},
      {"the same two a little apart", "2.99 Command dr.cmd=open\n3 Command dr2.cmd=open\n", "", true, from4,
       from4},
      {"open then close at one date", "3 Command dr.cmd=open\n3 Command dr.cmd=close\n",
       "[Scheduler] --> the commands dated 3 interfere with those applied at 3: moved to 4\n", true, {4}, {}},
      {"a command given twice", "3 Command dr.cmd=open\n3 Command dr.cmd=open\n3 Command dr.cmd=open\n", "", true,
       from4, {}},
      {"a command, then an observation of that date", "3 Command dr.cmd=open\n3 Observation dr2.v=closed\n", "",
       true, from4, {}},
      {"an observation, then a command of that date", "3 Observation dr2.v=closed\n3 Command dr.cmd=open\n", "",
       true, from4, {}},
      {"no kind word", "1 Command dr2.cmd=open\n5 dr.cmd=open\n",
       refused + "wrong event kind dr.cmd=open (expecting Command or Observation) !\n", false, {}, {}},
      {"the kind word in another case", "1 Command dr2.cmd=open\n5 command dr.cmd=open\n",
       refused + "wrong event kind command (expecting Command or Observation) !\n", false, {}, {}},
      {"both values of a command on one line", "1 Command dr2.cmd=open\n5 Command dr.cmd=open dr.cmd=close\n",
       refused + "dr.cmd=open and dr.cmd=close give dr.cmd two values on one line !\n", false, {}, {}},
      {"a mode after Command", "1 Command dr2.cmd=open\n5 Command dr.v=open\n",
       refused + "dr.v is a Mode variable, not a command: a Command line gives values of command variables "
                 "(dr.v=open) !\n",
       false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun r = run(c.scenario);
    EXPECT_TRUE(contains(r.err, c.says)) << c.says << "\n----\n" << tail(r.err);
    EXPECT_FALSE(contains(r.err, "no valid state found")) << tail(r.err);
    if (c.applied) {
      EXPECT_EQ(r.status, 0) << tail(r.err);
      EXPECT_EQ(lines(readFile("disp/d.dat")), twoDoorRows(c.dr, c.dr2));
    } else {
      EXPECT_EQ(r.status, 1) << tail(r.err);
      EXPECT_FALSE(contains(r.err, "Initializations done")) << tail(r.err);
      EXPECT_FALSE(contains(r.err, "-- time = 1 ")) << tail(r.err);
    }
  }
}

// Run without its scenario word the model takes no command: init warns,
// counting the doors' two commands and not the latch's exogenous one, and
// both doors stay closed. With the scenario word there is no warning.
TEST_F(TwoDoorScenario, WithoutTheScenarioWordInitWarnsThatNoCommandIsGiven) {
  if (HasFatalFailure()) return;
  const std::string warning =
      "Warning : no scenario file given: the commands of 2 command inputs stay at their first value !\n";
  ProgramRun bare = runProgram("bin/twodoors_xe", {"u.dat", "q.dat", "d.dat"}, "init\nsimul 8\nquit\n");
  EXPECT_EQ(bare.status, 0) << tail(bare.err);
  const std::string::size_type warned = bare.err.find(warning);
  ASSERT_NE(warned, std::string::npos) << tail(bare.err);
  EXPECT_LT(warned, bare.err.find("  Initializations done.")) << tail(bare.err);
  EXPECT_EQ(bare.err.find(warning, warned + 1), std::string::npos) << "warned twice";
  EXPECT_EQ(lines(readFile("disp/d.dat")), twoDoorRows({}, {}));

  ProgramRun given = run("3 Command dr.cmd=open\n");
  EXPECT_EQ(given.status, 0) << tail(given.err);
  EXPECT_FALSE(contains(given.err, "no scenario file given")) << tail(given.err);
  EXPECT_EQ(lines(readFile("disp/d.dat")), twoDoorRows({4, 5, 6, 7, 8}, {}));
}

}  // namespace

// The example executable as a user meets it: start-up with its data-file
// arguments, the help, comment and unknown lines, print, gnuplot, the shell
// escape, the debug mode, quit and the end of the input; the run commands
// on a copy of the example's data files (init, simul, detect, disc).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "example_data.h"
#include "run_program.h"

namespace {

const std::vector<std::string> FILES = {"m.dat", "d.dat"};

ProgramRun thermrun(const std::string& input, const std::vector<std::string>& args = FILES,
                    const std::string& extraPath = "") {
  return runProgram(THERMRUN_PATH, args, input, extraPath);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The part of the standard error stream after the echo of line.
std::string after(const std::string& err, const std::string& line) {
  size_t at = err.find(line + "\n");
  return at == std::string::npos ? "" : err.substr(at + line.size() + 1);
}

TEST(ThermrunStartUp, TakesTheMeasureAndDisplayFilesAndLeavesOnQuit) {
  ProgramRun r = thermrun("quit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("appliName: therm\n", 0), 0u) << r.out;
  EXPECT_TRUE(contains(r.out, "model successfully loaded.\n"));
  EXPECT_TRUE(contains(r.out, "m.dat\nd.dat\nno mode files\n"));
  EXPECT_TRUE(contains(r.err, "inputs: 0\n"));
  EXPECT_TRUE(contains(r.err,
                       "Ready for executing thermrun with time step = 1;\n"
                       "Execution parameters: m.dat, d.dat;\n"));
  EXPECT_TRUE(endsWith(r.err, "\nquit\nLeaving thermrun.\n")) << r.err;
}

TEST(ThermrunStartUp, ScenarioAndModeFiles) {
  ProgramRun r = thermrun("q\n", {"m.dat", "d.dat", "sc.txt", "modes.txt", "ignored"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.err, "scenario file: inp/sc.txt\n"));
  EXPECT_TRUE(contains(r.out, "mode file: disp/modes.txt\n"));
  EXPECT_TRUE(contains(r.err, "Unexpected parameter ignored\n"));
  EXPECT_TRUE(contains(r.err, "Execution parameters: m.dat, d.dat, sc.txt, modes.txt;\n"));
}

TEST(ThermrunStartUp, AMissingDataFileEndsTheProgramWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "Not enough parameters (expecting measure file) !\n"},
      {{"m.dat"}, "Not enough parameters (expecting display file) !\n"},
  };
  for (const Case& c : cases) {
    ProgramRun r = thermrun("quit\n", c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(contains(r.err, "Leaving")) << r.err;
  }
}

TEST(ThermrunShell, HelpListsTheFourteenCommands) {
  ProgramRun r = thermrun("help\nquit\n");
  EXPECT_EQ(after(r.err, "help"),
            "quit        Quit exec.\n"
            "q           Shortcut to quit.\n"
            "help        Get Help.\n"
            "#           Comment line.\n"
            "detect      Prediction and default detection.\n"
            "gnuplot     Display results.\n"
            "gp          Shortcut to gnuplot.\n"
            "init        Run initializations.\n"
            "print       Print data structures.\n"
            "p           Shortcut to print.\n"
            "simul       Simulation.\n"
            "disc        Run discrete only models.\n"
            "system      Issue a shell command.\n"
            "debug       Debug mode.\n"
            "quit\nLeaving thermrun.\n");
}

TEST(ThermrunShell, HelpOfAPrefixAndOfNoCommand) {
  ProgramRun r = thermrun("help si\nhelp z\nquit\n");
  EXPECT_EQ(after(r.err, "help si"),
            "simul       Simulation.\n"
            "help z\n"
            "No commands match `z'.  Possibilities are:\n"
            "quit        q           help        #           detect      gnuplot     \n"
            "gp          init        print       p           simul       disc        \n"
            "system      debug       \n"
            "quit\nLeaving thermrun.\n");
}

TEST(ThermrunShell, CommentsBlankLinesAndUnknownCommands) {
  ProgramRun r = thermrun("#\n# help\n    \n\nfoo bar\nHELP\nquit\n");
  EXPECT_EQ(after(r.err, "Execution parameters: m.dat, d.dat;"),
            "#\n# help\n    \n"
            "foo bar\nfoo: Unknown Tirva executer subcommand.\n"
            "HELP\nHELP: Unknown Tirva executer subcommand.\n"
            "quit\nLeaving thermrun.\n");
}

TEST(ThermrunShell, TheEndOfTheInputEndsTheProgramAsQuit) {
  for (const char* input : {"", "help si\n", "help si", "debug\nhelp\n"}) {
    ProgramRun r = thermrun(input);
    EXPECT_EQ(r.status, 0) << input;
    EXPECT_TRUE(endsWith(r.err, "\nLeaving thermrun.\n")) << input;
  }
}

TEST(ThermrunShell, DebugModeReadsLinesUntilExit) {
  ProgramRun r = thermrun("debug\nhelp si\nquit\nx\nhelp si\nquit\n");
  // Inside the debug mode help looks among the debug mode's own commands,
  // and quit does not end it.
  EXPECT_EQ(r.status, 0);
  std::string tail = after(r.err, "debug");
  EXPECT_EQ(tail,
            "No commands match `si'.  Possibilities are:\n"
            "exit        x           help        print       p           \n"
            "help si\nsimul       Simulation.\nquit\nLeaving thermrun.\n");
}

TEST(ThermrunShell, SystemRunsTheCommand) {
  ProgramRun r = thermrun("system echo made by system > sys.txt\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile("sys.txt"), "made by system\n");
}

TEST(ThermrunPrint, EachKeyShowsItsPart) {
  struct Case {
    const char* line;
    const char* err;  // expected at the start of the text after the echo
  } cases[] = {
      {"print", "Missing argument for print.\n"},
      {"print nothing", "Can't print nothing\n"},
      {"print dictionary", "Dictionary:\n"},
      {"print conditions", "Conditions:\n"},
      {"p space", "Current space:\n"},
      {"print inputs", "No inputs.\n"},
      {"print discrete", "Displays:\n"},
      {"print measures", "Measure:\n"},
      {"print influences", "Influences:\n"},
      {"print graph", "Causal graph:\n"},
      {"print update", "Updating sequence: "},
      {"print global", "Global constraints variables:\n"},
      {"print init", "Initializations:\n"},
      {"print co nothing", "Warning.\n  ...component doesn't exist.\n"},
  };
  for (const Case& c : cases) {
    ProgramRun r = thermrun(std::string(c.line) + "\nquit\n");
    EXPECT_EQ(after(r.err, c.line).rfind(c.err, 0), 0u) << c.line << "\n" << r.err;
  }
}

TEST(ThermrunPrint, ComponentsAtomsAndClausesOfTheRegistry) {
  ProgramRun all = thermrun("print comp\nquit\n");
  ProgramRun one = thermrun("print co thermostat\nquit\n");
  ProgramRun atoms = thermrun("print atoms\nquit\n");
  ProgramRun clauses = thermrun("print clauses\nquit\n");
  ProgramRun bare = thermrun("quit\n");
  EXPECT_TRUE(contains(all.out, "therm -- thermostat\nroom -- room\n\n"));
  EXPECT_TRUE(contains(one.out, "Comp : thermostat\n"));
  EXPECT_FALSE(contains(one.out, "Comp : room\n"));
  EXPECT_TRUE(contains(atoms.out, "thermostat.mode=on"));
  EXPECT_GT(clauses.out.size(), bare.out.size());
}

TEST(ThermrunGnuplot, RunsThePlottingProgramOnTheFirstWord) {
  // A stand-in plotting program that records its arguments.
  mkdir("bin", 0755);
  writeFile("bin/gnuplot", "#!/bin/sh\necho \"[$*]\" >> gnuplot_calls.txt\n");
  chmod("bin/gnuplot", 0755);
  std::string longName(100, 'g');
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Each word names a command file of the application's folder.
  for (const std::string& f : {std::string("plot.gp"), std::string("a"), longName, std::string("x;touch${IFS}f"),
                               std::string("'q'$(touch${IFS}g)")})
    writeFile(f, "plot 1\n");
  // No shell reads the word: its shell text reaches the program as it is.
  ProgramRun r = thermrun("gnuplot plot.gp\ngp a b\ngp " + longName +
                              "\ngp x;touch${IFS}f\ngp 'q'$(touch${IFS}g)\nquit\n",
                          FILES, std::string(cwd) + "/bin");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile("gnuplot_calls.txt"), "[plot.gp]\n[a]\n[" + longName +
                                               "]\n[x;touch${IFS}f]\n['q'$(touch${IFS}g)]\n");
  EXPECT_FALSE(contains(r.err, "Gnuplot failed")) << r.err;
  EXPECT_NE(access("f", F_OK), 0) << "the shell text ran";
  EXPECT_NE(access("g", F_OK), 0) << "the shell text ran";
}

TEST(ThermrunGnuplot, APlottingProgramThatFailsIsReported) {
  mkdir("bin", 0755);
  writeFile("bin/gnuplot", "#!/bin/sh\nexit 3\n");
  chmod("bin/gnuplot", 0755);
  writeFile("plot.gp", "plot 1\n");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ProgramRun r = thermrun("gnuplot plot.gp\nhelp si\nquit\n", FILES, std::string(cwd) + "/bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after(r.err, "gnuplot plot.gp"),
            "Gnuplot failedhelp si\nsimul       Simulation.\nquit\nLeaving thermrun.\n");
}

// ---- Runs on the example's data ------------------------------------------

namespace fs = std::filesystem;


const std::vector<std::string> NOMINAL = {"nominal.dat", "nominal.dat"};

ProgramRun runOnData(const std::string& input, const std::vector<std::string>& args = NOMINAL,
                     const char* program = THERMRUN_PATH) {
  copyExample();
  return runProgram(program, args, input);
}

std::vector<std::vector<double> > numberLines(const std::string& file) {
  std::vector<std::vector<double> > rows;
  std::istringstream in(readFile(file));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    double v;
    while (fields >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The measures of room.xd in a measure file, one per time step from 0.
std::vector<double> measuresOf(const std::string& file) {
  std::vector<double> m;
  for (const std::vector<double>& row : numberLines(file)) m.push_back(row.at(0));
  return m;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A display row holds, for every trajectory, the bounds of room.xd and of
// room.x: four numbers per trajectory.
constexpr size_t PER_TRAJ = 4;

bool sameMeasure(double shown, double measured) { return std::fabs(shown - measured) < 1e-5; }

TEST(ThermrunInit, ReportsItsFilesAndWritesTheInitialDisplays) {
  ProgramRun r = runOnData("init\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "inputfile : \nmeasure file is ok\ndisplay file is ok\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "measures: 0.211899 \n"));
  EXPECT_TRUE(contains(r.out, "scenarFIle: \n"));
  EXPECT_TRUE(contains(r.err, "init\n-- time = 0 --------------------------\n"));
  EXPECT_TRUE(contains(r.err, "  Initializations done.\n"));
  // xd starts at its first measure, x at its initial value.
  EXPECT_EQ(readFile("disp/nominal.dat"), "0.211899 0.211899 4 4 \n");
}

TEST(ThermrunInit, ArgumentErrorsStopInitAndAFurtherWordIsOnlyReported) {
  struct Case {
    const char* line;
    const char* message;
    bool inited;
  } cases[] = {
      {"init foo", "Unknown parameter foo (expecting noglob) !\n", false},
      {"init xnoglobx", "-- time = 0 --------------------------\nglobal: 0\n", true},
      {"init noglob x", "Accumulation time should be a number !\n", false},
      {"init 5abc", "Accumulation time should be a number !\n", false},
      {"init 4294967296", "Accumulation time should be at most 1000000 !\n", false},
      {"init 99999999999999999999", "Accumulation time should be at most 1000000 !\n", false},
      {"init 1e999", "Accumulation time should be a number !\n", false},
      {"init 1000001", "Accumulation time should be at most 1000000 !\n", false},
      {"init 0 x", "Precision should be a number !\n", false},
      {"init 0 0,5", "Precision should be a number !\n", false},
      {"init 1000000 0.05", "-- time = 0 --------------------------\nglobal: 1\n", true},
      {"init noglob 0 0.01 extra", "Unexpected parameter extra\n", true},
      {"init noglob 2 0.05", "-- time = 0 --------------------------\nglobal: 0\n", true},
      {"init 2", "-- time = 0 --------------------------\nglobal: 1\n", true},
  };
  for (const Case& c : cases) {
    ProgramRun r = runOnData(std::string(c.line) + "\nsimul\nquit\n");
    EXPECT_EQ(after(r.err, c.line).rfind(c.message, 0), 0u) << c.line << "\n" << r.err;
    // simul without a total time tells whether init went through.
    EXPECT_EQ(contains(r.err, "simul\nMissing parameter ! (expecting total time)\n"), c.inited) << c.line;
    EXPECT_EQ(contains(r.err, "simul\nPlease initialize first !\n"), !c.inited) << c.line;
  }
}

TEST(ThermrunInit, ASecondInitIsRefused) {
  ProgramRun r = runOnData("init\ninit\nquit\n");
  EXPECT_TRUE(contains(r.out, "The model has already been inited\n"));
  EXPECT_EQ(count(r.err, "  Initializations done.\n"), 1u);
}

TEST(ThermrunInit, AnEmptyMeasureFileFailsTheInitialisation) {
  copyExample();
  writeFile("obs/empty.dat", "");
  ProgramRun r = runProgram(THERMRUN_PATH, {"empty.dat", "d.dat"}, "init\nsimul 5 multi\nquit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "Not enough values in file obs/empty.dat, line 1: the file ends (expecting 1) !\n"));
  EXPECT_TRUE(contains(r.err, "  Initializations failed.\n"));
  EXPECT_TRUE(contains(r.err, "simul 5 multi\nPlease initialize first !\n"));
}

TEST(ThermrunSimul, ArgumentErrors) {
  struct Case {
    const char* line;
    const char* message;  // after the echo
  } cases[] = {
      {"simul", "Missing parameter ! (expecting total time)\n"},
      {"simul x", "Total time should be a number !\n"},
      {"simul 5abc", "Total time should be a number !\n"},
      {"simul 0,5 multi", "Total time should be a number !\n"},
      {"simul 1e999", "Total time should be a number !\n"},
      // Nothing to do: nothing is said.
      {"simul 0", ""},
      {"simul -5 multi", ""},
      {"simul -x", "Total time should be a number !\n"},
      {"simul 0.5 multi", "Total time 0.5 is shorter than the time step 1: nothing to run !\n"},
      {"simul 1e300 multi", "Total time 1e+300 is too long: a run holds at most 1000000 steps of 1 !\n"},
      {"simul 1000001", "Total time 1e+06 is too long: a run holds at most 1000000 steps of 1 !\n"},
      {"simul 5 3abc multi", "Reset time should be a number !\n"},
  };
  for (const Case& c : cases) {
    // A refused simul leaves the initialisation for the next command.
    ProgramRun r = runOnData(std::string("init\n") + c.line + "\nsimul 1 multi\nquit\n");
    EXPECT_EQ(after(r.err, c.line).rfind(std::string(c.message) + "simul 1 multi\n-- time = 1 ", 0), 0u)
        << c.line << "\n" << r.err;
    EXPECT_EQ(count(r.out, "mode: "), 1u) << c.line;
  }
  ProgramRun before = runOnData("simul 5 multi\nquit\n");
  EXPECT_TRUE(contains(before.err, "simul 5 multi\nPlease initialize first !\n"));
}

// The second simul, refused, fails the session.
TEST(ThermrunSimul, TwentyStepsWhoseBoundsContainTheNominalMeasures) {
  ProgramRun r = runOnData("init\nsimul 20 multi\nsimul 20 multi\nquit\n");
  ASSERT_EQ(r.status, 1) << r.err;
  std::vector<double> m = measuresOf("obs/nominal.dat");
  std::vector<std::vector<double> > rows = numberLines("disp/nominal.dat");
  ASSERT_EQ(rows.size(), 21u);
  ASSERT_EQ(rows[0].size(), PER_TRAJ);
  EXPECT_TRUE(sameMeasure(rows[0][0], m[0]) && sameMeasure(rows[0][1], m[0]));
  EXPECT_EQ(rows[0][2], 4.0);
  EXPECT_EQ(rows[0][3], 4.0);
  size_t width = rows.back().size();
  EXPECT_TRUE(contains(r.out, "writing " + std::to_string(width / PER_TRAJ) + " trajectories\n"));
  EXPECT_GT(width / PER_TRAJ, 1u);  // the run forked on the bands of room.c1
  for (size_t k = 1; k <= 20; ++k) {
    ASSERT_EQ(rows[k].size(), width) << "row " << k;
    bool contained = false;
    for (size_t t = 0; t < width; t += PER_TRAJ) {
      contained = contained || (rows[k][t] <= m[k] && m[k] <= rows[k][t + 1]);
      EXPECT_GE(rows[k][t + 2], 4.0) << "row " << k;  // x never falls below its start
    }
    EXPECT_TRUE(contained) << "row " << k << ": measure " << m[k];
  }
  EXPECT_TRUE(contains(r.err, "-- time = 20 --------------------------\n"));
  EXPECT_FALSE(contains(r.err, "-- time = 21 "));
  // The run consumed the initialisation.
  EXPECT_TRUE(contains(r.err, "simul 20 multi\nPlease initialize first !\n"));
}

TEST(ThermrunSimul, TheQuestionIsAnsweredFromTheCommandLines) {
  // Without multi the example asks first; the answer is the next line, and
  // the lines after it stay commands.
  ProgramRun r = runOnData("init\nsimul 3\nn\nsimul 3\nyes\nsimul 2 multi\nquit\n");
  EXPECT_EQ(count(r.err, "Do you want to continue anyway ? (y/n)\n"), 2u);
  EXPECT_EQ(count(r.out, "mode: 0\n"), 1u);
  EXPECT_EQ(numberLines("disp/nominal.dat").size(), 4u);
  EXPECT_TRUE(contains(r.err, "simul 2 multi\nPlease initialize first !\n"));
  EXPECT_TRUE(endsWith(r.err, "quit\nLeaving thermrun.\n"));
}

// Every reset period the measure replaces every trajectory's prediction once
// the row of the step is written: the row of a reset step holds the
// predictions (the rows up to the first reset are those of a run without
// resets, and no row shows the measure as its value), and the step after
// it starts from the measure (its row leaves the run without resets).
TEST(ThermrunSimul, EveryResetPeriodTheMeasureReplacesEveryTrajectorysPrediction) {
  runOnData("init\nsimul 12 multi\nquit\n");
  std::vector<std::vector<double> > free = numberLines("disp/nominal.dat");
  ProgramRun r = runOnData("init\nsimul 12 4 multi\nquit\n");
  EXPECT_TRUE(contains(r.out, "mode: 1\n"));
  std::vector<double> m = measuresOf("obs/nominal.dat");
  std::vector<std::vector<double> > rows = numberLines("disp/nominal.dat");
  ASSERT_EQ(rows.size(), 13u);
  ASSERT_EQ(free.size(), 13u);
  EXPECT_GT(rows[12].size(), PER_TRAJ);  // several trajectories at the last reset
  for (size_t k = 1; k <= 4; ++k) EXPECT_EQ(rows[k], free[k]) << "row " << k;
  EXPECT_NE(rows[5], free[5]);
  for (size_t k = 1; k <= 12; ++k)
    for (size_t t = 0; t < rows[k].size(); t += PER_TRAJ)
      EXPECT_FALSE(sameMeasure(rows[k][t], m[k]) && sameMeasure(rows[k][t + 1], m[k]))
          << "row " << k << " trajectory " << t / PER_TRAJ;
}

TEST(ThermrunSimul, ATimeStepOfATenthWritesEveryRowOnce) {
  ProgramRun r = runOnData("init\nsimul 2 multi\ninit\nsimul 1 0.3 multi\nquit\n", NOMINAL,
                           THERMRUN_TS01_PATH);
  ASSERT_TRUE(contains(r.err, "with time step = 0.1;\n"));
  EXPECT_TRUE(contains(r.err, "-- time = 2 --------------------------\ninit\n"));
  EXPECT_FALSE(contains(r.err, "outside the display buffer"));
  // The second run rewrote the display file: 10 rows, reset every 3 steps
  // once the step's row is written: no row shows the measure as its value.
  std::vector<double> m = measuresOf("obs/nominal.dat");
  std::vector<std::vector<double> > rows = numberLines("disp/nominal.dat");
  ASSERT_EQ(rows.size(), 11u);
  for (size_t k = 1; k <= 10; ++k) {
    ASSERT_EQ(rows[k].size(), PER_TRAJ) << "row " << k;
    EXPECT_GT(rows[k][2], 4.0) << "row " << k;  // written: x has risen from 4
    EXPECT_FALSE(sameMeasure(rows[k][0], m[k]) && sameMeasure(rows[k][1], m[k])) << "row " << k;
  }
}

TEST(ThermrunSimul, ATimeStepOfATenthRunsTwentyStepsInTwoTimeUnits) {
  ProgramRun r = runOnData("init\nsimul 2 multi\nquit\n", NOMINAL, THERMRUN_TS01_PATH);
  std::vector<std::vector<double> > rows = numberLines("disp/nominal.dat");
  ASSERT_EQ(rows.size(), 21u);
  for (size_t k = 2; k <= 20; ++k) EXPECT_GT(rows[k][2], rows[k - 1][2]) << "row " << k;
  EXPECT_EQ(count(r.err, "-- time = "), 21u);  // time 0 and steps 0.1 to 2
}

TEST(ThermrunSimul, AMeasureFileShorterThanTheRunStopsIt) {
  copyExample();
  std::vector<double> m = measuresOf("obs/nominal.dat");
  std::ostringstream shortFile;
  for (int k = 0; k <= 5; ++k) shortFile << m[k] << "\n";
  writeFile("obs/short.dat", shortFile.str());
  ProgramRun r = runProgram(THERMRUN_PATH, {"short.dat", "d.dat"}, "init\nsimul 10 multi\nsimul 2 multi\nquit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err,
                       "-- time = 6 --------------------------\n"
                       "Not enough values in file obs/short.dat, line 7: the file ends (expecting 1) !\n"
                       "The run stops at time 6: no data left for this step !\n"))
      << r.err;
  std::vector<std::vector<double> > rows = numberLines("disp/d.dat");
  ASSERT_EQ(rows.size(), 6u);  // the initial line and the five steps made
  for (size_t k = 1; k < rows.size(); ++k) EXPECT_GT(rows[k][2], 4.0) << "row " << k;
  EXPECT_TRUE(contains(r.err, "simul 2 multi\nPlease initialize first !\n"));
}

TEST(ThermrunSimul, TheHybridScenarioOpensAndClosesTheRoom) {
  ProgramRun r = runOnData("init\nsimul 62\ny\nquit\n", {"room.dat", "room.dat", "room.scn"});
  EXPECT_TRUE(contains(r.err, "Scheduler receives a command: room.cmdin=open\n"));
  EXPECT_TRUE(contains(r.out, "room.mode=closed --------> room.mode=open"));
  EXPECT_TRUE(contains(r.out, "room.mode=open --------> room.mode=closed"));
  std::vector<std::vector<double> > rows = numberLines("disp/room.dat");
  ASSERT_EQ(rows.size(), 63u);
  // Closed, the room exchanges at the rate 0.05 and room.xd reaches well
  // above the disturbance; open (steps 31 to 60), at 0.0002: room.xd is the
  // disturbance within [0, 0.3] and a trace of exchange.
  for (size_t k : {30, 61, 62}) EXPECT_GT(rows[k][1], 0.35) << "row " << k;
  for (size_t k = 31; k <= 60; ++k) EXPECT_LT(rows[k][1], 0.31) << "row " << k;
}

TEST(ThermrunDetect, ArgumentErrors) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"detect", "\nMissing parameter (expecting total time) !\n"},
      {"detect x", "Total time should be a number !\n"},
      {"detect 10abc fault1 3", "Total time should be a number !\n"},
      {"detect 0 nofault 1", ""},
      {"detect -5 nofault 1", ""},
      {"detect 2000000 nofault 1", "Total time 2e+06 is too long: a run holds at most 1000000 steps of 1 !\n"},
      {"detect 5", "\nExpecting fault isolation parameter:\n\n\t nofault\n"},
      {"detect 5 other 1", "Unknown parameter other. Expecting one of\n\t nofault\n"},
      {"detect 5 nofault", "\nExpecting alarm threshold parameter:\n"},
      {"detect 5 fault2 x", "Alarm threshold should be a number !\n"},
      {"detect 10 fault1 3abc", "Alarm threshold should be a number !\n"},
      {"detect 5 fault1 1e300", "Alarm threshold should be at most 1000000 !\n"},
  };
  for (const Case& c : cases) {
    // A refused detect leaves the initialisation for the next command.
    ProgramRun r = runOnData(std::string("init\n") + c.line + "\ndetect 1 nofault 2\nquit\n");
    std::string tail = after(r.err, c.line);
    // A message, or nothing at all before the next command.
    std::string expected = *c.message != '\0' ? c.message : "detect 1 nofault 2\n";
    EXPECT_EQ(tail.rfind(expected, 0), 0u) << c.line << "\n" << r.err;
    EXPECT_EQ(count(r.out, "cycle: "), 1u) << c.line;
  }
  // A refused detect says only why.
  ProgramRun before = runOnData("detect 5 nofault 1\nquit\n");
  EXPECT_FALSE(contains(before.out, "entering detect\n"));
  EXPECT_TRUE(contains(before.err, "detect 5 nofault 1\nPlease initialize first !\n"));
}

TEST(ThermrunDetect, ANominalRunWritesItsDisplaysBenchAndGraphs) {
  ProgramRun r = runOnData("init\ndetect 5 nofault 2 nomerge\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.err, "mode: 4\n"));
  EXPECT_EQ(count(r.out, "cycle: "), 5u);
  EXPECT_EQ(numberLines("cycbench.bmk").size(), 5u);
  EXPECT_EQ(numberLines("disp/nominal.dat").size(), 6u);
  EXPECT_TRUE(fs::exists("htraj0.dot"));
  EXPECT_FALSE(contains(r.err, "all trajs misbehave"));
}

// The first step of a detection run (its time) after which every tracked
// trajectory misbehaved; 0 when none.
int firstTotalMisbehaviour(const std::string& err) {
  int time = 0;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("-- time = ", 0) == 0) time = std::atoi(line.c_str() + 10);
    if (line == "all trajs misbehave !") return time;
  }
  return 0;
}

// The first step of the last stretch of steps after each of which every
// tracked trajectory misbehaved, up to the run's last step; 0 when the
// last step left one that behaves.
int lastStretchOfTotalMisbehaviour(const std::string& err) {
  int time = 0, since = 0;
  bool all = false;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("-- time = ", 0) == 0) {
      if (!all) since = 0;
      all = false;
      time = std::atoi(line.c_str() + 10);
    }
    if (line == "all trajs misbehave !") {
      all = true;
      if (since == 0) since = time;
    }
  }
  return all ? since : 0;
}

TEST(ThermrunDetect, OnlyTheThermostatsFaultsLeaveNoTrajectoryThatBehaves) {
  struct Case {
    const char* file;
    int faultTime;  // 0: nominal
  } cases[] = {{"nominal.dat", 0}, {"stuck_on.dat", 23}, {"stuck_off.dat", 47}};
  for (const Case& c : cases) {
    ProgramRun r = runOnData("init\ndetect 70 nofault 2\nquit\n", {c.file, "d.dat"});
    int first = firstTotalMisbehaviour(r.err);
    if (c.faultTime == 0) {
      EXPECT_EQ(r.status, 0) << c.file;
      EXPECT_EQ(first, 0) << c.file;
    } else {
      // nofault diagnoses nothing: the run ends while nothing behaves, and
      // says since when (status 2).
      EXPECT_EQ(r.status, 2) << c.file;
      EXPECT_GT(first, c.faultTime) << c.file;
      EXPECT_LE(first, c.faultTime + 12) << c.file;
      int since = lastStretchOfTotalMisbehaviour(r.err);
      EXPECT_GE(since, first) << c.file;
      EXPECT_TRUE(contains(r.err, "No tracked trajectory behaves since time " + std::to_string(since) + ": "))
          << c.file;
    }
  }
}

TEST(ThermrunDisc, TheExampleHasNoDiscreteOnlyRun) {
  ProgramRun r = runOnData("init\ndisc\nquit\n");
  EXPECT_TRUE(contains(r.err, "disc\ndisc runs only discrete models: this application is hybrid (use simul or detect)\n"))
      << r.err;
}

TEST(ThermrunGnuplot, AMissingPlottingProgramLeavesTheShellRunning) {
  mkdir("nothing", 0755);
  writeFile("plot.gp", "plot 1\n");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ProgramRun r = runProgram(THERMRUN_PATH, FILES, "gnuplot plot.gp\nhelp si\nquit\n",
                            std::string(cwd) + "/nothing", true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after(r.err, "gnuplot plot.gp"),
            "gnuplot: No such file or directory\nGnuplot failed"
            "help si\nsimul       Simulation.\nquit\nLeaving thermrun.\n");
}

}  // namespace

namespace {

// The words of the run commands reach the run: a mode found by containment
// ("nofault2" is nofault, "xnomergey" asks for no merging), and init's
// first word that contains "noglob".
TEST(ThermrunWords, KeywordsContainedInAWordAreTaken) {
  ProgramRun r = runOnData("init xnoglobx\ndetect 3 nofault2 2 xnomergey\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.err, "global: 0\n")) << r.err;
  EXPECT_TRUE(contains(r.err, "detect 3 nofault2 2 xnomergey\nmode: 4\n")) << r.err;
  EXPECT_EQ(count(r.out, "cycle: "), 3u);
  EXPECT_FALSE(contains(r.err, "Unknown parameter"));
}

// The application's exit status after a session: 0 when nothing failed
// (a total time of 0 does nothing and is no failure, nor is a word left
// over), 1 after any command that failed, though the session went on to its
// quit. (A diagnosis that
// finds nothing ends the program with 255: DetectRun in detect_test.cpp.)
TEST(ThermrunStatus, EachKindOfFailureEndsTheSessionWithOne) {
  std::vector<double> m = measuresOf(fs::path(THERM_EXAMPLE_DIR) / "obs" / "nominal.dat");
  std::ostringstream shortFile;
  for (int k = 0; k <= 5; ++k) shortFile << m[k] << "\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string says;  // in the standard error stream
  } cases[] = {
      {"nothing failed", NOMINAL, "init\nsimul 2 multi\nprint dis\nhelp z\nquit\n", 0, "Leaving thermrun.\n"},
      {"nothing to do", NOMINAL, "init\nsimul 0\ndetect -1 nofault 2\nquit\n", 0, "Leaving thermrun.\n"},
      {"unknown word", NOMINAL, "frobnicate\nquit\n", 1, "frobnicate: Unknown Tirva executer subcommand.\n"},
      {"unknown word at the end of the input", NOMINAL, "frobnicate\n", 1, "Unknown Tirva executer subcommand."},
      {"refused argument", NOMINAL, "init\nsimul x\nsimul 2 multi\nquit\n", 1, "Total time should be a number !\n"},
      // A word left over is reported, and the command runs without it.
      {"word left over", NOMINAL, "init noglob 0 0.01 extra\nsimul 2 multi\nquit\n", 0,
       "Unexpected parameter extra\n"},
      {"second init", NOMINAL, "init\ninit\nquit\n", 1, "Initializations done.\ninit\nquit\n"},
      {"run before init", NOMINAL, "simul 2 multi\nquit\n", 1, "Please initialize first !\n"},
      {"print without a key", NOMINAL, "print nothing\nquit\n", 1, "Can't print nothing\n"},
      {"disc of a continuous model", NOMINAL, "init\ndisc\nquit\n", 1,
       "disc runs only discrete models: this application is hybrid (use simul or detect)\n"},
      {"missing measure file", {"absent.dat", "d.dat"}, "init\nquit\n", 1, "Can't open file obs/absent.dat\n"},
      {"failed init", {"empty.dat", "d.dat"}, "init\nquit\n", 1, "  Initializations failed.\n"},
      {"run stopped for want of data", {"short.dat", "d.dat"}, "init\nsimul 10 multi\nquit\n", 1,
       "The run stops at time 6: no data left for this step !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copyExample();
    writeFile("obs/empty.dat", "");
    writeFile("obs/short.dat", shortFile.str());
    ProgramRun r = runProgram(THERMRUN_PATH, c.args, c.input);
    EXPECT_EQ(r.status, c.status) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    EXPECT_TRUE(contains(r.err, c.says)) << c.says;
  }
}

}  // namespace

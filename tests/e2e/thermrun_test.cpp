// The example executable as a user meets it: start-up with its data-file
// arguments, the help, comment and unknown lines, print, gnuplot, the shell
// escape, the debug mode, quit and the end of the input.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
  EXPECT_TRUE(contains(r.out, "mode file: modes.txt\n"));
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
  // Inside the debug mode nothing is dispatched: quit does not end it.
  EXPECT_EQ(r.status, 0);
  std::string tail = after(r.err, "debug");
  EXPECT_EQ(tail, "help si\nsimul       Simulation.\nquit\nLeaving thermrun.\n");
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
  ProgramRun r = thermrun("gnuplot plot.gp\ngp a b\ngnuplot\ngp " + longName + "\nquit\n", FILES,
                          std::string(cwd) + "/bin");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile("gnuplot_calls.txt"), "[plot.gp]\n[a]\n[]\n[" + longName + "]\n");
}

}  // namespace

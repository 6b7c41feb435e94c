// What a user types into the example executable, against the session's
// exit status: the commands' words (a word left over is reported and no
// failure; a refused command says only why), the words help gives for each
// command, the mode-file and gnuplot words that name a file outside their
// folder (refused, the file left as it was), and the lines and numbers a
// session reads (a scenario with Windows line ends, gnuplot without its
// file in a piped session, a tab in a piped line, measures too large to
// compute with, numbers as the C library reads them).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_text.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// The example's data files in the working directory, and a stand-in
// plotting program that records its arguments in gnuplot_calls.txt; the
// directory of the stand-in.
std::string prepare() {
  for (const char* dir : {"obs", "inp"})
    fs::copy(fs::path(THERM_EXAMPLE_DIR) / dir, dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directory("disp");
  fs::create_directory("bin");
  writeFile("bin/gnuplot", "#!/bin/sh\necho \"[$*]\" >> gnuplot_calls.txt\n");
  chmod("bin/gnuplot", 0755);
  return (fs::current_path() / "bin").string();
}

struct Session {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string says;  // found in the standard error stream
  std::string saysNot = "\x01";
};

void runTable(const std::vector<Session>& table) {
  std::string bin = prepare();
  for (const Session& c : table) {
    SCOPED_TRACE(c.what);
    ProgramRun r = runProgram(THERMRUN_PATH, c.args, c.input, bin);
    EXPECT_EQ(r.status, c.status) << tail(r.err);
    EXPECT_TRUE(contains(r.err, c.says)) << c.says << "\n----\n" << tail(r.err);
    EXPECT_FALSE(contains(r.err, c.saysNot)) << c.saysNot << "\n----\n" << tail(r.err);
  }
}

const std::vector<std::string> NOMINAL = {"nominal.dat", "nominal.dat"};

// The run commands' words: a fourth word of detect without "nomerge" tracks
// merged; words that a command does not take are reported and the command
// runs, which fails nothing; the refusals stay failures.
TEST(UserWords, TheRunCommandsWordsAndTheSessionsStatus) {
  const std::vector<Session> table = {
      {"detect with merge", NOMINAL, "init\ndetect 5 fault1 3 merge\nquit\n", 0, "mode: 3\n",
       "Unknown parameter"},
      {"detect with nomerge", NOMINAL, "init\ndetect 5 fault1 3 nomerge\nquit\n", 0, "mode: 4\n"},
      {"detect with a word after merge", NOMINAL, "init\ndetect 5 fault1 3 merge extra\nquit\n", 0,
       "Unexpected parameter extra\nmode: 3\n"},
      {"simul with a word after multi", NOMINAL, "init\nsimul 5 multi 5\nquit\n", 0,
       "Unexpected parameter 5\n-- time = 1 "},
      {"init with a word after the precision", NOMINAL, "init 0 0.01 extra\nsimul 2 multi\nquit\n", 0,
       "Unexpected parameter extra\n"},
      {"a word after the mode file", {"nominal.dat", "nominal.dat", "room.scn", "modes.txt", "more"}, "quit\n", 0,
       "Unexpected parameter more\n"},
      {"an isolation mode that is none", NOMINAL, "init\ndetect 5 fault9 3\nquit\n", 1,
       "Unknown parameter fault9. Expecting one of\n"},
      {"a total time that is no number", NOMINAL, "init\nsimul five\nquit\n", 1, "Total time should be a number !\n"},
      {"init's first word without noglob", NOMINAL, "init glob\nquit\n", 1,
       "Unknown parameter glob (expecting noglob) !\n"},
  };
  runTable(table);
}

// What the application writes for each line of a merged session of those
// lines: from the line as read (after its prompt) to the prompt of the
// next one, without the line's own echo on the standard error.
std::vector<std::string> outputsOf(const std::string& merged, const std::vector<std::string>& lines) {
  std::vector<std::string> outputs;
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string read = "e> " + lines[i] + "\n";
    at = merged.find(read, at);
    if (at == std::string::npos) {
      outputs.resize(lines.size(), "(line not read)");
      break;
    }
    at += read.size();
    if (merged.compare(at, read.size() - 3, lines[i] + "\n") == 0) at += read.size() - 3;
    const size_t next = i + 1 < lines.size() ? merged.find("e> " + lines[i + 1] + "\n", at) : std::string::npos;
    outputs.push_back(merged.substr(at, next == std::string::npos ? std::string::npos : next - at));
  }
  return outputs;
}

// A session of lines read by the example executable, with both output
// streams in one, in the order written, and the stand-in plotting program.
ProgramRun mergedSession(const std::vector<std::string>& lines, const std::string& bin) {
  std::string input;
  for (const std::string& l : lines) input += l + "\n";
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>&1", THERMRUN_PATH};
  args.insert(args.end(), NOMINAL.begin(), NOMINAL.end());
  return runProgram("/bin/sh", args, input, bin);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string FAULT_KINDS =
    "\t nofault\n"
    "\t fault1 ---> NO One-Fault-Exoneration AND    Multiple-Fault-Compensation\n"
    "\t fault2 --->    One-fault-Exoneration AND    Multiple-Fault-Compensation\n"
    "\t fault3 --->    One-fault-Exoneration AND NO Multiple-Fault-Compensation\n\n";

// Each line of a session and what it writes: a word a command does not
// take is reported after what the command did; a refused command writes
// its refusal and nothing more (no "entering detect", no run).
TEST(UserWords, LeftOverWordsAreReportedAndARefusalSaysOnlyWhy) {
  const std::string bin = prepare();
  writeFile("plot.gp", "# nothing to draw\n");
  enum Match { WHOLE, BEGINS, ENDS, HOLDS };
  const struct {
    const char* line;
    Match match;  // what the line writes is exactly that, begins or ends with it, or holds it
    std::string writes;
  } lines[] = {
      {"help simul extra", BEGINS, "Unexpected parameter extra\nsimul       Simulation.\nUsage: simul"},
      {"print dis extra", WHOLE, "Displays:\n  room.xd ?\n  room.x ?\nUnexpected parameter extra\n"},
      {"print inf extra", ENDS, " room.x -S-> room.xdq: gain =-1; delay =1; resp. time =0;\nUnexpected parameter extra\n"},
      {"print co room extra", ENDS, "Unexpected parameter extra\n"},
      {"gnuplot plot.gp extra", WHOLE, "Unexpected parameter extra\n"},
      {"disc extra", WHOLE, "disc runs only discrete models: this application is hybrid (use simul or detect)\n"},
      {"detect 60 fault1 3", WHOLE, "Please initialize first !\n"},
      {"init", HOLDS, "  Initializations done.\n"},
      {"detect 60 fault9 3", WHOLE, "Unknown parameter fault9. Expecting one of\n" + FAULT_KINDS},
      {"detect 60 fault1", WHOLE, "\nExpecting alarm threshold parameter:\n"},
      {"detect 60", WHOLE, "\nExpecting fault isolation parameter:\n\n" + FAULT_KINDS},
      {"detect 60 fault1 three", WHOLE, "Alarm threshold should be a number !\n"},
      {"simul five", WHOLE, "Total time should be a number !\n"},
      {"detect 2 fault1 3 merge extra", BEGINS, "Unexpected parameter extra\n"},
      {"quit now", WHOLE, "Unexpected parameter now\nLeaving thermrun.\n"},
  };
  std::vector<std::string> session;
  for (const auto& l : lines) session.push_back(l.line);
  ProgramRun r = mergedSession(session, bin);
  EXPECT_EQ(r.status, 1) << tail(r.out);
  const std::vector<std::string> outputs = outputsOf(r.out, session);
  for (size_t i = 0; i < session.size(); ++i) {
    SCOPED_TRACE(session[i]);
    const std::string& out = outputs[i];
    switch (lines[i].match) {
      case WHOLE: EXPECT_EQ(out, lines[i].writes); break;
      case BEGINS: EXPECT_EQ(out.rfind(lines[i].writes, 0), 0u) << out; break;
      case ENDS: EXPECT_TRUE(endsWith(out, lines[i].writes)) << out; break;
      case HOLDS: EXPECT_TRUE(contains(out, lines[i].writes)) << out; break;
    }
  }
  // The plotting program ran on its file, and the detection that was not
  // refused ran.
  EXPECT_EQ(readFile("gnuplot_calls.txt"), "[plot.gp]\n");
  EXPECT_TRUE(contains(outputs[session.size() - 2], "entering detect\n"));
  EXPECT_TRUE(contains(outputs[session.size() - 2], "-- time = 2 "));
}

// help <command> gives every command's row, then its line of words and, for
// each word, a row that says what it means. Every command the application
// lists has its words here, as its handler reads them.
TEST(UserWords, HelpOfEveryCommandNamesTheWordsItTakes) {
  const std::string bin = prepare();
  const std::vector<std::string> printWords = {"<what>", "[<component>]"};
  const std::vector<std::string> plotWords = {"[<command file>]"};
  const std::map<std::string, std::vector<std::string>> takes = {
      {"quit", {}},
      {"q", {}},
      {"help", {"[<command>]"}},
      {"#", {"[<comment>]"}},
      {"detect", {"<total time>", "<fault kind>", "<alarm threshold>", "[nomerge]"}},
      {"gnuplot", plotWords},
      {"gp", plotWords},
      {"init", {"[noglob]", "[<accumulation time>]", "[<precision>]"}},
      {"print", printWords},
      {"p", printWords},
      {"simul", {"<total time>", "[<reset period>]", "[multi]"}},
      {"disc", {}},
      {"system", {"<shell command>"}},
      {"debug", {}},
  };
  ProgramRun list = runProgram(THERMRUN_PATH, NOMINAL, "help z\nquit\n");
  const std::string names = "Possibilities are:\n";
  const size_t from = list.err.find(names);
  ASSERT_NE(from, std::string::npos) << list.err;
  std::istringstream listed(list.err.substr(from + names.size(), list.err.find("\nquit\n") - from - names.size()));
  std::set<std::string> commands;
  for (std::string name; listed >> name;) commands.insert(name);
  std::set<std::string> known;
  for (const auto& t : takes) known.insert(t.first);
  EXPECT_EQ(commands, known);

  std::vector<std::string> session;
  for (const auto& t : takes) session.push_back("help " + t.first);
  session.push_back("quit");
  ProgramRun r = mergedSession(session, bin);
  EXPECT_EQ(r.status, 0) << tail(r.out);
  const std::vector<std::string> outputs = outputsOf(r.out, session);
  size_t i = 0;
  for (const auto& t : takes) {
    SCOPED_TRACE(t.first);
    const std::string& out = outputs[i++];
    EXPECT_EQ(helpLacks(out, t.first, t.second), "") << out;
  }
}

// The mode file is a file of disp/ that the application writes empty: a
// word outside the folder, a file of disp/ that holds data and the display
// file are refused, and each file is left byte for byte; a gnuplot word
// that is no regular file of the application's folder (outside it, an
// option of the plotting program, a folder, a file that is not there) is
// refused without running the plotting program.
TEST(UserWords, ModeFileAndGnuplotWordsNameFilesInTheirFolder) {
  std::string bin = prepare();
  const std::string victim = "keep me: 1 2 3\n";
  writeFile("victim.txt", victim);
  writeFile("disp/full.txt", victim);
  fs::create_directory("sub");
  writeFile("sub/plot.gp", victim);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string says;
  } cases[] = {
      {"a mode file outside disp/", {"nominal.dat", "d.dat", "room.scn", "../victim.txt"}, "init\nquit\n", 1,
       "Mode file name ../victim.txt refused: a data file is named inside disp/ (no '/', no '..') !\n"},
      {"a mode file of disp/ that holds data", {"nominal.dat", "d.dat", "room.scn", "full.txt"}, "init\nquit\n", 1,
       "Mode file disp/full.txt holds 15 bytes: the application writes its mode file empty and empties no other "
       "file: refused !\n"},
      {"the display file as the mode file", {"nominal.dat", "full.txt", "room.scn", "full.txt"}, "init\nquit\n", 1,
       "Mode file disp/full.txt is the display file: refused !\n"},
      {"a gnuplot word outside the folder", NOMINAL, "gnuplot sub/plot.gp\ngp ../victim.txt\nhelp si\nquit\n", 1,
       "Gnuplot command file name sub/plot.gp refused: a data file is named inside the application's folder (no "
       "'/', no '..') !\ngp ../victim.txt\nGnuplot command file name ../victim.txt refused"},
      {"an option, a folder and a missing file as gnuplot words", NOMINAL,
       "gnuplot --version\ngnuplot disp\ngp absent.gp\nhelp si\nquit\n", 1,
       "gnuplot --version\nGnuplot command file --version refused: it is no file of the application's folder !\n"
       "gnuplot disp\nGnuplot command file disp refused: it is no file of the application's folder !\n"
       "gp absent.gp\nGnuplot command file absent.gp refused: it is no file of the application's folder !\n"
       "help si\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun r = runProgram(THERMRUN_PATH, c.args, c.input, bin);
    EXPECT_EQ(r.status, c.status) << tail(r.err);
    EXPECT_TRUE(contains(r.err, c.says)) << c.says << "\n----\n" << tail(r.err);
    EXPECT_EQ(readFile("victim.txt"), victim);
    EXPECT_EQ(readFile("disp/full.txt"), victim);
    EXPECT_EQ(readFile("sub/plot.gp"), victim);
    EXPECT_FALSE(fs::exists("gnuplot_calls.txt"));
  }
  // A bare name is the file of disp/ that init writes empty; the file of
  // the same name outside disp/ is not touched.
  ProgramRun r = runProgram(THERMRUN_PATH, {"nominal.dat", "d.dat", "room.scn", "victim.txt"},
                            "init\nsimul 2 multi\ninit\nquit\n", bin);
  EXPECT_EQ(r.status, 0) << tail(r.err);
  EXPECT_TRUE(contains(r.out, "mode file: disp/victim.txt\n")) << r.out;
  EXPECT_EQ(readFile("victim.txt"), victim);
  ASSERT_TRUE(fs::exists("disp/victim.txt"));
  EXPECT_EQ(fs::file_size("disp/victim.txt"), 0u);
}

// The lines and numbers a session reads: a scenario written with Windows
// line ends is read as the same scenario; gnuplot without its file in a
// piped session is refused, and the session's next lines stay the shell's;
// a tab in a piped line is a blank, never a completion; a measure beyond
// what the model can compute with stops the run, naming the file and the
// line.
TEST(UserWords, SessionLinesAndNumbers) {
  std::string bin = prepare();
  writeFile("inp/crlf.scn", "30 Command room.cmdin=open\r\n60 Command room.cmdin=close\r\n");
  const std::string nominal = readFile("obs/nominal.dat");
  std::string::size_type third = nominal.find('\n', nominal.find('\n') + 1) + 1;
  writeFile("obs/huge.dat", nominal.substr(0, third) + "1.7976931348623157e308 0\n" + nominal.substr(third));
  writeFile("obs/large.dat", nominal.substr(0, third) + "-1e200 0\n" + nominal.substr(third));
  const std::vector<Session> table = {
      {"a scenario with Windows line ends", {"nominal.dat", "d.dat", "crlf.scn"}, "init\nquit\n", 0,
       "Scheduler receives a command: room.cmdin=open\n", "Scheduler::loadScenario -->"},
      {"gnuplot without its file", NOMINAL, "gnuplot\nhelp si\nquit\n", 1,
       "gnuplot\ngnuplot needs its command file when the commands are not typed at a terminal: the plotting "
       "program would read the session's next lines !\nhelp si\nsimul       Simulation.\nquit\n"},
      {"a tab between words", NOMINAL, "help\tsi\nquit\n", 0, "help\tsi\nsimul       Simulation.\nquit\n"},
      {"a tab in a run command", NOMINAL, "init\nsimul\t2\tmulti\nquit\n", 0, "-- time = 2 ", "Unknown"},
      // A number is read as the C library reads the whole word.
      {"a total time written with an exponent", NOMINAL, "init\nsimul 1e1 multi\nquit\n", 0,
       "-- time = 10 ", "-- time = 11 "},
      {"a threshold with decimals", NOMINAL, "init\ndetect 1.5e1 fault1 3.7\nquit\n", 0, "-- time = 15 ",
       "-- time = 16 "},
      {"the largest double as a measure", {"huge.dat", "d.dat"}, "init\nsimul 5 multi\nquit\n", 1,
       "Wrong value 1.7976931348623157e308 in file obs/huge.dat, line 3 (expecting a finite number of magnitude at "
       "most 1e+150) !\nThe run stops at time 2: no data left for this step !\n"},
      {"a measure beyond 1e150", {"large.dat", "d.dat"}, "init\ndetect 5 fault1 3\nquit\n", 1,
       "Wrong value -1e200 in file obs/large.dat, line 3 (expecting a finite number of magnitude at most 1e+150) "
       "!\n"},
  };
  runTable(table);
  EXPECT_FALSE(fs::exists("gnuplot_calls.txt"));
  // The scenario read from Windows lines opens the room at 30 as the
  // example's own does (the rows from 31 on show it).
  const std::string run = "init\nsimul 32 multi\nquit\n";
  ProgramRun crlf = runProgram(THERMRUN_PATH, {"nominal.dat", "crlf.dat", "crlf.scn"}, run);
  ProgramRun plain = runProgram(THERMRUN_PATH, {"nominal.dat", "plain.dat", "room.scn"}, run);
  ProgramRun none = runProgram(THERMRUN_PATH, {"nominal.dat", "none.dat"}, run);
  EXPECT_EQ(crlf.status, 0);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(readFile("disp/crlf.dat"), readFile("disp/plain.dat"));
  EXPECT_NE(readFile("disp/crlf.dat"), readFile("disp/none.dat"));
}

}  // namespace

// The compiler tirva as a user meets it: start-up from a test installation
// named by TIRVADIR, the command line, the help, comment and unknown lines,
// the options, the restarts, quit, the end of the input and an interrupt
// at the prompt. Standard input is mostly a file, so tirva echoes every
// line it reads; Readline's own echo of each prompt and line is dropped
// before comparing.
#include <sys/stat.h>
#include <sys/wait.h>
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_text.h"
#include "program_session.h"
#include "run_program.h"

namespace {

const std::string HOST = TIRVA_HOST_TYPE;
const std::string USAGE = "Usage: tirva (-{hyb,disc}) <file.mdl>\n";

// A test installation in the test's directory: config.txt and the logo.
// Returns its absolute path.
std::string makeInstallation() {
  mkdir("inst", 0755);
  writeFile("inst/config.txt", readFile(TIRVA_CONFIG_TXT));
  writeFile("inst/tirva.art", readFile(TIRVA_LOGO));
  char buf[4096];
  return std::string(getcwd(buf, sizeof buf)) + "/inst";
}

// Runs tirva with TIRVADIR set to tirvadir (unset when it is null).
ProgramRun tirva(const std::string& input, const std::vector<std::string>& args,
                 const char* tirvadir) {
  const char* old = std::getenv("TIRVADIR");
  std::string saved = old != nullptr ? old : "";
  if (tirvadir != nullptr)
    setenv("TIRVADIR", tirvadir, 1);
  else
    unsetenv("TIRVADIR");
  ProgramRun r = runProgram(TIRVA_PATH, args, input);
  if (old != nullptr)
    setenv("TIRVADIR", saved.c_str(), 1);
  else
    unsetenv("TIRVADIR");
  return r;
}

// tirva reads the option file of the user's home, found in the password
// database; tests that rely on the defaults or on the installation's file
// step aside when the user running them has one.
bool userHasOptionFile() {
  const passwd* pw = getpwuid(getuid());
  struct stat st;
  return pw != nullptr && stat((std::string(pw->pw_dir) + "/.qorconf").c_str(), &st) == 0;
}

class TirvaProgram : public testing::Test {
 protected:
  void SetUp() override { dir_ = makeInstallation(); }
  ProgramRun run(const std::string& input, const std::vector<std::string>& args = {"new"}) {
    return tirva(input, args, dir_.c_str());
  }
  std::string dir_;
};

// The standard output without Readline's echo of prompts and lines.
std::string withoutPrompts(const std::string& out) {
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 2, "> ") != 0) kept += line + "\n";
  return kept;
}

const std::string HELP_ROWS =
    "quit        Quit Tirva.\n"
    "q           shortcut to quit.\n"
    "help        Get Help.\n"
    "#           Comment line.\n"
    "load        Load an application.\n"
    "compile     Compile and generate C code.\n"
    "execute     Launch runtime.\n"
    "exec        shortcut to execute.\n"
    "print       Print data structures:\n"
    "\t\tdic\tprint continuous variables\n"
    "\t\tinf\tinfluences\n"
    "\t\tcond\tconditions defined in discrete variables\n"
    "\t\tco\tlist of components in the model\n"
    "\t\tco + name\tcomponent variables, constraints and transitions\n"
    "\t\ttoms\tall boolean propositions in the model (compiled model only)\n"
    "\t\tgra\tcausal graph (compiled model only)\n"
    "\t\tupd\tupdating sequence\n"
    "\t\tglo\tglobal constraints\n"
    "\t\tcdc\tconditions as constraints\n"
    "\t\tinit\tinitializations\n"
    ".\n"
    "p           shortcut to print.\n"
    "graph       make figures of causal graph and components:\n"
    "\t\tcg\tcausal graph\n"
    "\t\t<comp> component\n"
    ".\n"
    "g           shortcut to graph.\n"
    "reload      Load same application again.\n"
    "unload      Unload an application.\n"
    "system      Issue a shell command.\n"
    "options     Option menu.\n";

TEST_F(TirvaProgram, HelpListsTheSixteenCommandsOnStandardOutput) {
  ProgramRun r = run("help\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(withoutPrompts(r.out), HOST + "\nhelp\n" + HELP_ROWS + "quit\nLeaving Tirva.\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(TirvaProgram, HelpWithAPrefix) {
  ProgramRun r = run("help lo\nhelp z\nq\n");
  EXPECT_EQ(withoutPrompts(r.out),
            HOST +
                "\nhelp lo\n"
                "load        Load an application.\n"
                "help z\n"
                "No commands match `z'.  Possibilities are:\n"
                "quit        q           help        #           load        compile     \n"
                "execute     exec        print       p           graph       g           \n"
                "reload      unload      system      options     \n"
                "q\nLeaving Tirva.\n");
}

// What tirva writes for each line of a session of those lines (standard
// output without the prompts): from the line's echo to the next line's.
std::vector<std::string> outputsOf(const std::string& out, const std::vector<std::string>& lines) {
  std::vector<std::string> outputs;
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    at = out.find("\n" + lines[i] + "\n", at);
    if (at == std::string::npos) {
      outputs.resize(lines.size(), "(line not read)");
      break;
    }
    at += lines[i].size() + 2;
    const size_t next = i + 1 < lines.size() ? out.find("\n" + lines[i + 1] + "\n", at - 1) : std::string::npos;
    outputs.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
  }
  return outputs;
}

std::string session(const std::vector<std::string>& lines) {
  std::string input;
  for (const std::string& l : lines) input += l + "\n";
  return input;
}

// help <command> gives every command's row, then its line of words and,
// for each word, a row that says what it means. Every command tirva lists
// has its words here, as its handler reads them.
TEST_F(TirvaProgram, HelpOfEveryCommandNamesTheWordsItTakes) {
  const std::vector<std::string> executeWords = {"[<input file>]", "[<measure file>]", "[<display file>]",
                                                 "[<scenario file>]"};
  const std::vector<std::string> printWords = {"<what>", "[<component>]"};
  const std::map<std::string, std::vector<std::string>> takes = {
      {"quit", {}},
      {"q", {}},
      {"help", {"[<command>]"}},
      {"#", {"[<comment>]"}},
      {"load", {"<file.mdl>"}},
      {"compile", {"[<time step>]"}},
      {"execute", executeWords},
      {"exec", executeWords},
      {"print", printWords},
      {"p", printWords},
      {"graph", {"<what>"}},
      {"g", {"<what>"}},
      {"reload", {}},
      {"unload", {}},
      {"system", {"<shell command>"}},
      {"options", {}},
  };
  const std::string list = withoutPrompts(run("help z\nquit\n").out);
  const std::string names = "Possibilities are:\n";
  const size_t from = list.find(names);
  ASSERT_NE(from, std::string::npos) << list;
  std::istringstream listed(list.substr(from + names.size(), list.find("\nquit\n") - from - names.size()));
  std::set<std::string> commands;
  for (std::string name; listed >> name;) commands.insert(name);
  std::set<std::string> known;
  for (const auto& t : takes) known.insert(t.first);
  EXPECT_EQ(commands, known);

  std::vector<std::string> lines;
  for (const auto& t : takes) lines.push_back("help " + t.first);
  lines.push_back("quit");
  ProgramRun r = run(session(lines));
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> outputs = outputsOf(withoutPrompts(r.out), lines);
  size_t i = 0;
  for (const auto& t : takes) {
    SCOPED_TRACE(t.first);
    const std::string& out = outputs[i++];
    EXPECT_EQ(helpLacks(out, t.first, t.second), "") << out;
  }
}

// Each line of a session and what tirva writes for it: a word a command
// does not take is reported and the command runs; a refused command writes
// its refusal and nothing more.
TEST_F(TirvaProgram, LeftOverWordsAreReportedAndARefusalSaysOnlyWhy) {
  const struct {
    const char* line;
    bool whole;  // the line writes exactly that, else it begins with it
    std::string writes;
  } cases[] = {
      {"help load extra", false, "Unexpected parameter extra\nload        Load an application.\nUsage: load <file.mdl>\n"},
      {"options all", false, "Unexpected parameter all\nOptions:\n"},
      {"print dic extra", true, "Please load application first !\n"},
      {"graph cg extra", true, "Please compile application first !\n"},
      {"compile 1 2", true, "Please load application first !\n"},
      {"quit extra", true, "Unexpected parameter extra\nLeaving Tirva.\n"},
  };
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  ProgramRun r = run(session(lines));
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> outputs = outputsOf(withoutPrompts(r.out), lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    if (cases[i].whole)
      EXPECT_EQ(outputs[i], cases[i].writes);
    else
      EXPECT_EQ(outputs[i].rfind(cases[i].writes, 0), 0u) << outputs[i];
  }
}

TEST_F(TirvaProgram, CommentBlankAndUnknownLines) {
  // The empty line is not even echoed; the line of blanks is echoed and
  // skipped; the lookup is exact and case-sensitive. An unknown command is
  // a failure of the session, which reads on and ends with status 1.
  ProgramRun r = run("#\n# help\n    \n\nHELP\nfoo bar\nhel\nquit\n");
  EXPECT_EQ(withoutPrompts(r.out), HOST +
                                       "\n#\n# help\n    \n"
                                       "HELP\nHELP: Unknown Tirva command.\n"
                                       "foo bar\nfoo: Unknown Tirva command.\n"
                                       "hel\nhel: Unknown Tirva command.\n"
                                       "quit\nLeaving Tirva.\n");
  EXPECT_EQ(r.status, 1);
  r = run("#\n# help\n    \n\nquit\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(TirvaProgram, EndOfInputLeavesAsQuitDoes) {
  for (const char* input : {"", "help lo\n", "help lo"}) {
    ProgramRun r = run(input);
    EXPECT_EQ(r.status, 0) << input;
    std::string out = withoutPrompts(r.out);
    EXPECT_EQ(out.substr(out.size() - 15), "Leaving Tirva.\n") << input;
  }
}

// An interrupt at the prompt, on a terminal as from a pipe, with the
// signals at their default actions as a terminal's foreground has them:
// "hel" typed, then the interrupt drops it and the prompt comes back, and
// "quit" leaves the session as quit does ("helquit" would be an unknown
// command, which fails the session).
TEST_F(TirvaProgram, AnInterruptAtThePromptDropsTheTypedLineAndThePromptComesBack) {
  using Input = ProgramSession::Input;
  // TIRVADIR names the test installation while the sessions start.
  struct Installation {
    explicit Installation(const std::string& dir) : had(std::getenv("TIRVADIR") != nullptr) {
      if (had) saved = std::getenv("TIRVADIR");
      setenv("TIRVADIR", dir.c_str(), 1);
    }
    ~Installation() {
      if (had)
        setenv("TIRVADIR", saved.c_str(), 1);
      else
        unsetenv("TIRVADIR");
    }
    bool had;
    std::string saved;
  } installation(dir_);
  for (Input input : {Input::Pipes, Input::Terminal}) {
    SCOPED_TRACE(input == Input::Pipes ? "pipes" : "terminal");
    ProgramSession s(TIRVA_PATH, {"new"}, input);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.readUntil("> ", 0, 120)) << s.text();
    const size_t prompt = s.text().size();
    s.writeInput("hel");
    if (input == Input::Terminal)
      ASSERT_TRUE(s.readUntil("hel", prompt, 120)) << s.text();
    else
      ASSERT_TRUE(s.inputRead(120));
    const size_t sent = s.text().size();
    if (input == Input::Terminal)
      s.writeInput("\x03");
    else
      s.signal(SIGINT);
    ASSERT_TRUE(s.readUntil("> ", sent, 120)) << s.text().substr(prompt);
    s.writeInput("quit\n");
    ASSERT_TRUE(s.readUntil("Leaving Tirva.", sent, 120)) << s.text().substr(prompt);
    const int status = s.wait(120);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << s.text().substr(prompt);
    EXPECT_FALSE(contains(s.text(), "Unknown Tirva command")) << s.text().substr(prompt);
  }
}

TEST_F(TirvaProgram, ShellEscapeRunsAfterWhatWasPrinted) {
  ProgramRun r = run("help lo\nsystem echo from-the-shell\nquit\n");
  EXPECT_EQ(withoutPrompts(r.out), HOST +
                                       "\nhelp lo\nload        Load an application.\n"
                                       "system echo from-the-shell\nfrom-the-shell\n"
                                       "quit\nLeaving Tirva.\n");
}

// With nothing loaded: execute refuses, unload has nothing to do, and
// reload starts the installed program again on an empty file name, which
// its load refuses. Without an installed program the restart fails, is
// reported, and the shell goes on. Each is a failure of the session.
TEST_F(TirvaProgram, ExecuteUnloadAndReloadWithNothingLoaded) {
  const std::string program = dir_ + "/bin/" + HOST + "/tirva";
  const struct {
    const char* line;
    bool installed;
    std::string reply;
    std::string err;
  } cases[] = {
      {"execute a.dat b.dat", false, "Please load application first !\n", ""},
      {"exec", false, "Please load application first !\n", ""},
      {"unload", false, "No application to unload.\n", ""},
      {"reload", true, HOST + "\nLoading \nMissing source file name !\n", ""},
      {"reload", false, "", "Can't restart " + program + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::remove(program.c_str());
    if (c.installed) {
      mkdir("inst/bin", 0755);
      mkdir(("inst/bin/" + HOST).c_str(), 0755);
      ASSERT_EQ(symlink(TIRVA_PATH, program.c_str()), 0);
    }
    ProgramRun r = run(std::string(c.line) + "\nquit\n");
    EXPECT_EQ(withoutPrompts(r.out),
              HOST + "\n" + c.line + "\n" + c.reply + "quit\nLeaving Tirva.\n");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(TirvaProgram, LoadRefusesAWrongFileName) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      // A lone mode switch, or an unknown option, is taken for an
      // application file.
      {{"-cont"}, "", "Loading -cont\nWrong source file name (should be *.mdl)\n"},
      {{"--bogus"}, "", "Loading --bogus\nWrong source file name (should be *.mdl)\n"},
      {{"-disc", "model.mdl.bak"}, "",
       "Discrete mode only\nLoading model.mdl.bak\nWrong source file name (should be *.mdl)\n"},
      {{"new"}, "load a.mdl.mdl\n",
       "load a.mdl.mdl\nLoading a.mdl.mdl\nWrong source file name (should be *.mdl)\n"},
      {{"new"}, "load\n", "load\nLoading \nMissing source file name !\n"},
  };
  for (const auto& c : cases) {
    ProgramRun r = run(c.input, c.args);
    EXPECT_EQ(withoutPrompts(r.out), HOST + "\n" + c.out + "Leaving Tirva.\n") << c.input;
    EXPECT_EQ(r.status, 1);
  }
}

// The mode switch's three options, as the options command lists them.
std::set<std::string> modeLines(const std::string& out) {
  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    for (const char* key : {"hybrid -- ", "discrete -- ", "continuous -- "})
      if (line.rfind(key, 0) == 0) lines.insert(line);
  return lines;
}

TEST_F(TirvaProgram, ModeSwitchesSetTheOptionsForTheRun) {
  const struct {
    const char* flag;
    const char* message;
    std::set<std::string> modes;
  } cases[] = {
      {"-disc", "Discrete mode only\n", {"hybrid -- 0", "discrete -- 1", "continuous -- 0"}},
      {"-cont", "Continuous mode only\n", {"hybrid -- 0", "discrete -- 0", "continuous -- 1"}},
      {"-hyb", "Hybrid mode activated\n", {"hybrid -- 1", "discrete -- 0", "continuous -- 0"}},
  };
  for (const auto& c : cases) {
    // -hyb keeps the options of the files as they are.
    if (std::string(c.flag) == "-hyb" && userHasOptionFile()) continue;
    ProgramRun r = run("options\nquit\n", {c.flag, "new"});
    std::string out = withoutPrompts(r.out);
    EXPECT_EQ(out.rfind(HOST + "\n" + c.message + "options\nOptions:\n", 0), 0u) << out;
    EXPECT_EQ(modeLines(out), c.modes) << c.flag;
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(TirvaProgram, CommandLinesThatEndAtOnceOrLoadNothing) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"-h"}, 0, HOST + "\n" + USAGE},
      {{"--help"}, 0, HOST + "\n" + USAGE},
      {{"-x", "new"}, 1, HOST + "\nWrong argument: -x\n" + USAGE},
      {{"-disc", "new", "more"}, 0, HOST + "\nquit\nLeaving Tirva.\n"},
  };
  for (const auto& c : cases) {
    ProgramRun r = run("quit\n", c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(withoutPrompts(r.out), c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(TirvaProgram, NoArgumentPrintsTheLogo) {
  ProgramRun r = run("quit\n", {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(withoutPrompts(r.out), HOST + "\n" + dir_ + "/tirva.art\n" + readFile(TIRVA_LOGO) +
                                       "\n\nquit\nLeaving Tirva.\n");

  std::remove("inst/tirva.art");
  r = run("quit\n", {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, HOST + "\n" + dir_ + "/tirva.art\nFailed opening the logo\n");
}

TEST_F(TirvaProgram, InstallationErrorsEndWithStatusOne) {
  ProgramRun r = tirva("quit\n", {"new"}, nullptr);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Environment variable TIRVADIR not set !\n");

  std::remove("inst/config.txt");
  r = run("quit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Can't find config.txt\n");
}

TEST_F(TirvaProgram, ConfigLineWithoutNewlineIsReportedAndKept) {
  writeFile("inst/config.txt", "somehost");
  ProgramRun r = run("quit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Error while reading config.txt");
  EXPECT_EQ(withoutPrompts(r.out), "somehost\nquit\nLeaving Tirva.\n");
}

// A first line is read up to 1023 characters: a file that never ends one
// (a link to /dev/zero) is reported like a line without its newline.
TEST_F(TirvaProgram, ConfigLineIsReadWithABound) {
  std::remove("inst/config.txt");
  ASSERT_EQ(symlink("/dev/zero", "inst/config.txt"), 0);
  ProgramRun r = run("quit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Error while reading config.txt");
  EXPECT_EQ(withoutPrompts(r.out), "\nquit\nLeaving Tirva.\n") << "a host type of null characters";
}

TEST_F(TirvaProgram, OptionsComeFromTheInstallationsFile) {
  if (userHasOptionFile()) GTEST_SKIP() << "the user's own option file shadows the installation's";
  // A tab separates a key from its value as a blank does.
  writeFile("inst/.qorconf", "discrete_window = 9\nshade 2\ncode_opti\t1\n");
  ProgramRun r = run("options\nquit\n", {"-disc", "new"});
  std::string out = withoutPrompts(r.out);
  EXPECT_EQ(r.err.find("code_opti"), std::string::npos) << r.err;
  EXPECT_NE(out.find("\ndiscrete_window -- 9\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\ncode_opti -- 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nshade -- 2\n"), std::string::npos);
  EXPECT_NE(out.find("\ndiscrete -- 1\n"), std::string::npos);
  EXPECT_NE(out.find("\ncontinuous_window -- 10\n"), std::string::npos);
}

// An option line longer than 1023 characters (a link to /dev/zero never
// ends one) is refused like a refused value: reported with the file and
// the line, and the start-up stops.
TEST_F(TirvaProgram, OverlongOptionLineStopsTheStartUp) {
  if (userHasOptionFile()) GTEST_SKIP() << "the user's own option file shadows the installation's";
  writeFile("inst/.qorconf", "discrete_window = 9\n" + std::string(2000, 'x') + " 3\nshade 2\n");
  ProgramRun r = run("options\nquit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, dir_ + "/.qorconf: Line 2: option line longer than 1023 characters refused.\n");
  std::remove("inst/.qorconf");
  ASSERT_EQ(symlink("/dev/zero", "inst/.qorconf"), 0);
  r = run("options\nquit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, dir_ + "/.qorconf: Line 1: option line longer than 1023 characters refused.\n");
  // A line of exactly 1023 characters is a line.
  std::remove("inst/.qorconf");
  writeFile("inst/.qorconf", "discrete_window = 9" + std::string(1004, ' ') + "\n");
  r = run("options\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(withoutPrompts(r.out).find("\ndiscrete_window -- 9\n"), std::string::npos);
}

}  // namespace

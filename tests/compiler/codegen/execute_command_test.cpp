// execute, reload and unload of the real program, from an installation laid
// out by `cmake --install`: tirva compiles a model, execute builds and runs
// the application on the same piped input (the application reads its own
// commands, then the compiler reads on), and a child that fails ends the
// compiler's shell. Both output streams are read as one, in the order
// written. The application's link goes through a `c++` first on the path
// that adds this build's sanitizer flags, or writes a stand-in program.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cxx_wrapper.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"
#include "test_installation.h"

namespace fs = std::filesystem;

namespace {

const std::string HOST = TIRVA_HOST_TYPE;
const std::string EXAMPLE = THERM_EXAMPLE_DIR;

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

size_t lineCount(const std::string& text) { return count(text, "\n"); }

// Runs a program with both streams into one.
ProgramRun merged(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                  const std::string& extraPath = "") {
  std::vector<std::string> all = {"-c", "exec \"$0\" \"$@\" 2>&1", program};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram("/bin/sh", all, input, extraPath);
}

class ExecuteCommand : public testing::Test {
 protected:
  void SetUp() override {
    tirvadir_ = testInstallation("execute");
    for (const char* f : {"therm.mdl", "room.def", "therm.def"})
      fs::copy_file(EXAMPLE + "/" + f, f, fs::copy_options::overwrite_existing);
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "disp", "tools"}) fs::create_directory(d);
    for (const char* d : {"obs", "inp"})
      fs::copy(EXAMPLE + "/" + d, d, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    writeFile("tools/c++", cxxWrapperScript());
    chmod("tools/c++", 0755);
  }
  // tirva with the arguments, from the installation, both streams in one.
  ProgramRun tirva(const std::vector<std::string>& args, const std::string& input) {
    setenv("TIRVADIR", tirvadir_.c_str(), 1);
    ProgramRun r = merged(tirvadir_ + "/bin/" + HOST + "/tirva", args, input, fs::current_path() / "tools");
    unsetenv("TIRVADIR");
    return r;
  }
  // The same with the application's link replaced by a copy of standIn.
  ProgramRun tirvaWithStandIn(const std::vector<std::string>& args, const std::string& input,
                              const std::string& standIn) {
    setenv("TIRVA_TEST_STANDIN", (fs::current_path() / standIn).c_str(), 1);
    ProgramRun r = tirva(args, input);
    unsetenv("TIRVA_TEST_STANDIN");
    return r;
  }
  std::string tirvadir_;
};

// compile, execute on the nominal measures with a simulation, then execute
// again on the stuck-on measures with a detection: the first builds the
// application, the second finds nothing changed and only starts it; the
// application reads its own commands from the piped input up to its quit,
// and the compiler's prompt then reads on. The detection is the one
// thermrun makes on the same measures. A session that failed nowhere ends
// with 0.
TEST_F(ExecuteCommand, ExampleRunsThroughTheCompilerAndTheCompilerReadsOnAfterIt) {
  ProgramRun r = tirva({"therm.mdl"},
                       "compile\n"
                       "execute nominal.dat nominal.dat\ninit\nsimul 20 multi\nquit\n"
                       "execute stuck_on.dat stuck_on.dat\ninit\ndetect 40 fault1 3\nquit\n"
                       "quit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const std::string& out = r.out;
  const std::string& t = tirvadir_;
  const std::string inc = "-I" + t + "/include -I" + t + "/system -I" + t + "/itms -I" + t + "/behav";
  const std::string build = "Compiling runtime\nc++ -Wno-deprecated " + inc +
                            " -c runtime/therm_rt.cpp -o runtime/therm_rt.o\n"
                            "runtime compilation successful.\nC-linking\n"
                            "c++ -g -Wno-deprecated " + inc + " -I/usr/local/include -L" + t + "/lib/" + HOST +
                            " -L/usr/local/lib -L. -o bin/therm_xe runtime/therm_rt.o  -ltherm  -ltirvaexec " + t +
                            "/nelder/nelder.o " + t +
                            "/nelder/optim.o -lvkrunt -ltirvasysrt -litmsrt -ltirvabehrt -ltirva -lreadline -ltermcap"
                            "            ... done. C-link time: ";
  EXPECT_EQ(count(out, build), 1u) << tail(out);
  EXPECT_TRUE(contains(out, "> execute stuck_on.dat stuck_on.dat\nexecute stuck_on.dat stuck_on.dat\n"
                            "bin/therm_xe is newer than its start-up file, its class library and the "
                            "installation's libraries: build skipped.\nappliName: therm\n"))
      << tail(out);
  for (const char* line : {"appliName: therm\n", "model successfully loaded.\n",
                           "Ready for executing therm_xe with time step = 1;\n",
                           "Execution parameters: nominal.dat, nominal.dat;\n",
                           "Execution parameters: stuck_on.dat, stuck_on.dat;\n"})
    EXPECT_TRUE(contains(out, line)) << line;
  // The display files: the initial line and one row per step.
  EXPECT_EQ(lineCount(readFile("disp/nominal.dat")), 21u);
  EXPECT_EQ(lineCount(readFile("disp/stuck_on.dat")), 41u);
  // After each application's quit the compiler's prompt reads the next line.
  EXPECT_TRUE(contains(out, "Leaving therm_xe.\n> execute stuck_on.dat stuck_on.dat\n")) << tail(out);
  EXPECT_TRUE(endsWith(out, "e> quit\nquit\nLeaving therm_xe.\n> quit\nquit\nLeaving Tirva.\n")) << tail(out);

  size_t second = out.find("> execute stuck_on.dat");
  ASSERT_NE(second, std::string::npos);
  Detection viaTirva = detectionOf(out.substr(second));
  ProgramRun direct = merged(THERMRUN_PATH, {"stuck_on.dat", "stuck_on.dat"}, "init\ndetect 40 fault1 3\nquit\n");
  ASSERT_EQ(direct.status, 0) << tail(direct.out);
  Detection byThermrun = detectionOf(direct.out);
  EXPECT_NE(byThermrun.detectedAt, "");
  EXPECT_TRUE(contains(viaTirva.diagnosis,
                       "Fail (0.01) : (room.c1=c12 and thermostat.mode=on and ) =>O  and (thermostat.mode=stuck_on  )"))
      << viaTirva.diagnosis;
  EXPECT_EQ(viaTirva.detectedAt, byThermrun.detectedAt);
  EXPECT_EQ(viaTirva.diagnosis, byThermrun.diagnosis);
  EXPECT_EQ(viaTirva.replay, byThermrun.replay);
}

TEST_F(ExecuteCommand, RefusedBeforeLoadAndBeforeCompile) {
  const struct {
    std::string arg;
    std::string reply;
  } cases[] = {
      {"new", "Please load application first !\n"},
      {"therm.mdl", "Please compile application first !\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    ProgramRun r = tirva({c.arg}, "execute nominal.dat nominal.dat\nquit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "execute nominal.dat nominal.dat\n" + c.reply + "> quit\nquit\nLeaving Tirva.\n"))
        << r.out;
    EXPECT_FALSE(contains(r.out, "Compiling runtime"));
  }
}

// A model with an input, a measure and a display: the input file, the
// measure file and the display file are required; of five words the first
// four reach the application (input, measure, display and scenario file),
// the fifth is not passed (it would be the mode file). The refusals fail
// the session, which reads on.
TEST_F(ExecuteCommand, ModelWithInputsMeasuresAndDisplaysTakesFourWords) {
  writeFile("inp/u.dat", "1\n");
  writeFile("obs/v.dat", "2\n");
  writeFile("inp/s.scn", "");
  writeFile("probe.mdl", "uses probe;\n<probe> P1;\nP1(p1, NULL, NULL);\n");
  writeFile("probe.def",
            "uses probe;\nComponent \"probe\"\n{\n}\nvardef\n{\n"
            "  ModeVar m(ok, bad, unknown);\n  variable u, v;\n  input u;\n  measure v;\n  display v;\n}\n"
            "constraints\n{\n  i1 : (m = \"ok\") u -S-> v;\n}\n"
            "transitions\n{\n  Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n"
            "  fail : { Fail (m = \"ok\") Next (m = \"bad\") 0.01; }\n}\n");
  ProgramRun r = tirva({"probe.mdl"}, "compile\nexecute\nexecute u.dat\nexecute u.dat v.dat\n"
                                      "execute u.dat v.dat v.dsp s.scn extra.dat\nquit\nquit\n");
  ASSERT_EQ(r.status, 1) << tail(r.out);
  const std::string& out = r.out;
  EXPECT_TRUE(contains(out, "execute\nexecute\nNot enough parameters (expecting input file) !\n")) << tail(out);
  EXPECT_TRUE(contains(out, "execute u.dat\nexecute u.dat\nNot enough parameters (expecting measure file) !\n"))
      << tail(out);
  EXPECT_TRUE(contains(out, "execute u.dat v.dat\nexecute u.dat v.dat\n"
                            "Not enough parameters (expecting display file) !\n> "))
      << tail(out);
  EXPECT_EQ(count(out, "Compiling runtime\n"), 1u);
  EXPECT_TRUE(contains(out, "Execution parameters: u.dat, v.dat, v.dsp, s.scn;\n")) << tail(out);
  EXPECT_TRUE(contains(out, "scenario file: inp/s.scn\n"));
  EXPECT_TRUE(contains(out, "no mode files\n"));
  EXPECT_FALSE(contains(out, "mode file: "));
  EXPECT_TRUE(endsWith(out, "Leaving probe_xe.\n> quit\nquit\nLeaving Tirva.\n")) << tail(out);
}

// Compiled in discrete mode, the application takes its one word as the
// scenario file and runs it.
TEST_F(ExecuteCommand, DiscreteOnlyApplicationStartsWithItsScenarioFile) {
  writeFile("inp/sc.txt", "Command room.cmdin=open\nObservation room.mode=open\n");
  ProgramRun r = tirva({"-disc", "therm.mdl"}, "compile\nexecute sc.txt\ninit\ndisc\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const std::string& out = r.out;
  EXPECT_TRUE(contains(out, "scenario file: sc.txt\n")) << tail(out);
  EXPECT_TRUE(contains(out, "Execution parameters: sc.txt;\n")) << tail(out);
  EXPECT_TRUE(contains(out, "inputFile: inp/sc.txt\n"));
  EXPECT_FALSE(contains(out, "Ready for executing"));
  EXPECT_TRUE(contains(out, "normalized proba after inserting obs : 1\n")) << tail(out);
  EXPECT_TRUE(endsWith(out, "Leaving therm_xe.\n> quit\nquit\nLeaving Tirva.\n")) << tail(out);
}

// An application killed by a signal, or one that cannot be started, has
// failed: reported, and the compiler's shell ends after the command with
// status 1. The child whose exec failed ends at once: nobody reads on
// after it.
TEST_F(ExecuteCommand, ApplicationThatIsKilledOrCannotStartIsAFailure) {
  const struct {
    std::string name;
    std::string text;
    mode_t mode;
    std::string report;
  } cases[] = {
      {"killed", "#!/bin/sh\nkill -9 $$\n", 0755, "therm_xe killed by signal 9\n"},
      {"not executable", "#!/bin/sh\nexit 0\n", 0644,
       "Can't execute bin/therm_xe: Permission denied\ntherm_xe exited with status 127\n"},
      {"not a program", "\x01\x02 not a program\n", 0755,
       "Can't execute bin/therm_xe: Exec format error\ntherm_xe exited with status 127\n"},
  };
  writeFile("inp/sc.txt", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("standin", c.text);
    chmod("standin", c.mode);
    ProgramRun r = tirvaWithStandIn({"-disc", "therm.mdl"}, "compile\nexecute sc.txt\nhelp lo\nquit\n", "standin");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "            ... done. C-link time: ")) << tail(r.out);
    EXPECT_TRUE(endsWith(r.out, c.report + "Leaving Tirva.\n")) << tail(r.out);
    EXPECT_EQ(count(r.out, "Leaving Tirva."), 1u);
    EXPECT_FALSE(contains(r.out, "Load an application")) << tail(r.out);
  }
}

// A discrete model of one instance whose mode variable of 47 values gives
// more than a thousand clauses, kept in clause files; an empty scenario.
void writeBigModel(const std::string& instance) {
  std::string values;
  for (int i = 0; i < 46; ++i) values += "v" + std::to_string(i) + ", ";
  writeFile("big.mdl", "uses big;\n<big> " + instance + ";\n" + instance + "(b1, NULL, NULL);\n");
  writeFile("big.def", "uses big;\nComponent \"big\"\n{\n}\nvardef\n{\n  ModeVar m(" + values +
                           "unknown);\n}\nconstraints\n{\n}\n"
                           "transitions\n{\n  Idle (m = \"v0\") Next (m = \"v0\") 1.0;\n}\n");
  writeFile("inp/sc.txt", "");
}

// A model of more than a thousand clauses keeps them in clause files,
// compiled and linked by the first execute; the second finds nothing
// changed and builds nothing.
TEST_F(ExecuteCommand, ClauseFilesAreBuiltByTheFirstExecute) {
  writeBigModel("B1");
  ProgramRun r = tirva({"-disc", "big.mdl"}, "compile\nexecute sc.txt\nquit\nexecute sc.txt\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const std::string& out = r.out;
  ASSERT_TRUE(contains(out, "total number of constraints (clauses): 1082\n")) << tail(out);
  const std::string& t = tirvadir_;
  const std::string inc = "-I" + t + "/include -I" + t + "/system -I" + t + "/itms -I" + t + "/behav";
  // Both clause files are compiled in one unit, linked in their place.
  EXPECT_EQ(readFile("runtime/big_cl0.cpp"), "#include \"cl_B1_0.cpp\"\n#include \"cl_B1_1.cpp\"\n");
  EXPECT_EQ(count(out, "c++ -Wno-deprecated " + inc + " -c runtime/big_cl0.cpp -o runtime/big_cl0.o\n"), 1u)
      << tail(out);
  EXPECT_EQ(count(out, " -c runtime/cl_B1_"), 0u);
  EXPECT_EQ(count(out, " -o bin/big_xe runtime/big_rt.o runtime/big_cl0.o  -lbig  -ltirvaexec "), 1u) << tail(out);
  EXPECT_EQ(count(out, "bin/big_xe is newer than its start-up file, its class library and the installation's "
                       "libraries: build skipped.\n"),
            1u)
      << tail(out);
  EXPECT_TRUE(contains(readFile("big.build"), " -c runtime/big_cl0.cpp -o runtime/big_cl0.o\n"));
  EXPECT_EQ(count(out, "Leaving big_xe.\n> "), 2u) << tail(out);
  EXPECT_TRUE(endsWith(out, "> quit\nquit\nLeaving Tirva.\n"));
}

// The clause files of an instance named after a Readline symbol reach its
// pointer from the start-up file's own namespace; the application builds,
// and the executive's shell, which calls readline, still reads its
// commands.
TEST_F(ExecuteCommand, ClauseFilesOfAnInstanceInTheStartUpNamespace) {
  writeBigModel("readline");
  ProgramRun r = tirva({"-disc", "big.mdl"}, "compile\nexecute sc.txt\nhelp\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_TRUE(contains(readFile("runtime/cl_readline_0.h"), "namespace tirva_app { extern big* readline; }"));
  EXPECT_TRUE(contains(readFile("runtime/cl_readline_0.cpp"),
                       "namespace tirva_app {\nvoid init_cl_readline_0 (Scheduler* sMM) {\n\t"));
  EXPECT_FALSE(contains(r.out, "Unknown")) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "Leaving big_xe.\n> ")) << tail(r.out);
}

// An application loaded from another directory, its definitions beside
// its .mdl file: runtime object, library and executable are under the
// application's directory, as compile puts its files there.
TEST_F(ExecuteCommand, ApplicationInAnotherDirectory) {
  for (const char* d : {"app", "app/tmp", "app/bin", "app/C", "app/runtime", "app/fig"}) fs::create_directory(d);
  for (const char* f : {"therm.mdl", "room.def", "therm.def"}) fs::rename(f, std::string("app/") + f);
  ProgramRun r = tirva({"app/therm.mdl"}, "compile\nexecute nominal.dat nominal.dat\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const std::string& out = r.out;
  EXPECT_TRUE(contains(out, " -c app/runtime/therm_rt.cpp -o app/runtime/therm_rt.o\n")) << tail(out);
  EXPECT_TRUE(contains(out, " -L/usr/local/lib -Lapp/ -o app/bin/therm_xe app/runtime/therm_rt.o  -ltherm  "))
      << tail(out);
  EXPECT_TRUE(contains(out, "app/therm.def --- T1 \t\t\t-----> [OK]\n")) << tail(out);
  EXPECT_TRUE(fs::exists("app/bin/therm_xe"));
  EXPECT_FALSE(fs::exists("bin/therm_xe"));
  EXPECT_TRUE(endsWith(out, "Leaving therm_xe.\n> quit\nquit\nLeaving Tirva.\n")) << tail(out);
}

// The file words of execute name files inside inp/, obs/ and disp/: a word
// that holds '/' or "..", a file to read that is not there, and a display
// word that may be a scenario given without the display file are refused,
// each with its message, before anything is built or written. The
// scenario file and the generated class that such words named stay as
// they were, byte for byte; the session reads on and ends with 1.
TEST_F(ExecuteCommand, FileWordsAreCheckedBeforeAnythingIsBuiltOrWritten) {
  const std::string folderRule = " (no '/', no '..') !\n";
  const struct {
    std::string line;
    std::string reply;
  } cases[] = {
      {"execute nominal.dat ../inp/room.scn",
       "Display file name ../inp/room.scn refused: a data file is named inside disp/" + folderRule},
      {"execute nominal.dat ../C/room.cpp",
       "Display file name ../C/room.cpp refused: a data file is named inside disp/" + folderRule},
      {"execute nominal.dat /tmp/shown.dat",
       "Display file name /tmp/shown.dat refused: a data file is named inside disp/" + folderRule},
      {"execute ../obs/nominal.dat nominal.dat",
       "Measure file name ../obs/nominal.dat refused: a data file is named inside obs/" + folderRule},
      {"execute nominal.dat nominal.dat ../C/room.h",
       "Scenario file name ../C/room.h refused: a data file is named inside inp/" + folderRule},
      {"execute absent.dat nominal.dat", "Can't open file obs/absent.dat: No such file or directory\n"},
      {"execute nominal.dat nominal.dat absent.scn", "Can't open file inp/absent.scn: No such file or directory\n"},
      {"execute nominal.dat nominal.dat sub", "Can't open file inp/sub: Is a directory\n"},
      {"execute nominal.dat room.scn",
       "Display file room.scn refused: inp/room.scn exists, so it may be the scenario file given without a "
       "display file; name the display file, then the scenario file !\n"},
  };
  fs::create_directory("inp/sub");
  std::string input = "compile\nsystem cp C/room.cpp room.cpp.compiled\nsystem cp C/room.h room.h.compiled\n";
  for (const auto& c : cases) input += c.line + "\n";
  ProgramRun r = tirva({"therm.mdl"}, input + "quit\n");
  EXPECT_EQ(r.status, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(contains(r.out, c.line + "\n" + c.line + "\n" + c.reply + "> ")) << tail(r.out);
  }
  EXPECT_FALSE(contains(r.out, "Compiling runtime")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "appliName")) << tail(r.out);
  EXPECT_TRUE(endsWith(r.out, "> quit\nquit\nLeaving Tirva.\n")) << tail(r.out);
  EXPECT_EQ(readFile("inp/room.scn"), readFile(EXAMPLE + "/inp/room.scn"));
  EXPECT_EQ(readFile("C/room.cpp"), readFile("room.cpp.compiled"));
  EXPECT_EQ(readFile("C/room.h"), readFile("room.h.compiled"));
  EXPECT_FALSE(fs::exists("bin/therm_xe"));
  EXPECT_TRUE(fs::is_empty("disp"));
}

// A file word whose file in its folder is a symbolic link out of that
// folder (a link to nothing included), or that is one of the model's files
// under a link or another name, is refused before anything is built,
// truncated or run; a link to a file of the same folder is taken. The
// files the links reach stay as they were, and no file is made where a
// dangling link points.
TEST_F(ExecuteCommand, FileWordsWhoseFilesLeadOutOfTheirFolderAreRefused) {
  const std::string here = fs::current_path().string();
  const std::string victim = "keep me: 1 2 3\n";
  writeFile("victim.txt", victim);
  fs::create_symlink(here + "/victim.txt", "disp/out.dsp");
  fs::create_symlink("../victim.txt", "disp/up.dsp");
  fs::create_symlink(here + "/made.dsp", "disp/nothing.dsp");
  fs::create_symlink("gone.dsp", "disp/dangling.dsp");
  fs::create_symlink("../room.def", "disp/model.dsp");
  fs::create_symlink("../therm.mdl", "inp/model.scn");
  fs::create_symlink(here + "/victim.txt", "obs/out.dat");
  fs::create_symlink("../obs", "inp/dir.scn");
  fs::create_hard_link("therm.def", "obs/hard.dat");
  fs::create_hard_link("therm.mdl", "disp/hard.dsp");
  const struct {
    std::string line;
    std::string reply;
  } cases[] = {
      {"execute nominal.dat out.dsp",
       "Display file disp/out.dsp is a link to " + here + "/victim.txt, outside disp/: refused !\n"},
      {"execute nominal.dat up.dsp", "Display file disp/up.dsp is a link to ../victim.txt, outside disp/: refused !\n"},
      {"execute nominal.dat nothing.dsp",
       "Display file disp/nothing.dsp is a link to " + here + "/made.dsp, which is not there: refused !\n"},
      {"execute nominal.dat dangling.dsp",
       "Display file disp/dangling.dsp is a link to gone.dsp, which is not there: refused !\n"},
      {"execute nominal.dat model.dsp",
       "Display file disp/model.dsp is a link to ../room.def, outside disp/: refused !\n"},
      {"execute nominal.dat d.dsp model.scn",
       "Scenario file inp/model.scn is a link to ../therm.mdl, outside inp/: refused !\n"},
      {"execute nominal.dat d.dsp dir.scn", "Scenario file inp/dir.scn is a link to ../obs, outside inp/: refused !\n"},
      {"execute out.dat d.dsp", "Measure file obs/out.dat is a link to " + here + "/victim.txt, outside obs/: refused !\n"},
      {"execute hard.dat d.dsp", "Measure file obs/hard.dat is the same file as therm.def: refused !\n"},
      {"execute nominal.dat hard.dsp", "Display file disp/hard.dsp is the same file as therm.mdl: refused !\n"},
  };
  std::string input = "compile\n";
  for (const auto& c : cases) input += c.line + "\n";
  ProgramRun r = tirva({"therm.mdl"}, input + "quit\n");
  EXPECT_EQ(r.status, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(contains(r.out, c.line + "\n" + c.line + "\n" + c.reply + "> ")) << tail(r.out);
  }
  EXPECT_FALSE(contains(r.out, "Compiling runtime")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "appliName")) << tail(r.out);
  EXPECT_FALSE(fs::exists("bin/therm_xe"));
  EXPECT_EQ(readFile("victim.txt"), victim);
  EXPECT_EQ(readFile("room.def"), readFile(EXAMPLE + "/room.def"));
  EXPECT_EQ(readFile("therm.mdl"), readFile(EXAMPLE + "/therm.mdl"));
  EXPECT_EQ(readFile("therm.def"), readFile(EXAMPLE + "/therm.def"));
  EXPECT_FALSE(fs::exists("made.dsp"));
  EXPECT_FALSE(fs::exists("disp/gone.dsp"));

  // Links that stay in their folder are taken: the display is written
  // through one onto a file of disp/.
  fs::create_symlink("nominal.dat", "obs/alias.dat");
  writeFile("disp/target.dsp", "");
  fs::create_symlink("target.dsp", "disp/alias.dsp");
  r = tirva({"therm.mdl"}, "compile\nexecute alias.dat alias.dsp\ninit\nsimul 3 multi\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "Execution parameters: alias.dat, alias.dsp;\n")) << tail(r.out);
  EXPECT_EQ(lineCount(readFile("disp/target.dsp")), 4u);
  EXPECT_TRUE(fs::is_symlink("disp/alias.dsp"));
}

// The words of tirva's own commands are separated by blanks and tabs, as
// the application reads its lines: a tab between the display and the
// scenario word passes both. Words that a command does not take are
// reported and left out, which is no failure; a graph of no component is
// a refused command, which fails the session.
TEST_F(ExecuteCommand, SessionWordsAreSplitAtTabsAndLeftOverWordsAreReported) {
  ProgramRun r = tirva({"therm.mdl"}, "compile 1 2\n"
                                      "execute nominal.dat d.dsp\troom.scn m.txt extra\twords\ninit\nquit\n"
                                      "graph room x\nhelp lo ad\noptions all\nprint dic more\nquit extra\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const std::string& out = r.out;
  EXPECT_TRUE(contains(out, "compile 1 2\nUnexpected parameter 2\n")) << tail(out);
  EXPECT_TRUE(contains(out, "Unexpected parameter m.txt\nUnexpected parameter extra\nUnexpected parameter words\n"
                            "Compiling runtime\n"))
      << tail(out);
  EXPECT_TRUE(contains(out, "Execution parameters: nominal.dat, d.dsp, room.scn;\n")) << tail(out);
  EXPECT_TRUE(contains(out, "scenario file: inp/room.scn\n")) << tail(out);
  EXPECT_TRUE(fs::exists("disp/d.dsp"));
  EXPECT_FALSE(fs::exists("disp/d.dsp\troom.scn"));
  EXPECT_TRUE(contains(out, "graph room x\nUnexpected parameter x\n> ")) << tail(out);
  EXPECT_TRUE(contains(out, "help lo ad\nUnexpected parameter ad\nload        Load an application.\n")) << tail(out);
  EXPECT_TRUE(contains(out, "options all\nUnexpected parameter all\nOptions:\n")) << tail(out);
  EXPECT_TRUE(contains(out, "print dic more\n")) << tail(out);
  EXPECT_TRUE(contains(out, "Unexpected parameter more\n> quit extra\n")) << tail(out);
  EXPECT_TRUE(endsWith(out, "quit extra\nUnexpected parameter extra\nLeaving Tirva.\n")) << tail(out);

  const struct {
    std::string line;
    std::string says;
  } refused[] = {
      {"graph zz", "graph zz\nWarning.\n  ...component doesn't exist.\n> "},
      {"graph", "graph\nMissing argument for graph.\n> "},
      {"print co zz", "print co zz\nWarning.\n  ...component doesn't exist.\n> "},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.line);
    r = tirva({"therm.mdl"}, c.line + "\nquit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, c.says)) << tail(r.out);
  }
}

// execute builds only what changed: the second execute of a compile finds
// the application newer than what it is built from and only starts it; a
// start-up file written since makes the third build again.
TEST_F(ExecuteCommand, ExecuteTwiceWithNothingChangedBuildsOnce) {
  ProgramRun r = tirva({"therm.mdl"},
                       "compile\nexecute nominal.dat nominal.dat\nquit\nexecute nominal.dat nominal.dat\nquit\n"
                       "system touch runtime/therm_rt.cpp\nexecute nominal.dat nominal.dat\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_EQ(count(r.out, "Compiling runtime\n"), 2u) << tail(r.out);
  EXPECT_EQ(count(r.out, "            ... done. C-link time: "), 2u) << tail(r.out);
  const std::string skipped =
      "bin/therm_xe is newer than its start-up file, its class library and the installation's libraries: build "
      "skipped.\n";
  EXPECT_EQ(count(r.out, skipped), 1u) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "Leaving therm_xe.\n> execute nominal.dat nominal.dat\nexecute nominal.dat nominal.dat\n" +
                                  skipped + "appliName: therm\n"))
      << tail(r.out);
  EXPECT_EQ(count(r.out, "Leaving therm_xe.\n> "), 3u) << tail(r.out);
}

// unload starts the program again with nothing loaded; reload starts it
// again on the same file, which loads it afresh, so that it compiles again;
// both in the mode of the run they replace.
TEST_F(ExecuteCommand, UnloadAndReloadStartTheProgramAgain) {
  // The compile after unload is refused: the session has failed.
  ProgramRun r = tirva({"therm.mdl"}, "unload\ncompile\nquit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.out, "unload\nApplication \"therm\" unloaded.\n" + HOST + "\n")) << r.out;
  EXPECT_TRUE(endsWith(r.out, "compile\nPlease load application first !\n> quit\nquit\nLeaving Tirva.\n")) << r.out;
  EXPECT_EQ(count(r.out, "Loading therm.mdl\n"), 1u);

  r = tirva({"therm.mdl"}, "compile\nreload\ncompile\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count(r.out, "Loading therm.mdl\n"), 2u) << tail(r.out);
  EXPECT_EQ(count(r.out, "Application \"therm\" loaded.\n"), 2u);
  EXPECT_EQ(count(r.out, "Application \"therm\" compiled.\n"), 2u) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "reload first"));
  // The new run's own start: its host line and its load.
  size_t reload = r.out.find("\nreload\n");
  ASSERT_NE(reload, std::string::npos);
  EXPECT_NE(r.out.find("\n" + HOST + "\n", reload), std::string::npos);
  EXPECT_NE(r.out.find("Loading therm.mdl\n", reload), std::string::npos);
  EXPECT_TRUE(endsWith(r.out, "> quit\nquit\nLeaving Tirva.\n"));

  // Both keep the discrete-only mode of the run they replace.
  for (const char* command : {"reload", "unload"}) {
    SCOPED_TRACE(command);
    r = tirva({"-disc", "therm.mdl"}, std::string(command) + "\noptions\nquit\n");
    size_t restart = r.out.find(std::string("\n") + command + "\n");
    ASSERT_NE(restart, std::string::npos) << r.out;
    EXPECT_EQ(count(r.out, "Discrete mode only\n"), 2u) << r.out;
    EXPECT_NE(r.out.find("discrete -- 1\n", restart), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("discrete -- 0\n", restart), std::string::npos) << r.out;
  }
}

}  // namespace

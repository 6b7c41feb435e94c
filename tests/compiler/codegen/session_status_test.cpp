// Sessions of the real program as a user meets them, from an installation
// laid out by `cmake --install`: model files and piped commands, the
// session's exit status and the first words of what it says. A session in
// which anything failed ends with 1, one that failed nowhere with 0; a
// refused command leaves the prompt reading on, a failed application ends
// the session. Then models that the languages accept and that must build
// and run: a number as an influence's cause, a display declared twice,
// delayed loops in the causal graph.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cxx_wrapper.h"
#include "output_text.h"
#include "run_program.h"
#include "test_installation.h"

namespace fs = std::filesystem;

namespace {

const std::string HOST = TIRVA_HOST_TYPE;
const std::string EXAMPLE = THERM_EXAMPLE_DIR;

// A small model: one tank whose level v is shown; PLACE marks where a row
// puts its own line into the definition.
const std::string TANK_MDL = "uses tank;\n<tank> T1;\nT1(tank, NULL, NULL);\n";
std::string tankDef(const std::string& vardef = "", const std::string& rules = "",
                    const std::string& transitions = "") {
  return "uses tank;\nComponent \"tank\"\n{\n}\nvardef\n{\n"          // lines 1-6
         "  ModeVar mode(ok, low, unknown);\n  variable v, u;\n"       // 7-8
         "  parameter k = 2;\n  display v;\n" +                        // 9-10
         vardef + "\n}\nconstraints\n{\n"                               // 11-14
         "  i1 : u -S-> v : gain = 2, delay = 0;\n" +                   // 15
         rules + "\n}\ntransitions\n{\n"                                // 16-19
         "  Idle (mode = \"ok\") Next (mode = \"ok\") 0.9;\n" +         // 20
         transitions + "\n}\n";
}

class Sessions : public testing::Test {
 public:
  void SetUp() override {
    tirvadir_ = testInstallation("session");
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "disp", "inp", "obs", "tools"})
      fs::create_directory(d);
    writeFile("tools/c++", cxxWrapperScript());
    chmod("tools/c++", 0755);
  }
  // tirva with the arguments from the installation, both streams in one,
  // the link through the wrapper (or replaced by a copy of standIn).
  ProgramRun tirva(const std::vector<std::string>& args, const std::string& input,
                   const std::string& standIn = "") {
    setenv("TIRVADIR", tirvadir_.c_str(), 1);
    if (!standIn.empty()) setenv("TIRVA_TEST_STANDIN", (fs::current_path() / standIn).c_str(), 1);
    std::vector<std::string> all = {"-c", "exec \"$0\" \"$@\" 2>&1", tirvadir_ + "/bin/" + HOST + "/tirva"};
    all.insert(all.end(), args.begin(), args.end());
    ProgramRun r = runProgram("/bin/sh", all, input, fs::current_path() / "tools");
    unsetenv("TIRVA_TEST_STANDIN");
    unsetenv("TIRVADIR");
    return r;
  }
  std::string tirvadir_;
};

struct Session {
  const char* what;
  std::map<std::string, std::string> files;  // written before the session
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string says;  // the first words of the message, where they stand in the output
  std::string standIn = "";  // a file that the application's link becomes
};

void runTable(Sessions& s, const std::vector<Session>& table) {
  for (const Session& c : table) {
    SCOPED_TRACE(c.what);
    for (const auto& f : c.files) writeFile(f.first, f.second);
    ProgramRun r = s.tirva(c.args, c.input, c.standIn);
    EXPECT_EQ(r.status, c.status) << tail(r.out);
    EXPECT_TRUE(contains(r.out, c.says)) << c.says << "\n----\n" << tail(r.out);
  }
}

// Load and the languages: each refusal ends the session with 1, whether the
// shell reads on (load's own refusals) or the model error ends it at once.
TEST_F(Sessions, RefusedModelsAndCommandsEndTheSessionWithOne) {
  for (const char* d : {"app", "app/tmp", "app/bin", "app/runtime", "app/C", "nofold", "dir.mdl", "dirdef.def",
                        "runtime/again_rt.cpp", "runtime/twice_rt.cpp"})
    fs::create_directory(d);
  fs::create_symlink("/dev/zero", "zero.mdl");
  const std::string bad = "uses tank;\n<tank> T1;\n";
  const std::vector<Session> table = {
      {"a model that loads and compiles", {{"tank.mdl", TANK_MDL}, {"tank.def", tankDef()}},
       {"tank.mdl"}, "compile\nquit\n", 0, "Application \"tank\" compiled.\n"},
      {"definitions beside the model in another folder",
       {{"app/tank.mdl", TANK_MDL}, {"app/tank.def", tankDef()}}, {"app/tank.mdl"}, "quit\n", 0,
       "app/tank.def --- T1 \t\t\t-----> [OK]\nApplication \"tank\" loaded.\n"},
      // A load refused once its model was read (the start-up file is a
      // directory), then a load of the same model: the second is a new run,
      // in the same mode, that loads it; the session has failed.
      {"a load after one refused once the model was read",
       {{"again.mdl", TANK_MDL}, {"tank.def", tankDef()}}, {"again.mdl"},
       "system rmdir runtime/again_rt.cpp\nload again.mdl\nquit\n", 1,
       "Unable to load \"again.mdl\"\n> system rmdir runtime/again_rt.cpp\nsystem rmdir runtime/again_rt.cpp\n"
       "> load again.mdl\nload again.mdl\n" + HOST + "\nLoading again.mdl\ntank.def --- T1 \t\t\t-----> [OK]\n"
       "Application \"again\" loaded.\n> quit\n"},
      {"the same in discrete-only mode", {{"twice.mdl", TANK_MDL}}, {"-disc", "twice.mdl"},
       "system rmdir runtime/twice_rt.cpp\nload twice.mdl\nquit\n", 1,
       "> load twice.mdl\nload twice.mdl\n" + HOST + "\nDiscrete mode only\nLoading twice.mdl\n"
       "tank.def --- T1 \t\t\t-----> [OK]\nApplication \"twice\" loaded.\n> quit\n"},
      {"missing model file", {}, {"absent.mdl"}, "quit\n", 1,
       "Can't open file absent.mdl: No such file or directory\nUnable to load \"absent.mdl\"\n"},
      {"model that is a directory", {}, {"dir.mdl"}, "quit\n", 1,
       "Can't open file dir.mdl: not a regular file\n"},
      {"model that is a device", {}, {"zero.mdl"}, "quit\n", 1, "Can't open file zero.mdl: not a regular file\n"},
      {"bad application name", {}, {"x-y.mdl"}, "quit\n", 1, "Wrong application name \"x-y\""},
      {"application named after a library the link needs", {}, {"m.mdl"}, "quit\n", 1,
       "Wrong application name \"m\" (its library libm.a would stand in for a library the link needs)\n"},
      {"unknown option", {}, {"--bogus"}, "quit\n", 1, "Loading --bogus\nWrong source file name"},
      {"unknown command", {}, {"new"}, "frobnicate\nquit\n", 1, "frobnicate: Unknown Tirva command.\n"},
      {"missing folders", {{"nofold/tank.mdl", TANK_MDL}}, {"nofold/tank.mdl"}, "quit\n", 1,
       "Missing folders: nofold/tmp/ nofold/bin/ nofold/runtime/ (create them beside nofold/tank.mdl)\n"},
      {"empty model", {{"empty.mdl", "/* nothing yet */\n"}}, {"empty.mdl"}, "quit\n", 1,
       "No bound component instance in empty.mdl\n"},
      {"null byte in the model", {{"nul.mdl", bad + std::string(1, '\0') + "\nT1(tank, NULL, NULL);\n"}},
       {"nul.mdl"}, "quit\n", 1, "nul.mdl: Line 3: null byte in main .mdl parser.\n"},
      {"unclosed comment", {{"open.mdl", bad + "/* T1(tank, NULL, NULL);\n"}}, {"open.mdl"}, "quit\n", 1,
       "open.mdl: Line 4: comment not closed at the end of the file in main .mdl parser.\n"},
      {"command argument that is no command", {{"cmd.mdl", "uses tank;\n<tank> T1;\nT1(tank, NULL, NULL NULL);\n"}},
       {"cmd.mdl"}, "quit\n", 1,
       "cmd.mdl: Line 3: Error => not a command argument (NULL, 0 or <instance>.cmdout) : NULLNULL\n"},
      {"empty command argument", {{"cmd.mdl", "uses tank;\n<tank> T1;\nT1(tank, , NULL);\n"}}, {"cmd.mdl"},
       "quit\n", 1, "cmd.mdl: Line 3: Error => not a command argument (NULL, 0 or <instance>.cmdout) : \n"},
      {"imported instance never bound",
       {{"imp.mdl", "uses vat, feed;\n<vat> T1;\n<feed> P1;\nT1(vat, NULL, NULL, P1);\n"},
        {"feed.def", "uses feed;\nComponent \"feed\"\n{\n}\nvardef\n{\n  ModeVar m(ok, unknown);\n  variable q;\n"
                     "}\nconstraints\n{\n}\ntransitions\n{\n  Idle (m = \"ok\") Next (m = \"ok\") 1.0;\n}\n"},
        {"vat.def", "uses vat, feed;\nComponent \"vat\"\n{\n  others: feed p;\n}\nvardef\n{\n"
                     "  ModeVar m(ok, unknown);\n  variable v;\n  display v;\n}\nconstraints\n{\n"
                     "  i1 : p.q -S-> v;\n}\ntransitions\n{\n  Idle (m = \"ok\") Next (m = \"ok\") 1.0;\n}\n"}},
       {"imp.mdl"}, "quit\n", 1, "imp.mdl: Line 4: Error => component variable used by T1 but never bound : P1\n"},
      {"definition that is a directory", {{"dd.mdl", "uses tank, dirdef;\n<tank> T1;\nT1(tank, 0, 0);\n"}},
       {"dd.mdl"}, "quit\n", 1, "Error => not a regular file : dirdef.def\n"},
      {"continuous-only statement list",
       {{"flow.mdl", "variable x, u;\ninput u;\ndisplay x;\nr : u -S-> x : gain = 2, delay = 0;\n"}},
       {"-cont", "flow.mdl"}, "quit\n", 1, "Continuous-only mode can't build an application: load flow.mdl"},
      {"the example in continuous-only mode",
       {{"therm.mdl", readFile(EXAMPLE + "/therm.mdl")},
        {"room.def", readFile(EXAMPLE + "/room.def")},
        {"therm.def", readFile(EXAMPLE + "/therm.def")}},
       {"-cont", "therm.mdl"}, "compile\nquit\n", 1,
       "Continuous-only mode can't build an application: load therm.mdl"},
      {"unknown atom, with its file and line", {{"tank.def", tankDef("", "  i2 : (mode = \"high\") u -S-> v;")}},
       {"tank.mdl"}, "quit\n", 1, "tank.def: Line 16: semantics error.\n  ...unknown atom.: NULL atom: T1.mode=high"},
      {"missing ';', on its line", {{"tank.def", tankDef("", "  i2 : u -S-> v : gain = 3\n")}},
       {"tank.mdl"}, "quit\n", 1, "tank.def: Line 16: syntax error.\n  ...';' missing.\n"},
      {"probability above 1", {{"tank.def", tankDef("", "", "  Idle (mode = \"low\") Next (mode = \"low\") 5;")}},
       {"tank.mdl"}, "quit\n", 1,
       "tank.def: Line 21: semantics error.\n  ...transition probability should be above 0 and at most 1.: 5"},
      {"probability 0", {{"tank.def", tankDef("", "", "  Idle (mode = \"low\") Next (mode = \"low\") 0;")}},
       {"tank.mdl"}, "quit\n", 1, "transition probability should be above 0 and at most 1.: 0 in tank.def"},
      {"mode variable declared twice", {{"tank.def", tankDef("  ModeVar mode(a, unknown);")}}, {"tank.mdl"},
       "quit\n", 1, "tank.def: Line 11: semantics error.\n  ...variable already defined.: T1.mode in tank.def"},
      {"condition variable declared twice",
       {{"tank.def", tankDef("  CondVar c(v < 1, v >= 1);\n  CondVar c(v < 2, v >= 2);")}}, {"tank.mdl"},
       "quit\n", 1, "tank.def: Line 12: semantics error.\n  ...variable already defined.: T1.c in tank.def"},
      {"equality as a band of a condition variable", {{"tank.def", tankDef("  CondVar c(v = 1, v >= 1);")}},
       {"tank.mdl"}, "quit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...a band of a condition variable is an inequality (<, <=, > or >=), "
       "not an equality."},
      {"parameter as an effect, at compile", {{"tank.def", tankDef("", "  i2 : u -S-> k : gain = 1, delay = 0;")}},
       {"tank.mdl"}, "compile\nquit\n", 1,
       "tank.def: Line 16: semantics error.\n  ...parameter shouldn't be effect in an influence.: T1.k"},
      {"input as an effect, at compile",
       {{"tank.def", tankDef("  input u;", "  i2 : v -S-> u : gain = 1, delay = 1;")}}, {"tank.mdl"},
       "compile\nquit\n", 1,
       "tank.def: Line 16: semantics error.\n  ...Input variable shouldn't be effect in an influence.: T1.u"},
      // The application file's own refusals, each at its file and line.
      {"parse error in the model", {{"pe.mdl", "uses tank;\nx;\n"}, {"tank.def", tankDef()}}, {"pe.mdl"}, "quit\n",
       1, "pe.mdl: Line 2: parse error in main .mdl parser.\n"},
      {"statements beyond the parse stack", {{"big.mdl", "uses tank;\n" + std::string(6000, ';') + "\n"}},
       {"big.mdl"}, "quit\n", 1, "big.mdl: Line 2: parser stack overflow in main .mdl parser.\n"},
      {"no uses list", {{"nouse.mdl", "\n<tank> T1;\n"}}, {"nouse.mdl"}, "quit\n", 1,
       "nouse.mdl: Line 2: Error: no 'use' declaration found.\n"},
      {"misspelled type in the uses list", {{"typo.mdl", "uses tank,\n  heatr;\n<tank> T1;\n"}}, {"typo.mdl"},
       "quit\n", 1, "typo.mdl: Line 2: Error => file not found : heatr.def\n"},
      {"one display name for two instances",
       {{"shown.mdl", "uses tank;\n<tank> T1;\n<tank> T2;\nT1(room, NULL, NULL);\nT2(room, NULL, NULL);\n"}},
       {"shown.mdl"}, "quit\n", 1,
       "shown.mdl: Line 5: semantics error.\n  ...component name or rule name already defined.: room\n"},
      {"binding of an instance never declared", {{"undecl.mdl", "uses tank;\n<tank> T1;\nT2(t, NULL, NULL);\n"}},
       {"undecl.mdl"}, "quit\n", 1, "undecl.mdl: Line 3: semantics error.\n  ...component not declared.: T2\n"},
      {"a parameter declared input", {{"tank.def", tankDef("  input k;")}}, {"tank.mdl"}, "quit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...parameter in Input or Measure declaration.: T1.k\n"},
      // Findings of the causal graph, at the line of the variable's declaration.
      {"a closed loop", {{"tank.def", tankDef("", "  i2 : v -S-> u : gain = 1, delay = 0;")}}, {"tank.mdl"},
       "compile\nquit\n", 1,
       "tank.def: Line 8: semantics error.\n  ...closed loop in causal graph around variable:: T1.u\n"},
      {"integral and static influences into one variable",
       {{"tank.def",
         tankDef("  variable z;", "  i2 : u -I-> z : gain = 1, delay = 0;\n  i3 : v -S-> z : gain = 1, delay = 0;")}},
       {"tank.mdl"}, "compile\nquit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...incompatible types in influences to the same variable:: T1.z\n"},
      // Warnings: the session goes on and ends well.
      {"a parameter declared display", {{"tank.def", tankDef("  display k;")}}, {"tank.mdl"}, "quit\n", 0,
       "tank.def: Line 11: warning.\n  ...parameter in Display declaration.: T1.k\n"},
      {"an influence without its delay", {{"tank.def", tankDef("  variable z;", "  i2 : u -S-> z : gain = 1;")}},
       {"tank.mdl"}, "quit\n", 0,
       "tank.def: Line 16: warning.\n  ...default value 0 assumed for delay.: T1.u --> T1.z\n"},
      {"a temporal variable neither initialised nor measured",
       {{"tank.def", tankDef("  variable z;", "  i2 : u -I-> z : gain = 1, delay = 0;")}}, {"tank.mdl"},
       "compile\nquit\n", 0, "tank.def: Line 11: warning.\n  ...variable should be initialized or measured.: T1.z\n"},
      {"an instance never bound", {{"unused.mdl", "uses tank;\n<tank> T1;\n<tank> T2;\nT1(t, NULL, NULL);\n"},
                                   {"tank.def", tankDef()}},
       {"unused.mdl"}, "quit\n", 0, "unused.mdl: Line 3: warning.\n  ...unused component variable.: T2\n"},
  };
  runTable(*this, table);
}

// Compile and execute: a refusal leaves the prompt reading on, a failed
// build or application fails the session, an application that fails ends
// it after the command.
TEST_F(Sessions, FailedCompilesAndExecutesEndTheSessionWithOne) {
  fs::create_directory("noc");
  for (const char* d : {"noc/tmp", "noc/bin", "noc/runtime"}) fs::create_directory(d);
  writeFile("noc/tank.mdl", TANK_MDL);
  writeFile("noc/tank.def", tankDef());
  writeFile("tank.mdl", TANK_MDL);
  writeFile("tank.def", tankDef());
  writeFile("standin", "#!/bin/sh\nexit 255\n");
  chmod("standin", 0755);
  const std::vector<Session> table = {
      {"missing C folder at compile", {}, {"noc/tank.mdl"}, "compile\nquit\n", 1,
       "Missing folders: noc/C/ (create them beside noc/tank.mdl)\nUnable to compile \"noc/tank.mdl\"\n"},
      {"start-up file without its head", {}, {"tank.mdl"}, "system rm runtime/tank_rt.cpp\ncompile\nquit\n", 1,
       "[Error]: the runtime file runtime/tank_rt.cpp has not the head that load wrote: reload first.\n"},
      {"execute without the display word", {}, {"tank.mdl"}, "compile\nexecute\nhelp lo\nquit\n", 1,
       "Not enough parameters (expecting display file) !\n> help lo\nhelp lo\nload        Load an application.\n"},
      {"display file outside disp/, onto the model", {}, {"tank.mdl"}, "compile\nexecute ../tank.def\nquit\n", 1,
       "Display file name ../tank.def refused: a data file is named inside disp/ (no '/', no '..') !\n> quit"},
      {"display file linked to the model", {}, {"tank.mdl"},
       "compile\nsystem ln tank.def disp/linked.dsp\nexecute linked.dsp\nquit\n", 1,
       "Display file disp/linked.dsp is the same file as tank.def: refused !\n> quit"},
      {"runtime that does not build", {}, {"tank.mdl"},
       "compile\nsystem echo broken > runtime/tank_rt.cpp\nexecute v.dsp\nquit\n", 1,
       "... runtime compilation failed.\n> quit"},
      {"application that ends with 255", {}, {"tank.mdl"}, "compile\nexecute v.dsp\nhelp lo\nquit\n", 1,
       "tank_xe exited with status 255\nLeaving Tirva.\n", "standin"},
      // Discrete-only, transitions with effects: the class carries no
      // mapping functions, since it has no continuous variables.
      {"discrete-only model whose transitions have effects",
       {{"tank.def", tankDef("  variable h;", "",
                             "  up : { Nominal (mode = \"ok\") Next (mode = \"low\") 0.1; v = k; h = 2 * v; }")}},
       {"-disc", "tank.mdl"}, "compile\nquit\n", 0, "Application \"tank\" compiled.\n"},
  };
  runTable(*this, table);
}

// A definition without its uses list, of a type with two instances whose
// condition variable chooses the gain: both instances are built from the
// one class and each runs by its own band (u = 1: gain 2, u = 20: gain 1).
TEST_F(Sessions, DefinitionWithoutUsesListBuildsAndRuns) {
  writeFile("two.mdl", "uses room;\n<room> R1;\n<room> R2;\nR1(room1, NULL, NULL);\nR2(room2, NULL, NULL);\n");
  writeFile("room.def",
            "Component \"room\"\n{\n}\nvardef\n{\n  ModeVar mode(closed, unknown);\n  variable u, x;\n  input u;\n"
            "  display x;\n  CondVar c1(u < 10, u >= 10 & u < 17, u >= 17);\n}\nconstraints\n{\n"
            "  i1 : (c1 = \"c10\") u -S-> x : gain = 2, delay = 0;\n"
            "  i2 : (c1 != \"c10\") u -S-> x : gain = 1, delay = 0;\n}\ntransitions\n{\n"
            "  Idle (mode = \"closed\") Next (mode = \"closed\") 1.0;\n}\n");
  writeFile("inp/u.dat", "1 20\n1 20\n1 20\n1 20\n");
  ProgramRun r = tirva({"two.mdl"}, "compile\nexecute u.dat x.dsp\ninit\nsimul 2\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_EQ(readFile("disp/x.dsp"), "2 2 20 20 \n2 2 20 20 \n2 2 20 20 \n");
}

// The names that the application's compiler predefines are kept by the
// installation (cxx_macros.txt, asked when it was built): a file that
// names plant refuses a type plant, and load asks no compiler. An
// installation without the file has the compiler asked at load: one that
// predefines plant refuses it; one that cannot tell is reported, and the
// names known when tirva was built (unix) are still refused. The file
// changed is that of an installation of links to the shared one: the
// shared one's tirva runs in other tests at the same time.
TEST_F(Sessions, LoadTakesTheCompilersMacrosFromTheInstallationOrAsksForThem) {
  writeFile("plant.mdl", "uses plant;\n<plant> P1;\nP1(p, NULL, NULL);\n");
  writeFile("unix.mdl", "uses unix;\n<unix> U1;\nU1(u, NULL, NULL);\n");
  const std::string real = TIRVA_CXX;
  const std::string shared = tirvadir_;
  tirvadir_ = (fs::current_path() / "macrosdir").string();
  fs::create_directory(tirvadir_);
  for (const auto& e : fs::directory_iterator(shared))
    if (e.path().filename() != "cxx_macros.txt") fs::create_symlink(e.path(), fs::path(tirvadir_) / e.path().filename());
  const std::string installed = tirvadir_ + "/cxx_macros.txt";
  const std::string kept = readFile(shared + "/cxx_macros.txt");
  writeFile(installed, kept);
  ASSERT_TRUE(contains(kept, "unix\n")) << kept;
  const std::string refusedPlant =
      "plant.mdl: Line 1: Error => name not usable for a component type (macro the C++ compiler predefines) : "
      "plant\n";
  const struct {
    const char* what;
    const char* file;      // the installation's file; null: none
    std::string onMacros;  // what the compiler does when asked for its macros
    std::string model, says;
  } cases[] = {
      {"an installation whose compiler predefines plant", "linux\nplant\nunix\n", "echo asked >&2; exit 1", "plant.mdl",
       refusedPlant},
      {"a compiler that predefines plant", nullptr, "echo '#define plant 1'", "plant.mdl", refusedPlant},
      {"a compiler that cannot tell", nullptr, "exit 1", "unix.mdl",
       "Warning: c++ does not tell its predefined macros (c++ -dM -E): the names known when tirva was built are "
       "refused.\nunix.mdl: Line 1: Error => name not usable for a component type (macro the C++ compiler "
       "predefines) : unix\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file != nullptr) writeFile(installed, c.file);
    else fs::remove(installed);
    writeFile("tools/c++", "#!/bin/sh\nfor a; do if [ \"$a\" = -dM ]; then " + c.onMacros + "; fi; done\nexec " +
                               real + " \"$@\"\n");
    ProgramRun r = tirva({c.model}, "quit\n");
    EXPECT_EQ(r.status, 1) << tail(r.out);
    EXPECT_TRUE(contains(r.out, c.says)) << tail(r.out);
    if (c.file != nullptr) {
      EXPECT_FALSE(contains(r.out, "asked")) << "the compiler was asked: " << tail(r.out);
    }
  }
  writeFile(installed, kept);
  // With the installation's own file and the ordinary compiler, plant is a
  // type like any other.
  writeFile("tools/c++", cxxWrapperScript());
  writeFile("plant.def", "uses plant;\nComponent \"plant\"\n{\n}\nvardef\n{\n  ModeVar m(ok, unknown);\n"
                         "  variable v;\n  display v;\n}\nconstraints\n{\n}\ntransitions\n{\n}\n");
  ProgramRun r = tirva({"plant.mdl"}, "quit\n");
  EXPECT_EQ(r.status, 0) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "Application \"plant\" loaded.\n")) << tail(r.out);
}

// A number as the cause of an influence is a parameter of its instance,
// built and linked as any other: v runs at 5. A display declared twice is
// one display; delayed loops (x on itself, y and z through each other)
// start and run.
TEST_F(Sessions, NumberCauseDoubleDisplayAndDelayedLoopsBuildAndRun) {
  writeFile("tank.mdl", TANK_MDL);
  writeFile("tank.def",
            "uses tank;\nComponent \"tank\"\n{\n}\nvardef\n{\n  ModeVar mode(ok, unknown);\n"
            "  variable v, x, y, z;\n  display v;\n  display v, x;\n  display x;\n}\n"
            "constraints\n{\n  init x = 1;\n  i1 : 5 -C-> v;\n  i2 : x -S-> x : gain = 2, delay = 2;\n"
            "  i3 : y -S-> z : gain = 3, delay = 0;\n  i4 : z -S-> y : gain = 1, delay = 1;\n}\n"
            "transitions\n{\n  Idle (mode = \"ok\") Next (mode = \"ok\") 1.0;\n}\n");
  ProgramRun r = tirva({"tank.mdl"}, "compile\nexecute v.dsp\ninit\nsimul 4 multi\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "undefined variable")) << tail(r.out);
  const std::string rt = readFile("runtime/tank_rt.cpp");
  EXPECT_TRUE(contains(rt, "tank_rt->ndisp = 2;")) << "v and x, each once";
  // The start line and one row per step: v, then x, each as its two bounds;
  // x(t) = 2 x(t - 2) from x = 1 before the start.
  EXPECT_EQ(readFile("disp/v.dsp"), "5 5 1 1 \n5 5 2 2 \n5 5 2 2 \n5 5 4 4 \n5 5 4 4 \n");
}

// Three instances of a type whose rule is conditioned on the modes and bands
// of an imported instance only, the first of them bound before that
// instance: each makes its own condition, so every instance has the members
// of its class, and the application builds and runs. Under u = 1 the band
// cv0 holds: x = p + 3 p in each.
TEST_F(Sessions, InstancesConditionedOnAnImportAloneShareTheirClass) {
  writeFile("alpha.def",
            "uses alpha;\nComponent \"alpha\"\n{\n}\nvardef\n{\n  ModeVar m(s0, s1, unknown);\n  variable u;\n"
            "  input u;\n  CondVar cv(u < 2, u >= 2);\n}\nconstraints\n{\n}\ntransitions\n{\n"
            "  Idle (m = \"s0\") Next (m = \"s0\") 1.0;\n}\n");
  writeFile("beta.def",
            "uses alpha, beta;\nComponent \"beta\"\n{\n  others: beta f1, alpha f2;\n}\nvardef\n{\n"
            "  ModeVar m(s0, unknown);\n  variable x;\n  parameter p = 1;\n  display x;\n}\nconstraints\n{\n"
            "  r1 : p -S-> x;\n  r2 : (f2.cv = \"cv0\") | (f2.m = \"s1\") p -S-> x : gain = 3;\n}\n"
            "transitions\n{\n  Idle (m = \"s0\") Next (m = \"s0\") 1.0;\n}\n");
  writeFile("fam.mdl",
            "uses alpha, beta;\n<alpha> A1;\n<beta> B1;\n<beta> B2;\n<beta> B3;\nB2(beta2, NULL, NULL, B3, A1);\n"
            "A1(alpha1, NULL, NULL);\nB1(beta1, NULL, NULL, B2, A1);\nB3(beta3, NULL, NULL, B2, A1);\n");
  writeFile("inp/u.dat", "1\n1\n1\n1\n1\n");
  ProgramRun r = tirva({"fam.mdl"}, "compile\nexecute u.dat v.dsp\ninit\nsimul 2\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_EQ(readFile("disp/v.dsp"), "4 4 4 4 4 4 \n4 4 4 4 4 4 \n4 4 4 4 4 4 \n");
}

// A binding's arguments are checked at load, each refusal at the binding's
// line of the .mdl file with the argument: a command input or output is
// NULL, 0, <instance>.cmdout or <instance>.<command> of a bound instance; an
// import is a declared instance of the type the definition asks for, as
// many as it asks for. The forms that are right still load.
TEST_F(Sessions, BindingsWithBadArgumentsAreRefusedAtTheirLine) {
  const std::string head = "uses room, therm, tank, src, dst;\n<room> R1;\n<therm> T1;\n<tank> K1;\n"
                           "<src> S1;\n<dst> D1;\n<therm> T2;\n";  // lines 1-7
  const std::string good = "S1(source, NULL, NULL);\nR1(room, NULL, NULL, T1);\n";  // lines 8-9
  const std::map<std::string, std::string> defs = {
      {"room.def", readFile(EXAMPLE + "/room.def")},
      {"therm.def", readFile(EXAMPLE + "/therm.def")},
      {"tank.def", tankDef()},
      {"src.def", "uses src;\nComponent \"src\"\n{\ncout: CommandVar go(off, on);\n}\nvardef\n{\n"
                  "ModeVar m(a, unknown);\n}\nconstraints\n{\n}\ntransitions\n{\n}\n"},
      {"dst.def", "uses dst;\nComponent \"dst\"\n{\ncin: shared(go) c-;\n}\nvardef\n{\nModeVar m(a, unknown);\n}\n"
                  "constraints\n{\n(cmpin.go = \"on\") => (m = \"a\");\n}\ntransitions\n{\n}\n"},
  };
  auto model = [&](const std::string& line10) {
    std::map<std::string, std::string> files = defs;
    files["bind.mdl"] = head + good + line10 + "\n";
    return files;
  };
  const std::string badCmd = "bind.mdl: Line 10: Error => not a command argument (NULL, 0 or <instance>.cmdout) : ";
  const std::vector<Session> table = {
      {"a name as command output", model("T1(thermostat, NULL, x3, R1);"), {"bind.mdl"}, "quit\n", 1,
       badCmd + "x3\n"},
      {"an empty command input", model("T1(thermostat, , NULL, R1);"), {"bind.mdl"}, "quit\n", 1, badCmd + "\n"},
      {"two words read as one", model("T1(thermostat, NULL NULL, R1);"), {"bind.mdl"}, "quit\n", 1,
       badCmd + "NULLNULL\n"},
      {"an instance as command input", model("T1(thermostat, R1, NULL, R1);"), {"bind.mdl"}, "quit\n", 1,
       badCmd + "R1\n"},
      {"a number as command input", model("T1(thermostat, 1, NULL, R1);"), {"bind.mdl"}, "quit\n", 1,
       badCmd + "1\n"},
      {"a point too many", model("T1(thermostat, R1.cmdout.x, NULL, R1);"), {"bind.mdl"}, "quit\n", 1,
       badCmd + "R1.cmdout.x\n"},
      {"a variable that is no command", model("T1(thermostat, R1.mode, NULL, R1);"), {"bind.mdl"}, "quit\n", 1,
       badCmd + "R1.mode\n"},
      {"a source never declared", model("T1(thermostat, X1.cmdout, NULL, R1);"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: Error => command source not a bound instance : X1.cmdout\n"},
      {"a source declared and never bound", model("T1(thermostat, NULL, T2.cmdout, R1);"), {"bind.mdl"},
       "quit\n", 1, "bind.mdl: Line 10: Error => command source not a bound instance : T2.cmdout\n"},
      {"an import never declared", model("T1(thermostat, NULL, NULL, X9);"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: Error => imported instance not declared : X9\n"},
      {"an import with a point", model("T1(thermostat, NULL, NULL, R1.cmdout);"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: Error => imported instance not declared : R1.cmdout\n"},
      {"an empty import", model("T1(thermostat, NULL, NULL, );"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: Error => imported instance not declared : \n"},
      {"an import of the wrong type", model("T1(thermostat, NULL, NULL, T2);"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: semantics error.\n  ...wrong type for component importation.: T2 (room expected)\n"},
      {"an import too many", model("T1(thermostat, NULL, NULL, R1, R1);"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: semantics error.\n  ...wrong number of arguments to component.: T1\n"},
      {"an import missing", model("T1(thermostat, NULL, NULL);"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: semantics error.\n  ...wrong number of arguments to component.: T1\n"},
      {"an import to a type that takes none", model("T1(thermostat, NULL, NULL, R1);\nK1(tank, NULL, NULL, R1);"),
       {"bind.mdl"}, "quit\n", 1, "bind.mdl: Line 11: semantics error.\n  ...wrong number of arguments to component.: K1\n"},
      {"a shared input from no command", model("D1(sink, R1.mode, NULL);"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: semantics error.\n  ...variable not found.: R1.mode\n"},
      {"a shared input without a source", model("D1(sink, 0, NULL);"), {"bind.mdl"}, "quit\n", 1,
       "bind.mdl: Line 10: semantics error.\n  ...command in undefined.: D1\n"},
      {"every right form", model("T1(thermostat, 0, NULL, R1);\nD1(sink, S1.cmdout, NULL);\n"
                                 "K1(tank, S1.go, R1.cmdout);\nT2(spare, R1.cmdin, 0, R1);"),
       {"bind.mdl"}, "quit\n", 0, "Application \"bind\" loaded.\n"},
      {"the shared input named by its command", model("T1(thermostat, 0, NULL, R1);\nD1(sink, S1.go, 0);"),
       {"bind.mdl"}, "quit\n", 0, "Application \"bind\" loaded.\n"},
  };
  runTable(*this, table);
}

// Names in every place a name goes, refused at load with the file, the line
// and the name: C++ keywords, macros of the runtime's headers, names that
// the start-up code or the generated classes use themselves, the runtime's
// classes and the members of its component class.
TEST_F(Sessions, NamesThatGeneratedCodeCannotTakeAreRefusedAtLoad) {
  // A model of one type (its file <type>.def) and one instance, with a
  // declaration of its own on line 9 of the definition, an interface line
  // (line 4) and other statements of the .mdl file before the binding.
  auto model = [](const std::string& type, const std::string& inst, const std::string& vardef = "",
                  const std::string& iface = "", const std::string& extra = "") {
    std::map<std::string, std::string> f;
    f["hard.mdl"] = "uses " + type + ";\n<" + type + "> " + inst + ";\n" + extra + inst + "(shown, NULL, NULL);\n";
    f[type + ".def"] = "uses " + type + ";\nComponent \"" + type + "\"\n{\n" + iface + "\n}\nvardef\n{\n"  // 1-7
                       "  ModeVar mode(ok, unknown);\n" + vardef + "\n}\nconstraints\n{\n}\n"                // 8-
                       "transitions\n{\n  Idle (mode = \"ok\") Next (mode = \"ok\") 0.9;\n}\n";
    return f;
  };
  auto typeRow = [&](const std::string& type, const std::string& why) {
    return Session{"type", model(type, "I1"), {"hard.mdl"}, "quit\n", 1,
                   "hard.mdl: Line 1: Error => name not usable for a component type (" + why + ") : " + type + "\n"};
  };
  auto instRow = [&](const std::string& inst, const std::string& why) {
    return Session{"instance", model("tank", inst), {"hard.mdl"}, "quit\n", 1,
                   "hard.mdl: Line 2: Error => name not usable for an instance (" + why + ") : " + inst + "\n"};
  };
  auto varRow = [&](const std::string& decl, const std::string& place, const std::string& why,
                    const std::string& name) {
    return Session{"definition", model("tank", "T1", decl), {"hard.mdl"}, "quit\n", 1,
                   "tank.def: Line 9: semantics error.\n  ...name not usable for " + place + " (" + why + "): " + name +
                       "\n"};
  };
  // T1's definition imports instances of its own type, all bound to T1,
  // with a declaration of its own.
  auto importRow = [&](const std::string& type, const std::string& iface, const std::string& vardef,
                       const std::string& why, const std::string& name) {
    std::string imports;
    for (std::size_t at = iface.find(','); at != std::string::npos; at = iface.find(',', at + 1)) imports += ", T1";
    return Session{"imported instance's formal name",
                   model(type, "T1", vardef, iface, "<" + type + "> T2;\nT2(other, NULL, NULL, T1" + imports + ");\n"),
                   {"hard.mdl"}, "quit\n", 1,
                   type + ".def: Line 4: semantics error.\n  ...name not usable for an imported instance (" + why +
                       "): " + name + "\n"};
  };
  const std::string keyword = "C++ keyword", macro = "macro of the runtime's headers",
                    startup = "name the generated start-up code uses", declared = "name the runtime's headers declare",
                    member = "member of the runtime's component class", classText = "name the generated class code uses",
                    own = "name of the generated class's own members",
                    predefined = "macro the C++ compiler predefines";
  const std::vector<Session> table = {
      typeRow("switch", keyword), typeRow("class", keyword), typeRow("NULL", macro), typeRow("EOF", macro),
      typeRow("Comp", declared), typeRow("State", declared), typeRow("Transition", startup),
      typeRow("Scheduler", startup), typeRow("string", startup), typeRow("map", declared),
      typeRow("printf", declared), typeRow("init", startup), typeRow("name", member), typeRow("type", member),
      typeRow("dico", startup), typeRow("hard_rt", "name of the application's runtime record"),
      typeRow("TIRVA_pump", "prefix of the generated code's own names"),
      typeRow("__pump", "name reserved to the C++ implementation"),
      instRow("switch", keyword), instRow("int", keyword), instRow("NULL", macro), instRow("stdin", macro),
      instRow("dico", startup), instRow("init", startup), instRow("sMM", startup), instRow("cl3", startup),
      instRow("condi", startup), instRow("tirva_rt", startup), instRow("variable", startup),
      instRow("new_malloc", startup), instRow("free", startup), instRow("influType", startup), instRow("Clause", startup), instRow("tank", "name of a component type"),
      instRow("hard_rt", "name of the application's runtime record"),
      // A type whose class header would be read for the runtime's.
      typeRow("Comprt", "its header Comprt.h is a header of the runtime"),
      typeRow("text_lines", "its header text_lines.h is a header of the runtime"),
      // Macros that the C++ compiler predefines, in every place.
      typeRow("unix", predefined), typeRow("linux", predefined), instRow("linux", predefined),
      instRow("unix", predefined), varRow("  variable unix;", "a variable", predefined, "unix"),
      varRow("  parameter linux = 1;", "a variable", predefined, "linux"),
      importRow("tank", "others: tank linux;", "", predefined, "linux"),
      {"application", {{"tirva.mdl", "uses tank;\n<tank> T1;\nT1(t, NULL, NULL);\n"}}, {"tirva.mdl"}, "quit\n", 1,
       "Wrong application name \"tirva\" (its runtime record tirva_rt is a name the runtime uses)\n"},
      varRow("  variable type;", "a variable", member, "type"),
      varRow("  variable name;", "a variable", member, "name"),
      varRow("  variable cmd_in;", "a variable", member, "cmd_in"),
      varRow("  variable atoms;", "a variable", member, "atoms"),
      varRow("  variable tank;", "a variable", "name of the component type", "tank"),
      // The members a discrete variable composes with the type's name
      // (type_var): one that hides a member of the component class, one
      // that is a macro.
      {"discrete variable of type cmd", model("cmd", "I1", "  ModeVar out(a, unknown);"), {"hard.mdl"}, "quit\n", 1,
       "cmd.def: Line 9: semantics error.\n  ...name not usable for a discrete variable (its generated name cmd_out "
       "is a member of the runtime's component class): out\n"},
      {"discrete variable of type RAND", model("RAND", "I1", "  ModeVar MAX(a, unknown);"), {"hard.mdl"}, "quit\n", 1,
       "RAND.def: Line 9: semantics error.\n  ...name not usable for a discrete variable (its generated name RAND_MAX "
       "is a macro of the runtime's headers): MAX\n"},
      varRow("  variable class;", "a variable", keyword, "class"),
      varRow("  variable EOF;", "a variable", macro, "EOF"),
      varRow("  variable string;", "a variable", classText, "string"),
      varRow("  variable realloc;", "a variable", classText, "realloc"),
      varRow("  variable c_3;", "a variable", own, "c_3"),
      varRow("  variable i_i1;", "a variable", own, "i_i1"),
      varRow("  variable tank_mode;", "a variable", own, "tank_mode"),
      varRow("  parameter var_name = 1;", "a variable", member, "var_name"),
      varRow("  parameter new_malloc = 1;", "a variable", classText, "new_malloc"),
      varRow("  ModeVar values(a, values, unknown);", "a value", own, "values"),
      varRow("  ModeVar t1(a, unknown);", "a discrete variable", own, "t1"),
      varRow("  ModeVar stf2(a, unknown);", "a discrete variable", own, "stf2"),
      varRow("  ModeVar mode_values(a, unknown);", "a discrete variable", own, "mode_values"),
      // Two declarations whose generated names meet: the atom tank_a_b_c
      // of a and the one of a_b; mode's local modename and a variable.
      varRow("  ModeVar a(b_c, unknown); ModeVar a_b(c, unknown);", "a discrete variable",
             "its generated name tank_a_b_c is taken", "a_b"),
      varRow("  variable modename;", "a variable", "its generated name modename is taken", "modename"),
      importRow("tank", "others: tank type;", "", member, "type"),
      // The constructor stores import p from its parameter pi: an import
      // named pi would never be set; a parameter taxi would hide the type
      // of the next parameter; a variable p would be a second member p.
      importRow("tank", "others: tank p, tank pi;", "",
                "name of the constructor's parameter for the imported instance p", "pi"),
      importRow("tank", "others: tank pi, tank p;", "",
                "name of the constructor's parameter for the imported instance p", "pi"),
      importRow("taxi", "others: taxi tax, taxi t;", "",
                "its constructor's parameter taxi hides the type of a later import", "tax"),
      importRow("tank", "others: tank p;", "  variable v, p;", "name of a variable of the component", "p"),
      importRow("tank", "others: tank p;", "  parameter p = 1;", "name of a variable of the component", "p"),
  };
  runTable(*this, table);
}

// Names that loaded before and then broke the build, or that the load
// mangled, are refused at load with the file, the line and the whole word,
// every byte of it; the session fails and nothing is generated: no
// start-up file, no class. A mapping function that sets an undeclared
// variable, a variable named cmdin (the definition's word for its command
// input), EXO (reserved as exo is), a type whose trailing '_' would give
// its members "__" (the type is named, not its variables), names and
// values beyond ASCII in the application file and in a definition.
TEST_F(Sessions, NamesThatWouldNotBuildOrWouldBeMangledAreRefusedAtLoad) {
  const std::string ascii = "a name is written in ASCII letters, digits and '_'";
  const std::string input = "(the name by which a definition reaches its command input): cmdin\n";
  auto mdl = [](const std::string& text) { return std::map<std::string, std::string>{{"na.mdl", text}}; };
  auto def = [](const std::string& vardef, const std::string& rules = "", const std::string& transitions = "") {
    return std::map<std::string, std::string>{{"na.mdl", TANK_MDL}, {"tank.def", tankDef(vardef, rules, transitions)}};
  };
  const std::string fail = "  up : { Fail (mode = \"ok\") Next (mode = \"low\") 0.1; ";
  const std::vector<Session> table = {
      {"a mapping function that sets an undeclared variable", def("", "", fail + "hx = 3; }"), {"na.mdl"},
       "quit\n", 1, "tank.def: Line 21: semantics error.\n  ...undefined variable in mapping function.: T1.hx\n"},
      {"the same under a condition, after a declared one", def("", "", fail + "(mode = \"ok\") : v = 1, hx = v; }"),
       {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 21: semantics error.\n  ...undefined variable in mapping function.: T1.hx\n"},
      {"a variable named cmdin", def("  variable cmdin;"), {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...name not usable for a variable " + input},
      {"a parameter named cmdin", def("  parameter cmdin = 1;"), {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...name not usable for a variable " + input},
      {"a mode variable named cmdin", def("  ModeVar cmdin(a, unknown);"), {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...name not usable for a discrete variable " + input},
      {"EXO as a variable", def("  variable EXO;"), {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 11: syntax error.\n  ...unexpected EXO, a word the language reserves, which no name can be"},
      {"EXO as an influence", def("", "  EXO : u -S-> v;"), {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 16: syntax error.\n  ...unexpected EXO, a word the language reserves"},
      {"EXO as a mode variable", def("  ModeVar EXO(a, unknown);"), {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...name not usable for a discrete variable (a word the language "
       "reserves): EXO\n"},
      {"a type that ends with '_'", mdl("uses tk_;\n<tk_> T1;\nT1(t, NULL, NULL);\n"), {"na.mdl"}, "quit\n", 1,
       "na.mdl: Line 1: Error => name not usable for a component type (its members tk__<variable> would hold \"__\", "
       "a name reserved to the C++ implementation) : tk_\n"},
      {"a type beyond ASCII", mdl("uses tank,\n  caf\xc3\xa9;\n<tank> T1;\nT1(t, NULL, NULL);\n"), {"na.mdl"},
       "quit\n", 1, "na.mdl: Line 2: Error => name refused: " + ascii + " : caf\xc3\xa9\n"},
      {"a declared type beyond ASCII", mdl("uses tank;\n<t\xc3\xa4nk> T1;\nT1(t, NULL, NULL);\n"), {"na.mdl"},
       "quit\n", 1, "na.mdl: Line 2: Error => name refused: " + ascii + " : t\xc3\xa4nk\n"},
      {"an instance beyond ASCII", mdl("uses tank;\n<tank> T\xc3\xb6;\nT\xc3\xb6(t, NULL, NULL);\n"), {"na.mdl"},
       "quit\n", 1, "na.mdl: Line 2: Error => name refused: " + ascii + " : T\xc3\xb6\n"},
      {"a display name beyond ASCII", mdl("uses tank;\n<tank> T1;\nT1(r\xe6\xb0\xb4m, NULL, NULL);\n"), {"na.mdl"},
       "quit\n", 1, "na.mdl: Line 3: Error => name refused: " + ascii + " : r\xe6\xb0\xb4m\n"},
      {"a mode value beyond ASCII", def("  ModeVar m(ok, br\xc3\xbc" "chig, unknown);"), {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...unknown error during variables parsing.: tank.def: name "
       "br\xc3\xbc" "chig refused: " + ascii + "\n"},
      {"a variable beyond ASCII", def("  variable h\xc3\xb6he;"), {"na.mdl"}, "quit\n", 1,
       "tank.def: Line 11: semantics error.\n  ...unknown error during variables parsing.: tank.def: name "
       "h\xc3\xb6he refused: " + ascii + "\n"},
  };
  for (const Session& c : table) {
    SCOPED_TRACE(c.what);
    writeFile("tank.def", tankDef());
    for (const auto& f : c.files) writeFile(f.first, f.second);
    ProgramRun r = tirva(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << tail(r.out);
    EXPECT_TRUE(contains(r.out, c.says)) << c.says << "\n----\n" << tail(r.out);
    EXPECT_FALSE(contains(r.out, "-----> [OK]")) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "loaded.")) << tail(r.out);
    for (const char* d : {"runtime", "C", "tmp", "bin"}) EXPECT_TRUE(fs::is_empty(d)) << d;
  }
  // The same model with ASCII names loads and compiles.
  writeFile("na.mdl", TANK_MDL);
  writeFile("tank.def", tankDef("", "", fail + "v = 1; }"));
  ProgramRun r = tirva({"na.mdl"}, "compile\nquit\n");
  EXPECT_EQ(r.status, 0) << tail(r.out);
  EXPECT_TRUE(contains(r.out, "Application \"na\" compiled.\n")) << tail(r.out);
}

// One application that gathers accepted hard names in every place: it is
// named exit; its types pump and Pump differ only in case, and pipe, sleep
// and dup (defined as pump) are C library functions that the runtime's
// headers do not declare; its instances are named after symbols of the C
// library, of Readline and of the executive (whose command table cde must
// stay the executive's: its commands still run); its discrete variable,
// values, variables, parameters, rules, formal names and display names are
// keywords, macros or library names where the generated code does not name
// them itself, and a Pump's variable exiti is named as the constructor's
// parameter of its import exit. It builds, starts and shows the values its
// equations give: a pump's readline = 2 * printf = 6 and count = exit =
// readline = 6, a Pump's main = exiti = 5 * count of the pump it imports =
// 30.
TEST_F(Sessions, HardNamesThatAreAcceptedBuildAndRunRight) {
  const std::vector<std::string> pumps = {"readline", "isatty", "stat", "cde", "done", "precision", "totalTime",
                                          "main", "exit", "printf", "std", "fork", "kill", "alarm"};
  // The other types named after C library functions, each with one
  // instance named after another.
  const std::map<std::string, std::string> libcTypes = {{"pipe", "signal"}, {"sleep", "wait"}, {"dup", "write"}};
  std::string mdl = "uses pump, Pump";
  for (const auto& t : libcTypes) mdl += ", " + t.first;
  mdl += ";\n";
  for (const std::string& p : pumps) mdl += "<pump> " + p + ";\n";
  for (const auto& t : libcTypes) mdl += "<" + t.first + "> " + t.second + ";\n";
  mdl += "<Pump> p1;\n<Pump> P1;\n";
  const std::vector<std::string> shown = {"class", "NULL", "int", "switch", "Comp", "State", "done", "main", "exit",
                                          "std", "EOF", "pipe", "sleep", "dup"};
  for (std::size_t i = 0; i < pumps.size(); ++i) mdl += pumps[i] + "(" + shown[i] + ", NULL, NULL);\n";
  for (const auto& t : libcTypes) mdl += t.second + "(" + t.first + "1, NULL, NULL);\n";
  mdl += "p1(pP, NULL, NULL, stat);\nP1(Pp, NULL, NULL, printf);\n";
  writeFile("exit.mdl", mdl);
  auto pumpDef = [](const std::string& type) {
    return "uses pump, Pump;\nComponent \"" + type + "\"\n{\n}\nvardef\n{\n"
           "  ModeVar switch(class, NULL, int, unknown);\n  variable readline, exit, count;\n"
           "  parameter printf = 3;\n  display readline, count;\n}\nconstraints\n{\n"
           "  class : printf -S-> readline : gain = 2, delay = 0;\n"
           "  NULL : readline -S-> exit : gain = 1, delay = 0;\n"
           "  main : (switch = \"class\") exit -S-> count : gain = 1, delay = 0;\n}\n"
           "transitions\n{\n  Idle (switch = \"class\") Next (switch = \"class\") 0.9;\n}\n";
  };
  writeFile("pump.def", pumpDef("pump"));
  for (const auto& t : libcTypes) writeFile(t.first + ".def", pumpDef(t.first));
  writeFile("Pump.def",
            "uses pump, Pump;\nComponent \"Pump\"\n{\n  others: pump exit;\n}\nvardef\n{\n"
            "  ModeVar m(ok, unknown);\n  variable main, exiti;\n  display main, exiti;\n}\nconstraints\n{\n"
            "  int : exit.count -S-> main : gain = 5, delay = 0;\n"
            "  i2 : main -S-> exiti : gain = 1, delay = 0;\n}\n"
            "transitions\n{\n  Idle (m = \"ok\") Next (m = \"ok\") 1.0;\n}\n");
  ProgramRun r = tirva({"exit.mdl"}, "compile\nexecute hard.dsp\ninit\nsimul 2 multi\nhelp\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "Unknown")) << "the executive's commands run: " << tail(r.out);
  EXPECT_FALSE(contains(r.out, "runtime error")) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "Sanitizer")) << tail(r.out);
  // The instances' pointers in the start-up file's own namespace.
  EXPECT_TRUE(contains(readFile("runtime/exit_rt.h"), "namespace tirva_app {\n\tpump* "));
  EXPECT_TRUE(contains(readFile("runtime/exit_rt.cpp"), "\tusing tirva_app::cde;\n"));
  // The two types' classes, each read once without a guard macro.
  EXPECT_TRUE(contains(readFile("C/pump.h"), "\n#pragma once\n"));
  EXPECT_TRUE(contains(readFile("C/Pump.h"), "\n#pragma once\n"));
  // Every row: the 17 readline and count of the pumps and of the other
  // types' instances, each 6 6, and the two Pumps' main and exiti, 30 30,
  // whatever their order.
  std::istringstream rows(readFile("disp/hard.dsp"));
  std::string row;
  int lines = 0;
  while (std::getline(rows, row)) {
    ++lines;
    std::istringstream values(row);
    std::map<std::string, int> seen;
    std::string v;
    while (values >> v) ++seen[v];
    EXPECT_EQ(seen, (std::map<std::string, int>{{"6", 68}, {"30", 8}})) << row;
  }
  EXPECT_EQ(lines, 3) << "the start and two steps";
}

// Names whose generated forms met before: a type TK with a discrete
// variable H has a member TK_H, which was the include guard of TK's header
// and of tk's (a type differing in case, with its variable h). Both build,
// start and show what their equations give: y = 2 * k = 6 and z = y = 6.
TEST_F(Sessions, ATypeAndADiscreteVariableWhoseGeneratedNamesMeetBuildAndRun) {
  writeFile("meet.mdl", "uses TK, tk;\n<TK> A1;\n<tk> b1;\nA1(a, NULL, NULL);\nb1(b, NULL, NULL);\n");
  auto def = [](const std::string& type, const std::string& mode) {
    return "uses TK, tk;\nComponent \"" + type + "\"\n{\n}\nvardef\n{\n  ModeVar " + mode +
           "(ok, unknown);\n  variable y, z;\n  parameter k = 3;\n  display y, z;\n}\nconstraints\n{\n"
           "  i1 : (" + mode + " = \"ok\") k -S-> y : gain = 2, delay = 0;\n"
           "  i2 : y -S-> z : gain = 1, delay = 0;\n}\ntransitions\n{\n"
           "  Idle (" + mode + " = \"ok\") Next (" + mode + " = \"ok\") 0.9;\n"
           "  Idle (" + mode + " = \"unknown\") Next (" + mode + " = \"unknown\") 1.0;\n}\n";
  };
  writeFile("TK.def", def("TK", "H"));
  writeFile("tk.def", def("tk", "h"));
  ProgramRun r = tirva({"meet.mdl"}, "compile\nexecute meet.dsp\ninit\nsimul 2 multi\nquit\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_FALSE(contains(r.out, "runtime error")) << tail(r.out);
  EXPECT_TRUE(contains(readFile("C/TK.h"), "TK_H")) << "the member that was the guard";
  std::istringstream rows(readFile("disp/meet.dsp"));
  std::string row;
  int lines = 0;
  while (std::getline(rows, row)) {
    ++lines;
    std::istringstream values(row);
    std::map<std::string, int> seen;
    std::string v;
    while (values >> v) ++seen[v];
    EXPECT_EQ(seen, (std::map<std::string, int>{{"6", 8}})) << row;
  }
  EXPECT_EQ(lines, 3) << "the start and two steps";
}

}  // namespace

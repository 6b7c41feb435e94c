// tirva loading applications, as a user runs it in the application's
// directory: the example in a temporary copy (its bindings, the head of its
// start-up files, the listings of print), the refusals of load and the
// paths it derives from the file name.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

const std::string HOST = TIRVA_HOST_TYPE;
const std::string EXAMPLE = THERM_EXAMPLE_DIR;
const std::string GOLDEN = LOAD_GOLDEN_DIR;

const std::string LOADED =
    "Loading therm.mdl\n"
    "therm.def --- T1 \t\t\t-----> [OK]\n"
    "room.def --- R1 \t\t\t-----> [OK]\n"
    "Application \"therm\" loaded.\n";

// The standard output without Readline's echo of prompts and lines.
std::string withoutPrompts(const std::string& out) {
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 2, "> ") != 0) kept += line + "\n";
  return kept;
}

class LoadProgram : public testing::Test {
 protected:
  void SetUp() override {
    mkdir("inst", 0755);
    writeFile("inst/config.txt", readFile(TIRVA_CONFIG_TXT));
    char buf[4096];
    inst_ = std::string(getcwd(buf, sizeof buf)) + "/inst";
  }
  // A copy of the example with the directories that load and the start-up
  // files need.
  static void copyExample(const std::string& dir) {
    mkdir(dir.c_str(), 0755);
    for (const char* f : {"therm.mdl", "room.def", "therm.def"})
      writeFile(dir + f, readFile(EXAMPLE + "/" + f));
    for (const char* d : {"tmp", "bin", "runtime", "fig"}) mkdir((dir + d).c_str(), 0755);
  }
  ProgramRun tirva(const std::string& input, const std::vector<std::string>& args) {
    setenv("TIRVADIR", inst_.c_str(), 1);
    return runProgram(TIRVA_PATH, args, input);
  }
  std::string inst_;
};

TEST_F(LoadProgram, ExampleLoadsAndWritesTheHeadOfItsStartUpFiles) {
  copyExample("");
  ProgramRun r = tirva("", {"therm.mdl"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(withoutPrompts(r.out), HOST + "\n" + LOADED + "Leaving Tirva.\n");
  // The model's own warnings, and none about a missing display.
  EXPECT_NE(r.err.find("variable in condition should better be input or measure."),
            std::string::npos);
  EXPECT_EQ(r.err.find("no display variable."), std::string::npos);
  // What compile appends comes after the head, so the committed files, made
  // by a complete compile, begin with it byte for byte.
  for (const char* f : {"runtime/therm_rt.cpp", "runtime/therm_rt.h"}) {
    std::string head = readFile(f);
    std::string committed = readFile(EXAMPLE + "/" + f);
    ASSERT_FALSE(head.empty()) << f;
    EXPECT_EQ(committed.substr(0, head.size()), head) << f;
  }
  EXPECT_NE(readFile("runtime/therm_rt.h").find("\n\troom* R1;\n\ttherm* T1;"), std::string::npos);
}

TEST_F(LoadProgram, PrintListsTheLoadedExample) {
  copyExample("");
  const struct {
    const char* line;
    std::string out;
  } cases[] = {
      {"print dic", readFile(GOLDEN + "/therm_dic.txt")},
      {"print influences", readFile(GOLDEN + "/therm_influences.txt")},
      {"p co room", readFile(GOLDEN + "/therm_room.txt")},
      {"print init", "Initializations:\n  R1.x:  =4;\n"},
      {"print cdc",
       "Conditions constraints variables:\n  R1.x: 1 2 3 4;\nConditions constraints:\n"
       "  (1) R1.x = 10+[-oo, 0[;\n  (2) R1.x = 10+[0, +oo];\n"
       "  (3) R1.x = 17+[-oo, 0[;\n  (4) R1.x = 17+[0, +oo];\n"},
      {"print glo", "Global constraints variables:\n  R1.x:;\nGlobal constraints:\n"},
      // The keys of a compiled model wait for compile.
      {"print toms", "Please compile application first !\n"},
      {"print graph", "Please compile application first !\n"},
      {"print upd", "Please compile application first !\n"},
      {"graph cg", "Please compile application first !\n"},
      {"graph", "Missing argument for graph.\n"},
      {"print", "Missing argument for print.\n"},
      {"print zzz", "Can't print zzz\n"},
      {"load therm.mdl", "Loading therm.mdl\nPlease unload therm first !\n"},
  };
  for (const auto& c : cases) {
    ProgramRun r = tirva(std::string(c.line) + "\n", {"therm.mdl"});
    EXPECT_EQ(withoutPrompts(r.out),
              HOST + "\n" + LOADED + c.line + "\n" + c.out + "Leaving Tirva.\n")
        << c.line;
  }
  // A graph of a component names one of the model's: a name that is none
  // is reported as print reports it, and no graph name fails the session.
  ProgramRun r = tirva("graph nothing\n", {"therm.mdl"});
  EXPECT_NE(r.err.find("Warning.\n  ...component doesn't exist.\n"), std::string::npos) << r.err;
  r = tirva("graph room\n", {"therm.mdl"});
  EXPECT_EQ(r.err.find("component doesn't exist"), std::string::npos) << r.err;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tirva("graph\n", {"therm.mdl"}).status, 1);
  // "cond" is tested before "co", and every condition is listed.
  r = tirva("print conditions\n", {"therm.mdl"});
  EXPECT_NE(r.out.find("print conditions\nConditions (16):\nR1.c_1: "), std::string::npos);
  r = tirva("print allvar\n", {"therm.mdl"});
  EXPECT_NE(r.out.find("print allvar\nDiscrete variables:\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nContinuous variables:\n  R1.M: parameter  =17\n"), std::string::npos);
}

TEST_F(LoadProgram, PrintBeforeLoad) {
  for (const std::string line : {"print dic", "graph room"}) {
    ProgramRun r = tirva(line + "\n", {"new"});
    EXPECT_EQ(withoutPrompts(r.out),
              HOST + "\n" + line + "\nPlease load application first !\nLeaving Tirva.\n");
    EXPECT_EQ(r.status, 1) << line;
  }
}

TEST_F(LoadProgram, LoadRefusals) {
  copyExample("");
  copyExample("notmp/");
  rmdir("notmp/tmp");
  copyExample("nobin/");
  rmdir("nobin/bin");
  rmdir("nobin/runtime");
  writeFile("x-y.mdl", "uses room;\n");
  const struct {
    const char* arg;
    std::string out;
  } cases[] = {
      {"model.mdl.bak", "Wrong source file name (should be *.mdl)\n"},
      {"a.mdl.mdl", "Wrong source file name (should be *.mdl)\n"},
      {"notmp/therm.mdl", "Missing folders: notmp/tmp/ (create them beside notmp/therm.mdl)\n"},
      {"nobin/therm.mdl",
       "Missing folders: nobin/bin/ nobin/runtime/ (create them beside nobin/therm.mdl)\n"},
      {"x-y.mdl", "Wrong application name \"x-y\" (should be an identifier)\n"},
      {"12.mdl", "Wrong application name \"\" (should be an identifier)\n"},
      {"absent.mdl", "Can't open file absent.mdl: No such file or directory\nUnable to load \"absent.mdl\"\n"},
      {"dir.mdl", "Can't open file dir.mdl: not a regular file\nUnable to load \"dir.mdl\"\n"},
  };
  mkdir("dir.mdl", 0755);
  for (const auto& c : cases) {
    // A refused load leaves the shell ready for another one; the session
    // has failed all the same.
    ProgramRun r = tirva("load therm.mdl\n", {c.arg});
    EXPECT_EQ(withoutPrompts(r.out), HOST + "\nLoading " + c.arg + "\n" + c.out +
                                         "load therm.mdl\n" + LOADED + "Leaving Tirva.\n")
        << c.arg;
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(LoadProgram, DirectoryAndLeadingDigitsOfTheFileName) {
  mkdir("dir", 0755);
  for (const char* d : {"dir/tmp", "dir/bin", "dir/runtime"}) mkdir(d, 0755);
  // Definition files are read beside the application file.
  writeFile("dir/pump.def",
            "uses pump;\nComponent \"pump\"\n{\n}\nvardef\n{\n  ModeVar mode(on, off, unknown);\n"
            "  variable q;\n  display q;\n}\nconstraints\n{\n}\ntransitions\n{\n"
            "  Idle (mode = \"on\") Next (mode = \"on\") 1.0;\n}\n");
  writeFile("dir/12pump.mdl", "uses pump;\n<pump> P1;\nP1(pump, 0, 0);\n");
  ProgramRun r = tirva("", {"dir/12pump.mdl"});
  EXPECT_EQ(withoutPrompts(r.out), HOST +
                                       "\nLoading dir/12pump.mdl\n"
                                       "dir/pump.def --- P1 \t\t\t-----> [OK]\n"
                                       "Application \"pump\" loaded.\nLeaving Tirva.\n")
      << r.err;
  EXPECT_EQ(readFile("dir/runtime/pump_rt.cpp"),
            "#include \"pump_rt.h\"\n\nusing namespace std;\n\nvoid startinit (Scheduler* sMM) {\n\n"
            "\tP1 = new pump(\"pump\", 0, 0);\n\tP1->type = \"pump\";\n\tP1->var_name = \"P1\";\n"
            "\tsMM->addComp(P1);\n");
}

TEST_F(LoadProgram, ParserFailureEndsTheProgramWithStatusOne) {
  copyExample("");
  writeFile("bad.mdl", "uses room, therm;\n<pump> P1;\n");
  ProgramRun r = tirva("quit\n", {"bad.mdl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, HOST + "\nLoading bad.mdl\n");
  EXPECT_EQ(r.err, "bad.mdl: Line 2: semantics error.\n  ...unknown component type.: pump\n");
  // A model of no bound instance would generate nothing.
  writeFile("empty.mdl", "/* nothing */\n");
  writeFile("unbound.mdl", "uses room, therm;\n<room> R1;\n");
  for (const char* name : {"empty.mdl", "unbound.mdl"}) {
    r = tirva("quit\n", {name});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, HOST + "\nLoading " + name + "\nNo bound component instance in " + name + "\n");
  }
}

// The definition passes read values that nothing keeps (declaration lists,
// a domain naming a parameter, coefficients, a repeated coefficient, initial
// values, constants compared with or computed over, the auxiliary of an
// expression an equation computes into a variable, the intervals of the
// check of a second-order influence) next to values the model keeps. Leak checking ends the program with 23 on anything lost; the
// listings show that what the model kept is intact.
TEST_F(LoadProgram, ValuesOnlyReadAreFreedAndKeptOnesStay) {
  writeFile("tank.def",
            "uses tank;\nComponent \"tank\"\n{\n  cin: CommandVar cmdin(none, fill);\n}\n"
            "vardef\n{\n  ModeVar mode(low, high, unknown);\n  variable h, q, f, u;\n"
            "  parameter k = 2;\n  parameter g = k;\n  variable v in [0, 10];\n"
            "  measure h;\n  display q, g;\n  CondVar c(h < 3, h >= 3 & h < 7, h >= 7);\n"
            "  CondVar d(f > h + 2);\n}\n"
            "constraints\n{\n"
            "  r1 : q -S-> h : gain = 1, gain = 2, delay = 0;\n"
            "  r2 : CONDITION h < 3 f -S-> q : gain = k, delay in [0, 1];\n"
            "  r3 : { f -S-> u : gain = g ; (mode = \"high\") k -C-> v ; }\n"
            "  r4 : u -D2-> q : n1 = 1, a0 = 3, a1 = 2, a2 = 0;\n"
            "  init h = k, f = 1;\n  u = 4;\n  q = h + 1;\n}\n"
            "transitions\n{\n"
            "  t1 : { Nominal (mode = \"low\") & (cmdin = \"fill\") Next (mode = \"high\") 0.9 0.1 ;"
            " f = 2 * 3 ; (mode = \"low\") : f = -1 ; ; }\n"
            "  Idle (mode = \"low\") Next (mode = \"low\") 1.0;\n"
            "  Idle (mode = \"high\") & (c = \"c0\") Next (mode = \"high\") 1.0;\n}\n");
  writeFile("plant.mdl", "uses tank;\n<tank> T1;\nT1(tank, NULL, NULL);\n");
  for (const char* d : {"tmp", "bin", "runtime"}) mkdir(d, 0755);
  ProgramRun r =
      tirva("print dic\nprint influences\nprint init\nprint glo\nprint cdc\n", {"plant.mdl"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Application \"plant\" loaded.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("double definition of gain (first assumed)."), std::string::npos);
  for (const char* kept : {
           "  T1.g: parameter  =2\n",
           "  T1.v: variable in [0, 10]; max delay = 0\n",
           " T1.q -S-> T1.h: gain  =1; delay  =0;",
           " T1.f -S-> T1.q: gain  =2; delay  in [0, 1];",
           " T1.f -S-> T1.u: gain  =2; delay  =0;",
           "Initializations:\n  T1.h:  =2;\n  T1.f:  =1;\n",
           "  (1) T1.u = 4+0;\n  (2) T1.q = T1.h+1;\n  (3) T1.h = T1.q-1;\n",
           "  (5) InTeRm1 = T1.h+2;\n  (6) T1.h = InTeRm1-2;\n  (7) T1.f = InTeRm1+]0, +oo];\n",
       })
    EXPECT_NE(r.out.find(kept), std::string::npos) << kept << "\n" << r.out;
}

}  // namespace

// The application parser on small .mdl files next to the example's
// definition files: what it prints, what it reports, its exit status and
// the runtime files it writes. Each parse runs in a child process, since
// every failure ends the program.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "mdl_parser.h"
#include "mdl_scanner.h"
#include "runtime_head.h"
#include "vk_objet.h"

namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

bool exists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

struct ParseRun {
  int status;
  std::string out;
  std::string err;
};

// Parses app.mdl in a child whose standard streams go to files; the child
// exits with the parser's result unless the parser ended it.
ParseRun parseApp(const std::string& text) {
  put("app.mdl", text);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen("child.out", "w", stdout) == nullptr) _exit(99);
    if (std::freopen("child.err", "w", stderr) == nullptr) _exit(99);
    objInit();
    appliPath = "";
    appliName = "app";
    ModelHybridParserin = std::fopen("app.mdl", "r");
    ModelHybridParserrestart();
    int r = parseModelFile("app.mdl");
    std::fflush(nullptr);
    _exit(r);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp("child.out"), slurp("child.err")};
}

class MdlParser : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"room.def", "therm.def"})
      put(f, slurp(std::string(TIRVA_EXAMPLE_DIR) + "/" + f));
    mkdir("runtime", 0755);
    mkdir("dir.def", 0755);
  }
};

const std::string OK_T1 = "therm.def --- T1 \t\t\t-----> [OK]\n";
const std::string OK_R1 = "room.def --- R1 \t\t\t-----> [OK]\n";

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(MdlParser, MessagesAndStatusesOfSmallFiles) {
  const std::string decls = "<room> R1;\n<therm> T1;\n";
  const std::string binds = "T1(thermostat, NULL, NULL, R1);\nR1(room, NULL, NULL, T1);\n";
  const struct {
    const char* what;
    std::string text;
    int status;
    std::string outTail;  // the end of the standard output
    std::string errPart;  // a part of the standard error ("" for none)
  } cases[] = {
      {"uses list over lines, comments", "/* the\n example */\nuses room,\n  therm;\n" + decls +
                                             binds,
       0, OK_T1 + OK_R1, ""},
      {"unknown type, line after a multi-line list", "uses room,\n therm;\n<pump> P1;\n", 1, "",
       "Line 3: semantics error.\n  ...unknown component type.: pump\n"},
      {"comment advances the line", "uses room, therm;\n/* one\ntwo */ <pump> P1;\n", 1, "",
       "Line 3: semantics error.\n  ...unknown component type.: pump\n"},
      {"binding before declaration", "uses room, therm;\nP2(pump, 0, 0);\n", 1, "",
       "app.mdl: Line 2: semantics error.\n  ...component not declared.: P2\n"},
      {"last binding without ';'",
       "uses room, therm;\n" + decls + "T1(thermostat, NULL, NULL, R1);\nR1(room, NULL, NULL, T1)",
       1, OK_R1 + "app.mdl: Line 5: parse error in main .mdl parser.\n", ""},
      {"a lone letter", "uses room, therm;\n\nx;\n", 1,
       "app.mdl: Line 3: parse error in main .mdl parser.\n", ""},
      {"a number", "uses room, therm;\n12;\n", 1, "app.mdl: Line 2: parse error in main .mdl parser.\n", ""},
      // Instances of one letter are names like any other; uses is reserved.
      {"instances of one letter", "uses room, therm;\n<room> r;\n<therm> T;\nT(thermostat, NULL, NULL, r);\n"
                                  "r(room, NULL, NULL, T);\n",
       0, "therm.def --- T \t\t\t-----> [OK]\nroom.def --- r \t\t\t-----> [OK]\n", ""},
      {"uses as an instance", "uses room, therm;\n<room> uses;\n", 1,
       "app.mdl: Line 2: parse error at uses, a word the language reserves, which no name can be in main .mdl "
       "parser.\n",
       ""},
      {"a carriage return", "uses room, therm;\n<room> R1;\r\n", 1,
       "app.mdl: Line 2: parse error in main .mdl parser.\n", ""},
      {"braces", "uses room, therm;\n{ }\n", 1, "app.mdl: Line 2: parse error in main .mdl parser.\n", ""},
      {"unfinished uses list", "uses room, therm\n", 1,
       "app.mdl: Line 2: uses list not ended by ';' at the end of the file in main .mdl parser.\n", ""},
      {"unfinished argument list", "uses room, therm;\n<room> R1;\nR1(room, 0,\n", 1,
       "app.mdl: Line 4: argument list not closed at the end of the file in main .mdl parser.\n", ""},
      // The end of a file never comes early: neither at a null byte nor
      // inside an unclosed comment.
      {"null byte", "uses room, therm;\n<room> R1;\n" + std::string(1, '\0') + "\nR1(room, 0, 0);\n", 1,
       "app.mdl: Line 3: null byte in main .mdl parser.\n", ""},
      {"unclosed comment", "uses room, therm;\n<room> R1;\n/* R1(room, 0, 0);\n", 1,
       "app.mdl: Line 4: comment not closed at the end of the file in main .mdl parser.\n", ""},
      {"no uses list", "<room> R1;\n", 1, "app.mdl: Line 1: Error: no 'use' declaration found.\n", ""},
      {"missing definition file", "uses room, pump;\n", 1,
       "app.mdl: Line 1: Error => file not found : pump.def\n", ""},
      {"misspelled type in a list over lines", "uses room,\n  heatr, therm;\n", 1,
       "app.mdl: Line 2: Error => file not found : heatr.def\n", ""},
      // The display name names the instance in the registry and the scenarios.
      {"two instances shown alike", "uses room, therm;\n" + decls + "T1(thermostat, NULL, NULL, R1);\n"
                                    "R1(thermostat, NULL, NULL, T1);\n",
       1, OK_T1, "app.mdl: Line 5: semantics error.\n  ...component name or rule name already defined.: thermostat\n"},
      {"definition file that is a directory", "uses room, dir;\n", 1,
       "app.mdl: Line 1: Error => not a regular file : dir.def\n", ""},
      // The parser's own refusals name the file and the line.
      {"type that is no identifier", "uses room,\n 2x;\n", 1,
       "app.mdl: Line 2: Error => not an identifier : 2x\n", ""},
      {"instance declared twice", "uses room, therm;\n<room> R1;\n<room> R1;\n", 1,
       "app.mdl: Line 3: Error => component variable declared twice : R1\n", ""},
      {"instance bound twice",
       "uses room, therm;\n" + decls + binds + "\nR1(room, NULL, NULL, T1);\n", 1,
       "app.mdl: Line 7: Error => component variable bound twice : R1\n", ""},
      {"binding without command output", "uses room, therm;\n<room> R1;\nR1(room, T1);\n", 1, "",
       "Line 3: semantics error.\n  ...wrong number of arguments to component.: R1\n"},
      {"declared and never bound", "uses room, therm;\n" + decls + "<room> R2;\n" + binds + ";\n",
       0, OK_T1 + OK_R1, "app.mdl: Line 4: warning.\n  ...unused component variable.: R2\n"},
      // The start-up would create T1 with an R1 that is never created.
      {"imported and never bound", "uses room, therm;\n" + decls + "T1(thermostat, NULL, NULL, R1);;\n", 1,
       "app.mdl: Line 4: Error => component variable used by T1 but never bound : R1\n", ""},
      // A model without a bound instance would generate nothing.
      {"empty file", "", 1, "No bound component instance in app.mdl\n", ""},
      {"only comments", "/* nothing\n here */\n", 1, "No bound component instance in app.mdl\n", ""},
  };
  for (const auto& c : cases) {
    std::remove("runtime/app_rt.cpp");
    ParseRun r = parseApp(c.text);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    EXPECT_TRUE(endsWith(r.out, c.outTail)) << c.what << "\n" << r.out;
    if (c.errPart.empty())
      EXPECT_EQ(r.err.find("error"), std::string::npos) << c.what << "\n" << r.err;
    else
      EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.what << "\n" << r.err;
    // Only an accepted file with a uses list writes the start-up files.
    EXPECT_EQ(exists("runtime/app_rt.cpp"), c.status == 0 && !c.outTail.empty()) << c.what;
  }
}

TEST_F(MdlParser, UnboundInstanceIsNeitherCreatedNorRegistered) {
  // A lamp that nothing imports, declared and never bound.
  put("lamp.def", "uses lamp;\nComponent \"lamp\"\n{\n}\nvardef\n{\n  ModeVar m(on, unknown);\n}\n"
                  "constraints\n{\n}\ntransitions\n{\n  Idle (m = \"on\") Next (m = \"on\") 1.0;\n}\n");
  ParseRun r = parseApp("uses room, therm, lamp;\n<room> R1;\n<therm> T1;\n<lamp> L1;\nT1(thermostat, 0, 0, R1);\n"
                        "R1(room, 0, 0, T1);\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string src = slurp("runtime/app_rt.cpp");
  EXPECT_NE(src.find("\tT1 = new therm(\"thermostat\", 0, 0, R1);\n"), std::string::npos);
  EXPECT_NE(src.find("\tsMM->addComp(T1);\n"), std::string::npos);
  EXPECT_EQ(src.find("L1 = new"), std::string::npos) << src;
  EXPECT_EQ(src.find("addComp(L1)"), std::string::npos) << src;
  // No class is generated for a type without a bound instance: the header
  // includes only the classes that will exist.
  std::string head = slurp("runtime/app_rt.h");
  EXPECT_NE(head.find("#include \"../C/therm.h\"\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("lamp.h"), std::string::npos) << head;
}

TEST_F(MdlParser, OverlongStatementListOverflowsTheParseStack) {
  // Every statement stays on the stack of the right-recursive list.
  ParseRun r = parseApp("uses room, therm;\n" + std::string(4000, ';') + "\n");
  EXPECT_EQ(r.out, "No bound component instance in app.mdl\n") << "the parse went through";
  r = parseApp("uses room, therm;\n" + std::string(6000, ';') + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "app.mdl: Line 2: parser stack overflow in main .mdl parser.\n");
}

TEST_F(MdlParser, UnwritableRuntimeFileFailsTheParse) {
  rmdir("runtime");
  ParseRun r = parseApp("uses room, therm;\n<room> R1;\n<therm> T1;\n"
                        "T1(thermostat, NULL, NULL, R1);\nR1(room, NULL, NULL, T1);\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(endsWith(r.out, OK_R1 + "Can't write runtime file runtime/app_rt.cpp: No such file or directory\n")) << r.out;
}

}  // namespace

// The variables pass on small definitions: discrete variables and their
// atoms, condition variables with their conditions and numbers, continuous
// declarations and domains, and what it refuses with the line.
#include <cfloat>

#include "Atom.h"
#include "CommandVar.h"
#include "CondVar.h"
#include "ModeVar.h"
#include "def_fixture.h"
#include "def_state.h"
#include "instances.h"
#include "vk_influences.h"

namespace {

using VarsPass = DefPassTest;

std::vector<std::string> ids(StateVar* v) {
  std::vector<std::string> out;
  for (Atom* a : *v->getAtomLinks()) out.push_back(a->id);
  return out;
}

TEST_F(VarsPass, ModeVariableValuesAtomsAndConditions) {
  writeDef("therm", "", "ModeVar mode(off, on, unknown);", "", "");
  Comp* c = declare("therm", "T1");
  ASSERT_NE(c, nullptr);
  StateVar* mode = c->getStateVariable("T1.mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->getSymbName(), "mode");
  EXPECT_EQ(mode->values, (std::set<std::string>{"off", "on", "unknown"}));
  EXPECT_EQ(ids(mode), (std::vector<std::string>{"T1.mode=off", "T1.mode=on", "T1.mode=unknown"}));
  EXPECT_EQ(mode->getCurrentState(), "off");
  EXPECT_EQ(mode->getDefault(), "T1.mode=off");
  // One atom condition per value, numbered in atom order.
  ASSERT_EQ(static_cast<ModeVar*>(mode)->conditions->size(), 3u);
  EXPECT_STREQ(static_cast<ModeVar*>(mode)->conditions->at(2)->name, "T1.c_3");
  EXPECT_EQ(static_cast<ModeVar*>(mode)->conditions->at(2)->at, mode->getAtomLinks()->at(2));
  EXPECT_EQ(c->condCount, 3);
  ASSERT_EQ(variables_disc->size(), 1u);
  EXPECT_EQ(variables_disc->at(0).first, "T1.mode");
}

TEST_F(VarsPass, DiscreteOptionLeavesModesWithoutConditions) {
  def_discrete = 1;
  writeDef("therm", "", "ModeVar mode(off, on, unknown);", "", "");
  Comp* c = declare("therm", "T1");
  EXPECT_TRUE(static_cast<ModeVar*>(c->getStateVariable("T1.mode"))->conditions->empty());
  EXPECT_TRUE(conditions->empty());
}

TEST_F(VarsPass, ModeWithoutUnknownIsDeclaredWithWarning81) {
  // Reported when the section ends, on the line of its closing brace.
  writeDef("therm", "", "\nModeVar mode(off, on);", "", "");
  testing::internal::CaptureStderr();
  Comp* c = declare("therm", "T1");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Line 10: warning.\n  ...no unknown mode found.: T1: therm.def"), std::string::npos) << err;
  EXPECT_NE(c->getStateVariable("T1.mode"), nullptr);
}

// Warning 47 and the guards flag only for a variable that is neither an
// input nor a measure, whether declared so before or after the condition
// variable; the warning names the condition variable's line.
TEST_F(VarsPass, ConditionVariableNumbersValuesAndGuardsFlag) {
  const struct {
    const char* before;
    const char* after;
    bool warned;
  } cases[] = {{"", "", true}, {"input x;", "", false}, {"", "\nmeasure x;", false}, {"display x;", "", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.before) + k.after);
    SetUp();
    std::string vardef = std::string("variable x;\n") + k.before +
                         "\nCondVar c1(x < 18, x >= 18 & x < 22, x >= 22);" + k.after;
    writeDef("therm", "", vardef, "", "");
    testing::internal::CaptureStderr();
    Comp* c = declare("therm", "T1");
    std::string err = testing::internal::GetCapturedStderr();
    const std::string warning =
        "therm.def: Line 10: warning.\n  ...variable in condition should better be input or measure.: T1.x in therm.def";
    EXPECT_EQ(err.find(warning) != std::string::npos, k.warned) << err;
    EXPECT_EQ(guards_int, k.warned ? 1 : 0);
    auto* c1 = static_cast<CondVar*>(c->getStateVariable("T1.c1"));
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->getSymbName(), "c1");
    std::vector<std::string> names;
    for (s_cond* cd : *conditions) names.push_back(std::string(cd->name) + "/" + std::to_string(cd->type));
    EXPECT_EQ(names, (std::vector<std::string>{"T1.c_1/7", "T1.c_2/7", "T1.c_3/7", "T1.c_4/4", "T1.c_5/7"}));
    EXPECT_EQ(conditions->at(0)->opr, REL_LT);
    EXPECT_EQ(conditions->at(3)->op1, conditions->at(1));
    EXPECT_EQ(conditions->at(3)->op2, conditions->at(2));
    // Values by position as written; atoms made last written first.
    EXPECT_EQ(conditions->at(0)->at->value, "c10");
    EXPECT_EQ(conditions->at(3)->at->value, "c11");
    EXPECT_EQ(conditions->at(4)->at->value, "c12");
    EXPECT_EQ(ids(c1), (std::vector<std::string>{"T1.c1=c12", "T1.c1=c11", "T1.c1=c10"}));
    EXPECT_EQ(c1->getCurrentState(), "c10");
    EXPECT_EQ(c->condCount, 5);
  }
}

TEST_F(VarsPass, StateVariablesFollowTheCommandsLastWrittenFirst) {
  writeDef("room", "cin: CommandVar cmd(none, go);\ncin: CommandVar other(a, b);",
           "ModeVar mode(shut, unknown);\nvariable x;\nCondVar c1(x < 1, x >= 1);", "", "");
  Comp* c = declare("room", "R1");
  std::vector<std::string> names;
  for (StateVar* v : *c->stateVariables) names.push_back(v->name);
  EXPECT_EQ(names, (std::vector<std::string>{"R1.cmd", "R1.other", "R1.c1", "R1.mode"}));
  ASSERT_EQ(c->cmd_in->size(), 1u);
  EXPECT_EQ(c->cmd_in->at(0)->name, "R1.cmd");
}

TEST_F(VarsPass, DomainsOfDeclarations) {
  writeDef("therm", "",
           "variable a in [2, 2], b in [-oo, +oo], e;\nparameter p = +3, q = -3, r = 2.5e1;", "", "");
  declare("therm", "T1");
  auto dom = [](const char* n) { return name2Var(&dictionary, n)->dom->obj; };
  EXPECT_EQ(objRange(dom("T1.a"))->low, 2.0);
  EXPECT_EQ(objRange(dom("T1.a"))->high, 2.0);
  EXPECT_EQ(objRange(dom("T1.b"))->low, -DBL_MAX);
  EXPECT_EQ(objRange(dom("T1.b"))->high, DBL_MAX);
  EXPECT_EQ(objRange(dom("T1.e"))->high, DBL_MAX);
  EXPECT_EQ(objReal(dom("T1.p")), 3.0);
  EXPECT_EQ(objReal(dom("T1.q")), -3.0);
  EXPECT_EQ(objReal(dom("T1.r")), 25.0);
  EXPECT_EQ(name2Var(&dictionary, "T1.q")->param, 1);
}

TEST_F(VarsPass, SameDefinitionInTwoInstancesGivesTwoVariables) {
  writeDef("therm", "", "variable x;", "", "");
  declare("therm", "T1");
  declare("therm", "T2");
  EXPECT_EQ(name2Var(&dictionary, "T1.x")->created, 0);
  EXPECT_EQ(name2Var(&dictionary, "T2.x")->created, 0);
}

struct Refusal {
  const char* vardef;
  const char* message;
  long line;
};

TEST_F(VarsPass, RefusalsEndTheProgramWithTheLine) {
  const Refusal cases[] = {
      {"\n\nvariable x in [5, 2];", "range: left bound is greater than right one.", 10},
      {"variable x;\nvariable x;", "variable already defined.: T1.x in therm.def", 9},
      {"\ninput y;", "undefined variable in interface listvesk.", 9},
      {"variable x, y;\nCondVar c(x < 1, y > 2);", "condition defined over different variables.", 9},
      {"ModeVar m;", "no value list for m", 8},
  };
  for (const Refusal& r : cases) {
    writeDef("therm", "", r.vardef, "", "");
    expectFatal([this] { declare("therm", "T1"); }, r.message, r.line);
  }
  // A parse error names the section, the token and the one before it.
  writeDef("therm", "", "variable x;\nCondVar c(x <", "", "");
  ChildRun run = runInChild([this] { declare("therm", "T1"); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "therm.def: Line 10: syntax error.\n  ...parse error in vardef, at } after <\n");
}

// Names that the generated class could not reach are refused at their
// line: "cmdin" stands for the type's command input wherever a definition
// writes it, so no other variable may be named so (only a command
// variable can be the input), and a mapping function sets only a
// variable its definition declares.
TEST_F(VarsPass, NamesTheGeneratedClassCouldNotReachAreRefused) {
  const std::string input = "(the name by which a definition reaches its command input): cmdin";
  const struct {
    std::string vardef, transitions, message;
    long line;
  } cases[] = {
      {"variable x, cmdin;", "", "name not usable for a variable " + input, 8},
      {"parameter cmdin = 1;", "", "name not usable for a variable " + input, 8},
      {"ModeVar cmdin(a, unknown);", "", "name not usable for a discrete variable " + input, 8},
      {"variable x;\nCondVar cmdin(x < 1, x >= 1);", "", "name not usable for a discrete variable " + input, 9},
      {"ModeVar m(a, unknown); variable v;", "t : { Fail (m = \"a\") Next (m = \"unknown\") 0.1; hx = 3; }",
       "undefined variable in mapping function.: T1.hx", 16},
      // Under a condition, after a declared one, and named again on the
      // right (a second mention of a name clears its "created" mark).
      {"ModeVar m(a, unknown); variable v;",
       "t : { Fail (m = \"a\") Next (m = \"unknown\") 0.1; (m = \"a\") : v = 1, hx = v; }",
       "undefined variable in mapping function.: T1.hx", 16},
      {"ModeVar m(a, unknown); variable v;", "t : { Fail (m = \"a\") Next (m = \"unknown\") 0.1; hx = hx + 1; }",
       "undefined variable in mapping function.: T1.hx", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vardef + " " + c.transitions);
    writeDef("therm", "", c.vardef, "", c.transitions);
    expectFatal([this] { declare("therm", "T1"); }, c.message, c.line);
  }
  // The command input itself is named cmdin, and a mapping function sets a
  // declared variable.
  writeDef("therm", "cin: CommandVar cmdin(go, stop);", "ModeVar m(a, unknown); variable v;", "",
           "t : { Fail (m = \"a\") & (cmdin = \"go\") Next (m = \"unknown\") 0.1; v = 2; }");
  EXPECT_NE(declare("therm", "T1"), nullptr);
}

// Every word the language reserves, written as a name in each place a
// name goes, is refused with the file, the line and the word, and says
// that the word is reserved; a name beginning with '_' is refused with its
// reason.
TEST_F(VarsPass, ReservedWordsAreRefusedAsNamesInEveryPlace) {
  const char* const words[] = {
      "Next", "Component", "VarAssign", "transitions", "constraints", "mapfunc", "vardef", "Nominal",
      "Idle", "Fail", "cin", "cout", "CondVar", "BOOLEAN", "boolean", "CONDITION", "condition", "EXO", "exo",
      "INIT", "init", "INSTANCE", "instance", "MODEL", "model", "PARAMETER", "parameter", "VARIABLE",
      "variable", "FALSE", "false", "TRUE", "true", "GAIN", "gain", "DELAY", "delay", "RESPTIME",
      "resptime", "XI", "xi", "W", "w", "N1", "n1", "N2", "n2", "A0", "a0", "A1", "a1", "A2", "a2",
      "INPUT", "input", "DISPLAY", "display", "MEASURE", "measure", "IN", "in", "uses", "shared",
      "ModeVar", "ObsVar", "CommandVar", "DependentVar"};
  struct Place {
    const char* what;
    std::string interface, vardef, rules, transitions;
    long line;
    bool bound;  // refused when the instance is bound (the behaviour pass)
  };
  for (const char* word : words) {
    const std::string w = word;
    const Place places[] = {
        {"variable", "", "variable " + w + ";", "", "", 8, false},
        {"parameter", "", "parameter " + w + " = 1;", "", "", 8, false},
        {"discrete variable", "", "ModeVar " + w + "(a, unknown);", "", "", 8, false},
        {"condition variable", "", "variable x; CondVar " + w + "(x < 1, x >= 1);", "", "", 8, false},
        {"influence", "", "variable x, y;", w + " : x -S-> y : gain = 1, delay = 0;", "", 12, false},
        {"transition", "", "ModeVar m(a, unknown);", "", w + " : { Fail (m = \"a\") Next (m = \"unknown\") 0.1; }",
         16, false},
        {"imported instance", "others: therm " + w + ";", "variable x;", "", "", 4, true},
    };
    for (const Place& p : places) {
      SCOPED_TRACE(w + " as " + p.what);
      writeDef("therm", p.interface, p.vardef, p.rules, p.transitions);
      ChildRun run = runInChild([this, &p] {
        declare("therm", "T1");
        if (p.bound) bind("T1", {"T1", "0", "0", "T1"});
      });
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("therm.def: Line " + std::to_string(p.line) + ":"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(w), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("reserves"), std::string::npos) << run.err;
    }
  }
  writeDef("therm", "", "variable x, _y;", "", "");
  expectFatal([this] { declare("therm", "T1"); }, "name _y refused: a name begins with a letter", 8);
}

// A number that no double holds is refused where it is written, whatever
// it stands for: no infinite value enters the model.
TEST_F(VarsPass, NumbersBeyondTheDoubleRangeAreRefusedWithTheLine) {
  struct Case {
    const char* vardef;
    const char* rules;
    const char* number;
    long line;
  } cases[] = {
      {"parameter q = 1e400;", "", "1e400", 8},
      {"variable x, y;", "i1 : x -S-> y : gain = 1e309;", "1e309", 12},
      {"variable x;", "init x = 1E400;", "1E400", 12},
      {"variable x;\nCondVar c(x < 1e999, x >= 1e999);", "", "1e999", 9},
      {"variable x in [1e308, 1e309];", "", "1e309", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    writeDef("therm", "", c.vardef, c.rules, "");
    expectFatal([this] { declare("therm", "T1"); },
                std::string("therm.def: number beyond the range of a double: ") + c.number, c.line);
  }
  // The largest double and the smallest numbers load.
  writeDef("therm", "", "parameter q = 1.7976931348623157e308, r = 1e-400;", "", "");
  EXPECT_NE(declare("therm", "T1"), nullptr);
}

TEST_F(VarsPass, DeepNestingIsRefusedNotOverflowed) {
  std::string deep = "variable x, y;\n}\nconstraints\n{\nx = " + std::string(12000, '(') + "y" +
                     std::string(12000, ')') + ";";
  writeDef("therm", "", deep, "", "");
  expectFatal([this] { declare("therm", "T1"); }, "therm.def: parser stack overflow", 12);
}

TEST_F(VarsPass, HeaderMustNameTheTypeOnce) {
  write("therm.def", "Component \"thermostat\" { } vardef { } constraints { } transitions { }");
  expectFatal([this] { declare("therm", "T1"); }, "unknown component type.: thermostat in therm.def", 1);
  write("therm.def",
        "Component \"therm\" { } vardef { } constraints { } transitions { }\n"
        "Component \"therm\" { } vardef { } constraints { } transitions { }");
  expectFatal([this] { declare("therm", "T1"); }, "a definition file defines one component", 2);
  write("therm.def", "variable x;\n");
  expectFatal([this] { declare("therm", "T1"); }, "no component header", 1);
}

}  // namespace

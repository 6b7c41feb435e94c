// The causal graph: the example's nodes, depths, updating sequence and
// condition histories after the components' lists are gathered; node kinds,
// depths and the refusals (instantaneous loops with or without a root,
// mixed kinds, parameters and inputs as effects, graphs too deep or too
// wide) on small models; the lags of the condition histories in time steps.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_run.h"
#include "graph_fixture.h"

namespace {

// Builds models in memory, runs compileCausalGraph on them and reads back what it leaves behind:
// the depth and the node of each variable, the condition history length of each influence, and the
// two updating lists in global variables. The dictionary and the lists are global too, so a model
// has to be reset, then filled with influences, then compiled, before anything is checked. One
// fixture does this with the example's components, whose own lists must first be merged; the other
// takes small models, many from tables. Refusals that end the program run in a child process.
class ExampleGraph : public testing::Test {
 protected:
  // The order matters: the reset empties the global state, build fills the components' own lists,
  // and mergeLists gathers these into influListvesk and initListvesk, which the tests read.
  void SetUp() override {
    resetContinuousModel();
    model.build();
    mergeLists();
  }

  // Gives the first influence of the merged list with this rule name. A missing name is reported
  // with ADD_FAILURE, because a fatal assertion cannot be used in a function that returns a value.
  static s_influence* byRule(const char* rule) {
    for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next)
      if (std::string(l->infl->rule) == rule) return l->infl;
    ADD_FAILURE() << "no influence " << rule;
    return nullptr;
  }

  ThermModel model;
};

// The merged order is fixed here because the cause and effect vectors of the nodes follow it, as
// the next test checks: T1 comes before R1, and R1's rules run from i6 down to i1.
TEST_F(ExampleGraph, GatheredListsFollowTheRegistryThermostatFirst) {
  std::vector<std::string> rules;
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) rules.push_back(l->infl->rule);
  EXPECT_EQ(rules, (std::vector<std::string>{"T1.i1", "R1.i6", "R1.i5", "R1.i4", "R1.i3", "R1.i2",
                                             "R1.i1"}));
  // Must be fatal: the next line dereferences the head of the list.
  ASSERT_EQ(listveskInitVarLn(initListvesk), 1);
  EXPECT_STREQ(initListvesk->initVar->var->nom, "R1.x");
  // Copies: the component's own list is left as it was.
  EXPECT_EQ(listveskInflLn(model.room->inflRules), 6);
}

TEST_F(ExampleGraph, DepthsSequenceAndHistories) {
  // The lambda returns nothing because ASSERT_EQ needs a void function. A failure there leaves
  // only the lambda, so the checks below still run.
  std::string err = captureStderr([] { ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1); });
  EXPECT_EQ(err, "");  // R1.x, the only temporal variable, is initialised

  // Depth 0 marks the roots and the temporal R1.x, whose incoming influence is integral. R1.xdq is
  // one instantaneous step further and R1.xd two. Depth -1 goes with the variables that have no
  // node, checked just below.
  const std::pair<const char*, long> depths[] = {
      {"R1.x", 0},    {"R1.un", 0}, {"R1.xext", 0}, {"T1.h", 0}, {"R1.xdq", 1},
      {"R1.xd", 2},   {"R1.Qc", -1}, {"R1.Qo", -1}, {"R1.m", -1}, {"R1.M", -1}};
  for (const auto& d : depths) EXPECT_EQ(variable(d.first)->depth, d.second) << d.first;
  for (const char* v : {"R1.Qc", "R1.Qo", "R1.m", "R1.M"})
    EXPECT_EQ(variable(v)->cGraph, nullptr) << v;
  EXPECT_EQ(maxDepth, 2);
  // R1.un, R1.xext and T1.h also have depth 0 but are not in the temporal list, so depth alone
  // does not decide who is updated.
  EXPECT_EQ(sequenceText(temporalListvesk), "R1.x:0;");
  EXPECT_EQ(sequenceText(untemporalListvesk), "R1.xdq:1, R1.xd:2;");

  node* xd = variable("R1.xd")->cGraph;
  node* xdq = variable("R1.xdq")->cGraph;
  // Causes and effects keep the order of the merged list, hence i5, i4, i3 and not ascending
  // numbers.
  EXPECT_EQ(rulesOf(xd->vcause, xd->ncause), (std::vector<std::string>{"R1.i5", "R1.i4", "R1.i3"}));
  EXPECT_EQ(rulesOf(xdq->vcause, xdq->ncause),
            (std::vector<std::string>{"T1.i1", "R1.i6", "R1.i1"}));
  EXPECT_EQ(rulesOf(xdq->veffet, xdq->neffet), (std::vector<std::string>{"R1.i5", "R1.i4"}));
  EXPECT_EQ(xd->ti, INFL_S);
  EXPECT_EQ(xdq->ti, INFL_S);
  EXPECT_EQ(variable("R1.x")->cGraph->ti, INFL_I);
  // Kind 0 means that no influence enters the node.
  EXPECT_EQ(variable("T1.h")->cGraph->ti, 0);

  // Generated histories are condHistoLn + 1 cells: 2 for R1.i2, 1 for the others.
  const std::pair<const char*, long> histories[] = {{"T1.i1", 0}, {"R1.i1", 0}, {"R1.i2", 1},
                                                   {"R1.i3", 0}, {"R1.i4", 0}, {"R1.i5", 0},
                                                   {"R1.i6", 0}};
  for (const auto& h : histories) EXPECT_EQ(byRule(h.first)->condHistoLn, h.second) << h.first;
}

// Compiling twice must not add up: nodes, lists and history lengths are the same after the second
// run, with no reset between the two.
TEST_F(ExampleGraph, PrintedGraphAndASecondCompileGiveTheSameGraph) {
  ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1);
  std::string first = captureStdout([] { printCGraph(dictionary); });
  // R1.xd appears twice among the effects because two influences, i5 and i4, lead there from
  // R1.xdq. The printout has one entry for each influence, not for each variable.
  EXPECT_NE(first.find("  R1.xdq:\n    causes (static): T1.h; R1.x; R1.xext; \n"
                       "    effects: R1.xd; R1.xd; \n    depth: 1;\n"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("  T1.h:\n    no causes;\n    effects: R1.xdq; \n    depth: 0;\n"),
            std::string::npos)
      << first;
  // A variable without a node is left out of the printout.
  EXPECT_EQ(first.find("R1.Qc"), std::string::npos);

  ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1);
  EXPECT_EQ(captureStdout([] { printCGraph(dictionary); }), first);
  EXPECT_EQ(sequenceText(temporalListvesk), "R1.x:0;");
  EXPECT_EQ(sequenceText(untemporalListvesk), "R1.xdq:1, R1.xd:2;");
  EXPECT_EQ(byRule("R1.i2")->condHistoLn, 1);
}

// Small models: names M.<x>; parameters and interface kinds given apart.
struct SmallModel {
  // An entry reads cause, kind, effect, delay, response time.
  std::vector<InflSpec> influences;
  std::vector<std::pair<const char*, double>> params;
  std::vector<const char*> inputs;
};

// Parameters and inputs are entered with their kind before the influences that name them. The
// remaining names first appear in addInfluence.
void build(const SmallModel& m) {
  for (const auto& p : m.params) parameter(p.first, real(p.second));
  for (const char* i : m.inputs) declare(i, INTER_INPUT);
  for (const InflSpec& s : m.influences) addInfluence(s);
}

class SmallGraphs : public testing::Test {
 protected:
  void SetUp() override { resetContinuousModel(); }
};

// A static influence with this delay is instantaneous: it adds one to the depth and can close a
// forbidden loop.
const Val d0 = real(0);

// The depths may name only some of the model's variables. The two sequences use the form of
// sequenceText, "name:depth" separated by commas and ended by a semicolon, so ";" alone stands for
// an empty list.
struct Accepted {
  const char* what;
  SmallModel model;
  std::vector<std::pair<const char*, long>> depths;
  std::string temporal, untemporal;
};

// A depth is the length of the longest instantaneous path from a root. With a->b, b->c and a->c,
// M.c gets 2 through M.b and not 1 directly. A delay, even a range from 0 to 0, or a dynamic or
// integral kind starts again at 0, which is why the delayed loop is accepted.
TEST_F(SmallGraphs, AcceptedGraphsGetTheirDepthsAndSequence) {
  const Accepted cases[] = {
      {"instantaneous chain",
       {{{"M.x", INFL_S, "M.y", d0, 0}, {"M.y", INFL_S, "M.z", d0, 0}}, {}, {}},
       {{"M.x", 0}, {"M.y", 1}, {"M.z", 2}},
       "M.x:0;",
       "M.y:1, M.z:2;"},
      {"a range delay is not instantaneous",
       {{{"M.x", INFL_S, "M.y", d0, 0}, {"M.y", INFL_S, "M.z", rng(0, 0, 1, 1), 0}}, {}, {}},
       {{"M.x", 0}, {"M.y", 1}, {"M.z", 0}},
       "M.x:0, M.z:0;",
       "M.y:1;"},
      {"longest chain wins",
       {{{"M.a", INFL_S, "M.b", d0, 0}, {"M.b", INFL_S, "M.c", d0, 0}, {"M.a", INFL_S, "M.c", d0, 0}},
        {},
        {}},
       {{"M.a", 0}, {"M.b", 1}, {"M.c", 2}},
       "M.a:0;",
       "M.b:1, M.c:2;"},
      {"parameter root stays out of the sequence",
       {{{"M.p", INFL_C, "M.y", d0, 0}}, {{"M.p", 5}}, {}},
       {{"M.p", 0}, {"M.y", 1}},
       ";",
       "M.y:1;"},
      {"input root stays out of the sequence",
       {{{"M.u", INFL_S, "M.y", d0, 0}}, {}, {"M.u"}},
       {{"M.u", 0}, {"M.y", 1}},
       ";",
       "M.y:1;"},
      {"a delayed loop has a root at each variable",
       {{{"M.x", INFL_S, "M.y", real(1), 0}, {"M.y", INFL_I, "M.x", d0, 0}}, {}, {}},
       {{"M.x", 0}, {"M.y", 0}},
       "M.x:0, M.y:0;",
       ";"},
      {"integral and second order make a second-order node",
       {{{"M.a", INFL_I, "M.y", d0, 0}, {"M.b", INFL_D2, "M.y", d0, 0}}, {}, {}},
       {{"M.y", 0}},
       "M.a:0, M.b:0, M.y:0;",
       ";"},
      {"two dynamic influences with equal response times",
       {{{"M.a", INFL_D, "M.y", d0, 1}, {"M.b", INFL_D, "M.y", d0, 1}}, {}, {}},
       {{"M.y", 0}},
       "M.a:0, M.b:0, M.y:0;",
       ";"},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, so each row has to clear the model of the row before it.
    resetContinuousModel();
    captureStderr([&c] { build(c.model); });
    // Captured only to keep warnings about uninitialised temporal variables out of the test
    // output; the text is not checked.
    captureStderr([] { ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1); });
    for (const auto& d : c.depths) EXPECT_EQ(variable(d.first)->depth, d.second) << d.first;
    EXPECT_EQ(sequenceText(temporalListvesk), c.temporal);
    EXPECT_EQ(sequenceText(untemporalListvesk), c.untemporal);
  }
}

// M.y shows that second order prevails over integral, and M.z that two dynamic influences with
// equal response times stay dynamic. M.a is only ever a cause, so its kind stays 0.
TEST_F(SmallGraphs, NodeKindsFollowTheIncomingInfluences) {
  captureStderr([] {
    build({{{"M.a", INFL_I, "M.y", d0, 0},
            {"M.b", INFL_D2, "M.y", d0, 0},
            {"M.a", INFL_D, "M.z", d0, 1},
            {"M.b", INFL_D, "M.z", d0, 1},
            {"M.a", INFL_I, "M.w", d0, 0},
            {"M.p", INFL_C, "M.s", d0, 0}},
           {{"M.p", 1}},
           {}});
  });
  captureStderr([] { ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1); });
  EXPECT_EQ(variable("M.y")->cGraph->ti, INFL_D2);
  EXPECT_EQ(variable("M.z")->cGraph->ti, INFL_D);
  EXPECT_EQ(variable("M.w")->cGraph->ti, INFL_I);
  EXPECT_EQ(variable("M.s")->cGraph->ti, INFL_S);  // a constant influence makes a static node
  EXPECT_EQ(variable("M.a")->cGraph->ti, 0);
}

TEST_F(SmallGraphs, EffectsOfAnonymousConstantsAreInTheSequence) {
  // A number written as cause is no dictionary variable; it is a root all
  // the same, so its effect and what follows get depths.
  captureStderr([] {
    s_variable* cst = const2Var(3);
    // Comes before the hand-built influence so that M.y is already in the dictionary when
    // variable("M.y") looks it up below.
    addInfluence({"M.y", INFL_S, "M.z", d0, 0});
    std::vector<CoefSpec> coefs{{COEF_GAIN, real(1)}, {COEF_DELAY, real(0)}};
    // Built by hand because addInfluence takes its cause by name and the constant has none in the
    // dictionary. The result is then put in a list cell and joined to influListvesk.
    s_influence* i = buildInfluence(nullptr, INFL_S, cst, variable("M.y"), coefList(coefs));
    s_listveskInfl* n = vk_new<s_listveskInfl>();
    n->infl = i;
    influListvesk = catListveskInfl(influListvesk, n);
  });
  ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1);
  // The constant is the root at depth 0 but is not listed itself; M.y and M.z count from it as 1
  // and 2.
  EXPECT_EQ(sequenceText(temporalListvesk), ";");
  EXPECT_EQ(sequenceText(untemporalListvesk), "M.y:1, M.z:2;");
}

// The err field is the whole error output of the child, compared exactly, so an additional warning
// would fail the row too.
struct Refused {
  const char* what;
  SmallModel model;
  std::string err;
};

TEST_F(SmallGraphs, RefusedGraphsEndTheProgramWithTheirMessage) {
  const std::string loop53 = "Semantics error.\n  ...closed loop in causal graph around variable:: \n";
  // In the third row M.a hangs below the loop of M.b and M.c without being on it, so the message
  // must name M.b. In the rows with mixed kinds the static influence has delay 1, which leaves the
  // kinds as the only reason to refuse.
  const Refused cases[] = {
      {"loop reached from a root",
       {{{"M.r", INFL_S, "M.x", d0, 0}, {"M.x", INFL_S, "M.y", d0, 0}, {"M.y", INFL_S, "M.x", d0, 0}},
        {},
        {}},
       loop53 + "  M.x\n"},
      {"loop that no root reaches",
       {{{"M.x", INFL_S, "M.y", d0, 0}, {"M.y", INFL_S, "M.x", d0, 0}}, {}, {}},
       loop53 + "  M.x\n"},
      {"rootless loop named on the loop, not below it",
       {{{"M.b", INFL_S, "M.c", d0, 0}, {"M.c", INFL_S, "M.b", d0, 0}, {"M.b", INFL_S, "M.a", d0, 0}},
        {},
        {}},
       loop53 + "  M.b\n"},
      {"dynamic and static into one variable",
       {{{"M.a", INFL_D, "M.y", d0, 1}, {"M.b", INFL_S, "M.y", real(1), 0}}, {}, {}},
       "Semantics error.\n  ...incompatible types in influences to the same variable:: \n  M.y\n"},
      {"integral and static into one variable",
       {{{"M.a", INFL_I, "M.y", d0, 0}, {"M.b", INFL_S, "M.y", real(1), 0}}, {}, {}},
       "Semantics error.\n  ...incompatible types in influences to the same variable:: \n  M.y\n"},
      {"unequal response times",
       {{{"M.a", INFL_D, "M.y", d0, 1}, {"M.b", INFL_D, "M.y", d0, 2}}, {}, {}},
       "Semantics error.\n  ...unequal response times to the same variable: please\n"
       "          explicitly introduce marginal variables.: \n  M.y\n"},
      {"parameter as effect",
       {{{"M.a", INFL_S, "M.p", d0, 0}}, {{"M.p", 1}}, {}},
       "Semantics error.\n  ...parameter shouldn't be effect in an influence.: M.p\n"},
      {"input as effect",
       {{{"M.a", INFL_S, "M.u", d0, 0}}, {}, {"M.u"}},
       "Semantics error.\n  ...Input variable shouldn't be effect in an influence.: M.u\n"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    resetContinuousModel();
    captureStderr([&c] { build(c.model); });
    // A refusal ends the process with status 1, which would stop the test program itself. The
    // child works on the model built just above, and its error output holds the compile's messages
    // only.
    ChildRun run = runInChild([] { compileCausalGraph(dictionary, 1.0); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
  // A variable that feeds itself through a static influence without delay.
  resetContinuousModel();
  captureStderr([] { addInfluence({"M.x", INFL_S, "M.x", d0, 0}); });
  ChildRun self = runInChild([] { compileCausalGraph(dictionary, 1.0); });
  EXPECT_EQ(self.status, 1);
  EXPECT_EQ(self.err, loop53 + "  M.x\n");
}

// A chain M.v000 -> M.v001 -> ... of n instantaneous influences.
void chain(int n) {
  char a[16], b[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(a, sizeof a, "M.v%03d", i);
    std::snprintf(b, sizeof b, "M.v%03d", i + 1);
    addInfluence({a, INFL_S, b, d0, 0});
  }
}

// With 99 influences M.v000 is the temporal root and the 99 others, at depths 1 to 99, fill the
// untemporal list. One more influence would need depth 100.
TEST_F(SmallGraphs, DepthTableHoldsDepthsUpTo99AndRefusesDeeper) {
  captureStderr([] { chain(99); });
  captureStderr([] { ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1); });
  EXPECT_EQ(maxDepth, 99);
  EXPECT_EQ(variable("M.v099")->depth, 99);
  EXPECT_EQ(listveskVarLn(untemporalListvesk), 99);

  resetContinuousModel();
  captureStderr([] { chain(100); });
  // Starts at a value that compileCausalGraph is not expected to return, so a call that never
  // assigns it cannot pass for the refusal 0.
  int result = -1;
  std::string out = captureStdout([&result] { result = compileCausalGraph(dictionary, 1.0); });
  // Unlike the semantic errors, this refusal returns to the caller and writes to standard output,
  // so no child is needed. Both updating lists are left empty, not half filled.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out, "Implementation error.\n ...too deep causal graph.\n");
  EXPECT_EQ(temporalListvesk, nullptr);
  EXPECT_EQ(untemporalListvesk, nullptr);
}

// Each M.aNNN lies between M.x and M.y, so one loop brings both the effects of M.x and the causes
// of M.y to exactly 100, which is still accepted.
TEST_F(SmallGraphs, MoreThan100InfluencesOnOneSideAreRefused) {
  char name[16];
  captureStderr([&name] {
    for (int i = 0; i < 100; ++i) {
      std::snprintf(name, sizeof name, "M.a%03d", i);
      addInfluence({name, INFL_S, "M.y", real(1), 0});
      addInfluence({"M.x", INFL_S, name, real(1), 0});
    }
  });
  captureStderr([] { ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1); });
  EXPECT_EQ(variable("M.y")->cGraph->ncause, 100);
  EXPECT_EQ(variable("M.x")->cGraph->neffet, 100);

  const std::string refusal =
      "Semantics error.\n  ...more than 100 influences into or out of the same variable:: \n";
  // The 101st cause is added to the model that has just compiled, so this influence alone turns
  // acceptance into refusal.
  captureStderr([] { addInfluence({"M.b", INFL_S, "M.y", real(1), 0}); });
  ChildRun causes = runInChild([] { compileCausalGraph(dictionary, 1.0); });
  EXPECT_EQ(causes.status, 1);
  EXPECT_EQ(causes.err, refusal + "  M.y\n");

  resetContinuousModel();
  captureStderr([&name] {
    // The bound is inclusive on purpose: 0 to 100 gives 101 effects, one above the limit.
    for (int i = 0; i <= 100; ++i) {
      std::snprintf(name, sizeof name, "M.e%03d", i);
      addInfluence({"M.x", INFL_S, name, real(1), 0});
    }
  });
  ChildRun effects = runInChild([] { compileCausalGraph(dictionary, 1.0); });
  EXPECT_EQ(effects.status, 1);
  EXPECT_EQ(effects.err, refusal + "  M.x\n");
}

struct LagCase {
  const char* what;
  influType kind;  // of x -> m, into the measured m
  Val delay;
  double timeStep;
  long upstream;  // condHistoLn of u -S-> x
};

TEST_F(SmallGraphs, ConditionHistoriesCountDelaysInTimeSteps) {
  // The expected length is the delay divided by the time step, rounded up, plus 1 when the kind is
  // dynamic or integral. Delay 2.7 at step 1 gives 3 for static and 4 for dynamic; the range from
  // 1 to 2 at step 0.5 gives 2 / 0.5 = 4, plus 1 = 5.
  const LagCase cases[] = {
      {"dynamic, delay 2", INFL_D, real(2), 1.0, 3},
      {"static, delay 2", INFL_S, real(2), 1.0, 2},
      {"delay 2.7 rounds up", INFL_D, real(2.7), 1.0, 4},
      {"delay 2.7 static", INFL_S, real(2.7), 1.0, 3},
      {"delay 1.2 at step 0.5", INFL_S, real(1.2), 0.5, 3},
      {"delay 1 at step 0.1 is 10 steps", INFL_S, real(1), 0.1, 10},
      {"range delay counts its upper bound", INFL_D, rng(1, 2, 1, 1), 0.5, 5},
      {"integral without delay", INFL_I, real(0), 1.0, 1},
  };
  for (const LagCase& c : cases) {
    SCOPED_TRACE(c.what);
    resetContinuousModel();
    s_influence* into = nullptr;
    s_influence* upstream = nullptr;
    captureStderr([&] {
      declare("M.m", INTER_MEASURE);
      into = addInfluence({"M.x", c.kind, "M.m", c.delay, 1});
      // Static and without delay, so its history length comes wholly from the influence between
      // M.x and the measured M.m.
      upstream = addInfluence({"M.u", INFL_S, "M.x", real(0), 0});
      initListvesk = nullptr;
      ASSERT_EQ(compileCausalGraph(dictionary, c.timeStep), 1);
    });
    // The lag is counted from the effect of an influence to the measured variable, so an influence
    // that ends in M.m itself needs none.
    EXPECT_EQ(into->condHistoLn, 0);
    EXPECT_EQ(upstream->condHistoLn, c.upstream);
  }
}

TEST_F(SmallGraphs, MeasuredAndInputCausesEndTheBackwardWalk) {
  // a -S-> m2 (measured) -D-> m1 (measured), and the input i -D-> m1: the
  // walk from m1 updates the influences into m1 but does not go on through
  // m2 (it would bring the lag 4 to a -S-> m2); m2's own walk gives it 0.
  s_influence* fromM2 = nullptr;
  s_influence* intoM2 = nullptr;
  s_influence* fromInput = nullptr;
  captureStderr([&] {
    declare("M.m1", INTER_MEASURE);
    declare("M.m2", INTER_MEASURE);
    declare("M.i", INTER_INPUT);
    // The lag of this influence is 3 steps of delay plus 1 for the dynamic kind, the 4 that must
    // not reach M.a's influence.
    fromM2 = addInfluence({"M.m2", INFL_D, "M.m1", real(3), 1});
    intoM2 = addInfluence({"M.a", INFL_S, "M.m2", real(0), 0});
    fromInput = addInfluence({"M.i", INFL_D, "M.m1", real(3), 1});
    ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1);
  });
  EXPECT_EQ(fromM2->condHistoLn, 0);
  EXPECT_EQ(intoM2->condHistoLn, 0);
  EXPECT_EQ(fromInput->condHistoLn, 0);
}

// M.m is measured and M.c gets an initial value, so only M.a and M.b are reported. The integral
// loop between M.a and M.m is no obstacle, and the compile still returns 1.
TEST_F(SmallGraphs, TemporalVariablesNeitherInitialisedNorMeasuredAreWarned) {
  captureStderr([] {
    declare("M.m", INTER_MEASURE);
    addInfluence({"M.a", INFL_I, "M.m", d0, 0});
    addInfluence({"M.a", INFL_I, "M.b", d0, 0});
    addInfluence({"M.a", INFL_I, "M.c", d0, 0});
    addInfluence({"M.m", INFL_I, "M.a", d0, 0});
    s_listveskInitVar* init = vk_new<s_listveskInitVar>();
    init->initVar = buildInitVar(variable("M.c"), domainOf(mkRealObj(1)));
    // Replaces the whole list, which makes M.c the only initialised variable.
    initListvesk = init;
  });
  std::string err = captureStderr([] { ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1); });
  // Without a noted declaration, the report names the variable only; with
  // one, its file and line.
  const std::string w46 = "Warning.\n  ...variable should be initialized or measured.: ";
  EXPECT_EQ(err, w46 + "M.a\n" + w46 + "M.b\n");
  // Noted between two compiles of the same model: the warnings are issued again, and only M.a's
  // changes its form.
  noteDeclared(variable("M.a"), "m.def", 8);
  err = captureStderr([] { ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1); });
  EXPECT_EQ(err, "m.def: Line 8: warning.\n  ...variable should be initialized or measured.: M.a\n" + w46 + "M.b\n");
}

// A zero or negative delay gives 0 steps, and a zero time step gives 1 instead of a division by
// zero. The quotient of 1e300 and 1e-300 overflows a double, so the result is held at
// kMaxDelaySteps.
TEST(DelaySteps, RoundUpWithinTolerance) {
  const struct {
    double delay, step;
    long steps;
  } cases[] = {{0, 1, 0},     {-1, 1, 0},  {2.7, 1, 3},  {2, 1, 2},     {0.3, 0.1, 3},
               {1.2, 0.5, 3}, {1, 0, 1},   {1e300, 1e-300, kMaxDelaySteps}};
  for (const auto& c : cases)
    EXPECT_EQ(delaySteps(c.delay, c.step), c.steps) << c.delay << " / " << c.step;
}

}  // namespace

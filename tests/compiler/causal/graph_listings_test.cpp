// The Graphviz file of the example's causal graph, written whole and refused
// when it cannot be written; node names and edge labels of small graphs;
// the constraint listings with the positions of each constraint variable;
// the influence and variable listings.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "StateVar.h"
#include "graph_fixture.h"
#include "instances.h"

namespace {

// Compares the written Graphviz file and the printed listings with complete expected texts, so the
// order of nodes, edges and positions is fixed as well as their wording. The writers read global
// lists, so each test first empties them and then fills them, either directly or by registering
// components and calling mergeLists. The causal graph must be compiled before it is drawn, and the
// positions of constraint variables must be built before they are listed. This helper returns a
// file's whole content, or an empty string when the file cannot be opened.
std::string fileText(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GraphvizFile, ExampleGraphIsWrittenWhole) {
  resetContinuousModel();
  ThermModel model;
  model.build();
  // ThermModel puts its rules into the components, not into influListvesk, so the lists have to be
  // merged before the graph can be compiled.
  mergeLists();
  ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1);
  // The path is relative and mkdir fails on an existing directory, so the test needs a working
  // directory that has no fig yet.
  ASSERT_EQ(mkdir("fig", 0755), 0);
  ASSERT_EQ(writeCGraphDot("fig/therm.dot", "therm"), 1);
  // Dots in names become underscores, so R1.xd is drawn as R1_xd. A node is followed by the edges
  // that enter it, and R1.i5, R1.i4, R1.i3 appear in that order because the model prepends each
  // rule to its component's list. Parameters that take part in no influence, such as R1.m, are
  // absent.
  EXPECT_EQ(fileText("fig/therm.dot"),
            "digraph therm {\n\trankdir=LR;\n\tsize=\"8,5\";\n\tnode [shape = plaintext];\n\t"
            "R1_un;\n"
            "R1_x;\n"
            "R1_xd -> R1_x [label = \"R1.i2\",color=violetred ];\n"
            "R1_xd;\n"
            "R1_xdq -> R1_xd [label = \"R1.i5\",color=orange ];\n"
            "R1_xdq -> R1_xd [label = \"R1.i4\",color=orange ];\n"
            "R1_un -> R1_xd [label = \"R1.i3\",color=orange ];\n"
            "R1_xdq;\n"
            "T1_h -> R1_xdq [label = \"T1.i1\",color=orange ];\n"
            "R1_x -> R1_xdq [label = \"R1.i6\",color=orange ];\n"
            "R1_xext -> R1_xdq [label = \"R1.i1\",color=orange ];\n"
            "R1_xext;\n"
            "T1_h;\n"
            "}");

  // An existing file is replaced, not appended to.
  ASSERT_EQ(writeCGraphDot("fig/therm.dot", "therm"), 1);
  // The search starts at offset 1 to step over the opening word; a second match would mean the new
  // text was added behind the old.
  EXPECT_EQ(fileText("fig/therm.dot").find("digraph", 1), std::string::npos);
}

TEST(GraphvizFile, AFileThatCannotBeCreatedIsReported) {
  resetContinuousModel();
  // -1 is neither the success value 1 nor the failure value 0, so a result that was never assigned
  // cannot pass.
  int result = -1;
  std::string err = captureStderr([&result] { result = writeCGraphDot("nofig/therm.dot", "therm"); });
  EXPECT_EQ(result, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // the rest of the message is left open.
  EXPECT_EQ(err.rfind("Cannot create the graph file nofig/therm.dot", 0), 0u) << err;
}

TEST(GraphvizFile, EdgesTakeTheColourOfTheNodeTheyEnter) {
  resetContinuousModel();
  captureStderr([] {
    // The kinds differ by target so that each colour shows: dynamic green4, integral violetred,
    // second order red and static orange. T1.h gets two edges to show that both take the same
    // colour.
    addInfluence({"R1.x", INFL_D, "T1.h", real(0), 1}, "T1.a");
    addInfluence({"R1.y", INFL_D, "T1.h", real(0), 1}, "T1.b");
    addInfluence({"R1.x", INFL_I, "T1.i", real(0), 0}, "T1.c");
    addInfluence({"R1.x", INFL_D2, "T1.j", real(0), 0});  // no rule: empty label
    // addInfluence takes its cause by name, so an influence caused by the constant 2 is built and
    // linked by hand.
    s_influence* c = buildInfluence(nullptr, INFL_S, const2Var(2), variable("T1.k"),
                                    coefList({{COEF_GAIN, real(1)}, {COEF_DELAY, real(0)}}));
    c->rule = vk_strdup("T1.d");
    s_listveskInfl* n = vk_new<s_listveskInfl>();
    n->infl = c;
    influListvesk = catListveskInfl(influListvesk, n);
  });
  captureStderr([] { ASSERT_EQ(compileCausalGraph(dictionary, 1.0), 1); });
  // dotCGraph writes the nodes and edges without the digraph frame. The constant appears as cst_1
  // in its edge but gets no node line of its own.
  std::string text = streamText([](FILE* f) { dotCGraph(dictionary, f); });
  EXPECT_EQ(text,
            "R1_x;\n"
            "R1_y;\n"
            "T1_h;\n"
            "R1_x -> T1_h [label = \"T1.a\",color=green4 ];\n"
            "R1_y -> T1_h [label = \"T1.b\",color=green4 ];\n"
            "T1_i;\n"
            "R1_x -> T1_i [label = \"T1.c\",color=violetred ];\n"
            "T1_j;\n"
            "R1_x -> T1_j [label = \"\",color=red ];\n"
            "T1_k;\n"
            "cst_1 -> T1_k [label = \"T1.d\",color=orange ];\n");
}

TEST(ModelListings, ConstraintsListThePositionsOfEachVariable) {
  // Three constraints I1 = x+y, I2 = z+w, I3 = x*z (their solved forms left
  // out); the first two are also the conditions as constraints.
  resetContinuousModel();
  s_expr* leaves[4];
  s_listveskGVar* gvars = nullptr;
  const char* names[] = {"T1.x", "T1.y", "T1.z", "T1.w"};
  for (int i = 0; i < 4; ++i) {
    leaves[i] = leaf(variable(names[i]));
    s_listveskGVar* n = vk_new<s_listveskGVar>();
    n->gVar = leaves[i]->gv;
    gvars = catListveskGVar(gvars, n);
  }
  // Collects the builders' constraints, solved forms included, and is then dropped. The variables
  // go to gvars instead, where InTeRm1 to InTeRm3 follow the four leaves.
  s_listveskExpr* scratch = nullptr;
  int count = 0;
  s_expr* sums[] = {buildExprBinOp('+', leaves[0], leaves[1], scratch, gvars, count),
                    buildExprBinOp('+', leaves[2], leaves[3], scratch, gvars, count),
                    buildExprBinOp('*', leaves[0], leaves[2], scratch, gvars, count)};
  Comp* c = new Comp("tank");
  c->var_name = "T1";
  c->gVars = gvars;
  for (int i = 0; i < 3; ++i) {
    s_listveskExpr* n = vk_new<s_listveskExpr>();
    n->expr = sums[i];
    c->globalCstrs = catListveskExpr(c->globalCstrs, n);
  }
  c->condCstrs = addListveskExpr(nullptr, c->globalCstrs);
  // Cuts the condition list after its second entry. The global listing below still shows three
  // constraints, so the two lists must not share cells.
  c->condCstrs->next->next = nullptr;
  (new DataManager())->addComp(c);
  mergeLists();
  // These fill in the positions from the merged lists, so they have to follow mergeLists.
  buildGlobCOfGv(gVarListvesk);
  buildCondCOfGv(gVarListvesk);

  // T1.x occurs in constraints 1 and 3 and T1.z in 2 and 3, while each intermediate variable is
  // listed at the constraint that defines it.
  EXPECT_EQ(captureStdout([] { printGlobCs(); }),
            "Global constraints variables:\n"
            "  T1.x: 1 3;\n"
            "  T1.y: 1;\n"
            "  T1.z: 2 3;\n"
            "  T1.w: 2;\n"
            "  InTeRm1: 1;\n"
            "  InTeRm2: 2;\n"
            "  InTeRm3: 3;\n"
            "Global constraints:\n"
            "  (1) InTeRm1 = T1.x+T1.y;\n"
            "  (2) InTeRm2 = T1.z+T1.w;\n"
            "  (3) InTeRm3 = T1.x*T1.z;\n");
  // Constraint 3 was cut off, so T1.x keeps position 1 alone and InTeRm3 is listed with no
  // position.
  EXPECT_EQ(captureStdout([] { printCondCs(); }),
            "Conditions constraints variables:\n"
            "  T1.x: 1;\n"
            "  T1.y: 1;\n"
            "  T1.z: 2;\n"
            "  T1.w: 2;\n"
            "  InTeRm1: 1;\n"
            "  InTeRm2: 2;\n"
            "  InTeRm3:;\n"
            "Conditions constraints:\n"
            "  (1) InTeRm1 = T1.x+T1.y;\n"
            "  (2) InTeRm2 = T1.z+T1.w;\n");
}

TEST(ModelListings, ConstantConstraintIsReportedAndStillListed) {
  resetContinuousModel();
  s_expr* k = number(3);
  s_listveskExpr* n = vk_new<s_listveskExpr>();
  n->expr = k;
  // The constant is placed in the global list directly, with no component or merge. No variable is
  // registered, so the first section stays empty.
  globCListvesk = n;
  EXPECT_EQ(captureStdout([] { printGlobCs(); }),
            "Global constraints variables:\n"
            "Global constraints:\n"
            "Implementation error.\n ...constant as global constraint\n"
            "  (1) 3 = 3;\n");
}

TEST(ModelListings, InfluencesAndVariables) {
  resetContinuousModel();
  captureStderr([] {
    addInfluence({"M.x", INFL_S, "M.y", real(0), 0}, "M.r");
    addInfluence({"M.y", INFL_I, "M.x", real(0), 0});
  });
  std::string rules = captureStdout([] { printRules(); });
  // The check stops at the word gain. The second influence has no rule, so its cause follows the
  // number directly.
  EXPECT_EQ(rules.rfind("Influences (2):\n  1: M.r: M.x -S-> M.y: gain", 0), 0u) << rules;
  EXPECT_NE(rules.find("\n  2: M.y -I-> M.x: gain"), std::string::npos) << rules;

  StateVar mode("T1.mode", {"on", "off"}, "off");
  mode.type = "Mode";
  // The list points at the local mode, so it is deleted and the global set back to null before the
  // test ends; resetContinuousModel does not clear it.
  variables_disc = new std::vector<std::pair<std::string, StateVar*> >{{"T1.mode", &mode}};
  std::string all = captureStdout([] { printAllVars(); });
  delete variables_disc;
  variables_disc = nullptr;
  // The values are printed as off, on although they were given as on, off.
  EXPECT_EQ(all,
            "Discrete variables:\n"
            "\t\tT1.mode\n\t\tType: Mode\n\t\tValues: \n\t\t{ off  on  }\n\n"
            "\nContinuous variables:\n"
            "  M.x: variable; max delay = 0\n\n"
            "  M.y: variable; max delay = 0\n\n"
            "\n");
}

}  // namespace

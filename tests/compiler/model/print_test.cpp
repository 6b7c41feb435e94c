// Listings of the compile-time model, byte for byte: a transition with its
// probability, idle mark, guard, target, numbered targets and mapping
// functions; a component with its banner, imports, variables, continuous
// lists, constraints and transitions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Formula.h"
#include "MapFunc.h"
#include "capture.h"
#include "therm_room.h"
#include "vk_lists.h"

namespace {

// The listing goes to standard output, so it is captured there and returned as one string.
std::string shown(const Transition* t) {
  return captureStdout([t] { t->showTransition(); });
}

// Each row gives a transition and its exact text. A literal is followed by two blanks and a
// negated one starts with '!', so {R1.c1=c10, false} shows as "!R1.c1=c10  ". The probability
// drops trailing zeros: 1.0 prints as 1.
TEST(TransitionListing, ProbabilityIdleMarkGuardAndTarget) {
  ThermRoom m;
  struct {
    std::vector<Lit> pre;
    std::vector<Lit> post;
    const char* type;
    double p;
    bool idle;
    int id;
    const char* text;
  } const rows[] = {
      {{{m.at("T1.mode=on"), true}}, {{m.at("T1.mode=stuck_on"), true}}, "Fail", 0.9, false, 3,
       "Fail (0.9) : (T1.mode=on  ) =>O  and (T1.mode=stuck_on  ) -- 3\n"},
      {{{m.at("T1.mode=unknown"), true}}, {{m.at("T1.mode=unknown"), true}}, "Nominal", 1.0, true, 7,
       "Nominal (1) (idle) : (T1.mode=unknown  ) =>O  and (T1.mode=unknown  ) -- 7\n"},
      {{{m.at("T1.mode=off"), true}, {m.at("R1.c1=c10"), false}}, {{m.at("T1.mode=off"), true}},
       "Nominal", 0.999, true, 8,
       "Nominal (0.999) (idle) : (T1.mode=off  !R1.c1=c10  ) =>O  and (T1.mode=off  ) -- 8\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    Transition* t = m.addTransition(m.therm, r.pre, r.post, r.type, r.p, r.idle);
    // The id is the number after "--"; the transitions below that are given none print 0.
    t->setID(r.id);
    EXPECT_EQ(shown(t), r.text);
  }
}

// A missing guard leaves nothing between the colon and the arrow, so two blanks stand there. A
// missing single target drops the "and" part, and the numbered targets follow on lines of their
// own, each led by its key.
TEST(TransitionListing, WithoutGuardAndWithNumberedTargets) {
  ThermRoom m;
  Transition bare(nullptr, formula({{m.at("R1.mode=open"), true}}), "Nominal", 0.5, 0.0, false);
  EXPECT_EQ(shown(&bare), "Nominal (0.5) :  =>O  and (R1.mode=open  ) -- 0\n");

  Transition numbered(formula({{m.at("R1.mode=closed"), true}}), nullptr, "Nominal", 0.25, 0.0, false);
  __gnu_cxx::hash_map<int, StateFormula*> posts;
  posts[1] = formula({{m.at("R1.mode=open"), true}});
  numbered.posts = &posts;
  EXPECT_EQ(shown(&numbered),
            "Nominal (0.25) : (R1.mode=closed  ) =>O \n\t\t\t\t\t1 : (R1.mode=open  ) -- 0\n");
  // The map is a local declared after the transition, so it is destroyed first; clearing the
  // pointer keeps the transition from holding a dead map when its own turn comes. The formula
  // inside is freed by hand, as the map does not free what its pointers refer to.
  numbered.posts = nullptr;
  delete posts[1];
}

// Covers both kinds of assignment: one holding a value and one holding an expression. Each gets a
// line of its own, indented by two tabs, below the transition.
TEST(TransitionListing, MappingFunctionsFollowTheTransition) {
  ThermRoom m;
  Transition* t = m.addTransition(m.room, {{m.at("R1.mode=closed"), true}}, {{m.at("R1.mode=open"), true}},
                                  "Nominal", 0.99);
  // The empty braces zero the fields that are not set below, so no pointer in these records is
  // left undefined.
  s_variable x{};
  x.nom = const_cast<char*>("R1.x");
  s_variable xd{};
  xd.nom = const_cast<char*>("R1.xd");
  s_gVar gx{};
  gx.var = &x;
  // A leaf expression refers to a variable through gv, so it prints as that variable's name and
  // the second assignment reads "R1.xd = R1.x".
  s_expr leaf{};
  leaf.tex = EXPR_LEAF;
  leaf.gv = &gx;
  // The value is printed with an '=' of its own, hence the doubled sign in "R1.x =  =4".
  s_mapfVar byValue{&x, mkRealObj(4.0), nullptr};
  s_mapfVar byExpr{&xd, nullptr, &leaf};
  std::vector<s_mapfVar*> assignments = {&byValue, &byExpr};
  MapFunc mapping(&assignments);
  t->mf = new std::vector<MapFunc*>{&mapping};
  EXPECT_EQ(shown(t),
            "Nominal (0.99) : (R1.mode=closed  ) =>O  and (R1.mode=open  ) -- 0\n"
            "\t\tR1.x =  =4\n"
            "\t\tR1.xd = R1.x\n");
}

// The stars frame the component's name and close the listing; the dashes come before the
// constraints, the influences and the transitions.
const std::string stars = "***************************************************";
const std::string dashes = "---------------------------------------------------";

// The whole listing is compared, so a section with nothing in it still counts: its heading or its
// zero must appear.
TEST(ComponentListing, BannerVariablesConstraintsAndTransitions) {
  ThermRoom m;
  m.addTransition(m.therm, {{m.at("T1.mode=on"), true}}, {{m.at("T1.mode=stuck_on"), true}}, "Fail", 0.01);
  m.therm->addFormulaToCS(new Formula(formula({{m.at("T1.mode=on"), true}}),
                                      formula({{m.at("R1.c1=c12"), true}}), nullptr));
  // Neighbouring literals are joined at compile time, before any '+' is applied; only `stars` and
  // `dashes` need the operator.
  std::string expected = "\n" + stars + "\nComp : thermostat\n" + stars + "\n" +
                         "imported components:\n"
                         "States : \n"
                         "T1.mode - Mode -\n"
                         "\t\tT1.mode\n\t\tType: Mode\n\t\tValues: \n"
                         "\t\t{ off  on  stuck_off  stuck_on  unknown  }\n\n"
                         "T1.mode --->\t\t \n"
                         "\n\ngvars: 0\n"
                         "\nglobal constraints: 0\n"
                         "\ninitvars: 0\n"
                         "cond exprs: 0\n"
                         "\n" + dashes + "\nConstraints : \n"
                         "(T1.mode=on  ) => (R1.c1=c12  )\n" +
                         dashes + "\nInfluences : \n" +
                         dashes + "\nTransitions : \n"
                         "Fail (0.01) : (T1.mode=on  ) =>O  and (T1.mode=stuck_on  ) -- 0\n" +
                         stars + "\n";
  EXPECT_EQ(captureStdout([&] { m.therm->showComp(); }), expected);
}

// Checks three fragments instead of the whole text: the imported component under its instance name
// T1, a condition variable, which has an extra "{ }" block that the mode variable above lacks, and
// the continuous lists.
TEST(ComponentListing, ImportsConditionVariablesAndContinuousLists) {
  ThermRoom m;
  m.room->imported_comps = new std::vector<Comp*>{m.therm};
  s_variable x{};
  x.nom = const_cast<char*>("R1.x");
  s_gVar gx{};
  gx.var = &x;
  s_expr leaf{};
  leaf.tex = EXPR_LEAF;
  leaf.gv = &gx;
  // Each list is a single node ended by a null link, which gives the counts of 1 expected below.
  // The nodes are locals that the component only points to, so they must live until showComp has
  // run.
  s_listveskGVar gvars{&gx, nullptr};
  s_listveskExpr exprs{&leaf, nullptr};
  m.room->gVars = &gvars;
  m.room->condCstrs = &exprs;

  std::string text = captureStdout([&] { m.room->showComp(); });
  EXPECT_NE(text.find("\nComp : room\n" + stars + "\nimported components:\nT1\nStates : \n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("R1.c1 - Cond -\n\t\tR1.c1\n\t\tType: Cond\n\t\tValues: \n"
                      "\t\t{ c10  c11  c12  }\n\n\t\t{ }\nR1.c1 --->\t\t \n"),
            std::string::npos)
      << text;
  // R1.x appears twice: once as the listed variable, once as the leaf expression that refers to
  // it. The two lists left unset count 0.
  EXPECT_NE(text.find("\n\ngvars: 1\nR1.x\n\nglobal constraints: 0\n\ninitvars: 0\ncond exprs: 1\nR1.x\n"),
            std::string::npos)
      << text;
}

}  // namespace

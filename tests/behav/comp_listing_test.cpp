// The listing of a component, its influences listed by the continuous
// runtime in the component's order.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "Comprt.h"
#include "capture.h"
#include "vesk-runt.h"

namespace {

// A static influence cause -S-> effect with a real gain and no condition.
s_Influence* influenceBetween(const char* name, s_Variable* cause, s_Variable* effect, double gain) {
  // The listing prints delay 0, 0 although no delay is set here: fields this helper leaves out
  // rely on the zeroed block.
  auto* i = static_cast<s_Influence*>(new_calloc(1, sizeof(s_Influence)));
  i->name = mkString(name);
  i->it = INFL_STATIC;
  i->cause = cause;
  i->effet = effect;
  i->gain = mkObjReal(gain);
  i->tRep = mkObjReal(0);
  i->length_act_cond_hist = 1;
  return i;
}

// Compares the whole printed text, so a change to a blank line, a tab or the order of the sections
// fails the test.
TEST(CompListing, ShowComp) {
  Comp c("c");
  // The values are given as b, a but listed as a, b: the listing shows them sorted, not in the
  // order given.
  auto* m = new ModeVar("c.m", {"b", "a"}, "a", nullptr);
  c.addStateVar(m);
  // Both atoms are automatic objects shared by four formulas, so a formula may point at them but
  // must not delete them.
  Atom a(m, "a", "c.m=a");
  Atom b(m, "b", "c.m=b");
  c.addTransitionToC(new Transition(new StateFormula(&a), new StateFormula(&b), "Nominal", 0.5));
  c.addFormulaToCS(new Formula(new StateFormula(&a), new StateFormula(&b), nullptr));
  // Must run before the listing, which prints the stored cover: one Nominal transition of 0.5
  // gives 0.5 / 1.
  c.computeNominalCover();
  s_Variable x{}, y{};
  x.nom = const_cast<char*>("c.x");
  y.nom = const_cast<char*>("c.y");
  // The two influences run in opposite directions with different gains, so a swapped order or a
  // swapped cause and effect changes the text.
  s_Influence* first = influenceBetween("r1", &x, &y, 2);
  s_Influence* second = influenceBetween("r2", &y, &x, 0.5);
  c.addInfluence(first);
  c.addInfluence(second);
  const std::string stars(51, '*'), dashes(51, '-');
  std::string expected = "\n" + stars + "\nComp : c\n" + stars +
                         "\nnominal cover : 0.5\n"
                         "States : \n"
                         "c.m - Mode -\n"
                         "\t\tc.m\n\t\tType: Mode\n\t\tValues: \n\t\t{ a  b  }\n\n"
                         "c.m --->\t\t a\n"
                         "\n"
                         "\n" + dashes + "\nConstraints : \n" + dashes +
                         "\nInfluences : \n"
                         "  r1: c.x -S-> c.y: gain 2; delay 0, 0\n; resp. time 0; condHistoLn = 1;\n"
                         "  r2: c.y -S-> c.x: gain 0.5; delay 0, 0\n; resp. time 0; condHistoLn = 1;\n" +
                         dashes + "\nTransitions : \n"
                         "Nominal (0.5) : (c.m=a  ) =>O  and (c.m=b  ) -- 0\n" +
                         std::string(47, '*');
  EXPECT_EQ(captureStdout([&] { c.showComp(); }), expected);
}

}  // namespace

// The listing of a component. The continuous runtime's influence listing is
// not linked into this binary: the stand-in below marks where and in which
// order the component's listing hands each influence over to it.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "Comprt.h"
#include "capture.h"

void printInfluence(s_Influence* influence) {
  std::printf("<influence %p>\n", static_cast<void*>(influence));
  std::fflush(stdout);
}

namespace {

TEST(CompListing, ShowComp) {
  Comp c("c");
  auto* m = new ModeVar("c.m", {"b", "a"}, "a", nullptr);
  c.addStateVar(m);
  Atom a(m, "a", "c.m=a");
  Atom b(m, "b", "c.m=b");
  c.addTransitionToC(new Transition(new StateFormula(&a), new StateFormula(&b), "Nominal", 0.5));
  c.addFormulaToCS(new Formula(new StateFormula(&a), new StateFormula(&b), nullptr));
  c.computeNominalCover();
  s_Influence* first = reinterpret_cast<s_Influence*>(0x10);
  s_Influence* second = reinterpret_cast<s_Influence*>(0x20);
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
                         "<influence 0x10>\n<influence 0x20>\n" +
                         dashes + "\nTransitions : \n"
                         "Nominal (0.5) : (c.m=a  ) =>O  and (c.m=b  ) -- 0\n" +
                         std::string(47, '*');
  EXPECT_EQ(captureStdout([&] { c.showComp(); }), expected);
}

}  // namespace

// The interval operations on value objects, one table of cases: every
// arithmetic, comparison, intersection, hull and split rule, with the bound
// flags of the exact result (a bound is closed exactly when the result
// reaches it).
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interval_text.h"
#include "vk_interval.h"

namespace {

// A row of the table. The operation is looked up by the text of op, and the operands are written
// as interval text. Since result is what the first operand holds afterwards, rows for comparisons,
// signs and refused operations repeat a there and carry their verdict in ret alone.
struct Case {
  const char* op;
  const char* a;
  const char* b;       // unused by the unary operations
  const char* result;  // the first operand afterwards
  long ret;            // the operation's result; 99 for an operation without one
};

// Gives all operations one signature so that a single loop can run them. Where a lambda uses the
// comma operator, it drops whatever the call yields and returns the marker 99; the unary ones
// ignore their second pointer. Operations with a verdict of their own are either stored directly
// or, like the sign, return it. The map is static, so it is built on the first call and then
// shared.
const std::map<std::string, std::function<long(s_Objet*, s_Objet*)>>& operations() {
  static const std::map<std::string, std::function<long(s_Objet*, s_Objet*)>> ops = {
      {"+", [](s_Objet* a, s_Objet* b) { return vk_addObjet(a, b), 99L; }},
      {"-", [](s_Objet* a, s_Objet* b) { return vk_subObjet(a, b), 99L; }},
      {"neg", [](s_Objet* a, s_Objet*) { return vk_minusObjet(a), 99L; }},
      {"*", [](s_Objet* a, s_Objet* b) { return vk_mulObjet(a, b), 99L; }},
      {"/", vk_divObjet},
      {"exp", [](s_Objet* a, s_Objet*) { return vk_expObjet(a), 99L; }},
      {"log", [](s_Objet* a, s_Objet*) { return vk_logObjet(a), 99L; }},
      {"sqrt", [](s_Objet* a, s_Objet*) { return vk_sqrtObjet(a), 99L; }},
      {"sin", [](s_Objet* a, s_Objet*) { return vk_sinObjet(a), 99L; }},
      {"inter", vk_interObjet},
      {"hull", [](s_Objet* a, s_Objet* b) { return vk_uniObjet(a, b), 99L; }},
      {"sgn", [](s_Objet* a, s_Objet*) { return vk_sgnObjet(a); }},
      {"eq", vk_eqObjet},
      {"diff", vk_diffObjet},
      {"lt", vk_ltObjet},
      {"ge", vk_geObjet},
      {"in", vk_inObjet},
  };
  return ops;
}

// Products are worked out from the corners: [-1, 2] times [3, 4] gives -3, -4, 6 and 8, hence [-4,
// 8]. A flag follows from whether the corner is reached: in [0, 1[ times ]2, 3] the 0 is reached,
// but 3 would need the excluded 1, hence [0, 3[. For "in", containment is strict: an interval is
// not in itself, nor is a real in a range reduced to that point.
const std::vector<Case> cases = {
    // Addition: a real takes the range's flags; two ranges reach a bound
    // only when both reach theirs.
    {"+", "1", "2", "3", 99},
    {"+", "5", "]1, 2]", "]6, 7]", 99},
    {"+", "[1, 2[", "3", "[4, 5[", 99},
    {"+", "[1, 2]", "]0, 1]", "]1, 3]", 99},
    // Subtraction: from a real the bounds swap with their flags.
    {"-", "5", "3", "2", 99},
    {"-", "5", "[1, 2]", "[3, 4]", 99},
    {"-", "5", "]1, 2]", "[3, 4[", 99},
    {"-", "[1, 2[", "1", "[0, 1[", 99},
    {"-", "[1, 2]", "[0, 1]", "[0, 2]", 99},
    {"-", "[1, 2]", "[0, 1[", "]0, 2]", 99},
    // Negation.
    {"neg", "3", "", "-3", 99},
    {"neg", "]1, 2]", "", "[-2, -1[", 99},
    // Multiplication.
    {"*", "0", "]-oo, +oo[", "0", 99},
    {"*", "[1, 2]", "0", "0", 99},
    {"*", "2", "3", "6", 99},
    {"*", "2", "[1, 2[", "[2, 4[", 99},
    {"*", "-2", "[1, 2[", "]-4, -2]", 99},
    {"*", "[1, 2[", "-1", "]-2, -1]", 99},
    {"*", "[-1, 2]", "[3, 4]", "[-4, 8]", 99},
    {"*", "[0, 1[", "]2, 3]", "[0, 3[", 99},
    {"*", "]0, 1]", "]0, 1]", "]0, 1]", 99},
    // Division: refused (0, first operand unchanged) when the divisor may be 0.
    {"/", "1", "[0, 1]", "1", 0},
    {"/", "[1, 2]", "[-1, 1]", "[1, 2]", 0},
    {"/", "[1, 2]", "]0, 1]", "[1, 2]", 0},
    {"/", "6", "0", "6", 0},
    {"/", "[1, 2]", "0", "[1, 2]", 0},
    {"/", "6", "3", "2", 1},
    {"/", "1", "[1, 2]", "[0.5, 1]", 1},
    {"/", "1", "]1, 2]", "[0.5, 1[", 1},
    {"/", "0", "]1, 2[", "[0, 0]", 1},
    {"/", "[2, 4[", "-2", "]-2, -1]", 1},
    {"/", "[2, 4]", "[1, 2[", "]1, 4]", 1},
    // Monotone functions: bounds mapped, flags kept.
    {"exp", "0", "", "1", 99},
    {"log", "[1, 1[", "", "[0, 0[", 99},
    {"sqrt", "]4, 9]", "", "]2, 3]", 99},
    // Intersection.
    {"inter", "3", "3", "3", 1},
    {"inter", "3", "4", "3", 0},
    {"inter", "1", "[1, 2]", "1", 1},
    {"inter", "1", "]1, 2]", "1", 0},
    {"inter", "[1, 2]", "2", "2", 1},
    {"inter", "[1, 2[", "2", "[1, 2[", 0},
    {"inter", "[0, 1[", "[1, 2]", "[0, 1[", 0},
    {"inter", "[0, 1]", "[1, 2]", "1", 1},
    {"inter", "[1, 1]", "]1, 2]", "[1, 1]", 0},
    {"inter", "[0, 2]", "]1, 3]", "]1, 2]", 1},
    {"inter", "[0, 2[", "[0, 2]", "[0, 2[", 1},
    {"inter", "]0, 2]", "[0, 2]", "]0, 2]", 1},
    {"inter", "[0, 1]", "[2, 3]", "[0, 1]", 0},
    // Hull: a bound moved to a point, or met by it, holds the point.
    {"hull", "1", "3", "[1, 3]", 99},
    {"hull", "3", "1", "[1, 3]", 99},
    {"hull", "2", "2", "2", 99},
    {"hull", "]0, 1[", "1", "]0, 1]", 99},
    {"hull", "]0, 1[", "0", "[0, 1[", 99},
    {"hull", "]0, 1[", "5", "]0, 5]", 99},
    {"hull", "]0, 1[", "-2", "[-2, 1[", 99},
    {"hull", "]0, 1[", "0.5", "]0, 1[", 99},
    {"hull", "2", "]0, 1[", "]0, 2]", 99},
    {"hull", "[0, 1[", "]0.5, 2]", "[0, 2]", 99},
    {"hull", "]0, 1]", "[0, 1[", "[0, 1]", 99},
    // Sign.
    {"sgn", "2", "", "2", 1},
    {"sgn", "-2", "", "-2", -1},
    {"sgn", "0", "", "0", 0},
    {"sgn", "[0, 1]", "", "[0, 1]", 1},
    {"sgn", "[-1, 0]", "", "[-1, 0]", -1},
    {"sgn", "[-1, 1]", "", "[-1, 1]", 0},
    // Comparisons (flags count only where the rules name them).
    {"eq", "1", "1", "1", 1},
    {"eq", "1", "[1, 1]", "1", 0},
    {"eq", "[0, 1]", "[0, 1]", "[0, 1]", 1},
    {"eq", "[0, 1]", "[0, 1[", "[0, 1]", 0},
    {"diff", "1", "2", "1", 1},
    {"diff", "1", "[0, 2]", "1", 0},
    {"diff", "3", "[0, 2]", "3", 1},
    {"diff", "[0, 2]", "3", "[0, 2]", 1},
    {"diff", "[0, 1]", "[1, 2]", "[0, 1]", 0},
    {"diff", "[0, 1]", "]1, 2]", "[0, 1]", 1},
    {"diff", "[0, 1]", "[2, 3]", "[0, 1]", 1},
    {"lt", "1", "2", "1", 1},
    {"lt", "1", "[1, 2]", "1", 0},
    {"lt", "[0, 1]", "2", "[0, 1]", 1},
    {"lt", "[0, 1[", "]1, 2]", "[0, 1[", 0},
    {"lt", "[0, 1]", "]1.5, 2]", "[0, 1]", 1},
    {"ge", "2", "2", "2", 1},
    {"ge", "2", "[0, 2]", "2", 1},
    {"ge", "2", "[0, 2[", "2", 0},
    {"ge", "[2, 3]", "2", "[2, 3]", 1},
    {"ge", "]2, 3]", "2", "]2, 3]", 0},
    {"ge", "[2, 3]", "[0, 2]", "[2, 3]", 1},
    {"ge", "[2, 3]", "[0, 2[", "[2, 3]", 0},
    {"in", "1", "[1, 2]", "1", 1},
    {"in", "1", "[1, 1]", "1", 0},
    {"in", "1", "]1, 2]", "1", 0},
    {"in", "2", "[1, 2]", "2", 1},
    {"in", "1", "1", "1", 0},
    {"in", "[0, 1]", "[0, 1]", "[0, 1]", 0},
    {"in", "[0, 1]", "[0, 2]", "[0, 1]", 1},
    {"in", "]0, 1]", "[0, 2]", "]0, 1]", 1},
    {"in", "[0, 1]", "]0, 2]", "[0, 1]", 0},
    {"in", "[1, 2]", "[0, 2]", "[1, 2]", 1},
    {"in", "[1, 2[", "]0, 2[", "[1, 2[", 1},
    {"in", "[1, 2]", "]0, 2[", "[1, 2]", 0},
};

TEST(Interval, TableOfCases) {
  for (const Case& c : cases) {
    // Both operands are parsed afresh for each row because the operations write their result into
    // the first one.
    s_Objet a = parseObjet(c.a);
    s_Objet b = parseObjet(c.b);
    // Keeps the second operand as text, so the last check of the loop notices a change of type,
    // bounds or flags alike.
    const std::string bBefore = formatObjet(b);
    // Uses at() rather than [] because the map is const; an op missing from the map throws instead
    // of calling an empty function.
    long ret = operations().at(c.op)(&a, &b);
    SCOPED_TRACE(std::string(c.op) + " " + c.a + " " + c.b);
    // Comparing text also tells a real from a range of one point: 0 divided by ]1, 2[ must give
    // [0, 0], while [0, 1] met with [1, 2] must give the real 1.
    EXPECT_EQ(formatObjet(a), c.result);
    EXPECT_EQ(ret, c.ret);
    EXPECT_EQ(formatObjet(b), bBefore) << "second operand changed";
  }
}

// A split removes a from b and keeps what is left of b. The cut bound takes the opposite flag:
// removing [1, 2] from ]0, 3[ leaves ]0, 1[ and ]2, 3[, while removing ]1, 2[ from [0, 3] leaves
// [0, 1] and [2, 3].
struct SplitCase {
  const char* a;
  const char* b;
  std::vector<std::string> parts;  // empty: no split (null)
};

TEST(Interval, SplitLeavesOutsideParts) {
  const std::vector<SplitCase> splits = {
      {"1", "[0, 2]", {"[0, 1[", "]1, 2]"}},
      {"2", "[0, 2]", {"[0, 2["}},
      {"0", "[0, 2]", {"]0, 2]"}},
      {"2", "[0, 2[", {}},
      {"[0, 1]", "[0, 2]", {"]1, 2]"}},
      {"[1, 2]", "[0, 2]", {"[0, 1["}},
      {"[1, 2]", "]0, 3[", {"]0, 1[", "]2, 3["}},
      {"]1, 2[", "[0, 3]", {"[0, 1]", "[2, 3]"}},
      {"[0, 2]", "[0, 2]", {}},
      {"[1, 2[", "[0, 2]", {}},
      {"1", "1", {}},
  };
  for (const SplitCase& c : splits) {
    SCOPED_TRACE(std::string(c.a) + " against " + c.b);
    s_Objet a = parseObjet(c.a), b = parseObjet(c.b);
    // The result is an array of two pointers that the caller owns, along with the objects in it; a
    // null array means no split, and then there is nothing to free.
    s_Objet** parts = vk_inSpObjet(&a, &b);
    if (c.parts.empty()) {
      EXPECT_EQ(parts, nullptr);
      continue;
    }
    ASSERT_NE(parts, nullptr);
    // Collects the parts in array order, so the comparison below also requires the lower part to
    // come before the upper one.
    std::vector<std::string> got;
    for (int i = 0; i < 2; ++i)
      if (parts[i] != nullptr) got.push_back(formatObjet(*parts[i]));
    EXPECT_EQ(got, c.parts);
    // The loop above skips null entries, so a lone part in the second place would give the same
    // list; only this check tells the two apart.
    EXPECT_NE(parts[0], nullptr) << "a single part comes first";
    std::free(parts[0]);
    // This entry is null when there is a single part, which free accepts.
    std::free(parts[1]);
    std::free(parts);
  }
}

TEST(Interval, SineAndCosineOfARange) {
  // The upper bound lies just below pi, where the sine is about 0.0000027, so the minimum stays
  // within the tolerance of 0. The maximum 1 is reached inside the range, at pi/2.
  s_Objet a = parseObjet("[0, 3.14159]");
  vk_sinObjet(&a);
  ASSERT_EQ(a.type, OBJ_RANGE);
  EXPECT_NEAR(a.rng.inf, 0.0, 1e-4);
  EXPECT_NEAR(a.rng.sup, 1.0, 1e-4);
  EXPECT_TRUE(a.rng.infClosed && a.rng.supClosed);
  EXPECT_EQ(sin_cost_ptr, &sin_cost);

  // The cosine falls steadily over this range, from 1 at 0 to nearly -1 at 3.14159, so both
  // extremes sit on excluded ends.
  s_Objet c = parseObjet("]0, 3.14159[");
  vk_cosObjet(&c);
  EXPECT_NEAR(c.rng.inf, -1.0, 1e-4);
  EXPECT_NEAR(c.rng.sup, 1.0, 1e-4);
  // The bounds are only approximate, so the flags are read from the first and last characters
  // instead of comparing the whole text.
  EXPECT_EQ(formatObjet(c).front(), ']') << "cos reaches its bounds only at the open ends";
  EXPECT_EQ(formatObjet(c).back(), '[');

  // A real takes the function's value directly, hence the much tighter comparison than for ranges.
  s_Objet r = parseObjet("0.5");
  vk_sinObjet(&r);
  EXPECT_DOUBLE_EQ(r.val, std::sin(0.5));
}

TEST(Interval, CostFunctionsMinimiseThenMaximise) {
  // The error code starts at a nonzero value, so finding 0 afterwards proves that the cost
  // function wrote it.
  int n = 1, viol = 0, ierr = 7;
  double x = 1.0, lo = 0, hi = 2, data = 0;
  EXPECT_DOUBLE_EQ(sin_cost(&n, &x, &lo, &hi, &data, nullptr, &viol, &ierr), std::sin(1.0));
  EXPECT_EQ(ierr, 0);
  // With data at 0 the cost is the function itself; at 1 it is the negated function, so minimising
  // it finds the maximum.
  data = 1;
  EXPECT_DOUBLE_EQ(cos_cost(&n, &x, &lo, &hi, &data, nullptr, &viol, &ierr), -std::cos(1.0));
}

TEST(Interval, CopiesAndSharedObjects) {
  s_Objet r = parseObjet("]1, 2]");
  // The copy is a separate heap object that the caller frees; a null source gives a null copy.
  s_Objet* c = copyObjet(&r);
  EXPECT_EQ(formatObjet(*c), "]1, 2]");
  EXPECT_NE(c, &r);
  std::free(c);
  EXPECT_EQ(copyObjet(nullptr), nullptr);

  s_Objet dst = parseObjet("7");
  // The source comes first and the destination second. The same destination goes from real to
  // range and back to real, so the type must be replaced along with the value.
  vk_putObjet(objMax, &dst);
  EXPECT_EQ(formatObjet(dst), "]-oo, +oo[");
  vk_putObjet(objDix, &dst);
  EXPECT_EQ(formatObjet(dst), "10");
  EXPECT_EQ(formatObjet(*objZero), "0");
  EXPECT_EQ(formatObjet(*objUn), "1");

  // Builds a range open at both ends from two numbers; the caller frees it.
  s_Objet* sp = vk_mkSpObjet(1, 2);
  EXPECT_EQ(formatObjet(*sp), "]1, 2[");
  std::free(sp);
}

}  // namespace

// Value objects: the interval arithmetic with its flags, comparisons, the
// shared constants, the human forms and the C++ forms of values.
#include <cfloat>
#include <cstdlib>

#include <gtest/gtest.h>

#include "capture.h"
#include "value_fixture.h"

namespace {

class Values : public testing::Test {
 protected:
  // Runs before every test, although the constants are built just once; a later call leaves the
  // existing objects in place, as the shared constants test checks.
  void SetUp() override { objInit(); }
};

enum Op { ADD, MUL, DIV, NEG };

struct ArithCase {
  const char* what;
  Op op;
  // Negation has a single operand, so its cases pass real(0) as b merely to fill the field.
  Val a, b;
  int result;          // result of a division; 1 for the other operations
  const char* expect;  // printObjet of the first operand afterwards
};

// Bounds carry their flags with them. For -1 times ]1, 2], the open 1 becomes the open upper bound
// -1 and the closed 2 the closed lower bound -2, giving [-2, -1[. For [-1, 2] times ]3, 4[ the
// products are -3, -4, 6 and 8, and the extremes -4 and 8 are open because they come from the open
// 4. A failed division leaves its first operand as it was.
const ArithCase arithCases[] = {
    {"0 x range stays the real 0", MUL, real(0), rng(1, 2, 1, 1), 1, " =0"},
    {"range x 0 becomes the real 0", MUL, rng(1, 2, 1, 1), real(0), 1, " =0"},
    {"real x real", MUL, real(2), real(3), 1, " =6"},
    {"positive real x range keeps the flags", MUL, real(3), rng(1, 2, 0, 1), 1, " in ]3, 6]"},
    {"negative real x range swaps bounds and flags", MUL, real(-1), rng(1, 2, 0, 1), 1,
     " in [-2, -1["},
    {"range x negative real swaps bounds and flags", MUL, rng(1, 2, 0, 1), real(-1), 1,
     " in [-2, -1["},
    {"range x range takes the extreme products", MUL, rng(-1, 2, 1, 1), rng(3, 4, 0, 0), 1,
     " in ]-4, 8["},
    {"a closed zero bound reaches 0", MUL, rng(0, 1, 1, 1), rng(2, 3, 0, 0), 1, " in [0, 3["},
    {"an infinite bound stays infinite", MUL, rng(1, DBL_MAX, 1, 1), real(2), 1, " in [2, +oo]"},
    {"huge products stop at the extreme double", MUL, real(1e300), rng(1e10, 2e10, 1, 1), 1,
     " in [+oo, +oo]"},
    {"range by a range around zero fails", DIV, rng(1, 2, 1, 1), rng(-1, 1, 1, 1), 0, " in [1, 2]"},
    {"range by a range touching zero fails", DIV, rng(1, 2, 1, 1), rng(0, 4, 1, 1), 0, " in [1, 2]"},
    {"real by a range touching zero fails", DIV, real(1), rng(0, 2, 0, 1), 0, " =1"},
    {"real by zero fails", DIV, real(1), real(0), 0, " =1"},
    {"range by zero fails", DIV, rng(1, 2, 1, 1), real(0), 0, " in [1, 2]"},
    {"range by range", DIV, rng(1, 2, 1, 1), rng(2, 4, 1, 1), 1, " in [0.25, 1]"},
    {"real by real", DIV, real(6), real(3), 1, " =2"},
    {"real by range: each quotient keeps its divisor bound's flag", DIV, real(1),
     rng(2, 4, 1, 0), 1, " in ]0.25, 0.5]"},
    {"range by a negative real swaps bounds and flags", DIV, rng(2, 4, 0, 1), real(-2), 1,
     " in [-2, -1["},
    {"real + real", ADD, real(1), real(2), 1, " =3"},
    {"real + range takes the range's flags", ADD, real(1), rng(1, 2, 0, 1), 1, " in ]2, 3]"},
    {"range + real", ADD, rng(1, 2, 1, 0), real(1), 1, " in [2, 3["},
    {"range + range: a bound is closed when both are", ADD, rng(0, 1, 1, 1), rng(0, 1, 0, 1), 1,
     " in ]0, 2]"},
    {"infinity + a number stays infinite", ADD, rng(0, DBL_MAX, 1, 1), real(5), 1,
     " in [5, +oo]"},
    {"negation of a real", NEG, real(2), real(0), 1, " =-2"},
    {"negation of a range swaps bounds and flags", NEG, rng(1, 2, 0, 1), real(0), 1,
     " in [-2, -1["},
};

TEST_F(Values, ArithmeticGivesTheBoundsAndFlagsOfTheTable) {
  for (const ArithCase& c : arithCases) {
    SCOPED_TRACE(c.what);
    // The operations overwrite their first operand, so each case builds new objects instead of
    // sharing them across the table.
    s_objet* a = makeObj(c.a);
    s_objet* b = makeObj(c.b);
    // The text is saved before the operation, because an object compared with itself afterwards
    // could not reveal a change.
    std::string bBefore = objText(b);
    // Only the division reports success or failure. The other operations leave this 1 in place,
    // which matches the result column of their rows.
    int result = 1;
    switch (c.op) {
      case ADD: vk_addObjet(a, b); break;
      case MUL: vk_mulObjet(a, b); break;
      case DIV: result = vk_divObjet(a, b); break;
      case NEG: vk_minusObjet(a); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(objText(a), c.expect);
    EXPECT_EQ(objText(b), bBefore) << "the second operand changed";
  }
}

TEST_F(Values, ARealThatBecomesARangeGetsStorageOfItsOwn) {
  // Multiplying by a range turns this real into a range. Writing the new bounds into the old cell
  // would corrupt any other object that points to it, so the alias must still read 3.
  s_objet* a = mkRealObj(3);
  s_objet alias{OBJ_REAL, a->val};  // another holder of the same cell
  vk_mulObjet(a, mkRangeObj(1, 2, 1, 1));
  EXPECT_EQ(objText(a), " in [3, 6]");
  EXPECT_EQ(objText(&alias), " =3");

  // The opposite case: the first operand is already a range, so the product is written into its
  // existing record and the pointer stays the same.
  s_objet* r = mkRangeObj(1, 2, 1, 1);
  s_range* record = objRange(r);
  vk_mulObjet(r, mkRealObj(2));
  EXPECT_EQ(objRange(r), record) << "a range keeps its own record";
}

// ge is 1 when the lower bound of a reaches the upper bound of b: [3, 4] against [1, 3] gives 1,
// while [1, 4] against [0, 2] gives 0 because 1 is below 2. eq compares the bounds but not the
// flags, so [0, 1] equals ]0, 1[. A real never equals a range, not even 1 against [1, 1].
struct CompareCase {
  Val a, b;
  int ge, eq;
};

TEST_F(Values, AtLeastAndEquality) {
  const CompareCase cases[] = {
      {real(2), rng(0, 2, 1, 1), 1, 0},
      // An end left out of its range only removes values: a shared end
      // point still compares as at least, whichever ends are open.
      {real(2), rng(0, 2, 1, 0), 1, 0},
      {rng(0, 5, 1, 1), real(0), 1, 0},
      {rng(0, 5, 0, 1), real(0), 1, 0},
      {rng(3, 4, 0, 1), rng(1, 3, 1, 0), 1, 0},
      {real(1.5), rng(0, 2, 1, 0), 0, 0},
      {rng(-1, 5, 0, 1), real(0), 0, 0},
      {real(3), real(2), 1, 0},
      {real(2), real(3), 0, 0},
      {real(1), real(1), 1, 1},
      {rng(3, 4, 1, 1), rng(1, 3, 1, 1), 1, 0},
      {rng(3, 4, 1, 1), rng(1, 3, 1, 0), 1, 0},
      {rng(3, 4, 1, 1), rng(1, 2, 1, 1), 1, 0},
      {rng(1, 4, 1, 1), rng(0, 2, 1, 1), 0, 0},
      {rng(0, 1, 1, 1), rng(0, 1, 0, 0), 0, 1},
      {real(1), rng(1, 1, 1, 1), 1, 0},
      {rng(0, 1, 1, 1), rng(0, 2, 1, 1), 0, 0},
  };
  for (const CompareCase& c : cases) {
    s_objet* a = makeObj(c.a);
    s_objet* b = makeObj(c.b);
    SCOPED_TRACE(objText(a) + " vs" + objText(b));
    EXPECT_EQ(vk_geObjet(a, b), c.ge);
    EXPECT_EQ(eqObj(a, b), c.eq);
    // Equality is checked in both directions since it must be symmetric. At least is not, so it is
    // tested only in the order of the table.
    EXPECT_EQ(eqObj(b, a), c.eq);
  }
  EXPECT_EQ(eqObj(objTrue, objTrue), 0) << "booleans never compare equal";
}

TEST_F(Values, SharedConstantsHoldTheirValuesAndAreBuiltOnce) {
  EXPECT_EQ(objText(objZero), " =0");
  EXPECT_EQ(objText(objUn), " =1");
  EXPECT_EQ(objText(objMaxDbl), " =+oo");
  EXPECT_EQ(objText(objPos), " in [0, +oo]");
  EXPECT_EQ(objText(objPosS), " in ]0, +oo]");
  EXPECT_EQ(objText(objNeg), " in [-oo, 0]");
  EXPECT_EQ(objText(objNegS), " in [-oo, 0[");
  // The object and the global name the same record, so a change made through either would show in
  // both.
  EXPECT_EQ(objRange(objPos), posRange);
  EXPECT_EQ(*valMaxRange, maxRange);
  EXPECT_EQ(maxRange->low, -DBL_MAX);
  EXPECT_TRUE(maxRange->lowClosed && maxRange->highClosed);
  EXPECT_EQ(*valZero, 0.0);
  EXPECT_EQ(*valUn, 1.0);
  EXPECT_EQ(*valMaxDbl, DBL_MAX);
  EXPECT_EQ(*valFalse, 0);
  EXPECT_EQ(*valTrue, 1);
  EXPECT_EQ(objTrue->type, OBJ_BOOL);
  EXPECT_EQ(objBool(objTrue), 1);
  EXPECT_EQ(objBool(objFalse), 0);
  EXPECT_NE(objTrue->val, static_cast<void*>(valTrue)) << "each constant object has its own cell";

  // The pointer is kept across a second objInit, because objects already handed out must remain
  // the current constants.
  s_objet* zero = objZero;
  objInit();
  EXPECT_EQ(objZero, zero);
}

TEST_F(Values, BooleanWords) {
  EXPECT_EQ(a2Bool("TRUE"), 1);
  EXPECT_EQ(a2Bool("true"), 1);
  EXPECT_EQ(a2Bool("FALSE"), 0);
  EXPECT_EQ(a2Bool("false"), 0);
  // Starting from -1 shows that the 0 below was returned by the call. Mixed case is no accepted
  // spelling: it yields the same 0 as a false word, and only the report tells the two apart.
  int result = -1;
  std::string out = captureStdout([&] { result = a2Bool("True"); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out, "Implementation error.\n ...wrong booleean constant.\n");
}

TEST_F(Values, HumanForms) {
  EXPECT_EQ(objText(mkRealObj(2.5)), " =2.5");
  EXPECT_EQ(objText(mkRangeObj(-DBL_MAX, 0, 1, 0)), " in [-oo, 0[");
  EXPECT_EQ(objText(mkRangeObj(0.5, DBL_MAX, 0, 1)), " in ]0.5, +oo]");
  EXPECT_EQ(objText(mkRealObj(-DBL_MAX)), " =-oo");
  // A boolean has no human form here, so nothing is printed, not even the leading space.
  EXPECT_EQ(objText(objTrue), "");
  // Only the extreme double prints as infinity; 1e308 is large but still an ordinary number. The
  // next line shows the limit of six significant digits, which turns 1234567 into 1.23457e+06.
  EXPECT_EQ(streamText([](FILE* f) { printReal(f, 1e308); }), "1e+308");
  EXPECT_EQ(streamText([](FILE* f) { printReal(f, 1234567.0); }), "1.23457e+06");
}

TEST_F(Values, GeneratedNumbersReadBackAsTheSameDouble) {
  // The text is the shortest that reads back exactly. 0.1 + 0.2 is not the double nearest to 0.3,
  // so it needs all 17 digits, while 0.05 needs one. The extreme values are written as the macro
  // name, which the generated C++ can use directly.
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {DBL_MAX, "DBL_MAX"},
      {-DBL_MAX, "-DBL_MAX"},
      {1e308, "1e+308"},
      {17.0, "17"},
      {0.05, "0.05"},
      {0.0002, "0.0002"},
      {1e-05, "1e-05"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1234567.0, "1234567"},
      {-2.5, "-2.5"},
      {300.0, "300"},
      {0.1234567, "0.1234567"},
      {2.0 / 3.0, "0.6666666666666666"},
      // Subnormals: the fewest digits, not the 6 of "%g".
      {1e-320, "1e-320"},
      {4.9406564584124654e-324, "5e-324"},
  };
  for (const auto& c : cases) {
    std::string text = streamText([&](FILE* f) { geneReal(f, c.v); });
    EXPECT_EQ(text, c.text);
  }
  // These values are tested only for reading back, without fixing their text. The last one lies
  // just below DBL_MAX and must come out as digits: the macro name would make strtod return 0.
  const double hard[] = {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0 * 1e-7, 123456789.123456789,
                         4.9406564584124654e-324, 1.7976931348623155e308};
  for (double v : hard) {
    std::string text = streamText([&](FILE* f) { geneReal(f, v); });
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
}

TEST_F(Values, GeneratedStatementsSetTheRuntimeObject) {
  // The name passed in appears both as the object and, after r_, as the local range variable, so
  // statements for different objects can share one scope. The initialiser lists low, high and then
  // the two closed flags, and the type number is 2 for a range.
  EXPECT_EQ(streamText([](FILE* f) { geneObjet(f, mkRangeObj(0, 2, 0, 1), "g_3"); }),
            "setObjType(g_3, (objType)2);\n\t"
            "range r_g_3 = {0,2, 0, 1};\n\t"
            "setObjRangeVal(g_3, r_g_3);\n\t");
  EXPECT_EQ(streamText([](FILE* f) { geneObjet(f, objNegS, "b_2"); }),
            "setObjType(b_2, (objType)2);\n\t"
            "range r_b_2 = {-DBL_MAX,0, 1, 0};\n\t"
            "setObjRangeVal(b_2, r_b_2);\n\t");
  EXPECT_EQ(streamText([](FILE* f) { geneObjet(f, mkRangeObj(0.1 + 0.2, DBL_MAX, 1, 1), "x"); }),
            "setObjType(x, (objType)2);\n\t"
            "range r_x = {0.30000000000000004,DBL_MAX, 1, 1};\n\t"
            "setObjRangeVal(x, r_x);\n\t");
  // A real goes through the same range statement: the value takes the first place, the other three
  // are 0, and the type number 1 marks it as a real.
  EXPECT_EQ(streamText([](FILE* f) { geneObjet(f, mkRealObj(10), "b_1"); }),
            "setObjType(b_1, (objType)1);\n\t"
            "range r_b_1 = {10,0, 0, 0};\n\t"
            "setObjRangeVal(b_1, r_b_1);\n\t");
  EXPECT_EQ(streamText([](FILE* f) { geneObjet(f, objMaxDbl, "m"); }),
            "setObjType(m, (objType)1);\n\t"
            "range r_m = {DBL_MAX,0, 0, 0};\n\t"
            "setObjRangeVal(m, r_m);\n\t");

  // The stream and standard output are collected separately, to show that a boolean adds no code
  // to the generated file and that the report does not end up in it.
  std::string written;
  std::string out = captureStdout(
      [&] { written = streamText([](FILE* f) { geneObjet(f, objTrue, "t"); }); });
  EXPECT_EQ(written, "");
  EXPECT_EQ(out, "Implementation error.\n ...booleean object in code generation.\n");
}

}  // namespace

// Influences: the messages each kind gives for its coefficients, the
// defaults and first-come coefficients, the delays the cause and effect must
// keep, the second-order solvability check, and coefficients as written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_run.h"
#include "continuous_fixture.h"

namespace {

// Builds influences from lists of coefficients and checks both the resulting fields and the exact
// messages on standard error. The fixture gives each test two plain variables and a parameter, the
// latter because a constant influence accepts nothing else as its cause. dom2Coef turns a domain
// into a coefficient, coefList chains such coefficients, and buildInfluence reads the chain, fills
// in defaults and raises the maxDelay of the variables involved. Builds that may end the compiler
// run in a child process, while accepted ones whose fields matter run in the test itself.
class Influences : public testing::Test {
 protected:
  void SetUp() override {
    objInit();
    dictionary = nullptr;
    nligne = 7;
    // Influences are numbered from this counter, so the first one built in a test is number 1.
    numInflu = 0;
    x = variable("T1.x");
    y = variable("T1.y");
    c = parameter("T1.c", real(2));
  }
  s_variable* x = nullptr;
  s_variable* y = nullptr;
  s_variable* c = nullptr;
};

// The warnings name the influence by its cause and its effect.
const std::string XY = "T1.x --> T1.y";
// These strings are initialised in the order they are written, so XY has to stay above the two
// warnings that use it.
const std::string w24 = warningAt7("default value 1 assumed for gain.", XY);
const std::string w25 = warningAt7("default value 0 assumed for delay.", XY);

// One build and its whole outcome. An empty err means that the build must be silent, and the order
// of the messages counts because the text is compared in full.
struct InflCase {
  const char* what;
  influType kind;
  // Chooses the cause: the parameter c when true, the variable x otherwise.
  bool parameterCause;
  std::vector<CoefSpec> coefs;
  int status;       // exit status of the build: 0 accepted, 1 fatal
  std::string err;  // everything written on standard error
};

TEST_F(Influences, EachKindGivesItsMessagesForItsCoefficients) {
  // Shared by the second-order rows that are refused, whether the parameters give no solution or
  // a2 is missing.
  const std::string d2Fatal =
      fatalAt7("incorrect second-order influences parameters: should be broken into two "
               "first-order influences.",
               "T1.x --> T1.y");
  // In the second-order rows n1 is 1, and with a2 = 1 the outcome follows a0 - a1: 3 - 2 = 1 is
  // accepted, 1 - 2 = -1 is refused, and ]2, 3] - 2 = ]0, 1] is accepted because zero itself is
  // left out. Without n1 the check is skipped. The gain row with bounds of 1e-200 guards against
  // testing signs by multiplying: -1e-200 * 1e-200 is too small for a double and becomes zero,
  // which would hide the change of sign.
  const InflCase cases[] = {
      {"dynamic with a response time only", INFL_D, false, {{COEF_TREP, real(0.5)}}, 0,
       w24 + w25},
      {"dynamic without response time", INFL_D, false, {}, 1,
       w24 + w25 + fatalAt7("dynamic influence shouldn't have null response time.")},
      {"dynamic with a null response time", INFL_D, false,
       {{COEF_GAIN, real(1)}, {COEF_DELAY, real(0)}, {COEF_TREP, real(0)}}, 1,
       fatalAt7("dynamic influence shouldn't have null response time.")},
      {"static with a null response time", INFL_S, false, {{COEF_TREP, real(0)}}, 0, w24 + w25},
      {"static with the range [0, 0] as response time", INFL_S, false,
       {{COEF_TREP, rng(0, 0, 1, 1)}}, 1,
       w24 + w25 + fatalAt7("static influence should have no response time.")},
      {"integral with a response time", INFL_I, false, {{COEF_TREP, real(0)}}, 1,
       w24 + w25 + fatalAt7("integral influence should have no response time.")},
      {"two gains", INFL_S, false, {{COEF_GAIN, real(2)}, {COEF_GAIN, real(3)}}, 0,
       warningAt7("double definition of gain (first assumed).", XY) + w25},
      {"two delays and two response times", INFL_D, false,
       {{COEF_GAIN, real(1)}, {COEF_DELAY, real(1)}, {COEF_TREP, real(2)},
        {COEF_DELAY, real(2)}, {COEF_TREP, real(3)}},
       0,
       warningAt7("double definition of delay (first assumed).", XY) +
           warningAt7("double definition of response time (first assumed).", XY)},
      {"gain of both signs", INFL_S, false, {{COEF_GAIN, rng(-1, 2, 1, 1)}}, 1,
       fatalAt7("gain range has not a unique sign.")},
      {"gain of both signs by tiny bounds", INFL_S, false, {{COEF_GAIN, rng(-1e-200, 1e-200, 1, 1)}},
       1, fatalAt7("gain range has not a unique sign.")},
      {"gain touching zero", INFL_S, false, {{COEF_GAIN, rng(0, 2, 1, 1)}}, 0, w25},
      {"negative delay", INFL_S, false, {{COEF_DELAY, real(-1)}}, 1,
       fatalAt7("delay shouldn't be negative.")},
      {"constant from a parameter", INFL_C, true, {}, 0, ""},
      {"constant with second-order coefficients", INFL_C, true, {{COEF_XI, real(1)}}, 0, ""},
      {"constant with a gain", INFL_C, true, {{COEF_GAIN, real(2)}}, 1,
       fatalAt7("constant influence should have no coefficients.")},
      {"constant with a response time", INFL_C, true, {{COEF_TREP, real(2)}}, 1,
       fatalAt7("constant influence should have no coefficients.")},
      {"constant from a variable", INFL_C, false, {}, 1,
       fatalAt7("constant influence should have a parameter as cause.")},
      {"second order with repeated parameters", INFL_D2, false,
       {{COEF_XI, real(1)}, {COEF_XI, real(2)}, {COEF_W, real(1)}, {COEF_W, real(2)},
        {COEF_N2, real(1)}, {COEF_N2, real(2)}, {COEF_A0, real(1)}, {COEF_A0, real(2)},
        {COEF_A1, real(1)}, {COEF_A1, real(2)}, {COEF_A2, real(1)}, {COEF_A2, real(2)}},
       0,
       warningAt7("double definition of xi (first assumed).", XY) +
           warningAt7("double definition of pulse (first assumed).", XY) +
           warningAt7("double definition of n2 (first assumed).", XY) +
           warningAt7("double definition of a0 (first assumed).", XY) +
           warningAt7("double definition of a1 (first assumed).", XY) +
           warningAt7("double definition of a2 (first assumed).", XY)},
      {"second order whose parameters give no real solution", INFL_D2, false,
       {{COEF_N1, real(1)}, {COEF_A0, real(1)}, {COEF_A1, real(2)}, {COEF_A2, real(1)}}, 1,
       d2Fatal},
      {"second order with a0 = 3", INFL_D2, false,
       {{COEF_N1, real(1)}, {COEF_A0, real(3)}, {COEF_A1, real(2)}, {COEF_A2, real(1)}}, 0, ""},
      {"second order reaching zero from above", INFL_D2, false,
       {{COEF_N1, real(1)}, {COEF_A0, rng(2, 3, 0, 1)}, {COEF_A1, real(2)}, {COEF_A2, real(1)}},
       0, ""},
      {"second order with a repeated n1", INFL_D2, false,
       {{COEF_N1, real(1)}, {COEF_N1, real(2)}, {COEF_A0, real(3)}, {COEF_A1, real(2)},
        {COEF_A2, real(1)}},
       0, warningAt7("double definition of n1 (first assumed).", XY)},
      {"second order without a2", INFL_D2, false,
       {{COEF_N1, real(1)}, {COEF_A0, real(3)}, {COEF_A1, real(2)}}, 1, d2Fatal},
      // The divisions by a2 fail and leave their operands: X = -2 + 3.
      {"second order with a null a2", INFL_D2, false,
       {{COEF_N1, real(1)}, {COEF_A0, real(3)}, {COEF_A1, real(2)}, {COEF_A2, real(0)}}, 0, ""},
      {"second order with a null a2 and a0 = 1", INFL_D2, false,
       {{COEF_N1, real(1)}, {COEF_A0, real(1)}, {COEF_A1, real(2)}, {COEF_A2, real(0)}}, 1,
       d2Fatal},
      {"second order without n1 is not checked", INFL_D2, false,
       {{COEF_A0, real(1)}, {COEF_A1, real(2)}, {COEF_A2, real(1)}}, 0, ""},
  };
  for (const InflCase& k : cases) {
    SCOPED_TRACE(k.what);
    // Each build runs in its own child, so a fatal row cannot stop the loop, and no row changes
    // the influence number or the delays seen by the next.
    ChildRun run = runInChild([&] {
      buildInfluence(nullptr, k.kind, k.parameterCause ? c : x, y, coefList(k.coefs));
    });
    EXPECT_EQ(run.status, k.status);
    // The texts also fix when a check happens. A gain of both signs or a negative delay stops the
    // build before any default is announced, while a wrong response time is reported after the
    // default warnings.
    EXPECT_EQ(run.err, k.err);
  }
}

TEST_F(Influences, DefaultsFirstCoefficientsAndNumbers) {
  std::string err;
  s_influence* d = nullptr;
  err = captureStderr([&] { d = buildInfluence(nullptr, INFL_D, x, y, coefList({{COEF_TREP, real(0.5)}})); });
  // The defaults are the shared objects objUn and objZero, compared by address.
  EXPECT_EQ(d->gain, objUn);
  EXPECT_EQ(d->delay, objZero);
  EXPECT_EQ(objText(d->tRep), " =0.5");
  EXPECT_EQ(d->num, 1);
  // Stays 0 as long as no coefficient kept is a range; the next influence, with a delay of [1, 3[,
  // sets it to 1.
  EXPECT_EQ(d->rangeCoef, 0);
  EXPECT_EQ(d->cd, nullptr);
  EXPECT_EQ(d->condHistoLn, 0);
  EXPECT_EQ(d->xi, nullptr);
  EXPECT_EQ(x->maxDelay, 1.0) << "a dynamic influence needs one step of history";
  // The effect needs the step too, not just the cause: with a delay of 0 both end at 1.
  EXPECT_EQ(y->maxDelay, 1.0);

  s_influence* s = nullptr;
  err = captureStderr([&] {
    // Three gains are given, the last one after the delay, to show that neither a later real nor a
    // later range replaces the first.
    s = buildInfluence(nullptr, INFL_S, x, y,
                       coefList({{COEF_GAIN, real(2)}, {COEF_GAIN, real(3)},
                                 {COEF_DELAY, rng(1, 3, 1, 0)}, {COEF_GAIN, rng(0, 2, 1, 1)}}));
  });
  EXPECT_EQ(objText(s->gain), " =2") << "the first gain is kept";
  EXPECT_EQ(objText(s->delay), " in [1, 3[");
  EXPECT_EQ(s->rangeCoef, 1);
  EXPECT_EQ(s->num, 2);
  // The bound 3 is excluded from [1, 3[ but is still taken in full. The variable keeps the largest
  // need so far, so x rises from 1 to 3.
  EXPECT_EQ(x->maxDelay, 3.0) << "a delay range counts with its upper bound";
  EXPECT_EQ(y->maxDelay, 1.0) << "a delay concerns the cause only";

  // New variables are used because x and y already carry the delays of the influences above.
  s_variable* u = variable("R1.u");
  s_variable* v = variable("R1.v");
  s_influence* d2 = nullptr;
  err = captureStderr([&] {
    d2 = buildInfluence(nullptr, INFL_D2, u, v,
                        coefList({{COEF_N1, real(1)}, {COEF_A0, real(3)}, {COEF_A1, real(2)},
                                  {COEF_A2, real(1)}, {COEF_XI, real(0.7)}}));
  });
  EXPECT_EQ(err, "") << "a second-order influence assumes no defaults";
  // Both the cause and the effect of a second-order influence need two steps of history, against
  // one for a dynamic influence.
  EXPECT_EQ(u->maxDelay, 2.0);
  EXPECT_EQ(v->maxDelay, 2.0);
  EXPECT_EQ(objText(d2->a0), " =3") << "the check must not change a coefficient";
  EXPECT_EQ(objText(d2->a1), " =2");
  EXPECT_EQ(objText(d2->a2), " =1");
  EXPECT_EQ(objText(d2->xi), " =0.7");
  // The gain is still set to objUn; what differs from the other kinds is that no warning announces
  // it.
  EXPECT_EQ(d2->gain, objUn);
}

TEST_F(Influences, CoefficientsAsWritten) {
  s_variable* p = parameter("T1.p", rng(1, 2, 0, 1));
  // The operator is = although the parameter holds a range: the coefficient takes over the
  // parameter's object, range included. Writing a range directly after = is refused, as the last
  // test shows.
  s_coef* fromParam = dom2Coef(COEF_GAIN, REL_EQ, domainOf(nullptr, p));
  ASSERT_NE(fromParam, nullptr);
  EXPECT_EQ(objText(fromParam->obj), " in ]1, 2]");
  EXPECT_NE(objRange(fromParam->obj), objRange(p->dom->obj)) << "a coefficient owns its copy";

  s_coef* fromConst = dom2Coef(COEF_DELAY, REL_EQ, domainOf(nullptr, const2Var(4)));
  EXPECT_EQ(objText(fromConst->obj), " =4");

  // With the IN operator the range comes straight from the domain, and here too the coefficient
  // gets its own object.
  s_objet* r = mkRangeObj(0, 5, 1, 0);
  s_coef* inRange = dom2Coef(COEF_TREP, REL_IN, domainOf(r));
  EXPECT_EQ(objText(inRange->obj), " in [0, 5[");
  EXPECT_NE(inRange->obj, r);

  s_coef* fromVar = dom2Coef(COEF_GAIN, REL_EQ, domainOf(nullptr, x));
  // A plain variable is not refused at this point: the coefficient just records it, with no
  // object, and the failure comes when an influence is built from it.
  EXPECT_EQ(fromVar->obj, nullptr);
  EXPECT_EQ(fromVar->var, x);

  s_variable* q = variable("T1.q");
  q->param = 1;
  // Set up by hand: q is marked as a parameter, but its domain names p instead of holding an
  // object.
  q->dom = domainOf(nullptr, p);  // a parameter defined from another parameter
  s_coef* chained = nullptr;
  std::string out = captureStdout([&] { chained = dom2Coef(COEF_GAIN, REL_EQ, domainOf(nullptr, q)); });
  // This case does not end the process. It prints on standard output and returns null, so callers
  // have to cope with a null coefficient.
  EXPECT_EQ(chained, nullptr);
  EXPECT_EQ(out, "Implementation error.\n ...parameter defined from another parameter\n");

  // A list entry that dom2Coef refused is skipped by the influence builder.
  s_listveskCoef* list = coefList({{COEF_GAIN, real(5)}});
  s_listveskCoef* refused = vk_new<s_listveskCoef>();
  // The refused entry goes in front, so the builder has to step past it to reach the gain of 5.
  // The gain is then found, and the delay is the one default announced.
  list = catListveskCoef(refused, list);
  s_influence* i = nullptr;
  std::string err = captureStderr([&] { i = buildInfluence(nullptr, INFL_S, x, y, list); });
  EXPECT_EQ(objText(i->gain), " =5");
  EXPECT_EQ(err, w25);
}

TEST_F(Influences, CoefficientsThatCannotBeTaken) {
  struct Refused {
    const char* what;
    opRel op;
    s_domain* dom;
    std::string err;
  };
  // IN needs a range and = needs a single value; REL_NE is refused whatever follows it.
  const Refused cases[] = {
      {"in with a real", REL_IN, domainOf(mkRealObj(1)), fatalAt7("invalid object beside IN operator.")},
      {"another operator", REL_NE, domainOf(mkRealObj(1)),
       fatalAt7("invalid operator in influence coefficient.")},
      {"= with a range", REL_EQ, domainOf(mkRangeObj(1, 2, 1, 1)),
       fatalAt7("invalid relation operator before range.")},
  };
  for (const Refused& k : cases) {
    SCOPED_TRACE(k.what);
    ChildRun run = runInChild([&] { dom2Coef(COEF_GAIN, k.op, k.dom); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, k.err);
  }
  // A variable that is no parameter has no value to give a coefficient.
  ChildRun run = runInChild([&] {
    s_listveskCoef* list = vk_new<s_listveskCoef>();
    // This call succeeds in the child, as the previous test shows; it is buildInfluence that
    // stops, and its message names T1.x, the variable without a value.
    list->coef = dom2Coef(COEF_GAIN, REL_EQ, domainOf(nullptr, x));
    buildInfluence(nullptr, INFL_S, c, y, list);
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, fatalAt7("invalid operator in influence coefficient.", "T1.x"));
}

}  // namespace

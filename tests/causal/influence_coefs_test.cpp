// Coefficients of every kind of influence, against values worked out by
// hand, and the discrete second-order forms against the property that any
// zero-order-hold discretisation keeps: the static gain,
// (b + b2) / (1 - a - a2) = G(0).
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "interval_text.h"
#include "tank_record.h"
#include "vk_influence_coefs.h"

namespace {

// One influence of the given kind with generated defaults: gain 1, every
// coefficient real 0, no second-order parameters.
s_Influence* influenceOf(influType it) {
  auto* i = static_cast<s_Influence*>(new_calloc(1, sizeof(s_Influence)));
  i->name = mkString("r");
  i->it = it;
  i->gain = realObj(1);
  i->tRep = realObj(1);
  i->a = realObj(0);
  i->b = realObj(0);
  i->a2 = realObj(0);
  i->b2 = realObj(0);
  return i;
}

// Runs the coefficient computation on a record holding only these influences;
// returns what it printed.
std::string evaluate(std::vector<s_Influence*> infl, double T) {
  s_runtime rt{};
  rt.nifl = static_cast<long>(infl.size());
  rt.infl = infl.data();
  return captureStdout([&] { vk_evalInfluCoefs(&rt, T); });
}

std::string text(s_Objet* o) { return formatObjet(*o); }

TEST(InfluenceCoefs, FirstOrder) {
  s_Influence* real = influenceOf(INFL_DYNAMIC);
  *real->tRep = parseObjet("3");
  s_Influence* ranged = influenceOf(INFL_DYNAMIC);
  *ranged->tRep = parseObjet("[3, 6]");
  s_Influence* zero = influenceOf(INFL_DYNAMIC);
  *zero->tRep = parseObjet("0");
  EXPECT_EQ(evaluate({real, ranged, zero}, 1), "");
  ASSERT_EQ(real->a->type, OBJ_REAL);
  EXPECT_DOUBLE_EQ(real->a->val, 0.36787944117144233);
  EXPECT_EQ(text(real->b), "0") << "a first-order influence keeps b";
  ASSERT_EQ(ranged->a->type, OBJ_RANGE);
  EXPECT_DOUBLE_EQ(ranged->a->rng.inf, 0.36787944117144233);
  EXPECT_DOUBLE_EQ(ranged->a->rng.sup, 0.6065306597126334);
  EXPECT_TRUE(ranged->a->rng.infClosed && ranged->a->rng.supClosed);
  // A zero response time refuses the division: a = exp(-3 T).
  EXPECT_DOUBLE_EQ(zero->a->val, std::exp(-3.0));
}

TEST(InfluenceCoefs, IntegralStaticAndConstant) {
  s_Influence* integral = influenceOf(INFL_INTEGRAL);
  *integral->gain = parseObjet("4");
  s_Influence* stat = influenceOf(INFL_STATIC);
  *stat->gain = parseObjet("[1, 2]");
  *stat->a = parseObjet("[5, 6]");
  s_Influence* constant = influenceOf(INFL_CONSTANT);
  *constant->gain = parseObjet("7");
  s_Influence* unknown = influenceOf(static_cast<influType>(9));
  *unknown->a = parseObjet("3");
  EXPECT_EQ(evaluate({integral, stat, constant, unknown}, 0.5), "");
  EXPECT_EQ(text(integral->a), "1");
  EXPECT_EQ(text(integral->b), "2");
  EXPECT_EQ(text(stat->a), "0");
  EXPECT_EQ(text(stat->b), "[1, 2]");
  EXPECT_EQ(text(constant->a), "0");
  EXPECT_EQ(text(constant->b), "1");
  EXPECT_EQ(text(unknown->a), "3") << "an unknown kind is left alone";
}

s_Influence* secondOrder(double xi, double w, double gain) {
  s_Influence* i = influenceOf(INFL_DYNAMIC2);
  i->xi = realObj(xi);
  i->w = realObj(w);
  *i->gain = parseObjet(std::to_string(gain));
  return i;
}

s_Influence* transfer(double n1, double n2, double d0, double d1, double d2, double gain) {
  s_Influence* i = influenceOf(INFL_DYNAMIC2);
  i->n1 = realObj(n1);
  i->n2 = realObj(n2);
  i->d0 = realObj(d0);
  i->d1 = realObj(d1);
  i->d2 = realObj(d2);
  *i->gain = parseObjet(std::to_string(gain));
  return i;
}

void expectStaticGain(s_Influence* i, double g0) {
  ASSERT_EQ(i->a->type, OBJ_REAL);
  EXPECT_NEAR((i->b->val + i->b2->val) / (1 - i->a->val - i->a2->val), g0, 1e-12);
}

TEST(InfluenceCoefs, SecondOrderUnderdampedPrintsItsBlock) {
  s_Influence* i = secondOrder(0.5, 1, 1);
  EXPECT_EQ(evaluate({i}, 1),
            "a1:\n0.785893\na2 :\n-0.367879\nb1 :\n0.3403\nb2 :\n0.241686\n");
  EXPECT_NEAR(i->a->val, 0.7858931117, 1e-10);
  EXPECT_NEAR(i->a2->val, -0.3678794412, 1e-10);
  EXPECT_NEAR(i->b->val, 0.3402998466, 1e-10);
  EXPECT_NEAR(i->b2->val, 0.2416864829, 1e-10);
  expectStaticGain(i, 1);
}

TEST(InfluenceCoefs, SecondOrderCriticalOverdampedAndInfinite) {
  s_Influence* critical = secondOrder(1, 2, 3);
  s_Influence* over = secondOrder(2, 1, 1);
  s_Influence* infinite = secondOrder(DBL_MAX, 5, 2);
  evaluate({critical, over, infinite}, 1);

  const double E = std::exp(-2.0);
  EXPECT_DOUBLE_EQ(critical->a->val, 2 * E);
  EXPECT_DOUBLE_EQ(critical->a2->val, -E * E);
  // The step response of w^2 / (s + w)^2 is 1 - exp(-w t) (1 + w t): its
  // first sample after a step is b, the next one b + b2 + a b.
  EXPECT_DOUBLE_EQ(critical->b->val, (1 - E * 3) * 3);
  EXPECT_DOUBLE_EQ(critical->b2->val, (E * E + E) * 3);
  EXPECT_NEAR(critical->b->val + critical->b2->val + critical->a->val * critical->b->val,
              (1 - std::exp(-4.0) * 5) * 3, 1e-12);
  expectStaticGain(critical, 3);

  const double p1 = 2 - std::sqrt(3.0), p2 = 2 + std::sqrt(3.0);
  EXPECT_NEAR(over->a->val, std::exp(-p1) + std::exp(-p2), 1e-15);
  EXPECT_NEAR(over->a2->val, -std::exp(-4.0), 1e-15);
  expectStaticGain(over, 1);

  EXPECT_EQ(text(infinite->a), "2");
  EXPECT_EQ(text(infinite->a2), "-1");
  EXPECT_EQ(text(infinite->b), "1");
  EXPECT_EQ(text(infinite->b2), "1");
}

TEST(InfluenceCoefs, TransferFunctionMatchesDampingForm) {
  // 1 / (s^2 + s + 1) is the damping form with xi = 0.5, w = 1.
  s_Influence* viaTransfer = transfer(1, 0, 1, 1, 1, 1);
  s_Influence* viaDamping = secondOrder(0.5, 1, 1);
  evaluate({viaTransfer, viaDamping}, 1);
  EXPECT_NEAR(viaTransfer->a->val, viaDamping->a->val, 1e-12);
  EXPECT_NEAR(viaTransfer->a2->val, viaDamping->a2->val, 1e-12);
  EXPECT_NEAR(viaTransfer->b->val, viaDamping->b->val, 1e-9);
  EXPECT_NEAR(viaTransfer->b2->val, viaDamping->b2->val, 1e-9);

  // With a numerator term and a gain: G(0) = gain * n1 / d0.
  s_Influence* lead = transfer(2, 0.5, 4, 1, 2, 3);
  evaluate({lead}, 0.5);
  expectStaticGain(lead, 3 * 2.0 / 4);
}

}  // namespace

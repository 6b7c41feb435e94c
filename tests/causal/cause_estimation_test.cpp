// Cause estimation by optimisation: the observer of a static node narrows
// unmeasured causes only when the narrowed causes reproduce the measure,
// the second-order output range follows the exact response, and whatever
// the inputs no value receives a NaN. Each case runs in a fresh directory,
// so the optimiser's options are its defaults.
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "isolation_record.h"
#include "nelder.h"
#include "vk_estimation.h"
#include "vk_influence_coefs.h"

namespace {

bool isRange(const s_Objet* o, double l, double u) {
  return o->type == OBJ_RANGE && o->rng.inf == l && o->rng.sup == u;
}

bool isReal(const s_Objet* o, double v) { return o->type == OBJ_REAL && o->val == v; }

bool same(const s_Objet* a, const s_Objet* b) {
  if (a->type != b->type) return false;
  if (a->type != OBJ_RANGE) return a->val == b->val;
  return a->rng.inf == b->rng.inf && a->rng.sup == b->rng.sup && a->rng.infClosed == b->rng.infClosed &&
         a->rng.supClosed == b->rng.supClosed;
}

bool hasNaN(const s_Objet* o) {
  return o->type == OBJ_RANGE ? std::isnan(o->rng.inf) || std::isnan(o->rng.sup) : std::isnan(o->val);
}

s_Objet range(double l, double u) {
  s_Objet o;
  o.type = OBJ_RANGE;
  o.rng = {l, u, 1, 1};
  return o;
}

// y = b * u (static, no delay), y measured; the step's prediction is pred.
struct StaticNode {
  TestRecord r;
  s_Variable* u;
  s_Variable* y;
  s_Influence* i;
  StaticNode(s_Objet* cause, double b, double measure) {
    u = r.variable("u", cause);
    y = r.variable("y");
    i = r.influence("i", u, y);
    i->b->val = b;
    i->inf_fct = true;
    r.measure(y, measure);
    r.build();
  }
  void observe(s_Objet* pred) { call_nelder_obs(y, r.rt, y->mesVal, nullptr, pred, INFL_STATIC, true); }
};

TEST(CauseEstimation, AllRealStaticNodeIsLeftAsItWas) {
  struct Case {
    double measure;
    bool replaced;
  } cases[] = {{6, true}, {7, false}};
  for (const Case& k : cases) {
    StaticNode g(realValue(3), 2, k.measure);
    s_Objet pred = range(0, 100);
    g.observe(&pred);
    EXPECT_TRUE(isReal(g.u->newVal, 3));
    EXPECT_TRUE(isReal(g.u->oldVal, 3));
    // The re-evaluated sum 6 replaces the prediction only when it is the
    // measure.
    EXPECT_TRUE(k.replaced ? isReal(&pred, 6) : isRange(&pred, 0, 100)) << "measure " << k.measure;
  }
}

TEST(CauseEstimation, IntervalCauseWithMeasureInsideIsNarrowed) {
  StaticNode g(rangeValue(0, 10), 2, 8);
  s_Objet pred = range(0, 100);
  g.observe(&pred);
  // The two minimisations pull u towards 0 and 10 while 2u stays at 8:
  // u = 3.2 and u = 5.2.
  const s_Objet* u = g.u->newVal;
  ASSERT_EQ(u->type, OBJ_RANGE);
  EXPECT_NEAR(u->rng.inf, 3.2, 0.01);
  EXPECT_NEAR(u->rng.sup, 5.2, 0.01);
  ASSERT_EQ(pred.type, OBJ_RANGE);
  EXPECT_DOUBLE_EQ(pred.rng.inf, 2 * u->rng.inf);
  EXPECT_DOUBLE_EQ(pred.rng.sup, 2 * u->rng.sup);
  EXPECT_TRUE(isRange(g.u->oldVal, 0, 10)) << "only the value the step reads is narrowed";
}

// y = 2u + v with v in each role: only an unmeasured, non-input variable
// without alarm is narrowed, although every cause takes part.
TEST(CauseEstimation, OnlyFreeCausesAreNarrowed) {
  enum Role { FREE, MEASURED, INPUT, PARAMETER, IN_ALARM };
  for (Role role : {FREE, MEASURED, INPUT, PARAMETER, IN_ALARM}) {
    TestRecord r;
    s_Variable* u = r.variable("u", rangeValue(0, 10));
    s_Variable* v = r.variable("v", rangeValue(0, 10));
    s_Variable* y = r.variable("y");
    r.influence("i", u, y)->b->val = 2;
    r.influence("j", v, y);
    r.measure(y, 12);
    if (role == MEASURED || role == IN_ALARM) r.measure(v, 5);
    if (role == INPUT) r.input(v);
    if (role == PARAMETER) v->cst = 1;
    if (role == IN_ALARM) v->highalarm = 1;
    r.build();
    s_Objet pred = range(0, 100);
    call_nelder_obs(y, r.rt, y->mesVal, nullptr, &pred, INFL_STATIC, true);
    s_Objet* read = role == PARAMETER ? v->oldVal : v->newVal;
    if (role == FREE) {
      // Lowest: u = 4, v = 2; highest: u = 4, v = 7.
      ASSERT_EQ(read->type, OBJ_RANGE);
      EXPECT_NEAR(read->rng.inf, 2, 0.01);
      EXPECT_NEAR(read->rng.sup, 7, 0.01);
    } else {
      EXPECT_TRUE(isRange(read, 0, 10)) << "role " << role;
    }
    ASSERT_EQ(u->newVal->type, OBJ_RANGE) << "role " << role;
    EXPECT_GT(u->newVal->rng.inf, 0) << "role " << role;
    EXPECT_LT(u->newVal->rng.sup, 10) << "role " << role;
    EXPECT_TRUE(pred.type == OBJ_RANGE && pred.rng.inf <= 12 && 12 <= pred.rng.sup) << "role " << role;
  }
}

// y = 2u + v, v's influence under a condition that the step recorded as
// holding (history 1, 0, 0, 0) and that no longer holds on the current
// values. The estimation takes the activity the step recorded: v is narrowed
// as an active cause, and neither the history nor the condition moves (a
// second push in the same step would shift the history and record the
// influence inactive).
TEST(CauseEstimation, ActivityIsTheOneTheStepRecorded) {
  TestRecord r;
  s_Variable* u = r.variable("u", rangeValue(0, 10));
  s_Variable* v = r.variable("v", rangeValue(0, 10));
  s_Variable* y = r.variable("y");
  r.influence("i", u, y)->b->val = 2;
  s_Condition* high = r.comparison(v, REL_GT, realValue(100));
  s_Influence* j = r.influence("j", v, y, 0, high);
  r.measure(y, 12);
  r.build();
  const boolVal history[4] = {BV_TRUE, BV_FALSE, BV_FALSE, BV_FALSE};
  for (int k = 0; k < 4; ++k) j->act_cond_array[k] = history[k];
  high->val = BV_TRUE;
  s_Objet pred = range(0, 100);
  call_nelder_obs(y, r.rt, y->mesVal, nullptr, &pred, INFL_STATIC, true);
  ASSERT_EQ(v->newVal->type, OBJ_RANGE);
  EXPECT_NEAR(v->newVal->rng.inf, 2, 0.01);
  EXPECT_NEAR(v->newVal->rng.sup, 7, 0.01);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(j->act_cond_array[k], history[k]) << "entry " << k;
  EXPECT_EQ(high->val, BV_TRUE);
  EXPECT_TRUE(pred.type == OBJ_RANGE && pred.rng.inf <= 12 && 12 <= pred.rng.sup);
}

// A measure that no narrowed cause can give: the minimisations end on the
// bound, the re-evaluated value misses the measure, and nothing changes,
// neither the prediction nor the causes.
TEST(CauseEstimation, MeasureOutsideChangesNothing) {
  {
    StaticNode g(rangeValue(0, 10), 2, 30);
    s_Objet pred = range(0, 100);
    g.observe(&pred);
    EXPECT_TRUE(isRange(g.u->newVal, 0, 10));
    EXPECT_TRUE(isRange(&pred, 0, 100));
  }
  {
    // Integral: y(t) = y(t-1) + b u, y(t-1) in [0, 1], u in [0, 10], b = 1.
    TestRecord r;
    s_Variable* u = r.variable("u", rangeValue(0, 10));
    s_Variable* y = r.variable("y", rangeValue(0, 1));
    r.influence("i", u, y, 0, nullptr, INFL_INTEGRAL);
    r.measure(y, 50);
    r.build();
    s_Objet pred = range(0, 100);
    std::string out = captureStdout(
        [&] { call_nelder_obs(y, r.rt, y->oldVal, nullptr, &pred, INFL_INTEGRAL, true); });
    EXPECT_EQ(out.rfind("y: ", 0), 0u) << out;
    EXPECT_TRUE(isRange(u->oldVal, 0, 10));
    EXPECT_TRUE(isRange(y->oldVal, 0, 1));
    EXPECT_TRUE(isRange(&pred, 0, 100));
  }
}

// y = second-order response of u, n1 = 1, n2 = 0.5, d0 = 1, d1 (0.4:
// underdamped), d2 = 1, gain 2; y measured.
struct SecondOrderNode {
  TestRecord r;
  s_Variable* u;
  s_Variable* y;
  s_Influence* i;
  SecondOrderNode(double d1, double measure = 1) {
    u = r.variable("u", rangeValue(0, 1));
    y = r.variable("y");
    i = r.influence("i", u, y, 0, nullptr, INFL_DYNAMIC2);
    i->n1 = realValue(1);
    i->n2 = realValue(0.5);
    i->d0 = realValue(1);
    i->d1 = realValue(d1);
    i->d2 = realValue(1);
    i->gain->val = 2;
    i->inf_fct = true;
    u->histo[0]->type = OBJ_REAL;  // the sample before: real 0.5
    u->histo[0]->val = 0.5;
    r.measure(y, measure);
    r.build();
  }
  double response(double y1, double y2, double u1, double u2) {
    double x[10] = {1, 0.5, 1, i->d1->val, 1, y1, y2, u1, u2, 2};
    return vk_secondOrderResponse(x, r.rt->ts);
  }
};

// The response is the recurrence whose coefficients the influence gets for
// the same transfer function.
TEST(CauseEstimation, SecondOrderResponseIsTheDiscretisedTransferFunction) {
  SecondOrderNode g(0.4);
  captureStdout([&] { vk_evalInfluCoefs(g.r.rt, g.r.rt->ts); });
  const double y1 = 1.5, y2 = -0.25, u1 = 0.75, u2 = 2;
  EXPECT_NEAR(g.response(y1, y2, u1, u2),
              g.i->a->val * y1 + g.i->a2->val * y2 + g.i->b->val * u1 + g.i->b2->val * u2, 1e-12);
}

TEST(CauseEstimation, SecondOrderPredictionIsTheResponseRange) {
  SecondOrderNode g(0.4);
  s_Objet y1 = range(1, 1.2), y2 = range(0.9, 1);
  s_Objet pred = range(-100, 100);
  call_nelder_second(g.i, g.r.rt, &y1, &y2, &pred);
  // Linear in each entry: the extremes lie on corners of the box.
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (double a : {1.0, 1.2})
    for (double b : {0.9, 1.0})
      for (double c : {0.0, 1.0}) {
        lo = std::min(lo, g.response(a, b, c, 0.5));
        hi = std::max(hi, g.response(a, b, c, 0.5));
      }
  ASSERT_EQ(pred.type, OBJ_RANGE);
  EXPECT_NEAR(pred.rng.inf, lo, 1e-3);
  EXPECT_NEAR(pred.rng.sup, hi, 1e-3);
  EXPECT_TRUE(y1.rng.inf >= 1 && y1.rng.sup <= 1.2 && y1.rng.inf <= y1.rng.sup);
  EXPECT_TRUE(y2.rng.inf >= 0.9 && y2.rng.sup <= 1 && y2.rng.inf <= y2.rng.sup);
}

// Coefficients whose box reaches an overdamped denominator (d1 in [0, 3.5],
// d0 = d2 = 1: no underdamped response from d1 = 2 on) while its centre is
// underdamped: both minimisations meet points where the response is not a
// number and end with the status -99. Their final points are not used: the
// prediction and the previous outputs stay as they were.
TEST(CauseEstimation, AMinimisationEndedByAnUndefinedResponseIsNotUsed) {
  SecondOrderNode g(0.4);
  std::free(g.i->d1);
  g.i->d1 = rangeValue(0, 3.5);
  s_Objet y1 = range(1, 1.2), y2 = range(0.9, 1), pred = range(-100, 100);
  std::vector<double> x(10), lo(10), hi(10);
  mean2ndOrderCoefs(g.i, x.data(), lo.data(), hi.data());
  meanCoef(&y1, x.data(), lo.data(), hi.data(), 5);
  meanCoef(&y2, x.data(), lo.data(), hi.data(), 6);
  meanCoef(g.u->newVal, x.data(), lo.data(), hi.data(), 7);
  meanCoef(g.u->histo[0], x.data(), lo.data(), hi.data(), 8);
  ASSERT_TRUE(std::isfinite(vk_secondOrderResponse(x.data(), g.r.rt->ts)));
  ObserverData data{g.r.rt->ts, 0.0, 0.0};
  for (double side : {0.0, 1.0}) {
    data.side = side;
    std::vector<double> point = x;
    int n = 10, status = 0;
    captureStdout([&] {
      opt_nelder(opti_second_order, &n, point.data(), lo.data(), hi.data(), reinterpret_cast<double*>(&data),
                 nullptr, &status);
    });
    EXPECT_EQ(status, -99) << "side " << side;
  }

  captureStdout([&] { call_nelder_second(g.i, g.r.rt, &y1, &y2, &pred); });
  EXPECT_TRUE(isRange(&pred, -100, 100));
  EXPECT_TRUE(isRange(&y1, 1, 1.2) && isRange(&y2, 0.9, 1));
}

// Whatever is missing, unbounded or undefined, the estimation leaves every
// value as it was and no value becomes a NaN.
TEST(CauseEstimation, NoNaNAnywhere) {
  enum Case { OVERDAMPED, OVERDAMPED_OBSERVER, NO_TRANSFER_FUNCTION, NO_TRANSFER_FUNCTION_OBSERVER,
              UNBOUNDED_CAUSE, UNSET_COEFFICIENT, MEASURE_NAN, OTHER_KIND };
  for (Case k : {OVERDAMPED, OVERDAMPED_OBSERVER, NO_TRANSFER_FUNCTION, NO_TRANSFER_FUNCTION_OBSERVER,
                 UNBOUNDED_CAUSE, UNSET_COEFFICIENT, MEASURE_NAN, OTHER_KIND}) {
    SecondOrderNode g(k == OVERDAMPED || k == OVERDAMPED_OBSERVER ? 3 : 0.4);  // d1 = 3: sigma^2 > d0/d2
    s_Influence* i = g.i;
    if (k == NO_TRANSFER_FUNCTION || k == NO_TRANSFER_FUNCTION_OBSERVER) {
      // A first-order influence, or one given by damping and pulse.
      for (s_Objet** o : {&i->n1, &i->n2, &i->d0, &i->d1, &i->d2}) {
        std::free(*o);
        *o = nullptr;
      }
    }
    g.r.measures[0] = k == MEASURE_NAN ? NAN : 1;
    if (k == UNBOUNDED_CAUSE) g.u->newVal->rng = {-DBL_MAX, DBL_MAX, 0, 0};
    if (k == UNSET_COEFFICIENT) i->b->type = OBJ_UNSET;
    s_Objet y1 = range(1, 1.2), y2 = range(0.9, 1), pred = range(-100, 100);
    s_Objet uOld = *g.u->oldVal, uNew = *g.u->newVal;
    std::string out = captureStdout([&] {
      switch (k) {
        case OVERDAMPED:
        case NO_TRANSFER_FUNCTION:
          call_nelder_second(i, g.r.rt, &y1, &y2, &pred);
          break;
        case OVERDAMPED_OBSERVER:
        case NO_TRANSFER_FUNCTION_OBSERVER:
          call_nelder_obs(g.y, g.r.rt, &y1, &y2, &pred, INFL_DYNAMIC2, true);
          break;
        case UNBOUNDED_CAUSE:
        case UNSET_COEFFICIENT:
        case MEASURE_NAN:
          i->it = INFL_STATIC;
          call_nelder_obs(g.y, g.r.rt, g.y->mesVal, nullptr, &pred, INFL_STATIC, true);
          break;
        case OTHER_KIND:
          call_nelder_obs(g.y, g.r.rt, &y1, &y2, &pred, INFL_DYNAMIC, true);
          break;
      }
    });
    EXPECT_EQ(out, k == OTHER_KIND ? "default: 1\n" : "") << "case " << k;
    EXPECT_TRUE(isRange(&pred, -100, 100)) << "case " << k;
    EXPECT_TRUE(isRange(&y1, 1, 1.2) && isRange(&y2, 0.9, 1)) << "case " << k;
    EXPECT_TRUE(same(g.u->oldVal, &uOld) && same(g.u->newVal, &uNew)) << "case " << k;
    EXPECT_FALSE(hasNaN(&pred) || hasNaN(g.u->oldVal) || hasNaN(g.u->newVal)) << "case " << k;
  }
}

}  // namespace

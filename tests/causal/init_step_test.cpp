// Initial values, windows and the simulation step on small records, against
// values worked out by hand: first-order, integral, static and second-order
// nodes, delayed causes, measures read in place of predictions, domains.
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "cycle_host.h"
#include "interval_text.h"
#include "step_record.h"
#include "tirva_globals.h"
#include "vk_influence_coefs.h"
#include "vk_init.h"
#include "vk_interval.h"
#include "vk_step.h"

namespace {

std::string text(const s_Objet* o) { return formatObjet(*o); }

void set(s_Objet* o, const std::string& value) { *o = parseObjet(value); }

s_Objet* obj(const std::string& value) {
  s_Objet* o = realObj(0);
  set(o, value);
  return o;
}

class StepTest : public ::testing::Test {
 protected:
  void SetUp() override { resetHost(); }
};

// ---- Initial values ---------------------------------------------------------

// u (input, 10) -D(gain 1)-> x, x starting from 0.
struct FirstOrderCase {
  const char* a;
  const char* initial;   // after the initialisation (ten steps from 0)
  const char* oneStep;   // one step from 0
};

TEST_F(StepTest, FirstOrderInitialValueAndOneStep) {
  const FirstOrderCase cases[] = {
      {"0.5", "9.990234375", "5"},
      {"[0.5, 0.8]", "[8.926258176, 9.990234375]", "[2, 5]"},
  };
  for (const FirstOrderCase& c : cases) {
    SCOPED_TRACE(c.a);
    RecordBuilder b("plant");
    s_Variable* u = b.variable("plant.u", realObj(10));
    s_Variable* x = b.variable("plant.x", realObj(0), 3);
    s_Influence* i = b.influence("i1", INFL_DYNAMIC, u, x, realObj(1), realObj(1));
    set(i->a, c.a);
    b.input(u);
    b.temporal(x);
    s_runtime* rt = b.build();

    vk_compInitVar(rt, x);
    EXPECT_EQ(text(x->oldVal), c.initial);
    EXPECT_EQ(x->deter, 1);
    for (long k = 0; k < x->histoLn; ++k) EXPECT_EQ(text(x->histo[k]), c.initial) << "cell " << k;

    set(x->oldVal, "0");
    vk_updateVariable(rt, x);
    EXPECT_EQ(text(x->newVal), c.oneStep);
    EXPECT_EQ(text(x->oldVal), "0") << "the step writes newVal only";
  }
}

// A second-order node starts one step of its recurrence from its values.
TEST_F(StepTest, SecondOrderInitialValue) {
  RecordBuilder b("plant");
  s_Variable* u = b.variable("plant.u", realObj(1));
  s_Variable* x = b.variable("plant.x", realObj(3));
  s_Influence* i = b.influence("i1", INFL_DYNAMIC2, u, x, realObj(1), realObj(0));
  set(i->a, "2");
  set(i->a2, "-1");
  set(i->b, "0.5");
  set(i->b2, "0.5");
  b.temporal(x);
  s_runtime* rt = b.build();
  set(u->histo[0], "1");
  set(x->histo[0], "1");
  vk_compInitVar(rt, x);
  EXPECT_EQ(text(x->oldVal), "6");  // 2*3 - 1 + (0.5 + 0.5)

  // An uncertain a with a real a2: the hull over a's bounds.
  set(i->a, "[1, 2]");
  set(x->oldVal, "3");
  set(x->histo[0], "1");
  vk_compInitVar(rt, x);
  EXPECT_EQ(text(x->oldVal), "[3, 6]");
}

// The order of vk_initVars: initialisations, then measures, then the
// updating sequence; a static node settles its undetermined causes first.
TEST_F(StepTest, InitialValuesComeFromInitsMeasuresThenCauses) {
  RecordBuilder b("plant");
  s_Variable* w = b.variable("plant.w", realObj(0));  // measured and initialised
  s_Variable* m = b.variable("plant.m", realObj(0));  // measured cause of y
  s_Variable* y = b.variable("plant.y", realObj(0));  // not in the sequence
  s_Variable* z = b.variable("plant.z", realObj(0));
  s_Variable* q = b.variable("plant.q", realObj(10));  // integral, keeps its value
  s_Variable* lone = b.variable("plant.lone", realObj(42));  // no cause at all
  s_Variable* k = b.parameter("plant.k", realObj(3));
  s_Condition* above = b.comparison(m, REL_GT, 100);  // false once m is 4
  b.influence("my", INFL_STATIC, m, y, realObj(2), realObj(0));
  b.influence("yz", INFL_STATIC, y, z, realObj(1), realObj(0));
  b.influence("kz", INFL_STATIC, k, z, realObj(1), realObj(0), 0, 0, above, 3);
  b.influence("kq", INFL_INTEGRAL, k, q, realObj(1), realObj(0));
  b.measure(w);
  b.measure(m);
  b.init(w, realObj(7));
  b.untemporal(z);
  b.untemporal(q);
  b.untemporal(lone);
  s_runtime* rt = b.build();
  set(w->mesVal, "100");
  set(m->mesVal, "4");
  vk_evalInfluCoefs(rt, 1);  // static b = gain; integral b = gain * ts

  vk_updateDico(rt);
  std::string out = captureStdout([&] { vk_initVars(rt); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(text(w->oldVal), "7") << "an initialisation wins over the measure";
  EXPECT_EQ(text(m->oldVal), "4");
  EXPECT_EQ(text(y->oldVal), "8");
  EXPECT_EQ(y->deter, 1);
  EXPECT_EQ(text(z->oldVal), "8") << "the inactive influence adds nothing";
  EXPECT_EQ(text(q->oldVal), "13") << "an integral starts from its own value";
  EXPECT_EQ(lone->deter, 0);
  EXPECT_EQ(text(lone->oldVal), "42");
  EXPECT_EQ(rt->inited, 1);
  s_Influence* kz = rt->infl[2];
  EXPECT_EQ(kz->act_cond_array[0], BV_FALSE) << "the visit moved the condition history";
  EXPECT_EQ(kz->act_cond_array[1], BV_TRUE);
  EXPECT_EQ(above->val, 0);
  EXPECT_EQ(text(m->histo[3]), "4");
  EXPECT_EQ(text(y->histo[3]), "8");
}

// Initialised on its own (as after a mapping), a static node gives an
// undetermined measured cause its measure, without filling the cause's
// window: the start-up fills every window afterwards.
TEST_F(StepTest, StaticNodeTakesTheMeasureOfAnUndeterminedCause) {
  RecordBuilder b("plant");
  s_Variable* m = b.variable("plant.m", realObj(0));
  s_Variable* y = b.variable("plant.y", realObj(0));
  b.influence("my", INFL_STATIC, m, y, realObj(2), realObj(0));
  b.measure(m);
  s_runtime* rt = b.build();
  vk_evalInfluCoefs(rt, 1);
  set(m->mesVal, "4");
  vk_updateDico(rt);
  vk_compInitVar(rt, y);
  EXPECT_EQ(text(m->oldVal), "4");
  EXPECT_EQ(m->deter, 1);
  EXPECT_EQ(text(m->histo[0]), "0");
  EXPECT_EQ(text(y->oldVal), "8");
  EXPECT_EQ(text(y->histo[0]), "8");
}

// A delayed static influence closes a loop, round to the variable itself
// (x -S-> x, delay 2) or through another (x -S-> y, delay 1; y -S-> x): the
// initialisation follows only instantaneous causes and ends, a delayed
// cause giving its present value.
TEST_F(StepTest, DelayedLoopsEndTheInitialisation) {
  RecordBuilder b("plant");
  s_Variable* x = b.variable("plant.x", realObj(3));
  s_Variable* y = b.variable("plant.y", realObj(5));
  s_Variable* z = b.variable("plant.z", realObj(1));
  b.influence("xx", INFL_STATIC, x, x, realObj(2), realObj(0), 2, 2);
  b.influence("zy", INFL_STATIC, z, y, realObj(2), realObj(0), 1, 1);
  b.influence("yz", INFL_STATIC, y, z, realObj(3), realObj(0));
  b.untemporal(x);
  b.untemporal(z);
  s_runtime* rt = b.build();
  vk_evalInfluCoefs(rt, 1);
  vk_compInitVar(rt, x);
  EXPECT_EQ(text(x->oldVal), "6");
  EXPECT_EQ(x->deter, 1);
  vk_compInitVar(rt, z);
  EXPECT_EQ(text(z->oldVal), "6") << "y from z's present value 1, then z from y";
  EXPECT_EQ(y->deter, 1);
  EXPECT_EQ(text(y->oldVal), "2");
}

TEST_F(StepTest, FailedFirstValiditySpaceIsReportedOnce) {
  RecordBuilder b("plant");
  b.variable("plant.x", realObj(1));
  s_runtime* rt = b.build();
  // A global-constraint variable that no condition constrains: the first
  // validity space finds nothing to cover.
  s_GVar* g = static_cast<s_GVar*>(new_calloc(1, sizeof(s_GVar)));
  g->tgv = GV_AUXILIARY;
  g->ob = realObj(0);
  rt->ngv = 1;
  rt->vgv = static_cast<gVar*>(new_malloc(sizeof(gVar)));
  rt->vgv[0] = g;
  std::string out = captureStdout([&] { vk_initVars(rt); });
  EXPECT_EQ(out, "Error while splitting init state\n");
  EXPECT_EQ(rt->inited, 1);
}

// ---- Windows ------------------------------------------------------------------

TEST_F(StepTest, WindowsMoveByOneStep) {
  RecordBuilder b("plant");
  s_Variable* v = b.variable("plant.v", realObj(5), 3);
  s_Variable* one = b.variable("plant.one", realObj(9), 1);
  s_Variable* none = b.variable("plant.none", realObj(1), 0);
  b.measure(v);
  b.build();
  set(v->histo[0], "1");
  set(v->histo[1], "2");
  set(v->histo[2], "3");
  vk_pushHisto(v);
  EXPECT_EQ(text(v->histo[0]) + " " + text(v->histo[1]) + " " + text(v->histo[2]), "5 1 2");
  vk_pushHisto(one);
  EXPECT_EQ(text(one->histo[0]), "9");
  vk_pushHisto(none);
  vk_fillHisto(none);
  vk_pushHistoMes(none);  // no window: nothing to touch

  // Both current alarms set: only the low one is recorded; an older cell
  // with both entries set passes on only the low one.
  set(v->mesVal, "50");
  v->histoLowAlrm[0] = 1;
  v->histoHighAlrm[0] = 1;
  v->lowalarm = 2;
  v->highalarm = 1;
  vk_pushHistoMes(v);
  EXPECT_EQ(text(v->histoMes[0]), "50");
  EXPECT_EQ(v->histoLowAlrm[0], 1);
  EXPECT_EQ(v->histoHighAlrm[0], 0);
  EXPECT_EQ(v->histoLowAlrm[1], 1);
  EXPECT_EQ(v->histoHighAlrm[1], 0);

  vk_fillHistoMes(v);
  for (long k = 0; k < 3; ++k) {
    EXPECT_EQ(text(v->histoMes[k]), "50");
    EXPECT_EQ(v->histoLowAlrm[k] + v->histoHighAlrm[k], 0);
  }
}

TEST_F(StepTest, ConditionHistoryMovesOnEveryEvaluation) {
  RecordBuilder b("plant");
  s_Variable* x = b.variable("plant.x", realObj(5));
  s_Variable* y = b.variable("plant.y", realObj(0));
  s_Condition* c = b.comparison(x, REL_GT, 3);
  s_Influence* i = b.influence("xy", INFL_STATIC, x, y, realObj(1), realObj(0), 0, 0, c, 3);
  s_Influence* bare = b.influence("xy2", INFL_STATIC, x, y, realObj(1), realObj(0), 0, 0, nullptr, 0);
  s_runtime* rt = b.build();
  EXPECT_EQ(vk_pushCond(i, rt), 1);
  set(x->oldVal, "1");
  EXPECT_EQ(vk_pushCond(i, rt), 0);
  EXPECT_EQ(c->val, 0);
  vk_pushExternCond(i, BV_TRUE);
  EXPECT_EQ(c->val, 1);
  EXPECT_EQ(std::to_string(i->act_cond_array[0]) + std::to_string(i->act_cond_array[1]) +
                std::to_string(i->act_cond_array[2]),
            "101");
  // Without condition the influence is always active; a history of length
  // 0 is never written.
  EXPECT_EQ(vk_pushCond(bare, rt), 1);
}

// Computed again in the middle of a run (after a mapping), a static node
// takes each conditioned influence as its condition reads the record's
// present conditions (the discrete state its step reached), whatever the
// step recorded: that truth replaces the step's entry of the history,
// which does not move. Every value window stays as the steps wrote it.
TEST_F(StepTest, MidRunValuesFollowThePresentConditions) {
  const struct {
    const char* name;
    const char* mode;  // the mode variable's value: > 0 turns k -> z on
    boolVal recorded;  // what the step recorded for the influence
    const char* z;
    const char* history;
  } cases[] = {{"turned on since the step", "1", BV_FALSE, "5", "101"},
               {"turned off since the step", "-1", BV_TRUE, "2", "001"},
               {"as the step recorded", "1", BV_TRUE, "5", "101"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuilder b("plant");
    s_Variable* md = b.variable("plant.md", obj(c.mode));
    s_Variable* z = b.variable("plant.z", realObj(0));
    s_Variable* j = b.parameter("plant.j", realObj(2));
    s_Variable* k = b.parameter("plant.k", realObj(3));
    s_Condition* on = b.comparison(md, REL_GT, 0);
    b.influence("jz", INFL_STATIC, j, z, realObj(1), realObj(0));
    s_Influence* kz = b.influence("kz", INFL_STATIC, k, z, realObj(1), realObj(0), 0, 0, on, 3);
    b.untemporal(z);
    s_runtime* rt = b.build();
    vk_evalInfluCoefs(rt, 1);
    kz->act_cond_array[0] = c.recorded;
    kz->act_cond_array[1] = BV_FALSE;
    kz->act_cond_array[2] = BV_TRUE;
    z->deter = 0;
    std::vector<std::string> window;
    for (long n = 0; n < z->histoLn; ++n) window.push_back(text(z->histo[n]));
    vk_compStepVar(rt, z);
    EXPECT_EQ(text(z->oldVal), c.z);
    EXPECT_EQ(z->deter, 1);
    EXPECT_EQ(std::to_string(kz->act_cond_array[0]) + std::to_string(kz->act_cond_array[1]) +
                  std::to_string(kz->act_cond_array[2]),
              c.history);
    for (long n = 0; n < z->histoLn; ++n) EXPECT_EQ(text(z->histo[n]), window[static_cast<size_t>(n)]) << n;
  }
}

// ---- Delayed causes -------------------------------------------------------------

// Cause c: newVal 1000 (its value at t), oldVal 100 (t - 1), histo 10, 20,
// 30, 40 (t - 2 ...); measured variant: mesVal 7, histoMes 70, 80, 90, 95.
struct DelayCase {
  const char* what;
  influType it;
  long delinf, delsup;
  bool measured;
  long lowalarm;       // the cause's current alarm
  long cellAlarm;      // low alarm of its measured cell 0
  const char* tmp2;
  const char* tmp5;    // second order only
};

TEST_F(StepTest, DelayedCausesReadTheirCells) {
  const DelayCase cases[] = {
      {"static without delay: this step's value", INFL_STATIC, 0, 0, false, 0, 0, "1000", ""},
      {"static delay 1: oldVal", INFL_STATIC, 1, 1, false, 0, 0, "100", ""},
      {"static delay 2: histo[0]", INFL_STATIC, 2, 2, false, 0, 0, "10", ""},
      {"static delay [1, 2]: histo[0] and oldVal", INFL_STATIC, 1, 2, false, 0, 0, "[10, 100]", ""},
      {"dynamic without delay: oldVal", INFL_DYNAMIC, 0, 0, false, 0, 0, "100", ""},
      {"dynamic delay 1: histo[0]", INFL_DYNAMIC, 1, 1, false, 0, 0, "10", ""},
      {"dynamic delay 3: histo[2]", INFL_DYNAMIC, 3, 3, false, 0, 0, "30", ""},
      {"dynamic delay [1, 3]: histo[0..2]", INFL_DYNAMIC, 1, 3, false, 0, 0, "[10, 30]", ""},
      {"second order without delay", INFL_DYNAMIC2, 0, 0, false, 0, 0, "100", "10"},
      {"second order delay 1", INFL_DYNAMIC2, 1, 1, false, 0, 0, "10", "20"},
      {"measured, static without delay: the measure", INFL_STATIC, 0, 0, true, 0, 0, "7", ""},
      {"measured in alarm, static: the prediction", INFL_STATIC, 0, 0, true, 1, 0, "1000", ""},
      {"measured, dynamic without delay", INFL_DYNAMIC, 0, 0, true, 0, 0, "7", ""},
      {"measured, delay 1: histoMes[0]", INFL_DYNAMIC, 1, 1, true, 0, 0, "70", ""},
      {"measured cell in alarm: histo[0]", INFL_DYNAMIC, 1, 1, true, 0, 1, "10", ""},
      {"measured, second order delay 1", INFL_DYNAMIC2, 1, 1, true, 0, 0, "70", "80"},
      {"measured, second order without delay", INFL_DYNAMIC2, 0, 0, true, 0, 0, "7", "70"},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuilder b("plant");
    s_Variable* cause = b.variable("plant.c", realObj(100), 4);
    s_Variable* effect = b.variable("plant.e", realObj(0));
    s_Influence* i = b.influence("ce", c.it, cause, effect, realObj(1), realObj(1), c.delinf, c.delsup);
    if (c.measured) b.measure(cause);
    s_runtime* rt = b.build();
    set(cause->newVal, "1000");
    const char* past[] = {"10", "20", "30", "40"};
    const char* measures[] = {"70", "80", "90", "95"};
    for (int k = 0; k < 4; ++k) {
      set(cause->histo[k], past[k]);
      set(cause->histoMes[k], measures[k]);
    }
    if (c.measured) set(cause->mesVal, "7");
    cause->lowalarm = c.lowalarm;
    cause->histoLowAlrm[0] = c.cellAlarm;
    vk_loadCauseValue(rt, i);
    EXPECT_EQ(text(TMP2), c.tmp2);
    if (c.it == INFL_DYNAMIC2) {
      EXPECT_EQ(text(TMP5), c.tmp5);
    }
  }
}

// A parameter has no window: a static influence without delay, and any
// delay, read its value.
TEST_F(StepTest, ConstantCausesReadTheirValue) {
  RecordBuilder b("plant");
  s_Variable* k = b.parameter("plant.k", realObj(3));
  s_Variable* e = b.variable("plant.e", realObj(0));
  s_Influence* now = b.influence("k0", INFL_STATIC, k, e, realObj(1), realObj(0));
  s_Influence* late = b.influence("k2", INFL_DYNAMIC, k, e, realObj(1), realObj(1), 1, 2);
  s_runtime* rt = b.build();
  vk_loadCauseValue(rt, now);
  EXPECT_EQ(text(TMP2), "3");
  vk_loadCauseValue(rt, late);
  EXPECT_EQ(text(TMP2), "3");
}

// ---- Nodes ----------------------------------------------------------------------

TEST_F(StepTest, IntegralNode) {
  RecordBuilder b("plant", 0.5);
  s_Variable* u = b.variable("plant.u", realObj(1));
  s_Variable* x = b.variable("plant.x", realObj(10));
  b.influence("ux", INFL_INTEGRAL, u, x, realObj(4), realObj(0));
  b.measure(x);
  s_runtime* rt = b.build();
  vk_evalInfluCoefs(rt, rt->ts);
  EXPECT_EQ(text(rt->infl[0]->b), "2");
  set(x->mesVal, "20");
  x->lowalarm = 1;  // measure in alarm: from its own prediction
  vk_updateVariable(rt, x);
  EXPECT_EQ(text(x->newVal), "12");
  x->lowalarm = 0;  // an agreeing measure is the starting point
  vk_updateVariable(rt, x);
  EXPECT_EQ(text(x->newVal), "22");
}

TEST_F(StepTest, InactiveInfluencesAddNothingButMoveTheirHistory) {
  RecordBuilder b("plant");
  s_Variable* u = b.variable("plant.u", realObj(10));
  s_Variable* v = b.variable("plant.v", realObj(4));
  s_Variable* x = b.variable("plant.x", realObj(2));
  s_Condition* never = b.comparison(u, REL_LT, 0);
  s_Condition* alsoNever = b.comparison(v, REL_LT, 0);
  s_Influence* ux = b.influence("ux", INFL_DYNAMIC, u, x, realObj(1), realObj(1), 0, 0, never, 2);
  s_Influence* vx = b.influence("vx", INFL_DYNAMIC, v, x, realObj(1), realObj(1));
  set(ux->a, "0.5");
  set(vx->a, "0.5");
  s_runtime* rt = b.build();
  vk_updateVariable(rt, x);
  EXPECT_EQ(text(x->newVal), "3");  // 0.5 * 4 + 0.5 * 2
  EXPECT_EQ(ux->act_cond_array[0], BV_FALSE);

  // Every cause inactive: x(t) = a * X0.
  vx->cd = alsoNever;
  vk_updateVariable(rt, x);
  EXPECT_EQ(text(x->newVal), "1");
}

// x(t) = 2 x(t-1) - x(t-2) + 1 with a cause held at 1: the double integrator
// (infinite damping, gain 1, time step 1).
TEST_F(StepTest, SecondOrderRecurrence) {
  RecordBuilder b("plant");
  s_Variable* u = b.variable("plant.u", realObj(1));
  s_Variable* x = b.variable("plant.x", realObj(0));
  s_Influence* i = b.influence("ux", INFL_DYNAMIC2, u, x, realObj(1), realObj(0));
  i->xi = realObj(DBL_MAX);
  i->w = realObj(1);
  b.input(u);
  b.temporal(x);
  s_runtime* rt = b.build();
  captureStdout([&] { vk_evalInfluCoefs(rt, 1); });
  ASSERT_EQ(text(i->a) + " " + text(i->a2) + " " + text(i->b) + " " + text(i->b2), "2 -1 0.5 0.5");
  vk_fillHisto(u);
  vk_fillHisto(x);
  std::vector<std::string> xs;
  for (int t = 0; t < 4; ++t) {
    vk_doStepTempo(rt);
    vk_moveAllOld(rt);
    xs.push_back(text(x->oldVal));
  }
  EXPECT_EQ(xs, (std::vector<std::string>{"1", "3", "6", "10"}));
}

// Range coefficients are evaluated at their bounds and the results joined.
TEST_F(StepTest, SecondOrderWithUncertainCoefficients) {
  struct Case {
    const char *a, *a2, *b, *b2, *next;
  } cases[] = {
      // Corner sums of b and b2 (cause 1 at t-1 and t-2): 1, 1.5, 1.5, 2.
      {"2", "-1", "[0.5, 1]", "[0.5, 1]", "[2, 3]"},
      // a a range, a2 real: the recurrence at both bounds of a.
      {"[1, 2]", "-1", "0.5", "0.5", "[1, 2]"},
      // Both ranges with range b: every corner of a, a2 with every sum.
      {"[1, 2]", "[-1, 0]", "[0.5, 1]", "[0.5, 1]", "[1, 4]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.a2 + " " + c.b + " " + c.b2);
    RecordBuilder b("plant");
    s_Variable* u = b.variable("plant.u", realObj(1));
    s_Variable* x = b.variable("plant.x", realObj(1));  // X0 = 1, X1 = 1
    s_Influence* i = b.influence("ux", INFL_DYNAMIC2, u, x, realObj(1), realObj(0));
    set(i->a, c.a);
    set(i->a2, c.a2);
    set(i->b, c.b);
    set(i->b2, c.b2);
    s_runtime* rt = b.build();
    set(u->histo[0], "1");
    set(x->histo[0], "1");
    vk_updateVariable(rt, x);
    EXPECT_EQ(text(x->newVal), c.next);
  }
}

// Static nodes without delay see the values of this step: the untemporal
// part runs after the temporal one.
TEST_F(StepTest, StepOrderTemporalThenUntemporal) {
  RecordBuilder b("plant");
  s_Variable* u = b.variable("plant.u", realObj(10));
  s_Variable* x = b.variable("plant.x", realObj(0));
  s_Variable* y = b.variable("plant.y", realObj(0));
  s_Influence* ux = b.influence("ux", INFL_DYNAMIC, u, x, realObj(1), realObj(1));
  b.influence("xy", INFL_STATIC, x, y, obj("[2, 3]"), realObj(0));
  b.input(u);
  b.temporal(x);
  b.untemporal(y);
  s_runtime* rt = b.build();
  captureStdout([&] { vk_evalInfluCoefs(rt, 1); });
  set(ux->a, "0.5");
  vk_doStepTempo(rt);
  vk_doStepUntemp(rt);
  EXPECT_EQ(text(x->newVal), "5");
  EXPECT_EQ(text(y->newVal), "[10, 15]");
}

// ---- Making the new values current ------------------------------------------------

TEST_F(StepTest, MoveAllOldClipsToTheDomain) {
  RecordBuilder b("plant");
  s_Variable* u = b.variable("plant.u", realObj(1));
  s_Variable* in = b.variable("plant.in", realObj(0), 4, obj("[0, 10]"));
  s_Variable* out = b.variable("plant.out", realObj(0), 4, obj("[0, 10]"));
  s_Variable* src = b.variable("plant.src", realObj(3));
  s_Variable* k = b.parameter("plant.k", realObj(2));
  b.influence("u-in", INFL_STATIC, u, in, realObj(1), realObj(0));
  b.influence("u-out", INFL_STATIC, u, out, realObj(1), realObj(0));
  b.input(u);
  s_runtime* rt = b.build();
  set(u->newVal, "7");
  set(in->newVal, "[5, 15]");
  set(out->newVal, "20");
  set(in->oldVal, "4");
  vk_moveAllOld(rt);
  EXPECT_EQ(text(in->oldVal), "[5, 10]") << "narrowed to its domain";
  EXPECT_EQ(text(in->histo[0]), "4");
  EXPECT_EQ(text(out->oldVal), "20") << "wholly outside: kept unclipped";
  EXPECT_EQ(text(src->oldVal), "3") << "a variable without causes keeps its value";
  EXPECT_EQ(text(src->histo[0]), "3");
  EXPECT_EQ(src->deter, 1);
  EXPECT_EQ(text(u->oldVal), "1") << "inputs move with the cycle's own move";
  EXPECT_EQ(text(k->oldVal), "2");
  EXPECT_EQ(k->deter, 1);
}

// ---- Estimation by optimisation ------------------------------------------------

// A static node whose measure agrees: with the estimation on, the unmeasured
// cause is narrowed to what the measure allows, and so is the prediction.
TEST_F(StepTest, EstimationNarrowsAStaticNodeOnItsMeasure) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    resetHost();
    env_opti = on;
    RecordBuilder b("plant");
    s_Variable* x = b.variable("plant.x", obj("[1, 3]"));
    s_Variable* y = b.variable("plant.y", realObj(0));
    s_Influence* xy = b.influence("xy", INFL_STATIC, x, y, realObj(2), realObj(0));
    xy->inf_fct = true;
    b.measure(y);
    s_runtime* rt = b.build();
    vk_evalInfluCoefs(rt, 1);
    set(x->newVal, "[1, 3]");
    set(y->mesVal, "4");
    vk_updateVariable(rt, y);
    if (!on) {
      EXPECT_EQ(text(y->newVal), "[2, 6]");
      continue;
    }
    // (x - 1)^2 + (4 - 2x)^2 is least at 1.8, (x - 3)^2 + (4 - 2x)^2 at 2.2.
    ASSERT_EQ(x->newVal->type, OBJ_RANGE);
    EXPECT_NEAR(x->newVal->rng.inf, 1.8, 1e-3);
    EXPECT_NEAR(x->newVal->rng.sup, 2.2, 1e-3);
    ASSERT_EQ(y->newVal->type, OBJ_RANGE);
    EXPECT_NEAR(y->newVal->rng.inf, 3.6, 2e-3);
    EXPECT_NEAR(y->newVal->rng.sup, 4.4, 2e-3);
  }
  env_opti = false;
}

// Dynamic influences given without a transfer function (first order, and
// second order by damping and pulse) have nothing to estimate: with the
// estimation on, the step gives what it gives with it off.
TEST_F(StepTest, EstimationSkippedWithoutTransferFunction) {
  for (influType it : {INFL_DYNAMIC, INFL_DYNAMIC2}) {
    SCOPED_TRACE(it);
    std::vector<std::string> results;
    for (bool on : {false, true}) {
      resetHost();
      env_opti = on;
      RecordBuilder b("plant");
      s_Variable* u = b.variable("plant.u", obj("[9, 11]"));
      s_Variable* x = b.variable("plant.x", realObj(1));
      s_Influence* i = b.influence("ux", it, u, x, realObj(1), realObj(1));
      i->inf_fct = true;
      if (it == INFL_DYNAMIC) {
        set(i->a, "[0.5, 0.8]");
      } else {
        i->xi = realObj(0.5);
        i->w = realObj(1);
        set(i->a, "2");
        set(i->a2, "-1");
        set(i->b, "[0.5, 1]");
        set(i->b2, "[0.5, 1]");
      }
      b.measure(x);
      s_runtime* rt = b.build();
      set(x->mesVal, "5");
      set(u->histo[0], "10");
      vk_updateVariable(rt, x);
      results.push_back(text(x->newVal));
    }
    EXPECT_EQ(results[0], results[1]);
  }
  env_opti = false;
}

}  // namespace

// A small record prepared by vesk_initialize and stepped by the cycles, the
// way the hybrid cycle and a stand-alone host drive it, with the host's
// globals and callbacks stood in for (cycle_host.h).
//
//   u (input) -D "ux", gain [1, 1.2], a = 0.5-> x (measured, displayed)
//   x -S "xy", gain 2, no delay-> y (displayed)
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "cycle_host.h"
#include "interval_text.h"
#include "step_record.h"
#include "tirva_globals.h"
#include "vk_cycle.h"
#include "vk_init.h"

namespace {

std::string text(const s_Objet* o) { return formatObjet(*o); }

struct Plant {
  s_runtime* rt;
  s_Variable* u;
  s_Variable* x;
  s_Variable* y;
};

// tRep = 3 / ln 2 gives a = exp(-3 T / tRep) = 0.5 with T = 1.
Plant makePlant() {
  RecordBuilder b("plant");
  s_Variable* u = b.variable("plant.u", realObj(0));
  s_Variable* x = b.variable("plant.x", realObj(0));
  s_Variable* y = b.variable("plant.y", realObj(0));
  b.influence("ux", INFL_DYNAMIC, u, x, rangeObj(1, 1.2, true, true), realObj(3 / std::log(2.0)));
  b.influence("xy", INFL_STATIC, x, y, realObj(2), realObj(0));
  b.input(u);
  b.measure(x);
  b.display(x);
  b.display(y);
  b.temporal(x);
  b.untemporal(y);
  return Plant{b.build(), u, x, y};
}

class CycleTest : public ::testing::Test {
 protected:
  void SetUp() override { resetHost(); }

  // Prepares the record with the first input 10 and the first measure m0.
  void initialize(Plant& p, double m0, long global = 0, long window = 0) {
    setInputs({10});
    setMeasures({m0});
    stderrText = captureStderr([&] { vesk_initialize(p.rt, global, 0.01, ::diagOut, window); });
  }

  // One hybrid step: the cycle, then the measure check that the hybrid
  // cycle makes itself.
  long hybridStep(Plant& p, double measure, long mode, long threshold) {
    setInputs({10});
    setMeasures({measure});
    long r = vesk_doCycle2(p.rt, mode, threshold);
    if (mode >= 2) {
      vk_checkMs(p.rt, threshold);
      vk_yieldAlarms(p.rt);
    }
    return r;
  }

  std::string displays(const Plant& p) {
    std::string s;
    for (long i = 0; i < p.rt->ndisp; ++i)
      s += std::to_string(p.rt->dispinfval[i]) + "/" + std::to_string(p.rt->dispsupval[i]) + " ";
    return s;
  }

  std::string stderrText;
};

TEST_F(CycleTest, InitializePreparesTheRecord) {
  Plant p = makePlant();
  initialize(p, 4, 1);
  EXPECT_EQ(stderrText, "global: 1\n");
  EXPECT_EQ(p.rt->inited, 1);
  EXPECT_EQ(p.rt->runGC, 1);
  EXPECT_DOUBLE_EQ(p.rt->prec, 0.01);
  EXPECT_EQ(text(p.rt->infl[0]->a), "0.5");
  EXPECT_EQ(text(p.u->oldVal), "10");
  EXPECT_EQ(text(p.x->oldVal), "4") << "a measured variable starts from its measure";
  EXPECT_EQ(text(p.y->oldVal), "8");
  EXPECT_EQ(p.rt->inval, inps);
  EXPECT_EQ(p.rt->mesval, meas);
  for (long k = 0; k < p.x->histoLn; ++k) {
    EXPECT_EQ(text(p.x->histo[k]), "4");
    EXPECT_EQ(text(p.x->histoMes[k]), "4");
    EXPECT_EQ(text(p.u->histo[k]), "10");
  }
  EXPECT_EQ(displays(p), "4.000000/4.000000 8.000000/8.000000 ");
  ASSERT_EQ(host.alarms.size(), 1u);
  EXPECT_EQ(host.alarms[0].low, std::vector<long>{0});
  EXPECT_EQ(p.rt->diagOut, ::diagOut);
}

// The first check waits for a second deviation: an initialisation that
// the first measure contradicts raises an alarm, not a misbehaviour.
TEST_F(CycleTest, FirstCheckUsesThresholdTwo) {
  Plant p = makePlant();
  s_InitVar* iv = static_cast<s_InitVar*>(new_malloc(sizeof(s_InitVar)));
  iv->var = p.x;
  iv->val = realObj(5);
  p.rt->nit = 1;
  p.rt->iv = static_cast<initVar*>(new_malloc(sizeof(initVar)));
  p.rt->iv[0] = iv;
  initialize(p, 9);
  EXPECT_EQ(text(p.x->oldVal), "5");
  EXPECT_EQ(p.x->highalarm, 1);
  EXPECT_EQ(p.x->highmisb + p.x->misb, 0);
  EXPECT_EQ(host.alarms.back().high, std::vector<long>{1});
}

// Predictions against hand-computed intervals, then a measure that leaves
// its prediction: an alarm at once, the misbehaviour at the threshold (2).
TEST_F(CycleTest, HybridStepsPredictAndRaiseAlarms) {
  Plant p = makePlant();
  initialize(p, 4);

  // x = 0.5 * 10 * [1, 1.2] + 0.5 * 4 (its agreeing measure); y reads the
  // agreeing measure of x of this step: 2 * 7.5.
  EXPECT_EQ(hybridStep(p, 7.5, 2, 2), 0);
  EXPECT_EQ(text(p.x->oldVal), "[7, 8]");
  EXPECT_EQ(text(p.y->oldVal), "15");
  EXPECT_EQ(displays(p), "7.000000/8.000000 15.000000/15.000000 ");
  EXPECT_EQ(p.x->highalarm + p.x->lowalarm, 0);

  // From the measure 7.5: [8.75, 9.75]; the measure 20 is not checked yet
  // when y reads it.
  hybridStep(p, 20, 2, 2);
  EXPECT_EQ(text(p.x->oldVal), "[8.75, 9.75]");
  EXPECT_EQ(text(p.y->oldVal), "40");
  EXPECT_EQ(p.x->highalarm, 1);
  EXPECT_EQ(p.x->misb, 0);

  // In alarm, x is no longer anchored on its measure: from [8.75, 9.75],
  // and y reads the prediction of x.
  hybridStep(p, 20, 2, 2);
  EXPECT_EQ(text(p.x->oldVal), "[9.375, 10.875]");
  EXPECT_EQ(text(p.y->oldVal), "[18.75, 21.75]");
  EXPECT_EQ(p.x->highmisb, 1);
  EXPECT_EQ(p.x->misb, 1);
  const AlarmReport& last = host.alarms.back();
  EXPECT_EQ(last.high, std::vector<long>{2});
  EXPECT_EQ(last.highmisb, std::vector<long>{1});
  EXPECT_EQ(p.x->histoHighAlrm[0], 1) << "the measure window keeps the alarm";
  EXPECT_EQ(text(p.x->histoMes[0]), "20");
}

// With the threshold 0 the deviating measure is misbehaving at once, and it
// is not read in place of the prediction at the next step either.
TEST_F(CycleTest, ThresholdZeroNeverTrustsADeviatingMeasure) {
  Plant p = makePlant();
  initialize(p, 4);
  hybridStep(p, 7.5, 2, 0);
  hybridStep(p, 20, 2, 0);
  EXPECT_EQ(p.x->misb, 1);
  EXPECT_EQ(p.x->highalarm, 1);
  hybridStep(p, 20, 2, 0);
  EXPECT_EQ(text(p.x->oldVal), "[9.375, 10.875]") << "not from the measure 20: [15, 16]";
}

// Simulation modes put every measure in alarm first, so predictions run
// free; mode 1 then replaces each measured prediction by its measure, after
// the step's displays show the prediction.
TEST_F(CycleTest, ModesDecideWhetherMeasuresAnchorPredictions) {
  struct Case {
    long mode;
    const char* x;
    const char* y;
    const char* shown;
  } cases[] = {
      {0, "[8.5, 10]", "[17, 20]", "8.500000/10.000000 17.000000/20.000000 "},
      {1, "20", "[17, 20]", "8.500000/10.000000 17.000000/20.000000 "},
      {2, "[8.75, 9.75]", "40", "8.750000/9.750000 40.000000/40.000000 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    resetHost();
    Plant p = makePlant();
    initialize(p, 4);
    hybridStep(p, 7.5, 2, 2);
    EXPECT_EQ(hybridStep(p, 20, c.mode, 0), 0);
    EXPECT_EQ(text(p.x->oldVal), c.x);
    EXPECT_EQ(text(p.y->oldVal), c.y);
    EXPECT_EQ(displays(p), c.shown);
  }
}

TEST_F(CycleTest, NoActiveInfluenceGivesMinusOne) {
  Plant p = makePlant();
  initialize(p, 4);
  EXPECT_EQ(hybridStep(p, 7.5, 0, 0), 0);
  // Every influence conditioned, every condition false.
  s_Condition* never = mkCond();
  setCondType(never, COND_CONSTANT);
  setCondCTE(never, 0);
  p.rt->infl[0]->cd = never;
  p.rt->infl[1]->cd = never;
  EXPECT_EQ(hybridStep(p, 7.5, 0, 0), -1);
  EXPECT_EQ(p.rt->condout[0] + p.rt->condout[1], 0);

  RecordBuilder b("empty");
  b.variable("empty.v", realObj(1));
  s_runtime* none = b.build();
  EXPECT_EQ(vesk_doCycle2(none, 0, 0), -1);
}

TEST_F(CycleTest, MissingValuesAreCountedAsFailures) {
  Plant p = makePlant();
  initialize(p, 4);
  inps = nullptr;
  meas = nullptr;
  long r = 0;
  std::string err = captureStderr([&] { r = vesk_doCycle2(p.rt, 2, 2); });
  EXPECT_EQ(r, 2);
  EXPECT_EQ(err,
            "No input values for plant: the inputs were not read.\n"
            "No measure values for plant: the measures were not read.\n");
  EXPECT_EQ(text(p.x->mesVal), "4") << "the last measure stays";
}

// The record's diagnosis text: the shell's buffer is used as it is and
// never freed; another buffer is copied into one the record owns, which a
// later start replaces and frees.
TEST_F(CycleTest, DiagnosisBufferOwnership) {
  Plant p = makePlant();
  initialize(p, 4);
  EXPECT_EQ(p.rt->diagOut, ::diagOut);
  initialize(p, 4);  // the shell's buffer again: nothing freed
  EXPECT_EQ(p.rt->diagOut, ::diagOut);

  char local[16] = "[{ux,0,()}]";
  setInputs({10});
  setMeasures({4});
  captureStderr([&] { vesk_initialize(p.rt, 0, 0.01, local, 0); });
  ASSERT_NE(p.rt->diagOut, local);
  EXPECT_STREQ(p.rt->diagOut, "[{ux,0,()}]");
  std::strcpy(local, "changed");
  EXPECT_STREQ(p.rt->diagOut, "[{ux,0,()}]");

  initialize(p, 4);  // the owned copy goes, the shell's buffer comes back
  EXPECT_EQ(p.rt->diagOut, ::diagOut);

  EXPECT_EQ(vk_yieldDiags(p.rt), 1);
  p.rt->diagOut = nullptr;
  EXPECT_EQ(vk_yieldDiags(p.rt), 1);
  EXPECT_EQ(host.diagnoses, (std::vector<std::string>{"", ""}));
}

TEST_F(CycleTest, MisbehaviourWindowIsAllocatedPerRun) {
  Plant p = makePlant();
  initialize(p, 4, 0, 3);
  EXPECT_EQ(p.rt->cumTime, 3);
  ASSERT_NE(p.x->histoMisb, nullptr);
  EXPECT_EQ(p.x->histoMisb[0] + p.x->histoMisb[1] + p.x->histoMisb[2], 0);
  EXPECT_EQ(p.u->histoMisb, nullptr) << "only measured variables have one";
  p.x->histoMisb[2] = 1;
  initialize(p, 4, 0, 2);
  EXPECT_EQ(p.rt->cumTime, 2);
  EXPECT_EQ(p.x->histoMisb[0] + p.x->histoMisb[1], 0);
  initialize(p, 4, 0, 0);
  EXPECT_EQ(p.rt->cumTime, 2) << "no window asked: the record keeps its own";
}

// ---- Conditions exchanged with the host ----------------------------------------

TEST_F(CycleTest, ConditionsToAndFromTheHost) {
  Plant p = makePlant();
  s_Condition* c = mkCond();
  setCondType(c, COND_CONSTANT);
  setCondCTE(c, 1);
  p.rt->infl[1]->cd = c;
  c->val = 0;
  EXPECT_EQ(vk_yieldConds(p.rt), 1);
  EXPECT_EQ(std::to_string(p.rt->condout[0]) + std::to_string(p.rt->condout[1]), "10");

  struct Case {
    std::vector<long> given;
    int hostResult;
    long result;
    long truth;  // of the conditioned influence afterwards
  } cases[] = {
      {{0, 1}, 1, 1, 1},
      {{1, 0}, 1, 1, 0},   // the unconditioned influence stays active
      {{1, 7}, 1, 1, 1},   // any non-zero value is true
      {{1, 1}, 0, 0, 1},   // the host could not give values: nothing pushed
  };
  for (const Case& k : cases) {
    host.conds = k.given;
    host.condsResult = k.hostResult;
    c->val = 1;
    EXPECT_EQ(vk_enterConds(p.rt), k.result);
    EXPECT_EQ(c->val, k.truth);
    EXPECT_EQ(p.rt->infl[1]->act_cond_array[0], k.truth);
  }
  // With every influence conditioned and every value false: 2.
  p.rt->infl[0]->cd = c;
  host.conds = {0, 0};
  host.condsResult = 1;
  EXPECT_EQ(vk_enterConds(p.rt), 2);
  RecordBuilder b("empty");
  s_runtime* none = b.build();
  EXPECT_EQ(vk_enterConds(none), 2);
  EXPECT_EQ(vk_yieldConds(none), 2);
}

TEST_F(CycleTest, MeasuresAndInputsOfAStep) {
  Plant p = makePlant();
  initialize(p, 4);
  setMeasures({6});
  EXPECT_EQ(vk_enterMeasuresOld(p.rt), 1);
  EXPECT_EQ(text(p.x->oldVal), "6");
  EXPECT_EQ(text(p.x->mesVal), "4");
  EXPECT_EQ(text(p.x->histoMes[0]), "4");
  setInputs({12});
  EXPECT_EQ(vk_enterInputs(p.rt), 1);
  EXPECT_EQ(text(p.u->newVal) + " " + text(p.u->oldVal), "12 10");
  EXPECT_EQ(vk_moveInputs(p.rt), 1);
  EXPECT_EQ(text(p.u->oldVal) + " " + text(p.u->histo[0]), "12 10");
}

TEST_F(CycleTest, MisbehavioursFromTheHost) {
  Plant p = makePlant();
  host.misbs = {5};
  EXPECT_EQ(vk_enterMisbs(p.rt), 1);
  EXPECT_EQ(p.x->misb, 1);
  host.misbs = {0};
  host.misbsResult = 0;
  EXPECT_EQ(vk_enterMisbs(p.rt), 0);
  EXPECT_EQ(p.x->misb, 0);
}

// ---- The stand-alone cycle ----------------------------------------------------------

// The same run as the hybrid one, the cycle checking the measures itself
// (every record of the split set once, even when the host left the set
// filled from the previous cycle).
TEST_F(CycleTest, StandAloneCycleChecksEveryRecordOnce) {
  Plant p = makePlant();
  initialize(p, 4);
  const double measures[] = {7.5, 20, 20};
  std::vector<long> highs;
  for (double m : measures) {
    setInputs({10});
    setMeasures({m});
    EXPECT_EQ(vesk_doCycle(p.rt, 2, 2), 0);
    highs.push_back(host.alarms.back().high[0]);
  }
  EXPECT_EQ(highs, (std::vector<long>{0, 1, 2}));
  EXPECT_EQ(text(p.x->oldVal), "[9.375, 10.875]");
  EXPECT_EQ(p.x->misb, 1);
  EXPECT_EQ(displays(p), "9.375000/10.875000 18.750000/21.750000 ");
  EXPECT_EQ(nrt->size(), 3u);
}

// Isolation from the misbehaviours and conditions that the host gives
// (modes 6 to 8), and after a detection cycle (modes 3 to 5): the text goes
// to the host, written in a buffer of the record's own, the shell's staying
// as it was.
TEST_F(CycleTest, IsolationSendsTheCandidatesToTheHost) {
  Plant p = makePlant();
  initialize(p, 4);
  std::strcpy(::diagOut, "shell");
  host.misbs = {1};
  host.conds = {1, 1};
  EXPECT_EQ(vesk_doCycle(p.rt, 6, 0), 0);
  EXPECT_EQ(host.diagnoses, std::vector<std::string>{"[{ux,0,()}]"});
  EXPECT_NE(p.rt->diagOut, ::diagOut);
  EXPECT_STREQ(::diagOut, "shell");
  EXPECT_EQ(text(p.x->oldVal), "4") << "no simulation in these modes";

  // A detection cycle whose measure deviates (threshold 1): the candidates
  // of x; the same from the hybrid side's entry point.
  host.diagnoses.clear();
  setInputs({10});
  setMeasures({30});
  EXPECT_EQ(vesk_doCycle(p.rt, 3, 1), 0);
  EXPECT_EQ(p.x->misb, 1);
  vk_detectAndIsolate(p.rt, 3, 0);
  vk_detectAndIsolate(p.rt, 2, 0);  // no isolation asked
  EXPECT_EQ(host.diagnoses, (std::vector<std::string>{"[{ux,0,()}]", "[{ux,0,()}]"}));
  vesk_close(p.rt);

  // Every condition false: nothing to isolate.
  s_Condition* never = mkCond();
  setCondType(never, COND_CONSTANT);
  p.rt->infl[0]->cd = never;
  p.rt->infl[1]->cd = never;
  host.conds = {0, 0};
  EXPECT_EQ(vesk_doCycle(p.rt, 7, 0), -1);
  EXPECT_EQ(host.diagnoses.size(), 2u);
}

}  // namespace

// Measure checks: one measure against real and interval predictions with
// the relative precision, and the deviation counters over sequences of
// checks with their thresholds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cycle_host.h"
#include "interval_text.h"
#include "step_record.h"
#include "vk_cycle.h"

namespace {

struct Plant {
  s_runtime* rt;
  s_Variable* x;
};

Plant measuredPlant() {
  RecordBuilder b("plant");
  s_Variable* x = b.variable("plant.x", realObj(0));
  b.measure(x);
  s_runtime* rt = b.build();
  rt->prec = 0.01;
  return Plant{rt, x};
}

// The five alarm fields of a measured variable.
std::string counters(const s_Variable* v) {
  return "low " + std::to_string(v->lowalarm) + " high " + std::to_string(v->highalarm) +
         " misb " + std::to_string(v->lowmisb) + std::to_string(v->highmisb) +
         std::to_string(v->misb);
}

struct CheckCase {
  const char* prediction;
  double measure;
  const char* after;  // counters after one check with threshold 3, from low 0 high 1
};

TEST(MeasureCheck, OneMeasureAgainstItsPrediction) {
  const CheckCase cases[] = {
      {"100", 101.9, "low 0 high 0 misb 000"},  // r = 0.0094 < 0.01
      {"100", 102.1, "low 0 high 2 misb 000"},  // r = 0.0104: above
      {"100", 97.9, "low 1 high 1 misb 000"},   // below; the high count stays
      {"0", 0, "low 0 high 0 misb 000"},
      {"0", 1e-12, "low 0 high 2 misb 000"},    // r = 1 whatever the precision
      {"-5", -5.01, "low 0 high 0 misb 000"},
      {"[1, 2]", 2, "low 0 high 0 misb 000"},
      {"[1, 2]", 2.5, "low 0 high 2 misb 000"},
      {"[1, 2]", 0.5, "low 1 high 1 misb 000"},
      {"[1, 2[", 2, "low 0 high 1 misb 000"},   // on an open bound: nothing changes
      {"]1, 2]", 1, "low 0 high 1 misb 000"},
      {"[5, 5]", 5, "low 0 high 0 misb 000"},   // a closed point holds its value
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(std::string(c.prediction) + " against " + std::to_string(c.measure));
    Plant p = measuredPlant();
    *p.x->oldVal = parseObjet(c.prediction);
    p.x->mesVal->type = OBJ_REAL;
    p.x->mesVal->val = c.measure;
    p.x->highalarm = 1;
    EXPECT_EQ(vk_checkMs(p.rt, 3), 1);
    EXPECT_EQ(counters(p.x), c.after);
  }
}

// A sequence of checks: each letter is a measure above (H), below (L) or
// within (=) the prediction 10; the counters after the last one.
struct SequenceCase {
  long threshold;
  const char* measures;
  std::vector<std::string> after;
};

TEST(MeasureCheck, CountersAndMisbehaviourOverSequences) {
  const SequenceCase cases[] = {
      {3, "HHLH",
       {"low 0 high 1 misb 000", "low 0 high 2 misb 000", "low 1 high 2 misb 000",
        "low 1 high 3 misb 011"}},
      {3, "HH=H",
       {"low 0 high 1 misb 000", "low 0 high 2 misb 000", "low 0 high 0 misb 000",
        "low 0 high 1 misb 000"}},
      {3, "HHHH",
       {"low 0 high 1 misb 000", "low 0 high 2 misb 000", "low 0 high 3 misb 011",
        "low 0 high 3 misb 011"}},
      {1, "L", {"low 1 high 0 misb 101"}},
      // Threshold 0: misbehaving at the first deviation, and the counter
      // stays non-zero so the measure is never read in place of its
      // prediction.
      {0, "HL=", {"low 0 high 1 misb 011", "low 1 high 1 misb 111", "low 0 high 0 misb 000"}},
      {-2, "L", {"low 1 high 0 misb 101"}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.threshold) + " " + c.measures);
    Plant p = measuredPlant();
    *p.x->oldVal = parseObjet("10");
    std::vector<std::string> seen;
    for (const char* m = c.measures; *m != '\0'; ++m) {
      *p.x->mesVal = parseObjet(*m == 'H' ? "20" : *m == 'L' ? "5" : "10");
      vk_checkMs(p.rt, c.threshold);
      seen.push_back(counters(p.x));
    }
    EXPECT_EQ(seen, c.after);
  }
}

TEST(MeasureCheck, AlarmsAndResetOfEveryMeasure) {
  resetHost();
  RecordBuilder b("plant");
  s_Variable* x = b.variable("plant.x", realObj(1));
  s_Variable* y = b.variable("plant.y", rangeObj(1, 2, true, true));
  b.measure(x);
  b.measure(y);
  s_runtime* rt = b.build();
  x->mesVal->val = 3;
  y->mesVal->val = 4;
  vk_setAlarms(rt);
  EXPECT_EQ(x->lowalarm + y->lowalarm, 2);
  vk_resetMs(rt);
  EXPECT_EQ(formatObjet(*x->oldVal) + " " + formatObjet(*y->oldVal), "3 4");
  y->highmisb = 1;
  y->misb = 1;
  EXPECT_EQ(vk_yieldAlarms(rt), 1);
  ASSERT_EQ(host.alarms.size(), 1u);
  EXPECT_EQ(host.alarms[0].appli, "plant");
  EXPECT_EQ(host.alarms[0].low, (std::vector<long>{1, 1}));
  EXPECT_EQ(host.alarms[0].highmisb, (std::vector<long>{0, 1}));
  EXPECT_EQ(rt->misb[1], 1);
}

}  // namespace

// The callbacks of the continuous runtime: alarms, the diagnosis text, and
// the misbehaving measures and condition values read from the typed words.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "vesk-runt.h"
#include "vk_exec.h"

// The template record, which the generated application defines; here the
// small record of the fixture below.
s_runtime* tirva_rt = nullptr;

namespace {

// Two measures (tank.h, tank.q) and three influences, the first and the
// last with an activation condition.
class TypedWords : public testing::Test {
 protected:
  // calloc zeroes the record, so the fields not set below read as zero or null. The variables,
  // influences and pointer tables belong to the fixture, and the record just points at them.
  void SetUp() override {
    rt = static_cast<s_runtime*>(std::calloc(1, sizeof(s_runtime)));
    rt->nmes = 2;
    rt->mes = mes;
    for (int i = 0; i < 2; ++i) mes[i] = &vars[i];
    vars[0].nom = const_cast<char*>("tank.h");
    vars[1].nom = const_cast<char*>("tank.q");
    rt->nifl = 3;
    rt->infl = infl;
    for (int i = 0; i < 3; ++i) infl[i] = &influences[i];
    // Influences 0 and 2 share one condition, while influence 1 keeps the null cd of its
    // initializer, which is what marks it as having none.
    influences[0].cd = &cond;
    influences[2].cd = &cond;
    tirva_rt = rt;
  }
  // The globals are cleared before the record goes away, so a later test cannot reach freed memory
  // through tirva_rt. The tables need no free, as they are members of the fixture.
  void TearDown() override {
    tirva_rt = nullptr;
    tDiag = nullptr;
    std::free(rt);
  }
  s_runtime* rt = nullptr;
  s_Variable vars[2] = {};
  variable mes[2] = {};
  s_Influence influences[3] = {};
  influence infl[3] = {};
  s_Condition cond = {};
};

TEST_F(TypedWords, MisbehavingMeasuresUpToTheFirstNumber) {
  struct Case {
    const char* line;
    int result;
    std::vector<long> flags;
    const char* left;  // tDiag afterwards; null when no word is left
    const char* err;
  } cases[] = {
      {"tank.h", 1, {1, 0}, nullptr, ""},
      {"tank.q  tank.h 1 0", 1, {1, 1}, "1 0", ""},
      {"  0 1", 1, {0, 0}, "0 1", ""},
      {"", 1, {0, 0}, nullptr, ""},
      {"tank.x 1", 0, {0, 0}, nullptr, "Variable tank.x either is not measured or does not exist !\n"},
      {"tank.h tank", 0, {0, 0}, nullptr, "Variable tank either is not measured or does not exist !\n"},
  };
  for (const Case& c : cases) {
    tDiag = c.line;
    // The 7s show that the call itself writes the 0s, also for a line it refuses.
    std::vector<long> flags = {7, 7};
    int result = -1;
    std::string err = captureStderr([&] { result = vesk_getMisbs("tank", 2, flags.data()); });
    EXPECT_EQ(result, c.result) << c.line;
    EXPECT_EQ(flags, c.flags) << c.line;
    if (c.left == nullptr)
      EXPECT_EQ(tDiag, nullptr) << c.line;
    else
      EXPECT_STREQ(tDiag, c.left) << c.line;
    EXPECT_EQ(err, c.err) << c.line;
  }
}

// An influence without a condition gets 1 and uses up no word, so "1 0" fills {1, 1, 0}. Cells are
// filled in order and a failure keeps those already written: "1" ends as {1, 1, 7}.
TEST_F(TypedWords, ConditionValuesForTheConditionedInfluences) {
  struct Case {
    const char* line;  // null: no word at all
    int result;
    std::vector<long> values;  // every cell starts at 7
    const char* err;
  } cases[] = {
      {"1 0", 1, {1, 1, 0}, ""},
      {"0 1 extra", 1, {0, 1, 1}, ""},
      {"10 01", 1, {1, 1, 0}, ""},
      {"1", 0, {1, 1, 7}, "Not enough condition values !\n"},
      {nullptr, 0, {7, 7, 7}, "Not enough condition values !\n"},
      {"1 x", 0, {1, 1, 7}, "Wrong condition value !\n"},
      {"yes", 0, {7, 7, 7}, "Wrong condition value !\n"},
  };
  for (const Case& c : cases) {
    tDiag = c.line;
    std::vector<long> values = {7, 7, 7};
    int result = -1;
    std::string err = captureStderr([&] { result = vesk_getConds("tank", 3, values.data()); });
    EXPECT_EQ(result, c.result) << (c.line ? c.line : "(none)");
    EXPECT_EQ(values, c.values) << (c.line ? c.line : "(none)");
    EXPECT_EQ(err, c.err) << (c.line ? c.line : "(none)");
  }
}

// Both callbacks consume the same tDiag, so their order matters. The first takes tank.h and stops
// at 0; the second goes on from there, giving 0 to influence 0 and 1 to influence 2.
TEST_F(TypedWords, MeasuresThenConditionsFromOneLine) {
  tDiag = "tank.h 0 1";
  std::vector<long> flags(2), values(3);
  EXPECT_EQ(vesk_getMisbs("tank", 2, flags.data()), 1);
  EXPECT_EQ(vesk_getConds("tank", 3, values.data()), 1);
  EXPECT_EQ(flags, (std::vector<long>{1, 0}));
  EXPECT_EQ(values, (std::vector<long>{0, 1, 1}));
}

TEST(Callbacks, AlarmsAreAcceptedAndADiagnosisTextIsShownWhenNotEmpty) {
  long a[1] = {1};
  EXPECT_EQ(vesk_setAlarms("tank", 1, a, a, a, a), 1);
  EXPECT_EQ(captureStderr([] { EXPECT_EQ(vesk_sendDiagnosis("tank", ""), 1); }), "");
  EXPECT_EQ(captureStderr([] { EXPECT_EQ(vesk_sendDiagnosis("tank", nullptr), 1); }), "");
  EXPECT_EQ(captureStderr([] { EXPECT_EQ(vesk_sendDiagnosis("tank", "valve stuck"), 1); }),
            "Diagnostic Results:\nvalve stuck\n");
}

}  // namespace

// The first validity space of a record and the splits of later ones: which
// records end up in nrt, each with its narrowed value, its validity space,
// its condition truths and its bridge events.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "interval_text.h"
#include "tank_record.h"
#include "tirva_globals.h"
#include "vk_condition.h"
#include "vk_interval.h"

namespace {

class ValiditySplit : public testing::Test {
 protected:
  void SetUp() override {
    nrt = new std::multimap<long, s_runtime*>();
    rt_num = 10;
    m = makeTank();
  }
  void TearDown() override {
    delete nrt;
    nrt = nullptr;
  }

  // The records of nrt in key order.
  std::vector<s_runtime*> split() {
    std::vector<s_runtime*> out;
    for (const auto& e : *nrt) {
      EXPECT_EQ(e.first, e.second->num);
      out.push_back(e.second);
    }
    return out;
  }

  static std::string level(s_runtime* r) { return formatObjet(*vk_getVarDico(r, "tank.level")->oldVal); }
  static std::vector<long> valSpc(s_runtime* r) { return std::vector<long>(r->valSpc, r->valSpc + r->ncdc); }
  // The posted atoms, with their signs.
  static std::vector<std::string> events(s_runtime* r) {
    std::vector<std::string> out;
    if (r->bridgeEvents == nullptr) return out;
    for (const auto& e : *r->bridgeEvents) out.push_back((e.first ? "+" : "-") + e.second->id);
    return out;
  }
  // Truth of the regime conditions low, mid, high.
  static std::vector<long> truths(s_runtime* r) { return {r->condi[0]->val, r->condi[1]->val, r->condi[2]->val}; }

  // The first validity space, then the record's level moved to `value`.
  void initThenMove(const char* value) {
    ASSERT_EQ(vk_initValSpc(m.rt), 1);
    nrt->clear();
    *m.level->oldVal = parseObjet(value);
  }

  TankModel m;
};

TEST_F(ValiditySplit, FirstValiditySpace) {
  m.rt->valSpc[2] = 1;  // whatever the record held before
  m.rt->inac[0] = 1;
  EXPECT_EQ(vk_initValSpc(m.rt), 1);
  ASSERT_EQ(split(), std::vector<s_runtime*>{m.rt});
  EXPECT_EQ(valSpc(m.rt), (std::vector<long>{0, 1, 0}));
  EXPECT_EQ(std::vector<long>(m.rt->inac, m.rt->inac + 3), (std::vector<long>{0, 0, 0}));
  EXPECT_EQ(events(m.rt), std::vector<std::string>{"+tank.regime=mid"});
  EXPECT_EQ(truths(m.rt), (std::vector<long>{0, 1, 0}));
  EXPECT_EQ(level(m.rt), "[4.5, 5.5]");
  EXPECT_EQ(m.rt->dispinfval[0], 4.5);
  EXPECT_EQ(m.rt->dispsupval[0], 5.5);
}

TEST_F(ValiditySplit, RecordWithoutGlobalVariablesIsNotSplit) {
  m.rt->ngv = 0;
  EXPECT_EQ(vk_initValSpc(m.rt), 1);
  EXPECT_TRUE(nrt->empty());
  EXPECT_EQ(m.rt->bridgeEvents, nullptr);
}

TEST_F(ValiditySplit, AcrossAThresholdIntoTwoRecords) {
  initThenMove("[5, 8]");
  vk_splitValiditySpc(m.rt);
  std::vector<s_runtime*> rs = split();
  ASSERT_EQ(rs.size(), 2u);
  s_runtime* above = rs[1];
  EXPECT_EQ(rs[0], m.rt);
  EXPECT_EQ(above->num, 10);
  EXPECT_EQ(rt_num, 11);

  EXPECT_EQ(level(m.rt), "[5, 6]");
  EXPECT_EQ(formatObjet(*m.level->newVal), "[5, 6]");
  EXPECT_EQ(valSpc(m.rt), (std::vector<long>{0, 1, 0}));
  EXPECT_EQ(events(m.rt), std::vector<std::string>{"+tank.regime=mid"});
  EXPECT_EQ(truths(m.rt), (std::vector<long>{0, 1, 0}));
  EXPECT_EQ(m.rt->dispsupval[0], 6);

  EXPECT_EQ(level(above), "]6, 8]");
  EXPECT_EQ(valSpc(above), (std::vector<long>{0, 0, 1}));
  EXPECT_EQ(events(above), std::vector<std::string>{"+tank.regime=high"});
  EXPECT_EQ(truths(above), (std::vector<long>{0, 0, 1}));
  EXPECT_EQ(above->dispinfval[0], 6);
  EXPECT_EQ(above->dispsupval[0], 8);
  EXPECT_EQ(std::vector<long>(above->inac, above->inac + 3), (std::vector<long>{0, 0, 0}));
}

TEST_F(ValiditySplit, BothSidesGiveTwoCopiesBelowThenAbove) {
  initThenMove("[3, 8]");
  vk_splitValiditySpc(m.rt);
  std::vector<s_runtime*> rs = split();
  ASSERT_EQ(rs.size(), 3u);
  EXPECT_EQ(rs[0], m.rt);
  EXPECT_EQ(rs[1]->num, 10);
  EXPECT_EQ(rs[2]->num, 11);
  EXPECT_EQ(level(m.rt), "[4, 6]");
  EXPECT_EQ(level(rs[1]), "[3, 4[");
  EXPECT_EQ(level(rs[2]), "]6, 8]");
  EXPECT_EQ(valSpc(rs[1]), (std::vector<long>{1, 0, 0}));
  EXPECT_EQ(events(rs[1]), std::vector<std::string>{"+tank.regime=low"});
  EXPECT_EQ(valSpc(rs[2]), (std::vector<long>{0, 0, 1}));
  EXPECT_EQ(events(rs[2]), std::vector<std::string>{"+tank.regime=high"});
}

TEST_F(ValiditySplit, ASplitThatKeepsNoPartsNarrowsTheRecordAsOneThatDoes) {
  // A simulation without multi drops the parts at once: none is copied,
  // and the record is left as the split that copies them leaves it.
  initThenMove("[3, 8]");
  vk_splitKeepsParts(false);
  vk_splitValiditySpc(m.rt);
  vk_splitKeepsParts(true);
  ASSERT_EQ(split(), std::vector<s_runtime*>{m.rt});
  EXPECT_EQ(rt_num, 10);
  EXPECT_EQ(level(m.rt), "[4, 6]");
  EXPECT_EQ(formatObjet(*m.level->newVal), "[4, 6]");
  EXPECT_EQ(valSpc(m.rt), (std::vector<long>{0, 1, 0}));
  EXPECT_EQ(events(m.rt), std::vector<std::string>{"+tank.regime=mid"});
  EXPECT_EQ(truths(m.rt), (std::vector<long>{0, 1, 0}));
  EXPECT_FALSE(vk_splitPassedBound());
}

TEST_F(ValiditySplit, OneConditionPerDiscreteVariableThenFurtherSplits) {
  // low in force, level over [3, 8]: the part [4, 8] is covered by mid and
  // high, both of tank.regime: only mid enters; its copy then splits again.
  initThenMove("[3, 3.5]");
  vk_initValSpc(m.rt);
  nrt->clear();
  ASSERT_EQ(valSpc(m.rt), (std::vector<long>{1, 0, 0}));
  *m.level->oldVal = parseObjet("[3, 8]");
  vk_splitValiditySpc(m.rt);
  std::vector<s_runtime*> rs = split();
  ASSERT_EQ(rs.size(), 3u);
  EXPECT_EQ(level(rs[0]), "[3, 4[");
  EXPECT_EQ(level(rs[1]), "[4, 6]");
  EXPECT_EQ(valSpc(rs[1]), (std::vector<long>{0, 1, 0}));
  EXPECT_EQ(events(rs[1]), std::vector<std::string>{"+tank.regime=mid"});
  EXPECT_EQ(level(rs[2]), "]6, 8]");
  EXPECT_EQ(valSpc(rs[2]), (std::vector<long>{0, 0, 1}));
  EXPECT_EQ(events(rs[2]), std::vector<std::string>{"+tank.regime=high"});
  EXPECT_EQ(truths(rs[2]), (std::vector<long>{0, 0, 1}));
}

TEST_F(ValiditySplit, EmptyIntersectionReplacesTheCover) {
  initThenMove("[5, 8]");
  // high's solved value missed the narrowed value [4, 6[ of level.
  *m.gLevel->ob = parseObjet("[5, 8]");
  *TMP1 = parseObjet("[5, 6]");
  *TMP4 = parseObjet("]6, +oo[");
  m.rt->valSpc[2] = 1;
  vk_emptyIsecValSpc(m.rt, 2);
  EXPECT_EQ(formatObjet(*m.gLevel->ob), "[5, 6]");
  EXPECT_EQ(valSpc(m.rt), (std::vector<long>{0, 1, 0}));
  EXPECT_EQ(events(m.rt), std::vector<std::string>{"+tank.regime=mid"});
}

TEST_F(ValiditySplit, ContradictoryConstraintsKeepTheNarrowedValue) {
  // low and high both in force over [3, 8]: high meets nothing of what low
  // leaves, so low's part stands and high leaves the validity space.
  *m.level->oldVal = parseObjet("[3, 8]");
  m.rt->valSpc[0] = 1;
  m.rt->valSpc[2] = 1;
  vk_splitValiditySpc(m.rt);
  ASSERT_EQ(split(), std::vector<s_runtime*>{m.rt});
  EXPECT_EQ(level(m.rt), "[3, 4[");
  EXPECT_EQ(valSpc(m.rt), (std::vector<long>{1, 0, 0}));
  EXPECT_EQ(events(m.rt), std::vector<std::string>{"+tank.regime=low"});
}

TEST_F(ValiditySplit, DebuggingViews) {
  vk_initValSpc(m.rt);
  EXPECT_EQ(captureStdout([&] { viewValSpc(m.rt); }), "rt 0 valSpc => 4 6+0 ");
  m.rt->inac[1] = 1;
  EXPECT_EQ(captureStdout([&] { viewCcAgenda(m.rt); }),
            "Cc agenda:\n tank.level\n-1.79769e+308 4+0 -- 0\n"
            "tank.level\n4 6+0 -- 1\ntank.level\n6 1.79769e+308+0 -- 0\n\n");
  s_Objet cur = parseObjet("[3, 8]"), filtered = parseObjet("[4, 6]");
  EXPECT_EQ(captureStdout([&] { viewSplitState(m.gLevel, &cur, &filtered); }),
            "\t\t|variable: tank.level\n\t\t|current value: 3 8\n\t\t|filtered value: 4 6\n");
}

}  // namespace

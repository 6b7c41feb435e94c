// The condition histories against the enumeration of every simple path back
// from the measures: random small graphs with cycles, self-influences,
// several measures and inputs; loops of unmeasured variables entered at
// several points; and a long chain of stages that split and join again,
// whose number of paths doubles with each stage.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph_fixture.h"
#include "history_oracle.h"

namespace {

class ConditionHistories : public testing::Test {
 protected:
  void SetUp() override { resetContinuousModel(); }

  // The nodes of the influences added so far.
  static void buildNodes() {
    captureStderr([] { buildCGraph(dictionary); });
  }
};

std::string name(int i) { return "M.v" + std::to_string(i); }

TEST_F(ConditionHistories, RandomGraphsAgreeWithThePathEnumeration) {
  std::mt19937 random(20240611);
  // Only static or not counts here.
  const influType kinds[] = {INFL_D, INFL_I, INFL_S};
  const Val delays[] = {real(0), real(0.5), real(1), real(2.7), rng(1, 3, 1, 1), real(4)};
  for (int graph = 0; graph < 400; ++graph) {
    SCOPED_TRACE("graph " + std::to_string(graph));
    resetContinuousModel();
    int n = 2 + static_cast<int>(random() % 8);
    int measures = 1 + static_cast<int>(random() % 3);
    int inputs = static_cast<int>(random() % 2);
    int influences = static_cast<int>(random() % (3 * n)) + 1;
    captureStderr([&] {
      for (int i = 0; i < measures; ++i) declare(name(static_cast<int>(random() % n)).c_str(), INTER_MEASURE);
      // Inputs are the last variables, never effects.
      for (int i = 0; i < inputs; ++i) declare(name(n + i).c_str(), INTER_INPUT);
      for (int i = 0; i < influences; ++i) {
        std::string cause = name(static_cast<int>(random() % (n + inputs)));
        std::string effect = name(static_cast<int>(random() % n));
        addInfluence({cause.c_str(), kinds[random() % 3], effect.c_str(), delays[random() % 6], 1});
      }
    });
    buildNodes();
    for (double step : {1.0, 0.5}) {
      std::vector<long> want = history_oracle::enumerated(step);
      EXPECT_EQ(history_oracle::computed(step), want) << "time step " << step;
    }
  }
}

struct LoopCase {
  const char* what;
  std::vector<InflSpec> influences;
  std::vector<long> histories;  // in the order of the influences
};

TEST_F(ConditionHistories, LoopsOfUnmeasuredVariablesTakeTheirLongestSimplePath) {
  const LoopCase cases[] = {
      // m <- a, a <- b <- c <- a: the path m a b c ends where it would
      // come back to a.
      {"a loop behind a measure",
       {{"M.a", INFL_S, "M.m", real(1), 0},
        {"M.b", INFL_S, "M.a", real(1), 0},
        {"M.c", INFL_S, "M.b", real(2), 0},
        {"M.a", INFL_S, "M.c", real(3), 0}},
       {0, 1, 2, 4}},
      // The loop a b c entered at a (lag 1) and at c (lag 10): from c, the
      // path c a b gives a the lag 10 + 3 and b the lag 10 + 3 + 1.
      {"a loop entered at two points",
       {{"M.a", INFL_S, "M.m", real(1), 0},
        {"M.c", INFL_S, "M.m", real(10), 0},
        {"M.b", INFL_S, "M.a", real(1), 0},
        {"M.c", INFL_S, "M.b", real(2), 0},
        {"M.a", INFL_S, "M.c", real(3), 0}},
       {0, 0, 13, 14, 10}},
      // Influences into a loop's vertex, from outside or from the vertex
      // itself, take that vertex's longest lag.
      {"a loop with a cause behind it",
       {{"M.a", INFL_I, "M.m", real(0), 0},
        {"M.b", INFL_I, "M.a", real(0), 0},
        {"M.a", INFL_I, "M.b", real(0), 0},
        {"M.u", INFL_S, "M.b", real(5), 0},
        {"M.b", INFL_I, "M.b", real(0), 0}},
       {0, 1, 2, 2, 2}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.what);
    resetContinuousModel();
    captureStderr([&] {
      declare("M.m", INTER_MEASURE);
      for (const InflSpec& s : c.influences) addInfluence(s);
    });
    buildNodes();
    EXPECT_EQ(history_oracle::enumerated(1.0), c.histories);
    EXPECT_EQ(history_oracle::computed(1.0), c.histories);
  }
}

// v(i-1) -> a(i) -> v(i) with delays 1 and 1, v(i-1) -> b(i) -> v(i) with
// delays 2 and 1: 2^stages paths back from the measured v(stages), the
// longest adding 3 per stage.
void branchAndJoin(int stages) {
  captureStderr([stages] {
    declare(("M.v" + std::to_string(stages)).c_str(), INTER_MEASURE);
    for (int i = 1; i <= stages; ++i) {
      std::string prev = "M.v" + std::to_string(i - 1), v = "M.v" + std::to_string(i);
      std::string a = "M.a" + std::to_string(i), b = "M.b" + std::to_string(i);
      addInfluence({prev.c_str(), INFL_S, a.c_str(), real(1), 0}, a.c_str());
      addInfluence({prev.c_str(), INFL_S, b.c_str(), real(2), 0}, b.c_str());
      addInfluence({a.c_str(), INFL_S, v.c_str(), real(1), 0});
      addInfluence({b.c_str(), INFL_S, v.c_str(), real(1), 0});
    }
    addInfluence({"M.u", INFL_S, "M.v0", real(1), 0}, "into v0");
  });
}

TEST_F(ConditionHistories, BranchAndJoinChains) {
  branchAndJoin(6);
  buildNodes();
  EXPECT_EQ(history_oracle::computed(1.0), history_oracle::enumerated(1.0));

  // 2^60 paths: only a computation over the graph itself ends.
  resetContinuousModel();
  const int stages = 60;
  branchAndJoin(stages);
  buildNodes();
  history_oracle::computed(1.0);
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) {
    if (l->infl->rule == nullptr) continue;
    std::string rule = l->infl->rule;
    if (rule == "into v0") {
      EXPECT_EQ(l->infl->condHistoLn, 3 * stages);
    } else {
      // a(i) and b(i) both reach v(i) one step later.
      int i = std::stoi(rule.substr(3));
      EXPECT_EQ(l->infl->condHistoLn, 3 * (stages - i) + 1) << rule;
    }
  }
}

}  // namespace

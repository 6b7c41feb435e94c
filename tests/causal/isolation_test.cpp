// Fault isolation by hitting sets: conflict sets found through the causal
// graph, the candidates of the tree, the three isolation modes, and the
// release of everything an isolation builds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "isolation_record.h"
#include "vk_diagnosis.h"
#include "vk_isolation.h"
#include "vk_release.h"

namespace {

// The text of one isolation of rt in the given mode, prepared as the
// continuous cycle prepares it.
std::string isolate(s_runtime* rt, int mode) {
  vk_razDiagBuf(rt);
  EXPECT_EQ(faultIsolationSetup(rt, 1), 1);
  EXPECT_EQ(hittingSetDiagnosis(rt, mode), 1);
  EXPECT_EQ(rt->HSTree.count, 0) << "the tree outlived the isolation";
  EXPECT_EQ(rt->mbVA, nullptr);
  EXPECT_EQ(rt->okVA, nullptr);
  EXPECT_EQ(rt->sfVA, nullptr);
  EXPECT_EQ(rt->softConflictListvesk.count, 0);
  return rt->diagOut;
}

// "name@time" of each conflict of a set, in order.
std::vector<std::string> describe(const LISTVESK& set) {
  std::vector<std::string> out;
  for (ListNode* n = set.first; n != nullptr; n = n->next) {
    Conflict* c = static_cast<Conflict*>(n->elem);
    out.push_back(std::string(c->name) + "@" + std::to_string(c->time));
  }
  return out;
}

std::vector<std::string> conflictSetOf(s_runtime* rt, s_Variable* v) {
  LISTVESK set, visited;
  createEmpty(&set);
  createEmpty(&visited);
  EXPECT_EQ(findConflictsAux(rt, v, &set, &visited, 0, BV_TRUE), 1);
  std::vector<std::string> out = describe(set);
  liberateConflictSetWithName(&set);
  liberate(&visited);
  return out;
}

// One measure m with three static causes i1, i2, i3 from sources x1..x3.
struct ThreeCauses {
  TestRecord r;
  ThreeCauses() {
    s_Variable* m = r.variable("m");
    for (const char* n : {"1", "2", "3"}) r.influence(std::string("i") + n, r.variable(std::string("x") + n), m);
    r.measure(m, 0);
    r.build();
    setMisbehaving(r.rt, {"m"});
  }
};

// y -i2-> w; w -s1-> m1; w -s2-> m2 (delay d2); x -i1-> m1. Conflict sets:
// m1 [i1, s1, i2], m2 [s2, i2].
struct SharedCause {
  TestRecord r;
  explicit SharedCause(long d2) {
    s_Variable* m1 = r.variable("m1");
    s_Variable* m2 = r.variable("m2");
    s_Variable* w = r.variable("w");
    r.influence("i1", r.variable("x"), m1);
    r.influence("s1", w, m1);
    r.influence("i2", r.variable("y"), w);
    r.influence("s2", w, m2, d2);
    r.measure(m1, 0);
    r.measure(m2, 0);
    r.build();
  }
};

TEST(HittingSets, OneConflictSetGivesEachInfluenceAsACandidate) {
  ThreeCauses g;
  EXPECT_EQ(isolate(g.r.rt, 1), "[{i1,0,()}][{i2,0,()}][{i3,0,()}]");
}

// Sets {a, b} and {b, c}: {b} already hits the second set, {a} is extended
// to {a, c}, and its extension {a, b} is pruned because {b} lies in it.
// b is reached through a's delay of one step.
TEST(HittingSets, SecondSetKeepsTheLeafThatHitsItAndPrunesSupersets) {
  TestRecord r;
  s_Variable* m1 = r.variable("m1");
  s_Variable* m2 = r.variable("m2");
  s_Variable* z = r.variable("z");
  r.influence("b", r.variable("src"), z);
  r.influence("a", z, m1, 1);
  r.influence("c", z, m2);
  r.measure(m1, 0);
  r.measure(m2, 0);
  r.build();
  EXPECT_EQ(conflictSetOf(r.rt, m1), (std::vector<std::string>{"a@0", "b@1"}));
  EXPECT_EQ(conflictSetOf(r.rt, m2), (std::vector<std::string>{"c@0", "b@0"}));
  setMisbehaving(r.rt, {"m1", "m2"});
  EXPECT_EQ(isolate(r.rt, 1), "[{b,1,()}][{a,0,()}{c,0,()}]");
}

TEST(HittingSets, ModesRefineTheCandidatesWithTheBehavingMeasures) {
  struct Case {
    long delayOfS2;
    int mode;
    const char* text;
  } cases[] = {
      {0, 1, "[{i1,0,()}][{s1,0,()}][{i2,0,()}]"},
      // m2 behaves and sees i2 as recently as m1 does: i2 is exonerated.
      {0, 3, "[{i1,0,()}][{s1,0,()}]"},
      // m2 sees i2 only one step further back than m1 does: no exoneration.
      {1, 3, "[{i1,0,()}][{s1,0,()}][{i2,0,()}]"},
      // Derived set [i1, s1, s2] (hard set and m2's set, symmetric
      // difference): s2 is a soft conflict, so {i2, s2} comes last.
      {0, 2, "[{s1,0,()}][{i1,0,()}][{i2,0,()}{s2,0,()}]"},
  };
  for (const Case& k : cases) {
    SharedCause g(k.delayOfS2);
    setMisbehaving(g.r.rt, {"m1"});
    EXPECT_EQ(isolate(g.r.rt, k.mode), k.text) << "mode " << k.mode << ", delay " << k.delayOfS2;
  }
}

// y -i2-> w; w -s-> m1 and w -s-> m2 (two influences with the same name):
// the behaving m2 sees every candidate of m1, at the same time.
TEST(HittingSets, BehavingMeasureThatSeesEveryCandidateLeavesNoneInModeThree) {
  TestRecord r;
  s_Variable* m1 = r.variable("m1");
  s_Variable* m2 = r.variable("m2");
  s_Variable* w = r.variable("w");
  r.influence("s", w, m1);
  r.influence("s", w, m2);
  r.influence("i2", r.variable("y"), w);
  r.measure(m1, 0);
  r.measure(m2, 0);
  r.build();
  setMisbehaving(r.rt, {"m1"});
  EXPECT_EQ(isolate(r.rt, 3), "");
  EXPECT_EQ(isolate(r.rt, 1), "[{s,0,()}][{i2,0,()}]");
}

// With no behaving measure the modes that use them fall back to mode 1: in
// particular the candidates keep the tree's order (the order of preference
// would move equal candidates).
TEST(HittingSets, EveryMeasureMisbehavingMeansModeOne) {
  for (int mode : {1, 2, 3}) {
    ThreeCauses g;
    EXPECT_EQ(isolate(g.r.rt, mode), "[{i1,0,()}][{i2,0,()}][{i3,0,()}]") << "mode " << mode;
  }
}

TEST(HittingSets, NoMisbehavingMeasureWritesNothing) {
  ThreeCauses g;
  setMisbehaving(g.r.rt, {});
  EXPECT_EQ(isolate(g.r.rt, 1), "");
  EXPECT_EQ(g.r.rt->bridgeConflicts, nullptr);
}

// Measures that misbehave at once, each through three causes of its own:
// their candidates are every choice of one cause per measure, 3^n of them.
// Nine measures give 19683 candidates, listed; a dozen would give 531441,
// more than the bound: the isolation stops as it passes the bound, says so
// naming it, lists nothing and leaves nothing behind.
TEST(HittingSets, CandidatesBeyondTheBoundAreNotListed) {
  struct Case {
    int measures;
    bool listed;
  } cases[] = {{9, true}, {12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measures);
    const long before = allocatedBytes();
    {
      TestRecord r;
      std::vector<std::string> names;
      for (int k = 0; k < c.measures; ++k) {
        std::string m = "m" + std::to_string(k);
        s_Variable* v = r.variable(m);
        for (const char* i : {"a", "b", "c"})
          r.influence(m + i, r.variable(m + "x" + i), v);
        r.measure(v, 0);
        names.push_back(m);
      }
      r.build();
      setMisbehaving(r.rt, names);
      vk_razDiagBuf(r.rt);
      ASSERT_EQ(faultIsolationSetup(r.rt, 1), 1);
      testing::internal::CaptureStderr();
      int done = hittingSetDiagnosis(r.rt, 1);
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(r.rt->HSTree.count, 0);
      EXPECT_EQ(r.rt->mbVA, nullptr);
      const std::string text = r.rt->diagOut;
      if (c.listed) {
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(vk_isolationOverBound());
        EXPECT_EQ(err, "");
        size_t candidates = 0;
        for (char ch : text) candidates += ch == '[';
        EXPECT_EQ(candidates, 19683u);
        EXPECT_EQ(text.substr(0, 21), "[{m0a,0,()}{m1a,0,()}");
      } else {
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(vk_isolationOverBound());
        EXPECT_EQ(err, "The misbehaving measures have more than the " + std::to_string(MAX_HS_CANDIDATES) +
                           " candidate diagnoses that fault isolation can list !\n");
        EXPECT_EQ(text, "");
      }
      faultIsolationSetup(r.rt, 1);
      EXPECT_FALSE(vk_isolationOverBound()) << "a new isolation starts below the bound";
    }
    EXPECT_EQ(allocatedBytes(), before);
  }
}

// m <-a- u <-k- s1 and m <-b (3 steps)- v <-k- s2: the two influences named
// k are one conflict when their conditions are the same.
TEST(ConflictSearch, SameNameAndConditionIsOneConflictWithTheLargerTime) {
  enum Conds { NONE, COMPARISON_AND_ATOM, TWO_ATOMS, SAME_OBJECT, SAME_ATOM };
  struct Case {
    Conds conds;
    std::vector<std::string> set;
  } cases[] = {
      {NONE, {"a@0", "k@3", "b@0"}},
      {COMPARISON_AND_ATOM, {"a@0", "k@0", "b@0", "k@3"}},
      {TWO_ATOMS, {"a@0", "k@0", "b@0", "k@3"}},
      {SAME_OBJECT, {"a@0", "k@3", "b@0"}},
      {SAME_ATOM, {"a@0", "k@3", "b@0"}},
  };
  for (const Case& k : cases) {
    TestRecord r;
    s_Variable* m = r.variable("m");
    s_Variable* u = r.variable("u");
    s_Variable* v = r.variable("v");
    s_Condition *c1 = nullptr, *c2 = nullptr;
    switch (k.conds) {
      case NONE: break;
      case COMPARISON_AND_ATOM:
        c1 = r.comparison(u, REL_GT, realValue(5));
        c2 = r.atomCondition("c1");
        break;
      case TWO_ATOMS:
        c1 = r.atomCondition("c1");
        c2 = r.atomCondition("c2");
        break;
      case SAME_OBJECT: c1 = c2 = r.atomCondition("c1"); break;
      case SAME_ATOM:
        c1 = r.atomCondition("c1");
        c2 = r.condition(COND_ATOM);
        setCondAtom(c2, c1->at);
        break;
    }
    r.influence("a", u, m);
    r.influence("b", v, m, 3);
    r.influence("k", r.variable("s1"), u, 0, c1);
    r.influence("k", r.variable("s2"), v, 0, c2);
    r.measure(m, 0);
    r.build();
    EXPECT_EQ(conflictSetOf(r.rt, m), k.set) << "case " << k.conds;
  }
}

// The walk reads an influence's condition history only within its length:
// beyond it a conditioned influence is not known to be active, while one
// without condition always is. An inactive influence is no conflict and its
// cause is not walked; measures and inputs end the walk.
TEST(ConflictSearch, ActivityComesFromTheHistoryAndWalksStopAtMeasuresAndInputs) {
  TestRecord r;
  s_Variable* m = r.variable("m");
  s_Variable* u = r.variable("u");
  s_Variable* other = r.variable("other");
  s_Variable* in = r.variable("in");
  r.influence("d", u, m, 2);
  r.influence("late", r.variable("s"), u, 0, r.atomCondition("c1"), INFL_STATIC, 2);
  r.influence("always", r.variable("s2"), u, 0, nullptr, INFL_STATIC, 2);
  s_Influence* off = r.influence("off", r.variable("q"), m, 0, r.atomCondition("c2"));
  off->act_cond_array[0] = BV_FALSE;
  r.influence("behind_off", r.variable("qq"), off->cause);
  r.influence("from_other", other, m);
  r.influence("behind_other", r.variable("o2"), other);
  r.influence("from_input", in, m);
  r.influence("behind_input", r.variable("i2"), in);
  r.measure(m, 0);
  r.measure(other, 0);
  r.input(in);
  r.build();
  EXPECT_EQ(conflictSetOf(r.rt, m), (std::vector<std::string>{"d@0", "always@2", "from_other@0", "from_input@0"}));
}

// Asked to, the walk also takes the influences that its histories show
// inactive and that a mode can switch on, marks them inactive and walks
// behind them; one that no mode switches on (a band), or one beyond its
// history, stays out. Not asked, the walk is the one of active influences.
TEST(ConflictSearch, InactiveInfluencesThatAModeSwitchesOnAreSuspectedWhenAsked) {
  StateVar mode("m", {"off", "on"});
  mode.type = "Mode";
  Atom off(&mode, "off", "m=off"), on(&mode, "on", "m=on");
  TestRecord r;
  auto running = [&]() {
    s_Condition* c = r.condition(COND_ATOM);
    setCondAtom(c, &on);
    return c;
  };
  s_Variable* f = r.variable("f");
  s_Variable* u = r.variable("u");
  s_Influence* pump = r.influence("pump", r.variable("q"), f, 0, running());
  pump->act_cond_array[0] = BV_FALSE;
  r.influence("feed", r.variable("p"), pump->cause);
  s_Influence* band = r.influence("band", r.variable("b"), f, 0, r.atomCondition("c1"));
  band->act_cond_array[0] = BV_FALSE;
  r.influence("d", u, f, 3);
  s_Influence* late = r.influence("late", r.variable("l"), u, 0, running(), INFL_STATIC, 2);
  late->act_cond_array[0] = late->act_cond_array[1] = BV_FALSE;
  r.measure(f, 0);
  r.build();
  // "name@time", with a star for a conflict marked inactive.
  auto search = [&]() {
    LISTVESK set, visited;
    createEmpty(&set);
    createEmpty(&visited);
    EXPECT_EQ(findConflictsAux(r.rt, f, &set, &visited, 0, BV_TRUE), 1);
    std::vector<std::string> out;
    for (ListNode* n = set.first; n != nullptr; n = n->next) {
      Conflict* c = static_cast<Conflict*>(n->elem);
      out.push_back(std::string(c->name) + "@" + std::to_string(c->time) + (c->inactive != 0 ? "*" : ""));
    }
    liberateConflictSetWithName(&set);
    liberate(&visited);
    return out;
  };
  EXPECT_EQ(search(), (std::vector<std::string>{"d@0"}));
  vk_suspectInactiveInfluences(true);
  EXPECT_EQ(search(), (std::vector<std::string>{"pump@0*", "feed@0", "d@0"}));
  vk_suspectInactiveInfluences(false);
  EXPECT_EQ(search(), (std::vector<std::string>{"d@0"}));
}

// Asked to, the walk also takes an inactive influence into a variable that
// keeps its value (an integral or a dynamic one), which may have given it
// the deviation it carries: at the latest earlier step its history shows
// it active, as an active conflict whose cause is walked from there;
// else, behind a band as behind a mode, as an inactive one walked from the
// step searched. A static influence gives its effect nothing it keeps:
// inactive behind a band it stays out. Not asked, none of them is taken.
TEST(ConflictSearch, AnInactiveInfluenceIntoAVariableThatKeepsItsValueIsSuspectedWhenAsked) {
  StateVar mode("m", {"off", "on"});
  mode.type = "Mode";
  Atom off(&mode, "off", "m=off"), on(&mode, "on", "m=on");
  struct Case {
    const char* name;
    influType it;
    bool underMode;       // its condition a mode's atom, else a band's
    const char* history;  // its activity, the step searched first
    std::vector<std::string> asked;
  } cases[] = {
      {"an integral behind a band that has just closed", INFL_INTEGRAL, false, "0000", {"gate@0*", "feed@2"}},
      {"an integral behind a band open two steps back", INFL_INTEGRAL, false, "0010", {"gate@2", "feed@4"}},
      {"an integral behind a mode on one step back", INFL_INTEGRAL, true, "0100", {"gate@1", "feed@3"}},
      {"an integral behind a mode off all along", INFL_INTEGRAL, true, "0000", {"gate@0*", "feed@2"}},
      {"a first-order dynamic behind a band", INFL_DYNAMIC, false, "0000", {"gate@0*", "feed@2"}},
      {"a second-order dynamic behind a band open three steps back", INFL_DYNAMIC2, false, "0001",
       {"gate@3", "feed@5"}},
      {"a static behind a band open one step back", INFL_STATIC, false, "0100", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRecord r;
    s_Variable* x = r.variable("x");
    s_Condition* cd = c.underMode ? r.condition(COND_ATOM) : r.atomCondition("band0");
    if (c.underMode) setCondAtom(cd, &on);
    s_Influence* gate = r.influence("gate", r.variable("q"), x, 2, cd, c.it);
    for (long k = 0; k < gate->length_act_cond_hist; ++k)
      gate->act_cond_array[k] = c.history[k] == '1' ? BV_TRUE : BV_FALSE;
    r.influence("feed", r.variable("p"), gate->cause);
    r.measure(x, 0);
    r.build();
    // "name@time", with a star for a conflict marked inactive.
    auto search = [&]() {
      LISTVESK set, visited;
      createEmpty(&set);
      createEmpty(&visited);
      EXPECT_EQ(findConflictsAux(r.rt, x, &set, &visited, 0, BV_TRUE), 1);
      std::vector<std::string> out;
      for (ListNode* n = set.first; n != nullptr; n = n->next) {
        Conflict* k = static_cast<Conflict*>(n->elem);
        out.push_back(std::string(k->name) + "@" + std::to_string(k->time) + (k->inactive != 0 ? "*" : ""));
      }
      liberateConflictSetWithName(&set);
      liberate(&visited);
      return out;
    };
    EXPECT_EQ(search(), std::vector<std::string>());
    vk_suspectInactiveInfluences(true);
    EXPECT_EQ(search(), c.asked);
    vk_suspectInactiveInfluences(false);
  }
}

TEST(ConflictSearch, UnnamedInfluenceIsNamedAfterItsCauseAndEffect) {
  TestRecord r;
  s_Variable* m = r.variable("C.m");
  s_Influence* i = r.influence("", r.variable("C.x"), m);
  std::free(i->name);
  i->name = nullptr;
  r.measure(m, 0);
  r.build();
  setMisbehaving(r.rt, {"C.m"});
  EXPECT_EQ(isolate(r.rt, 1), "[{C.x->C.m,0,()}]");
}

// A second isolation on the same record allocates what the first one did
// and gives it all back: nothing of the trees, sets and soft conflicts of
// mode 2 stays behind.
TEST(IsolationRelease, RepeatedIsolationsLeaveNothingBehind) {
  for (int mode : {1, 2, 3}) {
    SharedCause g(0);
    setMisbehaving(g.r.rt, {"m1"});
    std::string first = isolate(g.r.rt, mode);
    long after1 = allocatedBytes();
    EXPECT_EQ(isolate(g.r.rt, mode), first);
    EXPECT_EQ(allocatedBytes(), after1) << "mode " << mode;
  }
}

// A record released with a tree and soft conflicts still in it (an
// isolation that did not finish) gives back every block.
TEST(IsolationRelease, ReleasingARecordReleasesItsTree) {
  const long before = allocatedBytes();
  {
    TestRecord r;
    s_Variable* m = r.variable("m");
    r.influence("a", r.variable("x"), m);
    r.influence("b", r.variable("y"), m);
    r.measure(m, 0);
    r.build();
    LISTVESK set, visited;
    createEmpty(&set);
    createEmpty(&visited);
    ASSERT_EQ(findConflictsAux(r.rt, m, &set, &visited, 0, BV_TRUE), 1);
    ASSERT_EQ(extendHSTree(r.rt, &set), 1);
    ASSERT_EQ(r.rt->HSTree.count, 2);
    addRight(static_cast<Leaf*>(r.rt->HSTree.first->elem)->conflicts.first->elem, &r.rt->softConflictListvesk);
    liberateConflictSetWithName(&set);
    liberate(&visited);
  }
  EXPECT_EQ(allocatedBytes(), before);
}

}  // namespace

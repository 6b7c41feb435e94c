// Locks on the elements of a State: the lock operations on free and held
// elements, with and without siblings in the State, the unlocks that leave
// permanent locks in place, and observations written straight on labels.
#include <map>

#include "diagnoser_support.h"

namespace {

using diagnoser_test::diagnoser;
using itms_test::MiniModel;

// A variable m of three values and an unrelated variable x, at step 0.
struct Locks : ::testing::Test {
  Locks() : k("k") {
    m = k.variable("m", "Mode", {"m0", "m1", "m2"});
    x = k.atom("x");
    s = k.start({{m[0], "true"}, {x, "true"}});
  }
  TrajEl* el(Atom* a) { return s->getElt(a->getId()); }
  // Same order as the before and after lists of the cases, so the vectors compare directly.
  std::vector<int> locks() { return {el(m[0])->lock, el(m[1])->lock, el(m[2])->lock, el(x)->lock}; }

  MiniModel k;
  std::vector<Atom*> m;
  Atom* x;
  State* s;
};

TEST_F(Locks, LockOperationsOnFreeAndHeldElements) {
  // Lock values in the cases: 0 holds an element true for the step and 1 false for the step, 2 is
  // free, 3 holds it true for good and 4 false for good.
  enum Op { Step, Perm, PermNeg, NegPerm };
  struct Case {
    const char* name;
    std::vector<int> before;  // m0, m1, m2, x
    Op op;
    std::vector<int> after;
  } cases[] = {
      {"step lock of a free element", {2, 2, 2, 2}, Step, {0, 1, 1, 2}},
      {"step lock of an element held for good", {3, 4, 4, 2}, Step, {3, 4, 4, 2}},
      {"step lock of an element held false for the step", {1, 0, 1, 2}, Step, {1, 0, 1, 2}},
      {"permanent lock of a free element", {2, 2, 2, 2}, Perm, {3, 4, 4, 2}},
      {"permanent lock of an element held for the step", {0, 1, 1, 2}, Perm, {0, 1, 1, 2}},
      {"permanent lock, negated, of an element held true for the step",
       {0, 1, 1, 2},
       PermNeg,
       {4, 1, 1, 2}},
      {"negative permanent lock of a free element", {2, 2, 2, 2}, NegPerm, {4, 2, 2, 2}},
      {"negative permanent lock of an element held true for good",
       {3, 4, 4, 2},
       NegPerm,
       {4, 4, 4, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Atom* all[] = {m[0], m[1], m[2], x};
    // The cases share one State, so all four locks are written anew and no case depends on the one
    // before.
    for (int i = 0; i < 4; ++i) el(all[i])->lock = c.before[i];
    // Cleared so that the check after the switch shows the operation setting it, even in the cases
    // where no lock changes.
    s->locked = false;
    switch (c.op) {
      case Step:
        diagnoser().lockTrajEls(el(m[0]), s);
        break;
      case Perm:
        diagnoser().lockTrajElsPerm(el(m[0]), s, false);
        break;
      case PermNeg:
        // Negated, the lock replaces a step lock: m0 goes from 0 to 4 while its siblings keep
        // their 1.
        diagnoser().lockTrajElsPerm(el(m[0]), s, true);
        break;
      case NegPerm:
        // Ruling out m0 does not tell which sibling is true, so m1 and m2 stay free at 2.
        diagnoser().lockTrajElsNegPerm(el(m[0]), s);
        break;
    }
    EXPECT_EQ(locks(), c.after);
    EXPECT_TRUE(s->locked);
  }
}

TEST_F(Locks, SiblingsWithoutElementArePassedOver) {
  // Taken before the erase, after which the State can no longer find it by id. Erasing drops only
  // the map entry, so the element can still be read and must be deleted here.
  TrajEl* gone = el(m[2]);
  s->elts->erase(m[2]->getId());
  diagnoser().lockTrajElsPerm(el(m[0]), s);
  EXPECT_EQ(el(m[0])->lock, 3);
  EXPECT_EQ(el(m[1])->lock, 4);
  EXPECT_EQ(gone->lock, 2);
  delete gone;
}

TEST_F(Locks, UnlockStateReleasesOnlyStepLocks) {
  Atom* all[] = {m[0], m[1], m[2], x};
  // One lock of each held kind: 0 and 1 return to 2, while 3 and 4 stay.
  int given[] = {0, 1, 3, 4};
  for (int i = 0; i < 4; ++i) el(all[i])->lock = given[i];
  s->locked = true;
  diagnoser().unlockState(s);
  EXPECT_EQ(locks(), (std::vector<int>{2, 2, 3, 4}));
  EXPECT_FALSE(s->locked);
}

TEST_F(Locks, UnlockTrajectoryZeroesFaultsAndRankEverywhere) {
  k.traj->addCopyState(1, s, true);
  State* s1 = k.traj->getState(1);
  // An unlocked State keeps its element locks, but its faults are still zeroed, from 2 to 0.
  s1->locked = false;
  s1->faults = 2.0;
  s->faults = 1.0;
  el(m[0])->lock = 0;
  s->locked = true;
  s1->getElt(m[0]->getId())->lock = 0;  // not released: its State is not locked
  k.traj->rank = 3.0;
  diagnoser().unlockTrajectory(k.traj);
  EXPECT_EQ(s->faults, 0.0);
  EXPECT_EQ(s1->faults, 0.0);
  EXPECT_EQ(el(m[0])->lock, 2);
  EXPECT_FALSE(s->locked);
  EXPECT_EQ(s1->getElt(m[0]->getId())->lock, 0);
  EXPECT_EQ(k.traj->rank, 0.0);
}

TEST_F(Locks, SetObservationLabelsTheVariableWithoutLocking) {
  // Choosing m1 turns m0 from true to false; x belongs to another variable and stays true.
  diagnoser().setObservation(m[1], s);
  EXPECT_EQ(el(m[0])->label, "false");
  EXPECT_EQ(el(m[1])->label, "true");
  EXPECT_EQ(el(m[2])->label, "false");
  EXPECT_EQ(el(x)->label, "true");
  EXPECT_EQ(locks(), (std::vector<int>{2, 2, 2, 2}));
}

}  // namespace

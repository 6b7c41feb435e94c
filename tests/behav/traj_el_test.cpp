// Trajectory elements: construction, copies (held transitions only, no
// dependents), one taken transition per mode variable, counters, listings,
// the blocks kept for reuse.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Comprt.h"
#include "TrajEl.h"
#include "block_pool.h"
#include "capture.h"
#include "therm_fixture.h"

namespace {

using therm_fixture::ThermModel;

// The blank element fixes the defaults that other code relies on: lock 2, no start step (-1) and a
// neutral probability of 1.
TEST(TrajEl, ConstructorsAndCopy) {
  ThermModel model;
  auto* t = model.T1;
  TrajEl blank;
  EXPECT_EQ(blank.atom, nullptr);
  EXPECT_EQ(blank.label, "");
  EXPECT_EQ(blank.lock, 2);
  EXPECT_EQ(blank.transStart, -1);
  EXPECT_EQ(blank.proba, 1.0);

  TrajEl::NextTransitions next = {{9, t->therm_t9}, {42, nullptr}};
  TrajEl e(t->therm_mode_on, t->therm_t8, &next, "true");
  EXPECT_EQ(e.nextTrans->size(), 1u);  // the key without transition is not taken
  EXPECT_STREQ(e.getId(), "thermostat.mode=on");
  EXPECT_EQ(e.getVarType(), "Mode");
  EXPECT_EQ(e.getStateVar(), t->therm_mode);
  // The search covers only the values of the element's own state variable, so an atom of another
  // variable gives null.
  EXPECT_EQ(e.getAtomLink("thermostat.mode=off"), t->therm_mode_off);
  EXPECT_EQ(e.getAtomLink("room.mode=open"), nullptr);
  // True although the variable's current value is "off": the answer does not come from that value.
  EXPECT_TRUE(e.evalTrajEl());

  (*e.nextTrans)[77];  // a look-up of the diagnosis leaves an empty entry
  (*e.nextTransNeg)[78];
  // Dependents point to elements of the source's surroundings, so a copy starts with none; copying
  // a State links the copies among themselves afterwards.
  e.dependents->push_back(&blank);
  e.step = 4;
  e.transStart = 3;
  e.lock = 0;
  e.propagationNumber = 6;
  e.updateProba(0.5);
  TrajEl copy(&e);
  EXPECT_EQ(copy.nextTrans->size(), 1u);
  EXPECT_EQ(copy.nextTrans->count(77), 0u);
  EXPECT_TRUE(copy.nextTransNeg->empty());
  // Copying filters the empty entries out of the new element only and leaves the source as it was.
  EXPECT_EQ(e.nextTrans->count(77), 1u);
  EXPECT_TRUE(copy.dependents->empty());
  EXPECT_EQ(copy.prevTrans, t->therm_t8);
  EXPECT_EQ(copy.step, 4);
  EXPECT_EQ(copy.transStart, 3);
  EXPECT_EQ(copy.lock, 0);
  EXPECT_EQ(copy.propagationNumber, 6);
  EXPECT_EQ(copy.proba, 0.5);
  // Equality holds although the source has a dependent and empty entries that the copy lacks, so
  // these do not count in the comparison.
  EXPECT_TRUE(copy.eq(e));
  EXPECT_FALSE(copy.eq(blank));
}

TEST(TrajEl, OneTakenTransitionPerModeVariable) {
  ThermModel model;
  auto* t = model.T1;
  auto* r = model.R1;
  TrajEl e(r->room_c1_c12, nullptr, nullptr, "true");
  e.addToNextTrans(t->therm_t2);
  e.addToNextTrans(r->room_t14);
  e.addToNextTrans(t->therm_t9);  // same mode variable as t2: replaces it
  e.addToNextTrans(t->therm_t9);
  (*e.nextTrans)[50];  // empty entries are not collected
  // t2 went in first and gave way to t9, t14 belongs to the room's mode and stays beside it, and
  // adding t9 twice changes nothing. Key 50 shows that a null entry is passed over when the mode
  // variables are compared.
  TrajEl::NextTransitions expected = {{9, t->therm_t9}, {14, r->room_t14}, {50, nullptr}};
  EXPECT_EQ(*e.nextTrans, expected);
  EXPECT_TRUE(e.nextTransNeg->empty());
  // The negative transitions are kept in a map of their own, so t8 does not push out t9 there.
  e.addToNextTransNeg(t->therm_t8);
  EXPECT_EQ(e.nextTransNeg->size(), 1u);
  EXPECT_EQ(e.nextTrans->size(), 3u);
}

TEST(TrajEl, TransitionsWithoutModeVariableShareOneSlot) {
  StateVar v("c.v", {"a", "b"}, "a", nullptr);
  Atom a(&v, "a", "c.v=a");
  Atom b(&v, "b", "c.v=b");
  Transition t1(new StateFormula(&a), new StateFormula(&b), "Nominal", 0.5);
  Transition t2(new StateFormula(&b), new StateFormula(&a), "Nominal", 0.5);
  // The ids are the map keys, so they must differ; with equal ids the second transition would
  // overwrite the first whatever the mode variables were.
  t1.trans_id = 1;
  t2.trans_id = 2;
  ASSERT_EQ(t1.modeVar, nullptr);
  TrajEl e(&a, nullptr, nullptr, "true");
  e.addToNextTrans(&t1);
  e.addToNextTrans(&t2);
  // Both mode variables are null and compare as the same one, so t2 replaces t1. The extra
  // parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(*e.nextTrans, (TrajEl::NextTransitions{{2, &t2}}));
}

// Creation is counted by each of the constructors used here, the copying one included, and null
// arguments are accepted. The check comes before the last two deletes, hence 3 created and 1
// deleted.
TEST(TrajEl, CountersFollowCreationAndDeletion) {
  int created = TrajEl::trajel_created;
  int deleted = TrajEl::trajel_del;
  auto* a = new TrajEl();
  auto* b = new TrajEl(nullptr, nullptr, nullptr, "unknown");
  auto* c = new TrajEl(a);
  delete b;
  EXPECT_EQ(TrajEl::trajel_created - created, 3);
  EXPECT_EQ(TrajEl::trajel_del - deleted, 1);
  delete a;
  delete c;
}

TEST(TrajEl, Listings) {
  ThermModel model;
  auto* t = model.T1;
  TrajEl e(t->therm_mode_off, t->therm_t7, nullptr, "true");
  e.propagationNumber = 1;
  e.addToNextTrans(t->therm_t10);
  // The short form prints no line end, which is why the previous transition follows the id
  // directly in the listing below.
  EXPECT_EQ(captureStdout([&] { e.showAtom(false); }), "thermostat.mode=off");
  // The variable's current value is "off", so the atom evaluates to 1.
  EXPECT_EQ(captureStdout([&] { e.showAtom(true); }),
            "--- Atom n\xB0# ---\nthermostat.mode=off --> [1]\nlabel : true\n"
            "propagation number : 1\nlock : 2\n");
  EXPECT_EQ(captureStdout([&] { e.showTrajEl(false); }),
            "thermostat.mode=offprevTrans(0) :\n"
            "Nominal (0.999) (idle) : (thermostat.mode=off and !room.c1=c10 and ) =>O  and "
            "(thermostat.mode=off  ) -- 7\n"
            "Nominal (0.99) : (room.c1=c10 and thermostat.mode=off and ) =>O  and "
            "(thermostat.mode=on  ) -- 10\n"
            "support: 0\n");
  // The address differs from run to run, so the expected text is built by streaming the same
  // pointer, and only that part of the output is searched for.
  Clause* support = (*model.cls)[0];
  e.support = support;
  std::ostringstream address;
  address << static_cast<const void*>(support);
  std::string out = captureStdout([&] { e.showTrajEl(false); });
  EXPECT_NE(out.find("support: " + address.str() + "\ncl size: 2\n"), std::string::npos) << out;
}

// An element released gives its block to the next one made, which starts
// as new; a block released and not taken again cannot be read (under
// AddressSanitizer, which the test build uses).
TEST(TrajEl, ReleasedBlocksGoToTheNextElements) {
  ThermModel model;
  auto* t = model.T1;
  auto* first = new TrajEl(t->therm_mode_on, t->therm_t8, nullptr, "true");
  first->lock = 4;
  first->addToNextTrans(t->therm_t9);
  // Kept only to compare addresses later; it is not read through after the delete.
  const void* block = first;
  const size_t kept = BlockPool<sizeof(TrajEl)>::kept();
  delete first;
  // The count goes up by one on the delete and back down when the next element takes the block.
  EXPECT_EQ(BlockPool<sizeof(TrajEl)>::kept(), kept + 1);
  auto* next = new TrajEl();
  EXPECT_EQ(static_cast<const void*>(next), block);
  EXPECT_EQ(BlockPool<sizeof(TrajEl)>::kept(), kept);
  // The constructor runs anew in the old block, so the lock of 4, the label and t9 must not show
  // through.
  EXPECT_EQ(next->lock, 2);
  EXPECT_EQ(next->label, "");
  EXPECT_TRUE(next->nextTrans->empty());
  // The first block is in use again, so a second live element has to get a different one.
  auto* other = new TrajEl();
  EXPECT_NE(other, next);
  delete other;
  delete next;
#if defined(__SANITIZE_ADDRESS__)
  // The read after delete is meant to stop the child process of the death test. The report says
  // "use-after-poison" because the pool keeps the block and marks it unreadable; memory returned
  // to the heap would be reported under another name.
  EXPECT_DEATH(
      {
        auto* gone = new TrajEl();
        delete gone;
        std::printf("%d\n", gone->lock);
      },
      "use-after-poison");
#endif
}

}  // namespace

// Runtime mapping functions: construction, the assignments that generated
// code appends through mkMapfVar and getVarName, and what destruction leaves.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "MapFunc.h"

namespace {

TEST(MapFunc, WithoutConditionOrWithNullTheSame) {
  MapFunc plain;
  MapFunc givenNull(nullptr);
  for (MapFunc* f : {&plain, &givenNull}) {
    EXPECT_EQ(f->condition, nullptr);
    ASSERT_NE(f->mvs, nullptr);
    EXPECT_TRUE(f->mvs->empty());
  }
  EXPECT_NE(plain.mvs, givenNull.mvs);
}

// The statements of a generated transition with two mapping functions, the
// second guarded; assignments keep the order in which they were appended.
TEST(MapFunc, GeneratedAssignmentsKeepNameIndexAndOrder) {
  char xName[] = "room.x", xdName[] = "room.xd";
  s_Variable x = {}, xd = {};
  x.nom = xName;
  xd.nom = xdName;
  condition c_3 = mkCond();

  std::vector<MapFunc*>* mf = new std::vector<MapFunc*>();
  mf->push_back(new MapFunc());
  mf->push_back(new MapFunc(c_3));
  (*mf)[0]->mvs->push_back(mkMapfVar(getVarName(&x), 0));
  (*mf)[1]->mvs->push_back(mkMapfVar(getVarName(&xd), 1));
  (*mf)[1]->mvs->push_back(mkMapfVar(getVarName(&x), 2));

  EXPECT_EQ((*mf)[0]->condition, nullptr);
  EXPECT_EQ((*mf)[1]->condition, c_3);
  struct Expected {
    size_t f, k;
    const char* name;
    long index;
  } expected[] = {{0, 0, xName, 0}, {1, 0, xdName, 1}, {1, 1, xName, 2}};
  for (const Expected& e : expected) {
    s_mapfVar* m = (*(*mf)[e.f]->mvs)[e.k];
    EXPECT_EQ(m->name, e.name);  // the variable's own name, found again by content
    EXPECT_EQ(m->mfcIndex, e.index);
  }
  EXPECT_EQ(getVarName(nullptr), nullptr);

  for (MapFunc* f : *mf) {
    for (s_mapfVar* m : *f->mvs) free(m);
    delete f;
  }
  delete mf;
  free(c_3);
}

// A mapping function frees its list only: the condition it shares with
// another one and the assignment records stay valid.
TEST(MapFunc, DestructionLeavesConditionAndRecords) {
  condition shared = mkCond();
  setCondType(shared, 1);
  s_mapfVar* assignment = mkMapfVar("room.x", 4);

  MapFunc* first = new MapFunc(shared);
  MapFunc* second = new MapFunc(shared);
  first->mvs->push_back(assignment);
  second->mvs->push_back(assignment);
  delete first;

  EXPECT_EQ(second->condition, shared);
  EXPECT_EQ(shared->type, COND_CONSTANT);
  setCondCTE(shared, 1);
  EXPECT_EQ(shared->val, 1);
  ASSERT_EQ(second->mvs->size(), 1u);
  EXPECT_EQ((*second->mvs)[0]->mfcIndex, 4);
  EXPECT_STREQ((*second->mvs)[0]->name, "room.x");
  delete second;

  EXPECT_EQ(assignment->mfcIndex, 4);
  free(assignment);
  free(shared);
}

}  // namespace

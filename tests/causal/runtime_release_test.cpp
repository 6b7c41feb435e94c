// Release of runtime records and of their arrays: every owned block goes
// back, null arrays and counts of 0 are accepted, and a record that borrows
// the shell's diagnosis buffer leaves it alone.
#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "heap_count.h"
#include "runtime_record_fixture.h"
#include "tirva_globals.h"
#include "vk_copy.h"
#include "vk_release.h"

namespace {

using namespace record_fixture;

class RuntimeRelease : public ::testing::Test {
 protected:
  TankRecord tank;
};

TEST_F(RuntimeRelease, VariablesWithoutMeasureHistoryLeaveNothingBehind) {
  const long before = allocatedBytes();
  s_Variable** vars = copyArrayVariables(tank.rt->dico, tank.rt->nvar, tank.rt->cumTime);
  for (long i = 0; i < tank.rt->nvar; ++i) {
    freeArrayObjets(vars[i]->histoMes, vars[i]->histoLn);
    vars[i]->histoMes = nullptr;
    free(vars[i]->mesVal);
    vars[i]->mesVal = nullptr;
  }
  freeArrayVariables(vars, tank.rt->nvar);
  EXPECT_EQ(allocatedBytes(), before);
}

// A count of 0 releases the array and none of the elements it holds.
TEST_F(RuntimeRelease, CountZeroReleasesOnlyTheArray) {
  struct Case {
    const char* what;
    std::function<void*()> element;              // a copy of one element
    std::function<void(void**, long)> release;   // the array release
  };
  s_runtime* rt = tank.rt;
  const Case cases[] = {
      {"variables", [rt] { return (void*)copyVariable(rt->dico[H], rt->cumTime); },
       [](void** a, long n) { freeArrayVariables((s_Variable**)a, n); }},
      {"influences", [rt] { return (void*)copyInfluence(rt->infl[1]); },
       [](void** a, long n) { freeArrayInfluences((s_Influence**)a, n); }},
      {"graph nodes", [rt] {
         s_CGraph* g = copyCGraph(rt->cg[1]);
         g->vcause = (s_Influence**)calloc(1, sizeof(s_Influence*));
         return (void*)g;
       },
       [](void** a, long n) { freeArrayCGraph((s_CGraph**)a, n); }},
      {"initialisations", [rt] { return (void*)copyInitVar(rt->iv[0]); },
       [](void** a, long n) { freeArrayIV((s_InitVar**)a, n); }},
      {"constraint variables", [rt] { return (void*)copyGVar(rt->vgv[0]); },
       [](void** a, long n) { freeArrayGVar((s_GVar**)a, n); }},
      {"conditions", [rt] { return (void*)copyCondition(rt->condi[4]); },
       [](void** a, long n) { freeArrayCond((s_Condition**)a, n); }},
      {"expressions", [rt] { return (void*)copyExpr(rt->cdc[0]); },
       [](void** a, long n) { freeArrayExpr((s_Expr**)a, n); }},
  };
  for (const Case& k : cases) {
    const long before = allocatedBytes();
    void** array = (void**)new_malloc(sizeof(void*));
    array[0] = k.element();
    void* element = array[0];
    const long withElement = allocatedBytes();
    const long arrayBytes = heapBlockBytes(array);
    k.release(array, 0);
    EXPECT_EQ(allocatedBytes(), withElement - arrayBytes) << k.what;
    // The element is whole: releasing it through an array of one gives
    // back everything.
    void** one = (void**)new_malloc(sizeof(void*));
    one[0] = element;
    k.release(one, 1);
    EXPECT_EQ(allocatedBytes(), before) << k.what;
  }
}

TEST_F(RuntimeRelease, NullArraysAndRecordsAreAccepted) {
  freeArrayVariables(nullptr, 3);
  freeArrayGVar(nullptr, 3);
  freeArrayExpr(nullptr, 3);
  freeArrayCond(nullptr, 3);
  freeArrayInfluences(nullptr, 3);
  freeArrayCGraph(nullptr, 3);
  freeArrayIV(nullptr, 3);
  freeArrayObjets(nullptr, 3);
  freeBridgeConflicts(nullptr);
  freeRuntime(nullptr);
  // Null slots of an array of objects are passed over.
  const long before = allocatedBytes();
  s_Objet** cells = (s_Objet**)new_malloc(3 * sizeof(s_Objet*));
  cells[0] = mkObjReal(1);
  cells[1] = nullptr;
  cells[2] = mkObjReal(2);
  freeArrayObjets(cells, 3);
  EXPECT_EQ(allocatedBytes(), before);
}

// The continuous cycle lends a record the shell's diagnosis buffer; the
// release gives back the record's own text only.
TEST_F(RuntimeRelease, ShellDiagnosisBufferIsNotReleased) {
  s_runtime* c = vk_copyRuntime(tank.rt);
  free(c->diagOut);
  c->diagOut = ::diagOut;
  std::strcpy(::diagOut, "[{tank.i_out,1,()}]");
  s_runtime* copy = vk_copyRuntime(c);
  EXPECT_NE(copy->diagOut, ::diagOut);
  EXPECT_STREQ(copy->diagOut, "[{tank.i_out,1,()}]");
  freeRuntime(c);
  freeRuntime(copy);
  EXPECT_STREQ(::diagOut, "[{tank.i_out,1,()}]");
}

// The groups of conflicts go, their atoms stay with the model.
TEST_F(RuntimeRelease, BridgeConflictsLeaveTheAtoms) {
  const long before = allocatedBytes();
  auto* groups = new std::vector<std::vector<Atom*>*>();
  groups->push_back(new std::vector<Atom*>{tank.high, tank.low});
  groups->push_back(new std::vector<Atom*>{tank.low});
  freeBridgeConflicts(groups);
  EXPECT_EQ(allocatedBytes(), before);
  EXPECT_EQ(tank.high->id, "tank.level=high");
}

}  // namespace

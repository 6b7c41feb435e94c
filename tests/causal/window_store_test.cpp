// Copies share their history windows until one of them writes: every
// runtime function that writes a window leaves the other records as they
// were and gives the writer the windows an unshared copy would have. A
// store taken from a shared one holds only the cells of distinct values
// and grows its room as moves need it; stores go with the last record
// that holds them, whatever the order of release.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heap_count.h"
#include "runtime_record_fixture.h"
#include "vk_copy.h"
#include "vk_cycle.h"
#include "vk_init.h"
#include "vk_release.h"
#include "vk_window_store.h"

namespace {

using namespace record_fixture;

class WindowStore : public ::testing::Test {
 protected:
  void SetUp() override { tank.rt->dts = 10; }
  TankRecord tank;
};

TEST_F(WindowStore, ACopyOfACopySharesItsOriginsStores) {
  s_runtime* c1 = vk_copyRuntime(tank.rt);
  s_runtime* c2 = vk_copyRuntime(c1);
  for (long i = 0; i < c1->nvar; ++i) {
    const s_Variable* v1 = c1->dico[i];
    const s_Variable* v2 = c2->dico[i];
    SCOPED_TRACE(v1->nom);
    if (v1->histoLn == 0) {
      EXPECT_EQ(v2->histoStore, nullptr);
      EXPECT_EQ(v2->mesStore, nullptr);
      continue;
    }
    ASSERT_NE(v1->histoStore, nullptr);
    EXPECT_EQ(v2->histoStore, v1->histoStore);
    EXPECT_EQ(v2->mesStore, v1->mesStore);
    EXPECT_EQ(v2->histo, v1->histo);
    EXPECT_EQ(v2->histoLowAlrm, v1->histoLowAlrm);
    EXPECT_EQ(v1->histoStore->refs, 2);
  }
  freeRuntime(c2);
  EXPECT_EQ(c1->dico[H]->histoStore->refs, 1);
  freeRuntime(c1);
}

// Each writer, applied to one of two records that share their windows,
// leaves the other one as it was and gives the writer what it gives a
// copy that shares nothing.
TEST_F(WindowStore, EveryWriterTakesItsOwnStore) {
  struct Writer {
    const char* what;
    std::function<void(s_runtime*)> apply;
  };
  auto at = [](s_runtime* rt, int i) { return rt->dico[i]; };
  const Writer writers[] = {
      {"value move", [&](s_runtime* rt) { vk_pushHisto(at(rt, H)); }},
      {"measure move", [&](s_runtime* rt) { vk_pushHistoMes(at(rt, H)); }},
      {"measure move without a measure", [&](s_runtime* rt) {
         at(rt, QIN)->lowalarm = 1;
         vk_pushHistoMes(at(rt, QIN));
       }},
      {"value fill", [&](s_runtime* rt) { vk_fillHisto(at(rt, QOUT)); }},
      {"measure fill", [&](s_runtime* rt) { vk_fillHistoMes(at(rt, H)); }},
      {"reset of every window", [](s_runtime* rt) { vk_updateDico(rt); }},
      {"move back two steps", [&](s_runtime* rt) { moveHistory(rt, at(rt, H), 8.0, 10.0); }},
      {"alarms of a simulation step", [](s_runtime* rt) { vk_setAlarms(rt); }},
      {"three value moves", [&](s_runtime* rt) {
         for (int t = 0; t < 3; ++t) {
           at(rt, QIN)->oldVal->val = 50 + t;
           vk_pushHisto(at(rt, QIN));
         }
       }},
  };
  for (const Writer& w : writers) {
    for (bool onTheCopy : {true, false}) {
      SCOPED_TRACE(std::string(w.what) + (onTheCopy ? " on the copy" : " on the origin"));
      s_runtime* origin = vk_copyRuntime(tank.rt);
      s_runtime* copy = vk_copyRuntime(origin);
      s_runtime* alone = vk_copyRuntime(tank.rt);  // shares nothing
      s_runtime* writer = onTheCopy ? copy : origin;
      s_runtime* other = onTheCopy ? origin : copy;
      const std::string otherBefore = dump(other);
      w.apply(writer);
      w.apply(alone);
      EXPECT_EQ(dump(other), otherBefore);
      EXPECT_EQ(dump(writer), dump(alone));
      EXPECT_NE(dump(writer), otherBefore);
      // The other record still writes on its own, now alone with its store.
      w.apply(other);
      EXPECT_EQ(dump(other), dump(alone));
      for (s_runtime* rt : {origin, copy, alone}) freeRuntime(rt);
    }
  }
}

// Before a simulation step every low alarm of a measure window is set, so
// that the step reads no measure: one entry left clear, wherever it lies,
// is found and the writer takes its own store; a window already all set
// is left shared.
TEST_F(WindowStore, SimulationAlarmsSetEveryEntryAndWriteOnlyAClearWindow) {
  const long n = 9;
  setWindows(tank.rt, n, n);
  for (long clear : {-1L, 0L, 3L, 4L, 7L, n - 1}) {
    SCOPED_TRACE("entry left clear: " + std::to_string(clear));
    for (long k = 0; k < n; ++k) tank.rt->dico[H]->histoLowAlrm[k] = k == clear ? 0 : 1;
    s_runtime* origin = vk_copyRuntime(tank.rt);
    s_runtime* copy = vk_copyRuntime(origin);
    const std::string originBefore = dump(origin);
    vk_setAlarms(copy);
    const s_Variable* v = copy->dico[H];
    EXPECT_EQ(v->lowalarm, 1);
    for (long k = 0; k < n; ++k) EXPECT_EQ(v->histoLowAlrm[k], 1) << k;
    EXPECT_EQ(dump(origin), originBefore);
    EXPECT_EQ(v->mesStore == origin->dico[H]->mesStore, clear < 0);
    for (s_runtime* rt : {origin, copy}) freeRuntime(rt);
  }
}

// A store taken from a shared one holds the distinct cells and one cell
// for the equal tail; moves take cells from its room, which grows (the
// store moves) until every entry has its own, and the window reads as the
// window of a record that never shared.
TEST_F(WindowStore, ATakenStoreIsPackedAndGrowsWithTheMoves) {
  const long n = 60;
  setWindows(tank.rt, n, 11);  // entries 10 to 59 hold one value
  s_runtime* origin = vk_copyRuntime(tank.rt);
  s_runtime* copy = vk_copyRuntime(origin);
  s_runtime* alone = vk_copyRuntime(tank.rt);
  s_Variable* v = copy->dico[H];
  v->oldVal->val = 1;
  alone->dico[H]->oldVal->val = 1;
  vk_pushHisto(v);
  vk_pushHisto(alone->dico[H]);
  ASSERT_NE(v->histoStore, origin->dico[H]->histoStore);
  EXPECT_EQ(v->histoStore->used, 12) << "10 cells before the equal tail, the tail's cell, the new entry";
  EXPECT_LT(v->histoStore->rooms, n) << "the room starts short of the whole window";
  // A move that the room can take allocates nothing.
  const long before = heapAllocations();
  vk_pushHisto(v);
  vk_pushHisto(alone->dico[H]);
  if (before >= 0) {
    EXPECT_EQ(heapAllocations(), before);
  }
  bool grew = false;
  for (int t = 0; t < 2 * n; ++t) {
    const s_WindowStore* store = v->histoStore;
    v->oldVal->val = 2 + t;
    alone->dico[H]->oldVal->val = 2 + t;
    vk_pushHisto(v);
    vk_pushHisto(alone->dico[H]);
    grew = grew || v->histoStore != store;
    ASSERT_EQ(dump(copy), dump(alone)) << "move " << t;
  }
  EXPECT_TRUE(grew);
  EXPECT_EQ(v->histoStore->used, n) << "every entry holds a cell of its own";
  EXPECT_EQ(v->histo, v->histoStore->window);
  for (s_runtime* rt : {origin, copy, alone}) freeRuntime(rt);
}

// A move back to a fault d steps ago, on a record whose windows lie in
// stores shared and packed (one cell for the equal tail): every entry k of
// the value, measure and alarm windows holds what entry k + d held, the last
// d entries a real 0 and no alarm, the measure window only where the
// variable is measured; the moved window is packed, its zeros sharing one
// cell. The moved windows go on moving: a new entry 0
// leaves every other entry as it was, the zeros at the end included, and
// the record the windows were shared with reads as before.
TEST_F(WindowStore, AMoveBackHoldsEveryEntryMovedAndGoesOnMoving) {
  const long n = 60;
  setWindows(tank.rt, n, 11);  // entries 10 to 59 hold one value
  auto at = [](const s_Objet* const* w, long k) { return w[k]->type == OBJ_REAL ? w[k]->val : -1e300; };
  for (long d : {1L, 2L, 5L}) {
    SCOPED_TRACE("back " + std::to_string(d));
    s_runtime* origin = vk_copyRuntime(tank.rt);
    s_runtime* moved = vk_copyRuntime(origin);
    const std::string originBefore = dump(origin);
    for (int i : {QIN, H}) moveHistory(moved, moved->dico[i], 10.0 - static_cast<double>(d), 10.0);
    for (int i : {QIN, H}) {
      const s_Variable* was = origin->dico[i];
      const s_Variable* v = moved->dico[i];
      SCOPED_TRACE(v->nom);
      // Packed: a cell for each entry before the d zeros at the end, and
      // one that the zeros share.
      EXPECT_EQ(v->histoStore->used, n - d + 1);
      for (long k = 0; k < n; ++k) {
        const bool kept = k + d < n;
        EXPECT_EQ(v->histo[k]->type, OBJ_REAL) << k;
        EXPECT_EQ(at(v->histo, k), kept ? at(was->histo, k + d) : 0.0) << k;
        if (i != H) {
          EXPECT_EQ(at(v->histoMes, k), at(was->histoMes, k)) << k;
          continue;
        }
        EXPECT_EQ(at(v->histoMes, k), kept ? at(was->histoMes, k + d) : 0.0) << k;
        EXPECT_EQ(v->histoLowAlrm[k], kept ? was->histoLowAlrm[k + d] : 0) << k;
        EXPECT_EQ(v->histoHighAlrm[k], kept ? was->histoHighAlrm[k + d] : 0) << k;
      }
    }
    s_Variable* h = moved->dico[H];
    std::vector<double> values, measures;
    for (long k = 0; k < n; ++k) {
      values.push_back(at(h->histo, k));
      measures.push_back(at(h->histoMes, k));
    }
    h->oldVal->val = 12345;
    h->mesVal->val = -12345;
    vk_pushHisto(h);
    vk_pushHistoMes(h);
    EXPECT_EQ(at(h->histo, 0), 12345);
    EXPECT_EQ(at(h->histoMes, 0), -12345);
    for (long k = 1; k < n; ++k) {
      EXPECT_EQ(at(h->histo, k), values[k - 1]) << k;
      EXPECT_EQ(at(h->histoMes, k), measures[k - 1]) << k;
    }
    EXPECT_EQ(dump(origin), originBefore);
    for (s_runtime* rt : {origin, moved}) freeRuntime(rt);
  }
}

// Stores shared by three records, one of which took its own and grew it,
// go back to the heap in every order of release, each only with its last
// holder: the records left read as before every release.
TEST_F(WindowStore, StoresGoWithTheirLastHolderInAnyOrder) {
  setWindows(tank.rt, 40, 3);
  const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    const long base = allocatedBytes();
    s_runtime* rts[3];
    rts[0] = vk_copyRuntime(tank.rt);
    rts[1] = vk_copyRuntime(rts[0]);
    rts[2] = vk_copyRuntime(rts[1]);
    for (int t = 0; t < 30; ++t) {
      rts[1]->dico[QOUT]->oldVal->val = t;
      vk_pushHisto(rts[1]->dico[QOUT]);
      vk_pushHistoMes(rts[1]->dico[H]);
    }
    {
      std::string dumps[3];
      for (int i = 0; i < 3; ++i) dumps[i] = dump(rts[i]);
      bool released[3] = {false, false, false};
      for (int i : order) {
        freeRuntime(rts[i]);
        released[i] = true;
        for (int j = 0; j < 3; ++j)
          if (!released[j]) {
            EXPECT_EQ(dump(rts[j]), dumps[j]) << "record " << j << " after releasing " << i;
          }
      }
    }
    EXPECT_EQ(allocatedBytes(), base);
  }
}

}  // namespace

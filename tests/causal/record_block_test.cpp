// A copy holds itself and most of its parts in one block, its windows in
// stores, and the parts it keeps apart are exactly those that other code
// frees or replaces; a copy of a copy allocates the same whatever the
// windows' length. Window moves rotate the cell pointers and must read,
// step after step and from copy to copy, as the cell-by-cell shift did.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heap_count.h"
#include "runtime_record_fixture.h"
#include "vk_copy.h"
#include "vk_init.h"
#include "vk_release.h"
#include "vk_window_store.h"

namespace {

using namespace record_fixture;

class RecordBlock : public ::testing::Test {
 protected:
  TankRecord tank;
};

bool inBlock(const s_runtime* rt, const void* p) {
  const char* c = static_cast<const char*>(p);
  const char* from = reinterpret_cast<const char*>(rt);
  return c >= from && c < from + rt->blockBytes;
}

// Whether p is one of the parts of a window store of rt's variables.
bool inStore(const s_runtime* rt, const void* p) {
  for (long i = 0; i < rt->nvar; ++i) {
    for (const s_WindowStore* s : {rt->dico[i]->histoStore, rt->dico[i]->mesStore}) {
      if (s == nullptr) continue;
      if (p == s->window || p == s->low || p == s->high) return true;
      const s_Objet* o = static_cast<const s_Objet*>(p);
      if (s->room != nullptr && o >= s->room && o < s->room + s->rooms) return true;
    }
  }
  return false;
}

// The descriptions of the owned blocks of rt that lie outside its block
// and its window stores.
std::set<std::string> partsApart(const s_runtime* rt) {
  std::set<std::string> apart;
  for (const auto& b : ownedBlocks(rt))
    if (!inBlock(rt, b.first) && !inStore(rt, b.first)) apart.insert(b.second);
  return apart;
}

TEST_F(RecordBlock, PartsApartAreThoseOthersFreeOrReplace) {
  EXPECT_EQ(tank.rt->blockBytes, 0) << "a record built part by part has no block";
  s_runtime* c1 = vk_copyRuntime(tank.rt);
  s_runtime* c2 = vk_copyRuntime(c1);
  // The shell frees and replaces the input, display and initialisation
  // arrays and the display history; the cycle replaces the misbehaviour
  // windows and the diagnosis text; the bridge containers are objects.
  const std::set<std::string> expected = {
      "in",           "disp",        "dispinfval",     "dispsupval",        "dispall",
      "iv",           "iv0",         "iv0.val",        "inag",              "diagOut",
      "tank.h.histoMisb", "bridgeEvents", "bridgeConds", "bridgeTransitions", "bridgeConflicts",
      "conflict group"};
  for (const s_runtime* c : {c1, c2}) {
    EXPECT_GT(c->blockBytes, 0);
    EXPECT_EQ(partsApart(c), expected);
    for (long i = 0; i < c->nvar; ++i) EXPECT_FALSE(inBlock(c, c->dico[i]->histo)) << c->dico[i]->nom;
  }
  freeRuntime(c1);
  freeRuntime(c2);
}

// Blocks and bytes that a copy of a copy of rt takes.
struct CopyCost {
  long blocks, bytes;
};

CopyCost costOfCopyOfCopy(s_runtime* rt, bool* holdsTheSame) {
  s_runtime* first = vk_copyRuntime(rt);
  const long blocks = heapAllocations();
  const long bytes = allocatedBytes();
  s_runtime* second = vk_copyRuntime(first);
  CopyCost cost{heapAllocations() - blocks, allocatedBytes() - bytes};
  *holdsTheSame = dump(second) == dump(rt);
  freeRuntime(first);
  freeRuntime(second);
  return cost;
}

TEST_F(RecordBlock, ACopyOfACopyCostsTheSameWhateverTheWindows) {
  ASSERT_GE(heapAllocations(), 0) << "the heap count gives no allocation count here";
  TankRecord longWindows;
  setWindows(longWindows.rt, 200, 200);
  const long before = allocatedBytes();
  bool shortHeld = false, longHeld = false;
  const CopyCost fewCells = costOfCopyOfCopy(tank.rt, &shortHeld);
  const CopyCost manyCells = costOfCopyOfCopy(longWindows.rt, &longHeld);
  EXPECT_EQ(manyCells.blocks, fewCells.blocks);
  // Outside AddressSanitizer the count takes each block's usable size,
  // which the heap may round up by a few bytes, not by the 48 KB that the
  // long windows hold.
  EXPECT_LT(std::labs(manyCells.bytes - fewCells.bytes), 1024) << manyCells.bytes << " against " << fewCells.bytes;
  // The copy holds the long windows value for value, and every byte of
  // both copies went back.
  EXPECT_TRUE(longHeld);
  EXPECT_TRUE(shortHeld);
  EXPECT_EQ(allocatedBytes(), before);
}

// ---- Window moves ------------------------------------------------------------

// What the cell-by-cell shift kept: the meaningful contents of each cell.
struct Cell {
  objType type;
  double inf, sup;
  unsigned char infClosed, supClosed;
  bool operator==(const Cell& o) const {
    if (type != o.type) return false;
    if (type == OBJ_REAL) return inf == o.inf;
    if (type == OBJ_RANGE) return inf == o.inf && sup == o.sup && infClosed == o.infClosed && supClosed == o.supClosed;
    return true;
  }
};

Cell cellOf(const s_Objet* o) {
  if (o->type == OBJ_REAL) return Cell{OBJ_REAL, o->val, 0, 0, 0};
  return Cell{o->type, o->rng.inf, o->rng.sup, o->rng.infClosed, o->rng.supClosed};
}

std::ostream& operator<<(std::ostream& s, const Cell& c) {
  return s << "(" << c.type << " " << c.inf << " " << c.sup << ")";
}

// The windows of one variable as the cell-by-cell shift leaves them.
struct Reference {
  std::vector<Cell> values, measures;
  std::vector<long> low, high;

  explicit Reference(const s_Variable* v) {
    for (long k = 0; k < v->histoLn; ++k) {
      values.push_back(cellOf(v->histo[k]));
      measures.push_back(cellOf(v->histoMes[k]));
      low.push_back(v->histoLowAlrm[k]);
      high.push_back(v->histoHighAlrm[k]);
    }
  }
  void push(const s_Variable* v) {
    for (size_t k = values.size() - 1; k >= 1; --k) values[k] = values[k - 1];
    values[0] = cellOf(v->oldVal);
  }
  void pushMes(const s_Variable* v) {
    for (size_t k = measures.size() - 1; k >= 1; --k) {
      measures[k] = measures[k - 1];
      long l = low[k - 1] != 0 ? 1 : 0;
      high[k] = l == 0 && high[k - 1] != 0 ? 1 : 0;
      low[k] = l;
    }
    if (v->mesVal != nullptr) measures[0] = cellOf(v->mesVal);
    low[0] = v->lowalarm != 0 ? 1 : 0;
    high[0] = low[0] == 0 && v->highalarm != 0 ? 1 : 0;
  }
  void expectHeldBy(const s_Variable* v, const std::string& where) const {
    for (long k = 0; k < v->histoLn; ++k) {
      EXPECT_EQ(cellOf(v->histo[k]), values[static_cast<size_t>(k)]) << where << " histo[" << k << "]";
      EXPECT_EQ(cellOf(v->histoMes[k]), measures[static_cast<size_t>(k)]) << where << " histoMes[" << k << "]";
      EXPECT_EQ(v->histoLowAlrm[k], low[static_cast<size_t>(k)]) << where << " low[" << k << "]";
      EXPECT_EQ(v->histoHighAlrm[k], high[static_cast<size_t>(k)]) << where << " high[" << k << "]";
    }
  }
};

// The value of step t: reals and ranges in turn, so that a cell keeps
// stale bytes of another kind.
void setValue(s_Objet* o, int t) {
  if (t % 3 == 0) {
    o->type = OBJ_RANGE;
    o->rng = range{static_cast<double>(t), static_cast<double>(t) + 0.5, static_cast<unsigned char>(t % 2), 1};
  } else {
    o->type = OBJ_REAL;
    o->val = static_cast<double>(t) * 1.25;
  }
}

// Many steps over three windows lengths' worth, moving on to a fresh copy
// every few steps (the copy of rotated windows must keep their order), on
// the measured h, on Qin (measure window without a measure) and on Qout.
// Where the origin lives on beside its copy, the copy's moves take packed
// stores of their own, whose room grows in the long windows.
TEST_F(RecordBlock, RotationReadsAsTheCellByCellShift) {
  struct Case {
    const char* what;
    long copyEvery;   // 0: the record built part by part throughout
    bool keepOrigin;  // the origin is released only at the next copy
    long windows;     // 0: the tank's own windows
  };
  const Case cases[] = {{"record built part by part", 0, false, 0},
                        {"copies", 1, false, 0},
                        {"copies now and then", 7, false, 0},
                        {"copies beside their origins", 1, true, 0},
                        {"long windows, copies beside their origins now and then", 7, true, 40}};
  for (const Case& c : cases) {
    TankRecord own;
    if (c.windows > 0) setWindows(own.rt, c.windows, c.windows);
    s_runtime* rt = own.rt;
    s_runtime* origin = nullptr;
    bool owned = false;
    if (c.copyEvery > 0) {
      rt = vk_copyRuntime(own.rt);
      owned = true;
    }
    // Odd alarm entries: non-zero values other than 1 and a cell with both.
    rt->dico[H]->histoLowAlrm[1] = 2;
    rt->dico[H]->histoHighAlrm[1] = 1;
    rt->dico[H]->histoHighAlrm[2] = 5;
    std::vector<Reference> refs;
    for (int i : {H, QIN, QOUT}) refs.emplace_back(rt->dico[i]);
    const long steps = 3 * rt->dico[H]->histoLn + 2;
    for (int t = 1; t <= steps; ++t) {
      int r = 0;
      for (int i : {H, QIN, QOUT}) {
        s_Variable* v = rt->dico[i];
        setValue(v->oldVal, t + i);
        if (v->mesVal != nullptr) setValue(v->mesVal, 1000 + t);
        v->lowalarm = t % 4 == 1 ? 1 : 0;
        v->highalarm = t % 3 == 1 ? 2 : 0;
        vk_pushHisto(v);
        vk_pushHistoMes(v);
        refs[static_cast<size_t>(r)].push(v);
        refs[static_cast<size_t>(r)].pushMes(v);
        refs[static_cast<size_t>(r)].expectHeldBy(v, std::string(c.what) + " step " + std::to_string(t) + " " + v->nom);
        ++r;
      }
      if (c.copyEvery > 0 && t % c.copyEvery == 0) {
        s_runtime* next = vk_copyRuntime(rt);
        if (origin != nullptr) freeRuntime(origin);
        origin = nullptr;
        if (c.keepOrigin)
          origin = rt;
        else
          freeRuntime(rt);
        rt = next;
      }
    }
    if (origin != nullptr) freeRuntime(origin);
    if (owned) freeRuntime(rt);
    if (testing::Test::HasFailure()) return;
  }
}

// A move of a window whose store the record holds alone keeps its cells
// and allocates nothing; a window of one cell takes the new value.
TEST_F(RecordBlock, MovesOfAStoreHeldAloneKeepItsCells) {
  s_runtime* c = vk_copyRuntime(tank.rt);
  s_Variable* v = c->dico[H];
  std::set<const s_Objet*> cells(v->histo, v->histo + v->histoLn);
  const long before = heapAllocations();
  for (int t = 0; t < 3; ++t) vk_pushHisto(v);
  if (before >= 0) {
    EXPECT_EQ(heapAllocations(), before);
  }
  EXPECT_EQ(std::set<const s_Objet*>(v->histo, v->histo + v->histoLn), cells);
  freeRuntime(c);
  s_Variable* w = tank.rt->dico[H];
  const long n = w->histoLn;
  w->histoLn = 1;
  setValue(w->oldVal, 4);
  vk_pushHisto(w);
  EXPECT_EQ(cellOf(w->histo[0]), cellOf(w->oldVal));
  w->histoLn = n;
}

}  // namespace

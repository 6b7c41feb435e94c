// A copy holds itself and most of its parts in one block, and the parts it
// keeps apart are exactly those that other code frees or replaces; its
// allocations do not grow with the windows; windows replaced by separate
// blocks after the copy are copied and released like the rest. Window
// moves rotate the cell pointers and must read, step after step and from
// copy to copy, as the cell-by-cell shift did.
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

// The descriptions of the owned blocks of rt that lie outside its block.
std::set<std::string> partsApart(const s_runtime* rt) {
  std::set<std::string> apart;
  for (const auto& b : ownedBlocks(rt))
    if (!inBlock(rt, b.first)) apart.insert(b.second);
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
  }
  freeRuntime(c1);
  freeRuntime(c2);
}

// Every window of the copy becomes a separate block of 200 cells (as the
// start-up allocates them), each cell holding its own value.
void lengthenWindows(s_runtime* rt, long n) {
  for (long i = 0; i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    if (v->histoLn == 0) continue;
    auto window = [n](double base) {
      s_Objet** w = static_cast<s_Objet**>(new_malloc(static_cast<size_t>(n) * sizeof(s_Objet*)));
      for (long k = 0; k < n; ++k) w[k] = mkObjReal(base + static_cast<double>(k));
      return w;
    };
    v->histo = window(100.0 * static_cast<double>(i));
    v->histoMes = window(-100.0 * static_cast<double>(i));
    v->histoLowAlrm = static_cast<long*>(new_calloc(static_cast<size_t>(n), sizeof(long)));
    v->histoHighAlrm = static_cast<long*>(new_calloc(static_cast<size_t>(n), sizeof(long)));
    v->histoHighAlrm[n - 1] = 1;
    v->histoLn = n;  // the old windows stay in the block and go with it
  }
}

long allocationsOfCopy(s_runtime* rt, s_runtime** copy) {
  const long before = heapAllocations();
  *copy = vk_copyRuntime(rt);
  return heapAllocations() - before;
}

TEST_F(RecordBlock, AllocationsDoNotGrowWithTheWindows) {
  ASSERT_GE(heapAllocations(), 0) << "the heap count gives no allocation count here";
  s_runtime* shortWindows = vk_copyRuntime(tank.rt);
  s_runtime* longWindows = vk_copyRuntime(tank.rt);
  lengthenWindows(longWindows, 200);
  const long before = allocatedBytes();
  s_runtime *a = nullptr, *b = nullptr;
  const long fewCells = allocationsOfCopy(shortWindows, &a);
  const long manyCells = allocationsOfCopy(longWindows, &b);
  EXPECT_EQ(manyCells, fewCells);
  // The copy of the separate windows holds them in its block, value for
  // value, and both records release every byte they own.
  EXPECT_EQ(dump(b), dump(longWindows));
  EXPECT_TRUE(inBlock(b, b->dico[H]->histo[199]));
  freeRuntime(a);
  freeRuntime(b);
  EXPECT_EQ(allocatedBytes(), before);
  freeRuntime(shortWindows);
  freeRuntime(longWindows);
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
TEST_F(RecordBlock, RotationReadsAsTheCellByCellShift) {
  struct Case {
    const char* what;
    long copyEvery;  // 0: the record built part by part throughout
  };
  const Case cases[] = {{"record built part by part", 0}, {"copies", 1}, {"copies now and then", 7}};
  for (const Case& c : cases) {
    s_runtime* rt = tank.rt;
    bool owned = false;
    if (c.copyEvery > 0) {
      rt = vk_copyRuntime(tank.rt);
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
        freeRuntime(rt);
        rt = next;
      }
    }
    if (owned) freeRuntime(rt);
    if (testing::Test::HasFailure()) return;
  }
}

// A window of one cell takes the new value; longer windows keep their cells.
TEST_F(RecordBlock, RotationKeepsTheWindowsCells) {
  s_runtime* c = vk_copyRuntime(tank.rt);
  s_Variable* v = c->dico[H];
  std::set<const s_Objet*> cells(v->histo, v->histo + v->histoLn);
  for (int t = 0; t < 3; ++t) vk_pushHisto(v);
  EXPECT_EQ(std::set<const s_Objet*>(v->histo, v->histo + v->histoLn), cells);
  const long n = v->histoLn;
  v->histoLn = 1;
  setValue(v->oldVal, 4);
  vk_pushHisto(v);
  EXPECT_EQ(cellOf(v->histo[0]), cellOf(v->oldVal));
  v->histoLn = n;
  freeRuntime(c);
}

}  // namespace

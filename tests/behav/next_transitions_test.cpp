// The transitions leaving an element read as the std::map they replaced
// after any sequence of the calls that the runtime makes.
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "next_transitions.h"

namespace {

// Applies the same calls, with the same keys and pointers, to a NextTransitionMap and a std::map,
// and compares the two position by position. The random test repeats 200 rounds of 40 steps from
// one fixed seed, so a failing sequence comes back on the next run. Within a step both containers
// must receive the same change before the comparison, since the std::map is the expected answer.
// The last test checks construction from a list instead.
typedef std::map<int, Transition*> MapOfNext;

// Gives distinct non-null addresses that are compared but never dereferenced: k = 0 gives 16, k =
// 39 gives 640.
Transition* fakeTransition(int k) { return reinterpret_cast<Transition*>(static_cast<std::uintptr_t>(16 * (k + 1))); }

void expectReadsAsMap(const NextTransitionMap& m, const MapOfNext& ref) {
  // A size mismatch must leave the helper here, because the walk below advances m's iterator once
  // per reference entry and could run past its end.
  ASSERT_EQ(m.size(), ref.size());
  EXPECT_EQ(m.empty(), ref.empty());
  auto it = m.begin();
  for (const auto& entry : ref) {
    EXPECT_EQ(it->first, entry.first);
    EXPECT_EQ(it->second, entry.second);
    ++it;
  }
}

TEST(NextTransitionMap, ReadsAsAMapThroughRandomCalls) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    NextTransitionMap m;
    MapOfNext ref;
    for (int step = 0; step < 40; ++step) {
      const int key = static_cast<int>(random() % 12);
      switch (random() % 7) {
        case 0:  // a look-up that enters an empty entry
          EXPECT_EQ(m[key], ref[key]);
          break;
        case 1:  // a subscript that sets
          m[key] = fakeTransition(key);
          ref[key] = fakeTransition(key);
          break;
        case 2: {
          // The value comes from step, not key, so an insert on a present key shows whether the
          // old value was kept.
          auto got = m.insert(std::make_pair(key, fakeTransition(step)));
          auto want = ref.insert(std::make_pair(key, fakeTransition(step)));
          EXPECT_EQ(got.second, want.second);
          EXPECT_EQ(got.first->first, want.first->first);
          EXPECT_EQ(got.first->second, want.first->second);
          break;
        }
        case 3: {  // at the end, as copies insert
          auto got = m.insert(m.end(), std::make_pair(key, fakeTransition(step)));
          auto want = ref.insert(ref.end(), std::make_pair(key, fakeTransition(step)));
          EXPECT_EQ(got->first, want->first);
          EXPECT_EQ(got->second, want->second);
          break;
        }
        case 4: {  // erasing while walking, as dropping empty entries does
          // Erasing returns the following position, so the walk goes on from there. With key 7 the
          // keys 1, 4, 7 and 10 go.
          for (auto it = m.begin(); it != m.end();) it = it->first % 3 == key % 3 ? m.erase(it) : std::next(it);
          for (auto it = ref.begin(); it != ref.end();) it = it->first % 3 == key % 3 ? ref.erase(it) : std::next(it);
          break;
        }
        case 5:
          EXPECT_EQ(m.count(key), ref.count(key));
          EXPECT_EQ(m.find(key) == m.end(), ref.find(key) == ref.end());
          if (ref.count(key) != 0) {
            EXPECT_EQ(m.find(key)->second, ref.find(key)->second);
          }
          break;
        default:
          if (random() % 8 == 0) {
            m.clear();
            ref.clear();
          }
      }
      expectReadsAsMap(m, ref);
      const NextTransitionMap copy = m;
      EXPECT_TRUE(copy == m);
    }
  }
}

TEST(NextTransitionMap, ListedEntriesAreSortedAndUnique) {
  // Key 9 is listed twice and the first value stays.
  const NextTransitionMap m = {{9, fakeTransition(9)}, {2, fakeTransition(2)}, {9, fakeTransition(1)}, {5, nullptr}};
  expectReadsAsMap(m, MapOfNext{{2, fakeTransition(2)}, {5, nullptr}, {9, fakeTransition(9)}});
  EXPECT_NE(m, (NextTransitionMap{{2, fakeTransition(2)}, {9, fakeTransition(9)}}));
}

}  // namespace

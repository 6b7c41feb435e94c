// OrderedHash against libstdc++'s hash_map: the same calls on both, from
// random sequences over C-string and int keys, leave the same entries in the
// same order of iteration with the same bucket count, through growth past
// several prime sizes, erasures, clears, copies, range inserts into fresh
// and filled maps, swaps, entries made with the hash an equal key keeps in
// another map, maps reordered in place as their copies would be, and
// copies made entry by entry in one go, with the layouts kept for them;
// and walks that erase and insert as they go visit the same entries.
#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cstr_hash_map.h"
#include "ordered_hash.h"

namespace {

template <class Map>
std::vector<std::pair<typename Map::key_type, int> > entriesOf(const Map& m) {
  std::vector<std::pair<typename Map::key_type, int> > out;
  for (const auto& e : m) out.emplace_back(e.first, e.second);
  return out;
}

// Both maps read alike: entries in order, size and bucket count.
template <class Mine, class Theirs>
::testing::AssertionResult sameMaps(const Mine& mine, const Theirs& theirs) {
  if (mine.size() != theirs.size())
    return ::testing::AssertionFailure() << "size " << mine.size() << " against " << theirs.size();
  if (mine.bucket_count() != theirs.bucket_count())
    return ::testing::AssertionFailure() << "buckets " << mine.bucket_count() << " against " << theirs.bucket_count();
  if (entriesOf(mine) != entriesOf(theirs)) return ::testing::AssertionFailure() << "order of iteration differs";
  return ::testing::AssertionSuccess();
}

// Random calls on two maps of each kind (a and b), each call made on both
// sides; every key is drawn from `keys`.
template <class Mine, class Theirs>
void replayRandomCalls(const std::vector<typename Mine::key_type>& keys, unsigned seed, int calls) {
  std::mt19937 random(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  Mine mine[2];
  Theirs theirs[2];
  for (int call = 0; call < calls; ++call) {
    const std::size_t side = pick(2);
    Mine& m = mine[side];
    Theirs& t = theirs[side];
    const auto key = keys[pick(keys.size())];
    const int value = static_cast<int>(pick(1000));
    const std::size_t kind = pick(109);
    std::string what;
    if (kind < 30) {
      what = "operator[]";
      m[key] = value;
      t[key] = value;
    } else if (kind < 40) {
      // The hash an equal key keeps in the other map, else the key's own.
      // A key the map does not hold goes in alike without a look for it.
      what = "subscript with a known hash";
      const auto there = mine[1 - side].find(key);
      const auto h = there != mine[1 - side].end() ? Mine::entry_hash(there) : typename Mine::hasher()(key);
      if (m.count(key) == 0 && pick(2) == 0) {
        what = "subscript of an absent key with a known hash";
        m.subscriptAbsent(key, h) = value;
      } else {
        m.subscript(key, h) = value;
      }
      t[key] = value;
    } else if (kind < 60) {
      what = "insert";
      const bool mineNew = m.insert(std::make_pair(key, value)).second;
      const bool theirsNew = t.insert(std::make_pair(key, value)).second;
      ASSERT_EQ(mineNew, theirsNew) << "call " << call;
    } else if (kind < 75) {
      what = "erase by key";
      ASSERT_EQ(m.erase(key), t.erase(key)) << "call " << call;
    } else if (kind < 85) {
      what = "erase at find";
      auto mi = m.find(key);
      auto ti = t.find(key);
      ASSERT_EQ(mi == m.end(), ti == t.end()) << "call " << call;
      if (mi != m.end()) {
        ASSERT_EQ(mi->second, ti->second) << "call " << call;
        m.erase(mi);
        t.erase(ti);
      }
    } else if (kind < 89) {
      what = "range insert into the other map";
      mine[1 - side].insert(m.begin(), m.end());
      theirs[1 - side].insert(t.begin(), t.end());
      ASSERT_TRUE(sameMaps(mine[1 - side], theirs[1 - side])) << what << ", call " << call;
    } else if (kind < 92) {
      what = "range insert into a fresh map, put in place";
      Mine mc;
      Theirs tc;
      mc.insert(m.begin(), m.end());
      tc.insert(t.begin(), t.end());
      m.swap(mc);
      t.swap(tc);
    } else if (kind < 95) {
      what = "copy, then assignment back";
      Mine mc(m);
      Theirs tc(t);
      ASSERT_TRUE(sameMaps(mc, tc)) << "copy, call " << call;
      mc[key] = value;
      tc[key] = value;
      m = mc;
      t = tc;
    } else if (kind < 97) {
      what = "swap";
      mine[0].swap(mine[1]);
      theirs[0].swap(theirs[1]);
      ASSERT_TRUE(sameMaps(mine[1 - side], theirs[1 - side])) << what << ", call " << call;
    } else if (kind < 98) {
      what = "clear";
      m.clear();
      t.clear();
    } else if (kind >= 106) {
      what = "copied entry by entry into a fresh map, put in place";
      Mine mc;
      mc.fillAsCopyOf(m, [](const typename Mine::value_type& e) { return e; });
      Theirs tc;
      for (const auto& e : t) tc[e.first] = e.second;
      m.swap(mc);
      t.swap(tc);
    } else if (kind >= 103) {
      what = "reordered as its copy entry by entry";
      m.reorderAsCopy(false);
      Theirs tc;
      for (const auto& e : t) tc[e.first] = e.second;
      t.swap(tc);
    } else if (kind >= 100) {
      what = "reordered as its copy by a range insert";
      m.reorderAsCopy(true);
      Theirs tc;
      tc.insert(t.begin(), t.end());
      t.swap(tc);
    } else {
      what = "count and find";
      ASSERT_EQ(m.count(key), t.count(key)) << "call " << call;
    }
    ASSERT_TRUE(sameMaps(m, t)) << what << ", call " << call;
  }
}

// Walks over both maps in step that, at each entry, may erase it (stepping
// past it first), erase another key, ahead or behind, or insert a key
// where no growth follows: both walks visit the same entries in the same
// order, and the maps read alike after each walk.
template <class Mine, class Theirs>
void replayWalks(const std::vector<typename Mine::key_type>& keys, unsigned seed, int walks) {
  std::mt19937 random(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  Mine m;
  Theirs t;
  for (int walk = 0; walk < walks; ++walk) {
    for (std::size_t i = pick(keys.size() / 2); i > 0; --i) {
      const auto key = keys[pick(keys.size())];
      m[key] = t[key] = static_cast<int>(i);
    }
    auto mi = m.begin();
    auto ti = t.begin();
    for (int step = 0; ti != t.end(); ++step) {
      ASSERT_TRUE(mi != m.end()) << "walk " << walk << ", step " << step << ": the walk ends early";
      ASSERT_EQ(mi->first, ti->first) << "walk " << walk << ", step " << step;
      const auto key = keys[pick(keys.size())];
      const std::size_t kind = pick(8);
      if (kind == 0) {
        m.erase(mi++);
        t.erase(ti++);
        continue;
      }
      if (kind == 1 && key != mi->first) {
        ASSERT_EQ(m.erase(key), t.erase(key)) << "walk " << walk << ", step " << step;
      } else if (kind == 2 && t.size() + 1 <= t.bucket_count()) {
        m[key] = t[key] = step;
      }
      ++mi;
      ++ti;
    }
    ASSERT_TRUE(mi == m.end()) << "walk " << walk << ": the walk goes on past hash_map's";
    ASSERT_TRUE(sameMaps(m, t)) << "after walk " << walk;
    if (pick(4) == 0) {
      m.clear();
      t.clear();
    }
  }
}

typedef OrderedHash<const char*, int, __gnu_cxx::hash<const char*>, eqstr> CStrOrdered;
typedef OrderedHash<int, int> IntOrdered;

TEST(OrderedHash, IteratesAsHashMapAfterTheSameCalls) {
  // Enough keys to grow past 193, 389 and 769 buckets; short ids like the
  // atoms' (many share a bucket at 193) and ints that collide modulo 193.
  std::vector<std::string> names;
  for (int i = 0; i < 1200; ++i) names.push_back("T" + std::to_string(i % 40) + ".mode=" + std::to_string(i));
  std::vector<const char*> cstrKeys;
  for (const std::string& n : names) cstrKeys.push_back(n.c_str());
  std::vector<int> intKeys;
  for (int i = 0; i < 1200; ++i) intKeys.push_back(i % 3 == 0 ? i * 193 : i);

  const struct {
    std::size_t keys;  // how many of the keys are drawn from
    int calls;
  } cases[] = {{12, 400}, {150, 3000}, {1200, 4000}};
  for (const auto& c : cases)
    for (unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("keys " + std::to_string(c.keys) + ", seed " + std::to_string(seed));
      std::vector<const char*> s(cstrKeys.begin(), cstrKeys.begin() + static_cast<long>(c.keys));
      replayRandomCalls<CStrOrdered, cstr_hash_map<int> >(s, seed, c.calls);
      std::vector<int> i(intKeys.begin(), intKeys.begin() + static_cast<long>(c.keys));
      replayRandomCalls<IntOrdered, __gnu_cxx::hash_map<int, int> >(i, seed, c.calls);
    }
}

TEST(OrderedHash, WalksThatEraseAndInsertAsTheyGoReadAsHashMap) {
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("W" + std::to_string(i % 30) + ".x=" + std::to_string(i));
  std::vector<const char*> cstrKeys;
  for (const std::string& n : names) cstrKeys.push_back(n.c_str());
  std::vector<int> intKeys;
  for (int i = 0; i < 600; ++i) intKeys.push_back(i % 2 == 0 ? i * 193 : i);
  for (std::size_t n : {20ul, 600ul})
    for (unsigned seed : {1u, 2u}) {
      SCOPED_TRACE("keys " + std::to_string(n) + ", seed " + std::to_string(seed));
      std::vector<const char*> s(cstrKeys.begin(), cstrKeys.begin() + static_cast<long>(n));
      replayWalks<CStrOrdered, cstr_hash_map<int> >(s, seed, 60);
      std::vector<int> i(intKeys.begin(), intKeys.begin() + static_cast<long>(n));
      replayWalks<IntOrdered, __gnu_cxx::hash_map<int, int> >(i, seed, 60);
    }
}

// Generations of copies made entry by entry in one go, each source copied
// twice (the second finds the layout the first made), into fresh maps of
// three first sizes, and reordered in place as their copies: each reads as
// hash_map filled one entry at a time, and finds every key it holds. So do
// the whole of each map inserted into an empty one and a map reordered in
// place as such a copy, against hash_map's range insert.
TEST(OrderedHash, CopiesInOneGoReadAsCopiesEntryByEntry) {
  std::vector<std::string> names;
  for (int i = 0; i < 1300; ++i) names.push_back("R" + std::to_string(i % 64) + ".x=" + std::to_string(i));
  auto identity = [](const CStrOrdered::value_type& e) { return e; };
  for (std::size_t size : {150ul, 194ul, 700ul, 1300ul})
    for (std::size_t first : {0ul, 100ul, 1000ul}) {
      SCOPED_TRACE("size " + std::to_string(size) + ", first size " + std::to_string(first));
      std::vector<const char*> keys;
      for (std::size_t i = 0; i < size; ++i) keys.push_back(names[i].c_str());
      std::shuffle(keys.begin(), keys.end(), std::mt19937(static_cast<unsigned>(size)));
      CStrOrdered m;
      cstr_hash_map<int> t;
      for (std::size_t i = 0; i < keys.size(); ++i) m[keys[i]] = t[keys[i]] = static_cast<int>(i);
      for (int generation = 0; generation < 5; ++generation) {
        cstr_hash_map<int> tc(first);
        for (const auto& e : t) tc[e.first] = e.second;
        for (int again = 0; again < 2; ++again) {
          CStrOrdered mc(first);
          mc.fillAsCopyOf(m, identity);
          ASSERT_TRUE(sameMaps(mc, tc)) << "generation " << generation << ", copy " << again;
          for (const auto& e : t) ASSERT_EQ(mc.find(e.first)->second, e.second);
          if (again == 1) m.swap(mc);
        }
        t.swap(tc);
        // The whole of a map inserted into an empty one, and a map
        // reordered in place as such a copy.
        {
          CStrOrdered mr(first);
          mr.insert(m.begin(), m.end());
          cstr_hash_map<int> tr(first);
          tr.insert(t.begin(), t.end());
          ASSERT_TRUE(sameMaps(mr, tr)) << "range insert, generation " << generation;
          if (first == 100) {
            CStrOrdered settled(m);
            settled.reorderAsCopy(true);
            ASSERT_TRUE(sameMaps(settled, tr)) << "settled by range, generation " << generation;
            for (const auto& e : t) ASSERT_EQ(settled.find(e.first)->second, e.second);
          }
        }
        if (first == 100) {  // a fresh map's size
          CStrOrdered settled(m);
          settled.reorderAsCopy(false);
          cstr_hash_map<int> ts;
          for (const auto& e : t) ts[e.first] = e.second;
          ASSERT_TRUE(sameMaps(settled, ts)) << "settled, generation " << generation;
          for (const auto& e : t) ASSERT_EQ(settled.find(e.first)->second, e.second);
        }
      }
    }
}

// A map given a size starts at the same prime as hash_map's, and keys that
// share a bucket iterate last-in first, in both.
TEST(OrderedHash, SizedMapsAndSharedBucketsReadAsHashMap) {
  for (std::size_t hint : {0ul, 5ul, 54ul, 193ul, 194ul, 5000ul}) {
    IntOrdered m(hint);
    __gnu_cxx::hash_map<int, int> t(hint);
    EXPECT_EQ(m.bucket_count(), t.bucket_count()) << hint;
    for (int k : {3, 3 + 193, 3 + 2 * 193, 1, 2}) {
      m[k] = k;
      t[k] = k;
    }
    EXPECT_TRUE(sameMaps(m, t)) << hint;
  }
  IntOrdered m;
  for (int k : {7, 7 + 193, 7 + 386}) m[k] = 0;
  std::vector<int> keys;
  for (const auto& e : m) keys.push_back(e.first);
  EXPECT_EQ(keys, (std::vector<int>{7 + 386, 7 + 193, 7}));
}

// Values with owners of their own are released with their entries and
// copied with them.
TEST(OrderedHash, EntriesOwnTheirValues) {
  OrderedHash<int, std::string> m;
  for (int k = 0; k < 300; ++k) m[k] = std::string(40, static_cast<char>('a' + k % 26));
  OrderedHash<int, std::string> copy(m);
  m.erase(5);
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(copy.size(), 300u);
  EXPECT_EQ(copy.find(5)->second, std::string(40, 'f'));
  m = copy;
  EXPECT_EQ(m.find(299)->second, std::string(40, static_cast<char>('a' + 299 % 26)));
}

}  // namespace

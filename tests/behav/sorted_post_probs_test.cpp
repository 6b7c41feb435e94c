#include "sorted_post_probs.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace sorted_probs_cases {

// What the sorted post probabilities must read as: a plain multimap
// ordered by greater_equal, filled by inserts and copied by a range insert
// into a new one.
typedef std::multimap<double, int, std::greater_equal<double> > Reference;
typedef std::vector<std::pair<double, int> > Entries;

Entries readingOf(const SortedPostProbs& m) { return Entries(m.begin(), m.end()); }
Entries readingOf(const Reference& m) { return Entries(m.begin(), m.end()); }

std::unique_ptr<Reference> referenceCopy(const Reference& from) {
  auto copy = std::make_unique<Reference>();
  copy->insert(from.begin(), from.end());
  return copy;
}

// Few distinct keys, so that runs of equal keys are long.
Entries randomEntries(std::mt19937& rng, int n) {
  Entries e;
  for (int k = 0; k < n; ++k) e.emplace_back(0.25 * static_cast<double>(rng() % 4), k);
  return e;
}

}  // namespace sorted_probs_cases

using namespace sorted_probs_cases;

// Chains of copies, settles, inserts, fills and clears, on maps built from
// the given entries or filled entry by entry, read after each operation
// (reading builds the tree) or only at the end (copies share the entries
// through the whole chain).
TEST(SortedPostProbs, ReadsAsAMultimapThroughFillsCopiesAndSettles) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const bool readEachStep = seed % 2 == 0;
    std::vector<std::unique_ptr<SortedPostProbs> > maps;
    std::vector<std::unique_ptr<Reference> > refs;
    maps.push_back(std::make_unique<SortedPostProbs>());
    refs.push_back(std::make_unique<Reference>());
    for (int op = 0; op < 40; ++op) {
      SortedPostProbs& m = *maps.back();
      Reference& r = *refs.back();
      switch (rng() % 6) {
        case 0: {  // a sort from a State's post probabilities
          const Entries e = randomEntries(rng, static_cast<int>(rng() % 12));
          m.fill(e);
          r.clear();
          for (const auto& entry : e) r.insert(entry);
          break;
        }
        case 1:
        case 2: {  // a State copy
          auto copy = std::make_unique<SortedPostProbs>();
          copy->copyFrom(m);
          maps.push_back(std::move(copy));
          refs.push_back(referenceCopy(r));
          break;
        }
        case 3:  // a State settled as its copy
          m.settleAsCopy();
          refs.back() = referenceCopy(r);
          break;
        case 4: {
          const std::pair<double, int> v(0.25 * static_cast<double>(rng() % 4), 100 + op);
          m.insert(v);
          r.insert(v);
          break;
        }
        case 5:
          if (rng() % 4 == 0) {
            m.clear();
            r.clear();
          }
          break;
      }
      ASSERT_EQ(maps.back()->size(), refs.back()->size()) << "after operation " << op;
      if (readEachStep) {
        ASSERT_EQ(readingOf(*maps.back()), readingOf(*refs.back())) << "after operation " << op;
      }
    }
    // Every map of the chain, the early ones after their copies were read.
    for (size_t k = maps.size(); k-- > 0;) {
      EXPECT_EQ(readingOf(*maps[k]), readingOf(*refs[k])) << "map " << k;
      EXPECT_EQ(maps[k]->empty(), refs[k]->empty());
    }
  }
}

// A copy reads the entries as they were when it was made: a later fill or
// insert of the source does not reach it, nor one of the copy the source.
TEST(SortedPostProbs, ACopyKeepsItsEntriesWhateverTheSourceBecomes) {
  SortedPostProbs source;
  source.fill({{0.5, 1}, {0.5, 2}, {0.25, 3}});
  SortedPostProbs copy;
  copy.copyFrom(source);
  source.fill({{0.75, 9}});
  source.insert({0.1, 10});
  copy.insert({0.5, 4});
  EXPECT_EQ(readingOf(source), (Entries{{0.75, 9}, {0.1, 10}}));
  EXPECT_EQ(readingOf(copy), (Entries{{0.5, 4}, {0.5, 1}, {0.5, 2}, {0.25, 3}}));
}

// The shared display history: random sequences of copies, writes, merges
// (envelopes) and releases on a few histories read exactly as plain arrays
// of rows that each history would own whole; a copy allocates nothing and
// a write into a shared history copies one chunk, whatever the rows held.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "heap_count.h"
#include "vk_display_history.h"

namespace {

constexpr long WIDTH = 4;  // two displays: lower, upper, lower, upper

// The envelope of b's rows below `rows` in a, as the merge of two records
// makes it (a row never written is zeros).
void envelope(std::vector<double>& a, const std::vector<double>& b, long rows) {
  for (long at = 0; at + 1 < rows * WIDTH; at += 2) {
    a[at] = std::min(a[at], b[at]);
    a[at + 1] = std::max(a[at + 1], b[at + 1]);
  }
}

TEST(DisplayHistory, SharedHistoriesReadAsArraysOfTheirOwn) {
  const long rows = 5 * VK_DISP_CHUNK_ROWS + 3;
  const int kept = 4;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rnd(seed);
    std::vector<vk_dispChunk*> h(kept, nullptr);
    std::vector<std::vector<double>> plain(kept, std::vector<double>(rows * WIDTH, 0.0));
    auto pick = [&](long n) { return static_cast<long>(rnd() % static_cast<unsigned>(n)); };
    for (int op = 0; op < 400; ++op) {
      const long i = pick(kept), j = pick(kept);
      switch (pick(5)) {
        case 0:  // a copy of record j's history, as a split makes it
          if (i == j) break;
          vk_dispDrop(h[i]);
          h[i] = vk_dispShare(h[j]);
          plain[i] = plain[j];
          break;
        case 1:  // a step's row; mostly the latest ones, some far back
        case 2: {
          const long row = pick(3) == 0 ? pick(rows) : rows - 1 - pick(2 * VK_DISP_CHUNK_ROWS);
          double* w = vk_dispWritableRow(&h[i], row, WIDTH);
          for (long c = 0; c < WIDTH; ++c) {
            const double v = static_cast<double>(pick(200)) - 100.0;
            w[c] = v;
            plain[i][row * WIDTH + c] = v;
          }
          break;
        }
        case 3: {  // a merge of j into i over the rows of the steps made
          if (i == j) break;
          const long upTo = pick(rows + 1);
          vk_dispEnvelope(&h[i], h[j], upTo, WIDTH);
          envelope(plain[i], plain[j], upTo);
          break;
        }
        default:  // a record released, another started
          vk_dispDrop(h[i]);
          h[i] = nullptr;
          plain[i].assign(rows * WIDTH, 0.0);
      }
      for (long k = 0; k < kept; ++k) {
        vk_dispReader reader(h[k]);
        for (long at = 0; at < rows * WIDTH; ++at) {
          const double* row = reader.row(at / WIDTH);
          ASSERT_EQ(row != nullptr ? row[at % WIDTH] : 0.0, plain[k][at]) << "history " << k << " at " << at;
          ASSERT_EQ(vk_dispAt(h[k], WIDTH, at), plain[k][at]);
        }
      }
    }
    for (vk_dispChunk* c : h) vk_dispDrop(c);
  }
}

TEST(DisplayHistory, ACopyCostsTheSameAfterAnyNumberOfRows) {
  for (long written : {10L, 10000L}) {
    SCOPED_TRACE(written);
    vk_dispChunk* a = nullptr;
    for (long row = 0; row < written; ++row) vk_dispWritableRow(&a, row, WIDTH)[0] = static_cast<double>(row);
    long before = heapAllocations();
    vk_dispChunk* b = vk_dispShare(a);
    EXPECT_EQ(heapAllocations() - before, 0);
    // The next step's row in the copy: one chunk of its own at most.
    before = heapAllocations();
    vk_dispWritableRow(&b, written, WIDTH)[0] = -1.0;
    EXPECT_LE(heapAllocations() - before, 1);
    // A merge of the two walks only the rows they no longer share.
    before = heapAllocations();
    vk_dispEnvelope(&a, b, written + 1, WIDTH);
    EXPECT_LE(heapAllocations() - before, 1);
    EXPECT_EQ(vk_dispAt(a, WIDTH, written * WIDTH), -1.0);
    EXPECT_EQ(vk_dispAt(a, WIDTH, (written - 1) * WIDTH), static_cast<double>(written - 1));
    vk_dispDrop(a);
    vk_dispDrop(b);
  }
}

}  // namespace

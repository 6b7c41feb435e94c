// The pools of blocks, carving and not: whole blocks lent, the same blocks
// taken again once given back, and a heap count that leaves out exactly
// what the pools keep (the count the release tests compare).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "block_pool.h"
#include "heap_count.h"
#include "runtime_record_fixture.h"

namespace block_pool_cases {

constexpr std::size_t kSize = 40;
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kStride = (kSize + kAlign - 1) / kAlign * kAlign;

// Takes n blocks from Pool and checks them and the count, gives them all
// back, takes them again.
template <class Pool>
void takeGiveTake(bool carves) {
  const std::size_t n = 1000;
  // The test's own lists are made before the count starts.
  std::vector<char*> blocks;
  blocks.reserve(n);
  std::vector<std::uintptr_t> at;
  at.reserve(n);
  const long before = record_fixture::allocatedBytes();
  for (std::size_t k = 0; k < n; ++k) {
    auto* p = static_cast<char*>(Pool::take());
    std::memset(p, static_cast<int>(k), kSize);  // every byte is the taker's
    blocks.push_back(p);
  }
  for (std::size_t k = 0; k < n; ++k)
    ASSERT_EQ(blocks[k][kSize - 1], static_cast<char>(k)) << "block " << k << " shares bytes with a later one";
  for (char* p : blocks) at.push_back(reinterpret_cast<std::uintptr_t>(p));
  std::sort(at.begin(), at.end());
  for (std::size_t k = 0; k < n; ++k) {
    EXPECT_EQ(at[k] % kAlign, 0u) << "a block not aligned for every object";
    if (k > 0) {
      EXPECT_GE(at[k] - at[k - 1], kSize) << "two blocks overlap";
    }
  }
  // The blocks lent count as live, each once, whatever the chunks around
  // them hold.
  long lent = 0;
  for (char* p : blocks) lent += carves ? static_cast<long>(kStride) : heapBlockBytes(p);
  EXPECT_EQ(record_fixture::allocatedBytes() - before, lent);

  for (char* p : blocks) Pool::give(p);
  EXPECT_EQ(record_fixture::allocatedBytes(), before);
  EXPECT_GE(Pool::kept(), n);

  // The blocks given back serve the next takes (the pool may be shared
  // with other objects of the size, holding blocks of its own).
  for (std::size_t k = 0; k < n; ++k) at[k] = reinterpret_cast<std::uintptr_t>(Pool::take());
  std::sort(at.begin(), at.end());
  for (char* p : blocks) EXPECT_TRUE(std::binary_search(at.begin(), at.end(), reinterpret_cast<std::uintptr_t>(p)));
  for (std::uintptr_t a : at) Pool::give(reinterpret_cast<void*>(a));
  EXPECT_EQ(record_fixture::allocatedBytes(), before);
}

}  // namespace block_pool_cases

// A pool that carves its blocks from chunks and one that takes each from
// the heap.
TEST(BlockPool, LendsWholeBlocksCountsThemLiveAndTakesThemBack) {
  {
    SCOPED_TRACE("carving");
    block_pool_cases::takeGiveTake<BlockPool<block_pool_cases::kSize, true> >(true);
  }
  {
    SCOPED_TRACE("a heap block each");
    block_pool_cases::takeGiveTake<BlockPool<block_pool_cases::kSize, false> >(false);
  }
}

// Heap blocks given to a pool that has lent none (as the maps give back
// their bucket arrays) are kept: the heap count leaves them out from the
// first one on, and each comes back as it was given, zeros included.
TEST(BlockPool, KeepsHeapBlocksGivenToItAsTheyCame) {
  typedef BlockPool<block_pool_cases::kSize + 24, true> Pool;  // a size nothing else takes
  const std::size_t n = 3;
  const std::size_t bytes = block_pool_cases::kSize + 24;
  std::vector<void*> given;
  given.reserve(n);
  const long before = record_fixture::allocatedBytes();
  long lent = 0;
  for (std::size_t k = 0; k < n; ++k) {
    given.push_back(::operator new(bytes));
    std::memset(given.back(), 0, bytes);
    static_cast<char*>(given.back())[bytes - 1] = static_cast<char>(k + 1);
    lent += heapBlockBytes(given.back());
  }
  EXPECT_EQ(record_fixture::allocatedBytes() - before, lent);
  for (void* p : given) Pool::give(p);
  EXPECT_EQ(record_fixture::allocatedBytes(), before);
  EXPECT_EQ(Pool::kept(), n);
  for (std::size_t k = n; k-- > 0;) {
    auto* p = static_cast<char*>(Pool::takeKept());
    ASSERT_EQ(p, given[k]) << "the last block given is taken first";
    for (std::size_t b = 0; b + 1 < bytes; ++b) ASSERT_EQ(p[b], 0) << "byte " << b << " of block " << k;
    EXPECT_EQ(p[bytes - 1], static_cast<char>(k + 1));
    ::operator delete(p);
  }
  EXPECT_EQ(Pool::takeKept(), nullptr);
  EXPECT_EQ(record_fixture::allocatedBytes(), before);
}

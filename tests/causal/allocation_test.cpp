// The allocation wrappers: blocks that free and realloc accept, and on
// exhausted memory one message on standard error and exit status 1.
//
// Exhausting memory honestly: the death-test child is a fresh run of this
// program ("threadsafe" style), started with ASAN_OPTIONS that make
// AddressSanitizer return null for requests above 1 GiB instead of aborting
// with its own report; without AddressSanitizer the child caps its address
// space at 1 GiB. Either way a 4 GiB request cannot be met.

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "listvesk.h"

#if defined(__SANITIZE_ADDRESS__)
#define VK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VK_TEST_ASAN 1
#endif
#endif

namespace {

// Runs in the death-test child: leaves no way to meet a request of 1 GiB or
// more.
void capMemory() {
#ifndef VK_TEST_ASAN
  struct rlimit cap;
  cap.rlim_cur = cap.rlim_max = 1UL << 30;
  setrlimit(RLIMIT_AS, &cap);
#endif
}

class AllocationFailure : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* old = std::getenv("ASAN_OPTIONS");
    hadOptions_ = old != nullptr;
    if (hadOptions_) oldOptions_ = old;
    setenv("ASAN_OPTIONS", "allocator_may_return_null=1:max_allocation_size_mb=1024", 1);
  }
  void TearDown() override {
    if (hadOptions_) {
      setenv("ASAN_OPTIONS", oldOptions_.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
  }

 private:
  bool hadOptions_ = false;
  std::string oldOptions_;
};

// The child's whole standard error: the message, once. AddressSanitizer
// adds one warning line of its own before it returns null.
const char kOnlyTheMessage[] =
    "^(==[0-9]+==WARNING: AddressSanitizer failed to allocate[^\n]*\n)?"
    "\nImpossible to allocate any more dynamic memory!!!\n\n$";

TEST_F(AllocationFailure, NewMallocPrintsOnceAndExits1) {
  EXPECT_EXIT(
      {
        capMemory();
        new_malloc(0xFFFFFFFFu);
        std::exit(0);  // not reached when the allocation fails
      },
      testing::ExitedWithCode(1), kOnlyTheMessage);
}

TEST_F(AllocationFailure, NewCallocPrintsOnceAndExits1) {
  EXPECT_EXIT(
      {
        capMemory();
        new_calloc(0x10000u, 0x10000u);
        std::exit(0);
      },
      testing::ExitedWithCode(1), kOnlyTheMessage);
}

// Sizes reach the allocator whole: a size or count past 32 bits, or a
// count times size past size_t, is a request that cannot be met, never a
// small block that the caller then overruns.
TEST_F(AllocationFailure, SizesBeyond32BitsAreNotCut) {
  const size_t past32 = (size_t{1} << 32) + 16;
  struct Case {
    const char* what;
    size_t count;  // 0: new_malloc(size)
    size_t size;
  } cases[] = {
      {"new_malloc", 0, past32},
      {"new_calloc count", past32, 1},
      {"new_calloc size", 1, past32},
      {"new_calloc product", (SIZE_MAX >> 1) + 1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          capMemory();
          if (c.count == 0)
            new_malloc(c.size);
          else
            new_calloc(c.count, c.size);
          std::exit(0);
        },
        testing::ExitedWithCode(1), kOnlyTheMessage)
        << c.what;
  }
}

TEST(Allocation, BlocksWorkWithFreeAndRealloc) {
  char* p = static_cast<char*>(new_malloc(4));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abc", 4);
  p = static_cast<char*>(std::realloc(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");
  std::free(p);

  void* none = new_malloc(0);
  EXPECT_NE(none, nullptr);
  new_free(none, 0);
  new_free(nullptr, 16);

  unsigned char* z = static_cast<unsigned char*>(new_calloc(64, 8));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(z[i], 0) << "byte " << i;
  new_free(z, 512);
  EXPECT_NE(new_calloc(0, 8), nullptr) << "an empty request is not a failure";
}

// Records that the start-up builds with new_malloc read 0 in every field it
// does not set, even where the allocator hands back a used block.
TEST(Allocation, NewMallocBlocksComeZeroed) {
  for (size_t size : {size_t{24}, size_t{600}, size_t{1} << 18}) {
    unsigned char* used = static_cast<unsigned char*>(std::malloc(size));
    ASSERT_NE(used, nullptr);
    std::memset(used, 0xAB, size);
    std::free(used);
    unsigned char* p = static_cast<unsigned char*>(new_malloc(size));
    size_t nonZero = 0;
    for (size_t i = 0; i < size; ++i) nonZero += p[i] != 0;
    EXPECT_EQ(nonZero, 0u) << size << " bytes";
    std::free(p);
  }
}

}  // namespace

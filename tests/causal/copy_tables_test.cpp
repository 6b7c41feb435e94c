// The lookup tables of a record copy: whether a table is sized before its
// first key or grows as keys come, and whatever the kind of key, every key
// entered is found with its value and no other key is.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vk_copy_tables.h"

namespace {

using vk_block::AddressTable;
using vk_block::NameTable;

TEST(CopyTables, EveryKeyEnteredIsFoundWhateverTheTableWasSizedFor) {
  const struct {
    const char* what;
    size_t reservedBefore;  // keys reserved before the first is entered
    size_t reservedAfter;   // keys reserved once the first half is in
  } cases[] = {
      {"no reserve", 0, 0},
      {"reserved short of the keys", 10, 0},
      {"reserved for every key", 1000, 0},
      {"reserved while holding keys", 0, 2000},
  };
  const size_t n = 700;  // well past the keys held in the table itself
  std::vector<long> objects(2 * n);
  std::vector<std::string> names;
  for (size_t k = 0; k < 2 * n; ++k) names.push_back("component" + std::to_string(k) + ".x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AddressTable byAddress;
    NameTable byName;
    byAddress.reserve(c.reservedBefore);
    byName.reserve(c.reservedBefore);
    for (size_t k = 0; k < n; ++k) {
      if (k == n / 2) {
        byAddress.reserve(c.reservedAfter);
        byName.reserve(c.reservedAfter);
      }
      byAddress.at(&objects[k]) = &objects[k + n];
      byName.at(names[k].c_str()) = &objects[k];
    }
    for (size_t k = 0; k < n; ++k) {
      ASSERT_TRUE(byAddress.contains(&objects[k])) << k;
      EXPECT_EQ(byAddress.find(&objects[k]), &objects[k + n]) << k;
      const std::string copy = names[k];  // found by its text, not its address
      EXPECT_EQ(byName.find(copy.c_str()), &objects[k]) << k;
      EXPECT_FALSE(byAddress.contains(&objects[k + n])) << k;
      EXPECT_EQ(byName.find(names[k + n].c_str()), nullptr) << k;
    }
  }
}

}  // namespace

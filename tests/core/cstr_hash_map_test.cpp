// The C-string hash map hashes characters and keeps the classic string hash
// table's order, on which the numbering of generated applications relies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cstr_hash_map.h"

namespace {

std::vector<std::string> keysOf(const cstr_hash_map<int>& m) {
  std::vector<std::string> out;
  for (const auto& e : m) out.push_back(e.first);
  return out;
}

TEST(CStrHashMap, ThermostatComesBeforeRoomWhateverTheInsertionOrder) {
  cstr_hash_map<int> a, b;
  a["room"] = 1;
  a["thermostat"] = 2;
  b["thermostat"] = 2;
  b["room"] = 1;
  std::vector<std::string> expected = {"thermostat", "room"};
  EXPECT_EQ(keysOf(a), expected);
  EXPECT_EQ(keysOf(b), expected);
}

TEST(CStrHashMap, LooksUpByContentNotPointer) {
  cstr_hash_map<int> m;
  std::string key = "room";
  m[key.c_str()] = 7;
  char probe[] = "room";
  auto it = m.find(probe);
  ASSERT_NE(it, m.end());
  EXPECT_EQ(it->second, 7);
  EXPECT_EQ(m.find("roo"), m.end());
}

}  // namespace

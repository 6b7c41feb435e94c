// The hash map header read first leaves <algorithm> and <iterator> whole
// for the headers after it, and the container instances that the core
// library compiles for generated classes behave as the templates do.
#include "gnu_hash_map.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_instances.h"

namespace {

TEST(ContainerHeaders, AlgorithmAndStreamIteratorsIncludedAfterTheHashMap) {
  std::istringstream in("3 1 2");
  std::vector<int> v;
  std::copy(std::istream_iterator<int>(in), std::istream_iterator<int>(), std::back_inserter(v));
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

// The atom table and the domain set through the library's instances: the
// table grows past several resizes, finds every key by content and iterates
// in the order of the same table of another value type.
TEST(ContainerHeaders, LibraryInstancesMatchTheTemplates) {
  cstr_hash_map<Atom*> atoms;
  cstr_hash_map<int> plain;
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back("c" + std::to_string(i) + ".mode=on");
  for (size_t i = 0; i < keys.size(); ++i) {
    atoms[keys[i].c_str()] = reinterpret_cast<Atom*>(i + 1);
    plain[keys[i].c_str()] = static_cast<int>(i + 1);
  }
  ASSERT_EQ(atoms.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string copy = keys[i];
    auto it = atoms.find(copy.c_str());
    ASSERT_NE(it, atoms.end()) << copy;
    EXPECT_EQ(it->second, reinterpret_cast<Atom*>(i + 1));
  }
  auto p = plain.begin();
  for (const auto& e : atoms) {
    ASSERT_NE(p, plain.end());
    EXPECT_STREQ(e.first, p->first);
    ++p;
  }

  std::set<std::string> values;
  for (const char* v : {"on", "off", "unknown", "off"}) values.insert(v);
  EXPECT_EQ(std::vector<std::string>(values.begin(), values.end()),
            (std::vector<std::string>{"off", "on", "unknown"}));
  std::multimap<const char*, int> conditions;
  conditions.insert(std::pair<const char*, int>(keys[0].c_str(), 4));
  conditions.insert(std::pair<const char*, int>(keys[0].c_str(), 5));
  EXPECT_EQ(conditions.count(keys[0].c_str()), 2u);
}

}  // namespace

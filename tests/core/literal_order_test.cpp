// The iteration order of sign-keyed literal sets, which the reasoner walks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Clause.h"
#include "StateFormula.h"

namespace {

// Pins the order in which a sign-keyed set hands back its atoms, in clauses and formulas alike. A
// table gives the order expected for each pattern of two keys, and the fixture makes four atoms
// whose values are their numbers, so a walk reads back as integers. Swapping the two signs must
// not change the order.
Comp* const kNoComp = nullptr;

struct OrderCase {
  const char* keys;  // 'A' is the key of the first entry inserted, 'B' the other
  std::vector<int> order;
};

// An entry goes in front of those with its key, and a new key goes last: AAB puts 2 before 1, then
// 3 at the end. ABBA is the exception, as 4 lands at the end and not before 1.
const OrderCase kOrderTable[] = {
    {"AA", {2, 1}},          {"AB", {1, 2}},          {"AAA", {3, 2, 1}},
    {"AAB", {2, 1, 3}},      {"ABA", {3, 1, 2}},      {"ABB", {1, 3, 2}},
    {"AAAA", {4, 3, 2, 1}},  {"AAAB", {3, 2, 1, 4}},  {"AABA", {4, 2, 1, 3}},
    {"AABB", {2, 1, 4, 3}},  {"ABAA", {4, 3, 1, 2}},  {"ABAB", {3, 1, 4, 2}},
    {"ABBA", {1, 3, 2, 4}},  {"ABBB", {1, 4, 3, 2}},
};

class LiteralOrder : public ::testing::Test {
 protected:
  LiteralOrder() : var("v", {"1", "2", "3", "4"}) {
    for (int i = 1; i <= 4; ++i)
      atoms.push_back(new Atom(&var, std::to_string(i), "v=" + std::to_string(i)));
  }
  // The clauses and formulas of all cases share these atoms, so only the fixture may delete them.
  ~LiteralOrder() override {
    for (Atom* a : atoms) delete a;
  }
  // The insertion numbers of the atoms met while iterating.
  std::vector<int> numbers(const SignedAtoms& set) {
    std::vector<int> out;
    for (const auto& lit : set) out.push_back(std::stoi(lit.second->value));
    return out;
  }
  StateVar var;
  std::vector<Atom*> atoms;
};

TEST_F(LiteralOrder, ClauseAndFormulaFollowTheInsertionTable) {
  for (const OrderCase& c : kOrderTable) {
    for (bool a : {true, false}) {
      Clause clause(kNoComp);
      StateFormula formula;
      std::string keys = c.keys;
      for (size_t i = 0; i < keys.size(); ++i) {
        bool key = keys[i] == 'A' ? a : !a;
        clause.addAtom(atoms[i], key);
        formula.addAtom(atoms[i], key);
      }
      EXPECT_EQ(numbers(*clause.literals), c.order) << keys << " with A=" << a;
      EXPECT_EQ(numbers(*formula.getAtoms()), c.order) << keys << " with A=" << a;
    }
  }
}

TEST_F(LiteralOrder, DomainClausesBuiltInDecreasingIndexIterateInIncreasingIndex) {
  Clause atLeastOne(kNoComp);
  // The numbers here are atom values: 3, 2, 1 go in under one key and come back last in, first
  // out.
  for (int i = 2; i >= 0; --i) atLeastOne.addAtomRef(atoms[i], false);
  EXPECT_EQ(numbers(*atLeastOne.literals), (std::vector<int>{1, 2, 3}));

  Clause pair(kNoComp);
  pair.addAtomRef(atoms[1], true);
  pair.addAtomRef(atoms[0], true);
  EXPECT_EQ(numbers(*pair.literals), (std::vector<int>{1, 2}));
}

}  // namespace

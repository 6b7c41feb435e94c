// The record lists (appends that share or copy nodes, lookups, removal) and
// the double-ended list used by the graph walks.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "vk_listvesk.h"
#include "vk_lists.h"

namespace {

// Constraint variables told apart by their number.
s_gVar* gv(long n) {
  // The table holds 16 entries, so n must lie between 0 and 15. A record is built on the first
  // request and kept for the whole run, so gv(2) gives the same pointer each time, and lists built
  // by separate calls refer to the same constraint variables.
  static std::vector<s_gVar*> made(16, nullptr);
  if (made[n] == nullptr) made[n] = new s_gVar{n, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
  return made[n];
}

// The numbers are taken from the back and each new node goes in front, so {1, 2, 3} becomes 1, 2,
// 3 without a tail pointer. An empty vector gives a null head, which is the empty list.
s_listveskGVar* gList(std::vector<long> nums) {
  s_listveskGVar* head = nullptr;
  for (auto it = nums.rbegin(); it != nums.rend(); ++it) head = new s_listveskGVar{gv(*it), head};
  return head;
}

std::vector<long> numsOf(s_listveskGVar* l) {
  std::vector<long> nums;
  for (; l != nullptr; l = l->next) nums.push_back(l->gVar->num);
  return nums;
}

// Node addresses rather than contents: two lists can hold the same numbers and still differ in
// which nodes they share, which is what the append and removal tests ask.
std::vector<s_listveskGVar*> nodesOf(s_listveskGVar* l) {
  std::vector<s_listveskGVar*> nodes;
  for (; l != nullptr; l = l->next) nodes.push_back(l);
  return nodes;
}

TEST(RecordLists, AppendsShareOrCopyNodes) {
  const struct {
    const char* what;
    bool copying;
    std::vector<long> a, b, expect;
  } cases[] = {
      {"link nothing to nothing", false, {}, {}, {}},
      {"link onto nothing", false, {}, {1, 2}, {1, 2}},
      {"link nothing", false, {1}, {}, {1}},
      {"link two lists", false, {1}, {2, 3}, {1, 2, 3}},
      {"copy nothing onto nothing", true, {}, {}, {}},
      {"copy onto nothing", true, {}, {1, 2}, {1, 2}},
      {"copy nothing", true, {1, 2}, {}, {1, 2}},
      {"copy after a list", true, {1}, {2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s_listveskGVar* a = gList(c.a);
    s_listveskGVar* b = gList(c.b);
    // Both chains must be recorded before the call, because linking makes a's last node point to
    // b. For {1} and {2, 3}, walking a afterwards would find three nodes instead of one.
    std::vector<s_listveskGVar*> aNodes = nodesOf(a), bNodes = nodesOf(b);
    s_listveskGVar* r = c.copying ? addListveskGVar(a, b) : catListveskGVar(a, b);
    EXPECT_EQ(numsOf(r), c.expect);
    EXPECT_EQ(listveskGVarLn(r), static_cast<long>(c.expect.size()));
    std::vector<s_listveskGVar*> rNodes = nodesOf(r);
    // a's own nodes lead the result; then b's nodes themselves, or new ones.
    for (size_t i = 0; i < aNodes.size(); ++i) EXPECT_EQ(rNodes[i], aNodes[i]);
    // The nodes that come from b start right after a's. In "link two lists" a has one node, so b's
    // two nodes are expected at positions 1 and 2 of the result.
    for (size_t i = 0; i < bNodes.size(); ++i) {
      if (c.copying)
        EXPECT_NE(rNodes[aNodes.size() + i], bNodes[i]);
      else
        EXPECT_EQ(rNodes[aNodes.size() + i], bNodes[i]);
    }
    EXPECT_EQ(numsOf(b), c.b) << "b's own chain is unchanged";
  }
}

TEST(RecordLists, RemovalCopiesTheNodesBeforeTheRemovedOne) {
  // Removing 2 from 1, 2, 3 needs a new node for 1, since its link changes, while the original
  // node of 3 can be reused, hence sharedFrom 1. Removing 9 finds nothing and copies all three
  // nodes, so sharedFrom is 3, one past the last position.
  const struct {
    long removed;
    std::vector<long> expect;
    size_t sharedFrom;  // first result position that is an original node
  } cases[] = {
      {1, {2, 3}, 0},
      {2, {1, 3}, 1},
      {3, {1, 2}, 2},
      {9, {1, 2, 3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removed);
    s_listveskGVar* list = gList({1, 2, 3});
    std::vector<s_listveskGVar*> original = nodesOf(list);
    // gv returns the very record that gList put into the list, so the removal works whether it
    // compares pointers or numbers.
    s_listveskGVar* r = removeGVar(list, gv(c.removed));
    EXPECT_EQ(numsOf(r), c.expect);
    EXPECT_EQ(numsOf(list), (std::vector<long>{1, 2, 3})) << "the given list is unchanged";
    std::vector<s_listveskGVar*> rNodes = nodesOf(r);
    for (size_t i = 0; i < rNodes.size(); ++i) {
      bool isOriginal = std::find(original.begin(), original.end(), rNodes[i]) != original.end();
      EXPECT_EQ(isOriginal, i >= c.sharedFrom) << "position " << i;
    }
  }
  EXPECT_EQ(removeGVar(nullptr, gv(1)), nullptr);
}

TEST(RecordLists, Lookups) {
  // The three variables have identical contents and differ only in address, so the lookups below
  // can tell them apart by pointer alone.
  s_variable x{}, y{}, z{};
  s_gVar gx{1, 0, &x, 0, nullptr, nullptr, nullptr, nullptr};
  // This entry has no variable. It sits between gx and gy, so finding y proves that the search
  // steps over a null variable.
  s_gVar aux{2, 0, nullptr, 3, nullptr, nullptr, nullptr, nullptr};
  s_gVar gy{3, 0, &y, 0, nullptr, nullptr, nullptr, nullptr};
  s_listveskGVar n3{&gy, nullptr}, n2{&aux, &n3}, n1{&gx, &n2};
  EXPECT_EQ(isInGVarListvesk(&x, &n1), &n1);
  EXPECT_EQ(isInGVarListvesk(&y, &n1), &n3);
  EXPECT_EQ(isInGVarListvesk(&z, &n1), nullptr);
  EXPECT_EQ(isInGVarListvesk(&x, nullptr), nullptr);

  // y is initialised twice, in i2 and i3, and the lookup has to return the earlier node.
  s_initVar ix{&x, nullptr}, iy{&y, nullptr}, iy2{&y, nullptr};
  s_listveskInitVar i3{&iy2, nullptr}, i2{&iy, &i3}, i1{&ix, &i2};
  EXPECT_EQ(isInInitListvesk(&y, &i1), &i2);
  EXPECT_EQ(isInInitListvesk(&z, &i1), nullptr);

  char heat[] = "heat", cool[] = "cool";
  // outside belongs to no rule, so its rule is null. It comes first in the list, and the search
  // has to pass it before it reaches inHeat.
  s_influence outside{}, inHeat{};
  inHeat.rule = heat;
  s_listveskInfl f2{&inHeat, nullptr}, f1{&outside, &f2};
  // The literal is a different array from heat, so a match here depends on comparing the text and
  // not the address.
  EXPECT_EQ(isInInfluListvesk("heat", &f1), 1);
  EXPECT_EQ(isInInfluListvesk(cool, &f1), 0);
  EXPECT_EQ(isInInfluListvesk("heat", nullptr), 0);
}

TEST(RecordLists, VariablesAreAppendedOneByOne) {
  s_variable a{}, b{};
  // Appending a null variable adds no node: the empty list stays null here, and further down a
  // list of two keeps its length.
  s_listveskVar* l = appVariable(nullptr, nullptr);
  EXPECT_EQ(l, nullptr);
  l = appVariable(l, &a);
  s_listveskVar* head = l;
  // The head is returned, not the new node, so callers can assign the result back to the same
  // pointer or nest the calls.
  l = appVariable(l, &b);
  EXPECT_EQ(l, head);
  EXPECT_EQ(appVariable(l, nullptr), head);
  // ASSERT rather than EXPECT, because the lines below follow l->next and need the second node to
  // exist.
  ASSERT_EQ(listveskVarLn(l), 2);
  EXPECT_EQ(l->var, &a);
  EXPECT_EQ(l->next->var, &b);
  EXPECT_EQ(catListveskVar(nullptr, nullptr), nullptr);
}

// Equality callback for isPresent: it returns nonzero on a match and compares the characters
// behind the two untyped pointers.
int sameText(void* x, void* e) { return std::strcmp(static_cast<char*>(x), static_cast<char*>(e)) == 0; }

TEST(Listvesk, EndsCountAndCopies) {
  LISTVESK l;
  createEmpty(&l);
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(l.first, nullptr);
  EXPECT_EQ(l.last, nullptr);
  // otherB holds the same text as b at another address, which separates the search by pointer from
  // the search with sameText.
  char a[] = "a", b[] = "b", c[] = "c", otherB[] = "b";
  EXPECT_EQ(isPresent(a, l, nullptr), 0);
  addRight(a, &l);
  EXPECT_EQ(l.first, l.last);
  addRight(b, &l);
  addRight(c, &l);
  EXPECT_EQ(l.count, 3);
  EXPECT_EQ(l.last->elem, c);
  EXPECT_EQ(isPresent(b, l, nullptr), 1);
  EXPECT_EQ(isPresent(otherB, l, nullptr), 0) << "without eq only the element itself matches";
  EXPECT_EQ(isPresent(otherB, l, sameText), 1);

  LISTVESK copy;
  // The target gets no createEmpty first; assign alone sets its count and both ends.
  assign(&copy, l);
  EXPECT_EQ(copy.count, 3);
  EXPECT_NE(copy.first, l.first);
  EXPECT_EQ(copy.first->elem, a);
  EXPECT_EQ(copy.last->elem, c);

  deleteLeft(&l);
  EXPECT_EQ(l.count, 2);
  EXPECT_EQ(l.first->elem, b);
  EXPECT_EQ(copy.first->elem, a) << "the copy has nodes of its own";
  // Two more removals empty the list. The last one must also clear the right end, or l.last would
  // still point to a removed node.
  deleteLeft(&l);
  deleteLeft(&l);
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(l.first, nullptr);
  EXPECT_EQ(l.last, nullptr);
  // Removing from an empty list does nothing, and the count must not drop below 0.
  deleteLeft(&l);
  EXPECT_EQ(l.count, 0);

  liberate(&copy);
  EXPECT_EQ(copy.count, 0);
  EXPECT_EQ(copy.first, nullptr);
  EXPECT_EQ(copy.last, nullptr);
  // A liberated list can be filled again without another createEmpty, and its single element is
  // then both ends.
  addRight(c, &copy);
  EXPECT_EQ(copy.first, copy.last);
}

}  // namespace

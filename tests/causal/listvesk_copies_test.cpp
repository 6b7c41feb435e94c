// The owning "C" forms: the list keeps its own copy of every element, frees
// it when the node goes, and hands out fresh copies on lookup. Under
// AddressSanitizer a shared or twice-freed copy fails the run; in every
// build the live heap is compared before and after to catch copies that are
// never freed.

#include <cstddef>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "heap_count.h"
#include "listvesk.h"


namespace {

// The byte count given to the "C" calls. valuesOf and take read elements back as int, so a list
// built here with another size would be misread.
const int kSize = sizeof(int);

// Compares the stored numbers, because two lists never share a copy: a comparison by address would
// find no common element between them.
int sameInt(void* listElem, void* key) {
  return *static_cast<int*>(listElem) == *static_cast<int*>(key);
}

// The addresses passed on point into the by-value vector, which is gone when the function returns,
// so the list stays readable only because addRightC copies. The struct is returned by value and
// its nodes belong to the caller, who releases them with liberateC.
LISTVESK makeC(std::vector<int> values) {
  LISTVESK l;
  createEmpty(&l);
  for (int& v : values) addRightC(&v, &l, kSize);
  return l;
}

// Stops at the shorter of count and chain, so a count of 3 over two nodes yields two values and
// fails the comparison instead of reading through null. The numbers are copied out and outlive the
// list.
std::vector<int> valuesOf(const LISTVESK& l) {
  std::vector<int> out;
  const ListNode* p = l.first;
  for (long k = 0; k < l.count && p != nullptr; ++k, p = p->next)
    out.push_back(*static_cast<int*>(p->elem));
  return out;
}

// Takes a copy returned by a lookup: its value, and frees it. -1 for null.
int take(void* copy) {
  // The -1 can't be mistaken for an element, since the lists in these tests hold positive numbers.
  if (copy == nullptr) return -1;
  int v = *static_cast<int*>(copy);
  std::free(copy);
  return v;
}

TEST(ListCopies, AdditionsStoreCopies) {
  int v = 7;
  LISTVESK l;
  createEmpty(&l);
  ASSERT_EQ(addRightC(&v, &l, kSize), 1);
  ASSERT_EQ(addLeftC(&v, &l, kSize), 1);
  // The list holds two 7s here, so position 2 puts the third copy between them.
  ASSERT_EQ(insertC(&l, 2, &v, kSize), 1);
  EXPECT_NE(l.first->elem, &v);
  EXPECT_NE(l.first->elem, l.first->next->elem) << "one copy per node";
  // Had a node kept the address of v instead of a copy, the list would now show a 9.
  v = 9;
  EXPECT_EQ(valuesOf(l), (std::vector<int>{7, 7, 7}));
  ASSERT_EQ(updateC(&l, 3, &v, kSize), 1);
  // updateC stored 9 at position 3. Changing v again shows that the replacement is a copy too.
  v = 11;
  EXPECT_EQ(valuesOf(l), (std::vector<int>{7, 7, 9}));
  LISTVESK u;
  // u is passed without createEmpty, so createUnitaryC has to set the fields itself.
  ASSERT_EQ(createUnitaryC(&u, &v, kSize), 1);
  EXPECT_EQ(u.count, 1);
  EXPECT_NE(u.first->elem, &v);
  liberateC(&u, kSize);
  liberateC(&l, kSize);
}

TEST(ListCopies, RefusalsStoreNothing) {
  int v = 1;
  LISTVESK l = makeC({1, 2});
  EXPECT_EQ(addLeftC(nullptr, &l, kSize), 0);
  EXPECT_EQ(addRightC(&v, &l, 0), 0);
  EXPECT_EQ(addRightC(&v, &l, -4), 0);
  EXPECT_EQ(addRightC(&v, nullptr, kSize), 0);
  // With two elements, insertion accepts positions 1 to 3, the last one appending, so 4 is the
  // first refused. Update and delete need an existing node and already refuse 3.
  EXPECT_EQ(insertC(&l, 4, &v, kSize), 0);
  EXPECT_EQ(insertC(&l, 0, &v, kSize), 0);
  EXPECT_EQ(updateC(&l, 3, &v, kSize), 0);
  EXPECT_EQ(updateC(&l, 1, nullptr, kSize), 0);
  EXPECT_EQ(deleteC(&l, 3, kSize), 0);
  EXPECT_EQ(deleteC(&l, 0, kSize), 0);
  EXPECT_EQ(createUnitaryC(nullptr, &v, kSize), 0);
  EXPECT_EQ(assignC(nullptr, l, kSize), 0);
  EXPECT_EQ(valuesOf(l), (std::vector<int>{1, 2}));
  EXPECT_EQ(l.count, 2);
  liberateC(&l, kSize);
}

TEST(ListCopies, LookupsReturnFreshCopies) {
  LISTVESK l = makeC({10, 20, 30});
  LISTVESK empty;
  createEmpty(&empty);
  void* left = lookLeftC(l, kSize);
  // Compared before take frees the copy. If the lookup returned the node's own element, take would
  // free memory the list still uses.
  EXPECT_NE(left, l.first->elem);
  EXPECT_EQ(take(left), 10);
  EXPECT_EQ(take(lookRightC(l, kSize)), 30);
  EXPECT_EQ(take(lookNthC(&l, 2, kSize)), 20);
  EXPECT_EQ(take(lookCurrentC(l, kSize)), 20) << "lookNth set the cursor";
  // The advancing lookup returns the element under the cursor and then moves on: 20, then 30, then
  // null once the cursor has left the last node. lookCurrentC takes the list by value and so can't
  // move the cursor.
  EXPECT_EQ(take(lookAdvanceCurrentC(&l, kSize)), 20);
  EXPECT_EQ(take(lookAdvanceCurrentC(&l, kSize)), 30);
  EXPECT_EQ(take(lookAdvanceCurrentC(&l, kSize)), -1);
  EXPECT_EQ(take(lookCurrentC(l, kSize)), -1);
  EXPECT_EQ(take(lookNthC(&l, 4, kSize)), -1);
  EXPECT_EQ(take(lookNthC(&l, 0, kSize)), -1);
  EXPECT_EQ(take(lookLeftC(empty, kSize)), -1);
  EXPECT_EQ(take(lookRightC(empty, kSize)), -1);
  EXPECT_EQ(valuesOf(l), (std::vector<int>{10, 20, 30}));
  liberateC(&l, kSize);
}

TEST(ListCopies, RemovalsAtEveryPlace) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing: kSize is a namespace
    // constant.
    int (*op)(LISTVESK*);
    std::vector<int> start;
    std::vector<int> after;
  };
  const std::vector<Case> cases = {
      {"deleteLeftC", [](LISTVESK* l) { return deleteLeftC(l, kSize); }, {1, 2, 3}, {2, 3}},
      {"deleteLeftC of one element", [](LISTVESK* l) { return deleteLeftC(l, kSize); }, {1}, {}},
      {"deleteLeftC of empty", [](LISTVESK* l) { return deleteLeftC(l, kSize); }, {}, {}},
      {"deleteRightC", [](LISTVESK* l) { return deleteRightC(l, kSize); }, {1, 2, 3}, {1, 2}},
      {"deleteRightC of one element", [](LISTVESK* l) { return deleteRightC(l, kSize); }, {1}, {}},
      {"deleteRightC of empty", [](LISTVESK* l) { return deleteRightC(l, kSize); }, {}, {}},
      {"deleteC first", [](LISTVESK* l) { return deleteC(l, 1, kSize); }, {1, 2, 3}, {2, 3}},
      {"deleteC middle", [](LISTVESK* l) { return deleteC(l, 2, kSize); }, {1, 2, 3}, {1, 3}},
      {"deleteC last", [](LISTVESK* l) { return deleteC(l, 3, kSize); }, {1, 2, 3}, {1, 2}},
      {"liberateC", [](LISTVESK* l) { return liberateC(l, kSize); }, {1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LISTVESK l = makeC(c.start);
    // Success is expected in the empty rows too: removing an end from an empty list returns 1 and
    // changes nothing.
    EXPECT_EQ(c.op(&l), 1);
    EXPECT_EQ(valuesOf(l), c.after);
    EXPECT_EQ(l.count, static_cast<long>(c.after.size()));
    EXPECT_EQ(l.first == nullptr, c.after.empty());
    EXPECT_EQ(l.last == nullptr, c.after.empty());
    // Some rows have already emptied the list, one of them through liberateC itself, so releasing
    // an empty list must be harmless.
    liberateC(&l, kSize);
  }
}

TEST(ListCopies, SetOperationsOwnTheirResults) {
  struct Case {
    const char* name;
    int (*op)(LISTVESK, LISTVESK, LISTVESK*, int (*)(void*, void*), int);
    std::vector<int> l1, l2, result;
  };
  // The union compares the second list with the first only, not with the growing result: 2 is
  // dropped, but both 3s stay. The intersection follows the first list's order, giving 1, 3
  // although the second list has 3, 1.
  const std::vector<Case> cases = {
      {"union", listveskUnionC, {1, 2}, {2, 3, 3}, {1, 2, 3, 3}},
      {"intersection", listveskIntersectionC, {1, 2, 3}, {3, 1}, {1, 3}},
      {"symmetric difference", listveskSymmetricDifferenceC, {1, 2, 3}, {2, 4}, {1, 3, 4}},
      {"exclusive elements", listveskExclusiveElementsC, {1, 2, 3}, {2}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LISTVESK l1 = makeC(c.l1);
    LISTVESK l2 = makeC(c.l2);
    LISTVESK res;
    EXPECT_EQ(c.op(l1, l2, &res, sameInt, kSize), 1);
    // The sources go first: the result must not hold any of their copies.
    liberateC(&l1, kSize);
    liberateC(&l2, kSize);
    EXPECT_EQ(valuesOf(res), c.result);
    liberateC(&res, kSize);
  }
  LISTVESK l1 = makeC({1, 2});
  LISTVESK l2 = makeC({3, 4});
  LISTVESK res;
  EXPECT_EQ(listveskConcatenationC(l1, l2, &res, kSize), 1);
  liberateC(&l1, kSize);
  liberateC(&l2, kSize);
  EXPECT_EQ(valuesOf(res), (std::vector<int>{1, 2, 3, 4}));
  // res is both source and destination. The refusal has to come before the destination is reset,
  // or the four copies would be lost to the liberateC that follows.
  EXPECT_EQ(listveskUnionC(res, res, &res, sameInt, 0), 0) << "size refused";
  liberateC(&res, kSize);
}

TEST(ListCopies, JoinsOnTheFirstListCopy) {
  LISTVESK l1 = makeC({1, 2});
  LISTVESK l2 = makeC({2, 3, 3});
  // Here the growing first list is checked: 2 is found, the first 3 is added, and the second 3
  // then matches it.
  EXPECT_EQ(listveskUnionOnFirstC(&l1, l2, sameInt, kSize), 1);
  EXPECT_EQ(valuesOf(l1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(concatenateOn1Copying2C(&l1, l2, kSize), 1);
  LISTVESK empty;
  createEmpty(&empty);
  // An empty first list takes the second whole, so the repeated 3 survives, unlike in the call on
  // l1.
  EXPECT_EQ(listveskUnionOnFirstC(&empty, l2, sameInt, kSize), 1);
  LISTVESK copy;
  EXPECT_EQ(assignC(&copy, l2, kSize), 1);
  liberateC(&l2, kSize);
  EXPECT_EQ(valuesOf(l1), (std::vector<int>{1, 2, 3, 2, 3, 3}));
  EXPECT_EQ(valuesOf(empty), (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(valuesOf(copy), (std::vector<int>{2, 3, 3}));
  liberateC(&l1, kSize);
  liberateC(&empty, kSize);
  liberateC(&copy, kSize);
}

// Every "C" operation once, then everything released: the live heap must be
// back where it started.
TEST(ListCopies, EveryCopyIsReleased) {
  const long before = heapBytes();
  {
    int v = 5;
    LISTVESK a = makeC({1, 2, 3, 4});
    LISTVESK b = makeC({3, 4, 5});
    LISTVESK r;
    createUnitaryC(&r, &v, kSize);
    liberateC(&r, kSize);
    // The edits take a from 1 2 3 4 to 5 2 3, leaving the lookups and set operations below real
    // elements to copy: 5 and 3 are shared with b, 2 is not.
    addLeftC(&v, &a, kSize);
    insertC(&a, 3, &v, kSize);
    updateC(&a, 2, &v, kSize);
    deleteC(&a, 3, kSize);
    deleteLeftC(&a, kSize);
    deleteRightC(&a, kSize);
    std::free(lookLeftC(a, kSize));
    std::free(lookRightC(a, kSize));
    std::free(lookNthC(&a, 2, kSize));
    std::free(lookCurrentC(a, kSize));
    std::free(lookAdvanceCurrentC(&a, kSize));
    listveskUnionC(a, b, &r, sameInt, kSize);
    // r is reused as the destination, and an operation overwrites it without freeing what it held,
    // so it must be released before the next call.
    liberateC(&r, kSize);
    listveskIntersectionC(a, b, &r, sameInt, kSize);
    liberateC(&r, kSize);
    listveskSymmetricDifferenceC(a, b, &r, sameInt, kSize);
    liberateC(&r, kSize);
    listveskExclusiveElementsC(a, b, &r, sameInt, kSize);
    liberateC(&r, kSize);
    listveskConcatenationC(a, b, &r, kSize);
    liberateC(&r, kSize);
    assignC(&r, b, kSize);
    listveskUnionOnFirstC(&r, a, sameInt, kSize);
    concatenateOn1Copying2C(&r, a, kSize);
    liberateC(&r, kSize);
    liberateC(&a, kSize);
    liberateC(&b, kSize);
  }
  EXPECT_EQ(heapBytes(), before);
}

}  // namespace

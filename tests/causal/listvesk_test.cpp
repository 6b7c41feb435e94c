// The plain list operations: edits at both ends and at positions, the cursor,
// look-ups, joins and the set operations. Elements are letters of two pools:
// lower case from `pool`, upper case for the same letter held in `other`
// (equal by value, different by pointer).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "listvesk.h"

namespace {

// Static arrays suit the plain list operations, which free nodes but not elements. The same index
// in both arrays gives equal letters at different addresses, which separates comparison by value
// from comparison by pointer.
char pool[] = "abcdefghijklmnopqrstuvwxyz";
char other[] = "abcdefghijklmnopqrstuvwxyz";

// The case of the argument picks the array, not the stored character: 'C' gives the address of
// other[2], which reads 'c'. Only letters may be passed, as another character would index outside
// the arrays.
void* el(char c) {
  if (c >= 'A' && c <= 'Z') return &other[c - 'A'];
  return &pool[c - 'a'];
}

// The inverse of el, decided by address: a pointer to other[2] reads 'c' and is turned back into
// 'C'. The bound of 26 leaves out the terminating null, and a pointer into neither array gives
// '?', so a wrong element shows up in the text that holds compares.
char letterOf(const void* e) {
  const char* p = static_cast<const char*>(e);
  if (p >= pool && p < pool + 26) return *p;
  if (p >= other && p < other + 26) return static_cast<char>(*p - 'a' + 'A');
  return '?';
}

// Both arrays store lower case, so el('b') and el('B') are equal here although their addresses
// differ.
int sameLetter(void* listElem, void* key) {
  return *static_cast<char*>(listElem) == *static_cast<char*>(key);
}

// Appends one node per letter, in order. The nodes belong to the caller, and the cursor is still
// null because adding does not start a walk.
LISTVESK make(const char* letters) {
  LISTVESK l;
  createEmpty(&l);
  for (const char* c = letters; *c != '\0'; ++c) addRight(el(*c), &l);
  return l;
}

// Checks the list's shape (first/last/count agree, last ends the chain) and
// that it holds exactly the given letters.
testing::AssertionResult holds(const LISTVESK& l, const std::string& want) {
  // An empty list has null ends and count 0, a filled one has none of these. A mixture is reported
  // before the chain is walked.
  if ((l.first == nullptr) != (l.last == nullptr) ||
      (l.first == nullptr) != (l.count == 0))
    return testing::AssertionFailure()
           << "first/last/count disagree, count " << l.count;
  std::string got;
  const ListNode* p = l.first;
  for (long k = 0; k < l.count; ++k) {
    // The walk is driven by count, so a chain that ends early is caught here before p is read.
    if (p == nullptr)
      return testing::AssertionFailure() << "chain shorter than count";
    got += letterOf(p->elem);
    // Together with the test of last->next below, this also rules out a chain longer than count:
    // the count-th node must be last, and nothing may follow it.
    if (k + 1 == l.count && p != l.last)
      return testing::AssertionFailure() << "last is not the count-th node";
    p = p->next;
  }
  if (l.last != nullptr && l.last->next != nullptr)
    return testing::AssertionFailure() << "last->next is not null";
  if (got != want)
    return testing::AssertionFailure() << "holds \"" << got << "\", expected \""
                                       << want << "\"";
  return testing::AssertionSuccess();
}

struct EditCase {
  const char* name;
  const char* start;
  // std::function lets one table hold both the list functions themselves and lambdas that capture
  // x.
  std::function<int(LISTVESK*)> op;
  int result;
  const char* after;
};

TEST(ListEdits, EndsAndPositions) {
  void* x = el('x');
  // Insertion accepts positions 1 to count + 1: on "abc", 4 appends and 5 is refused. Update and
  // vk_delete stop at count. Deleting an end of an empty list succeeds with 1, while vk_delete at
  // position 1 of an empty list returns 0, because there is no such node.
  const std::vector<EditCase> cases = {
      {"createUnitary", "", [&](LISTVESK* l) { return createUnitary(l, x); }, 1, "x"},
      {"createUnitary null element", "", [](LISTVESK* l) { return createUnitary(l, nullptr); }, 0, ""},
      {"addLeft on empty", "", [&](LISTVESK* l) { return addLeft(x, l); }, 1, "x"},
      {"addLeft", "abc", [&](LISTVESK* l) { return addLeft(x, l); }, 1, "xabc"},
      {"addLeft null element", "abc", [](LISTVESK* l) { return addLeft(nullptr, l); }, 0, "abc"},
      {"addRight on empty", "", [&](LISTVESK* l) { return addRight(x, l); }, 1, "x"},
      {"addRight", "abc", [&](LISTVESK* l) { return addRight(x, l); }, 1, "abcx"},
      {"addRight null element", "abc", [](LISTVESK* l) { return addRight(nullptr, l); }, 0, "abc"},
      {"deleteLeft", "abc", deleteLeft, 1, "bc"},
      {"deleteLeft of one element", "a", deleteLeft, 1, ""},
      {"deleteLeft of empty", "", deleteLeft, 1, ""},
      {"deleteRight", "abc", deleteRight, 1, "ab"},
      {"deleteRight of two", "ab", deleteRight, 1, "a"},
      {"deleteRight of one element", "a", deleteRight, 1, ""},
      {"deleteRight of empty", "", deleteRight, 1, ""},
      {"liberate", "abc", liberate, 1, ""},
      {"insert at 1 prepends", "abc", [&](LISTVESK* l) { return insert(l, 1, x); }, 1, "xabc"},
      {"insert at 2", "abc", [&](LISTVESK* l) { return insert(l, 2, x); }, 1, "axbc"},
      {"insert at count", "abc", [&](LISTVESK* l) { return insert(l, 3, x); }, 1, "abxc"},
      {"insert at count + 1 appends", "abc", [&](LISTVESK* l) { return insert(l, 4, x); }, 1, "abcx"},
      {"insert into empty", "", [&](LISTVESK* l) { return insert(l, 1, x); }, 1, "x"},
      {"insert past count + 1", "abc", [&](LISTVESK* l) { return insert(l, 5, x); }, 0, "abc"},
      {"insert at 0", "abc", [&](LISTVESK* l) { return insert(l, 0, x); }, 0, "abc"},
      {"insert null element", "abc", [](LISTVESK* l) { return insert(l, 2, nullptr); }, 0, "abc"},
      {"delete first", "abcd", [](LISTVESK* l) { return vk_delete(l, 1); }, 1, "bcd"},
      {"delete second", "abcd", [](LISTVESK* l) { return vk_delete(l, 2); }, 1, "acd"},
      {"delete third", "abcd", [](LISTVESK* l) { return vk_delete(l, 3); }, 1, "abd"},
      {"delete last", "abcd", [](LISTVESK* l) { return vk_delete(l, 4); }, 1, "abc"},
      {"delete the only element", "a", [](LISTVESK* l) { return vk_delete(l, 1); }, 1, ""},
      {"delete past the end", "abc", [](LISTVESK* l) { return vk_delete(l, 4); }, 0, "abc"},
      {"delete at 0", "abc", [](LISTVESK* l) { return vk_delete(l, 0); }, 0, "abc"},
      {"delete at -1", "abc", [](LISTVESK* l) { return vk_delete(l, -1); }, 0, "abc"},
      {"delete in empty", "", [](LISTVESK* l) { return vk_delete(l, 1); }, 0, ""},
      {"update first", "abc", [&](LISTVESK* l) { return update(l, 1, x); }, 1, "xbc"},
      {"update middle", "abc", [&](LISTVESK* l) { return update(l, 2, x); }, 1, "axc"},
      {"update last", "abc", [&](LISTVESK* l) { return update(l, 3, x); }, 1, "abx"},
      {"update past the end", "abc", [&](LISTVESK* l) { return update(l, 4, x); }, 0, "abc"},
      {"update at 0", "abc", [&](LISTVESK* l) { return update(l, 0, x); }, 0, "abc"},
      {"update in empty", "", [&](LISTVESK* l) { return update(l, 1, x); }, 0, ""},
      {"update with null element", "abc", [](LISTVESK* l) { return update(l, 2, nullptr); }, 0, "abc"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    LISTVESK l = make(c.start);
    EXPECT_EQ(c.op(&l), c.result);
    // Also checked for the refused calls, which must leave the list as it was and not just return
    // 0.
    EXPECT_TRUE(holds(l, c.after));
    liberate(&l);
  }
}

TEST(ListEdits, EditsAfterEmptyingFromTheRight) {
  // The ends must be usable again once the last node went from the right.
  LISTVESK l = make("a");
  ASSERT_EQ(deleteRight(&l), 1);
  // If either end still pointed to the removed node, the new one would be linked to freed memory.
  // With clean ends, b becomes both first and last, and a then goes in front of it.
  ASSERT_EQ(addRight(el('b'), &l), 1);
  ASSERT_EQ(addLeft(el('a'), &l), 1);
  EXPECT_TRUE(holds(l, "ab"));
  ASSERT_EQ(deleteRight(&l), 1);
  ASSERT_EQ(deleteRight(&l), 1);
  // The two deletions have freed both nodes, so no liberate is needed.
  EXPECT_TRUE(holds(l, ""));
}

TEST(ListEdits, NullListIsRefused) {
  void* x = el('x');
  // A valid list and element are used so that the null list is the reason for each refusal.
  LISTVESK l = make("ab");
  EXPECT_EQ(createEmpty(nullptr), 0);
  EXPECT_EQ(createUnitary(nullptr, x), 0);
  EXPECT_EQ(addLeft(x, nullptr), 0);
  EXPECT_EQ(addRight(x, nullptr), 0);
  EXPECT_EQ(deleteLeft(nullptr), 0);
  EXPECT_EQ(deleteRight(nullptr), 0);
  EXPECT_EQ(liberate(nullptr), 0);
  EXPECT_EQ(assign(nullptr, l), 0);
  EXPECT_EQ(insert(nullptr, 1, x), 0);
  EXPECT_EQ(vk_delete(nullptr, 1), 0);
  EXPECT_EQ(update(nullptr, 1, x), 0);
  EXPECT_EQ(lookAdvanceCurrent(nullptr), nullptr);
  EXPECT_EQ(lookNth(nullptr, 1), nullptr);
  EXPECT_EQ(concatenate(nullptr, l), 0);
  EXPECT_EQ(concatenateOn1Copying2(nullptr, l), 0);
  EXPECT_EQ(listveskConcatenation(l, l, nullptr), 0);
  // A null comparison is legal and means comparison by pointer, so it is the null result that gets
  // refused here.
  EXPECT_EQ(listveskIntersection(l, l, nullptr, nullptr), 0);
  EXPECT_EQ(listveskUnion(l, l, nullptr, nullptr), 0);
  EXPECT_EQ(listveskUnionOnFirst(nullptr, l, nullptr), 0);
  EXPECT_EQ(listveskSymmetricDifference(l, l, nullptr, nullptr), 0);
  EXPECT_EQ(listveskExclusiveElements(l, l, nullptr, nullptr), 0);
  EXPECT_TRUE(holds(l, "ab"));
  liberate(&l);
}

TEST(ListCursor, WalkEndsWithNullAndRestartsFromFirst) {
  LISTVESK l = make("abc");
  EXPECT_EQ(lookAdvanceCurrent(&l), nullptr) << "no walk started";
  // A walk is started by setting the cursor by hand. Without this the lookup returns null even on
  // a filled list.
  l.current = l.first;
  std::string seen;
  // The element under the cursor is returned before the cursor moves, giving a, b, c and then
  // null. The null is a clear end mark because the list refuses null elements.
  for (void* e; (e = lookAdvanceCurrent(&l)) != nullptr;) seen += letterOf(e);
  EXPECT_EQ(seen, "abc");
  EXPECT_EQ(l.current, nullptr);
  // A finished walk stays finished and does not wrap round to the first node.
  EXPECT_EQ(lookAdvanceCurrent(&l), nullptr);
  EXPECT_EQ(l.current, nullptr);
  l.current = l.first;
  EXPECT_EQ(lookAdvanceCurrent(&l), el('a'));
  liberate(&l);
}

TEST(ListCursor, LookNthMovesTheCursorExceptAtTheLast) {
  LISTVESK l = make("abcd");
  EXPECT_EQ(lookNth(&l, 2), el('b'));
  EXPECT_EQ(l.current, l.first->next) << "the 2nd node becomes the cursor";
  EXPECT_EQ(lookAdvanceCurrent(&l), el('b'));
  // Asking for the last element leaves the cursor alone. The advance before this moved it from b
  // to c, so the next advance gives c.
  EXPECT_EQ(lookNth(&l, 4), el('d'));
  EXPECT_EQ(lookAdvanceCurrent(&l), el('c')) << "cursor untouched by n = count";
  EXPECT_EQ(lookNth(&l, 1), el('a'));
  EXPECT_EQ(l.current, l.first);
  // Out of range: null, cursor and list unchanged.
  for (int n : {0, -3, 5, 100}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(lookNth(&l, n), nullptr);
    EXPECT_EQ(l.current, l.first);
  }
  EXPECT_TRUE(holds(l, "abcd"));
  LISTVESK empty = make("");
  EXPECT_EQ(lookNth(&empty, 1), nullptr);
  liberate(&l);
}

TEST(ListCursor, RemovingTheCursorsNodeMovesItOn) {
  struct Case {
    const char* name;
    int cursorAt;  // 1-based node of the cursor
    std::function<int(LISTVESK*)> op;
    char next;  // what the walk gives next; 0 for an ended walk
  };
  // The cursor of a removed node passes to the following one: deleting b leaves it on c, deleting
  // c ends the walk. Otherwise it would point to a freed node, which the next advance would read.
  // Removing another node must not move it.
  const std::vector<Case> cases = {
      {"deleteLeft", 1, deleteLeft, 'b'},
      {"deleteRight", 3, deleteRight, 0},
      {"delete middle", 2, [](LISTVESK* l) { return vk_delete(l, 2); }, 'c'},
      {"delete last by position", 3, [](LISTVESK* l) { return vk_delete(l, 3); }, 0},
      {"liberate", 2, liberate, 0},
      {"other node removed", 2, [](LISTVESK* l) { return vk_delete(l, 3); }, 'b'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LISTVESK l = make("abc");
    l.current = l.first;
    // Takes cursorAt - 1 steps from the first node, so 1 stays on a and 3 reaches c.
    for (int k = 1; k < c.cursorAt; ++k) l.current = l.current->next;
    ASSERT_EQ(c.op(&l), 1);
    // Advancing returns the element under the cursor, which shows where the operation left it.
    void* e = lookAdvanceCurrent(&l);
    if (c.next == 0) {
      EXPECT_EQ(e, nullptr);
    } else {
      EXPECT_EQ(e, el(c.next));
    }
    liberate(&l);
  }
}

TEST(ListLookup, IsPresentSearchAndPosition) {
  // The repeated b makes position prove that the first match counts: the answer is 2, not 4.
  LISTVESK l = make("abcb");
  LISTVESK empty = make("");
  // Pointer identity: the upper-case B is another object.
  EXPECT_EQ(isPresent(el('b'), l, nullptr), 1);
  EXPECT_EQ(isPresent(el('B'), l, nullptr), 0);
  EXPECT_EQ(position(el('b'), l, nullptr), 2);
  EXPECT_EQ(position(el('z'), l, nullptr), 0);
  EXPECT_EQ(search(el('B'), l, nullptr), nullptr);
  // By value: the list's own element comes back, not the key.
  EXPECT_EQ(isPresent(el('B'), l, sameLetter), 1);
  // el('b') is an address in pool, while the key lies in other, so the test also tells which of
  // the two equal objects is returned.
  EXPECT_EQ(search(el('B'), l, sameLetter), el('b'));
  EXPECT_EQ(position(el('C'), l, sameLetter), 3);
  // The comparison gets the list's element first, the key second.
  auto listFirst = [](void* listElem, void* key) {
    return letterOf(listElem) == 'c' && letterOf(key) == 'C' ? 1 : 0;
  };
  EXPECT_EQ(position(el('C'), l, listFirst), 3);
  // A null element or an empty list never matches.
  EXPECT_EQ(isPresent(nullptr, l, nullptr), 0);
  // The null element has to be turned away before the comparison runs, as sameLetter would read
  // through it.
  EXPECT_EQ(isPresent(nullptr, l, sameLetter), 0);
  EXPECT_EQ(isPresent(el('a'), empty, nullptr), 0);
  EXPECT_EQ(search(nullptr, l, sameLetter), nullptr);
  EXPECT_EQ(position(nullptr, l, sameLetter), 0);
  liberate(&l);
}

TEST(ListJoin, ConcatenateLinksTheSecondListsNodes) {
  struct Case {
    const char* l1;
    const char* l2;
    const char* after;
  };
  for (const Case& c : {Case{"", "abc", "abc"}, Case{"ab", "", "ab"},
                        Case{"ab", "cd", "abcd"}, Case{"", "", ""}}) {
    SCOPED_TRACE(std::string(c.l1) + "+" + c.l2);
    LISTVESK l1 = make(c.l1);
    LISTVESK l2 = make(c.l2);
    EXPECT_EQ(concatenate(&l1, l2), 1);
    EXPECT_TRUE(holds(l1, c.after));
    // l2 was passed by value, and its nodes come at the end of the joined chain, so its own first,
    // last and count still describe them.
    EXPECT_TRUE(holds(l2, c.l2)) << "the second list is unchanged";
    // With an empty second list there is nothing to share: l1.last may be a real node while
    // l2.last is null.
    if (l2.first != nullptr) {
      EXPECT_EQ(l1.last, l2.last) << "nodes are shared";
    }
    // l2 must not be released as well, since its nodes are now reached from l1 and would be freed
    // twice. After this call its pointers are stale.
    liberate(&l1);  // frees the shared nodes too
  }
}

TEST(ListJoin, ConcatenatingAListAfterItselfIsRefused) {
  LISTVESK l = make("ab");
  // Linking the last node to the first of the same list would close the chain into a ring, with no
  // null at its end.
  EXPECT_EQ(concatenate(&l, l), 0);
  EXPECT_TRUE(holds(l, "ab"));
  liberate(&l);
}

TEST(ListJoin, ConcatenateOn1Copying2MakesNewNodes) {
  struct Case {
    const char* l1;
    const char* l2;
    const char* after;
  };
  for (const Case& c : {Case{"", "cd", "cd"}, Case{"ab", "", "ab"},
                        Case{"ab", "cd", "abcd"}}) {
    SCOPED_TRACE(std::string(c.l1) + "+" + c.l2);
    LISTVESK l1 = make(c.l1);
    LISTVESK l2 = make(c.l2);
    // Only the nodes are new. They refer to the same letters, which is why holds still finds the
    // expected addresses in l1.
    EXPECT_EQ(concatenateOn1Copying2(&l1, l2), 1);
    EXPECT_TRUE(holds(l1, c.after));
    liberate(&l2);  // l1 must not use l2's nodes
    EXPECT_TRUE(holds(l1, c.after));
    liberate(&l1);
  }
  // Joined with itself, the list is walked as it was: one copy appended.
  LISTVESK l = make("ab");
  // The second argument carries the ends and count from before the call. The walk has to stop at
  // that old end: following the chain until null would keep meeting the nodes just appended.
  EXPECT_EQ(concatenateOn1Copying2(&l, l), 1);
  EXPECT_TRUE(holds(l, "abab"));
  liberate(&l);
}

struct SetCase {
  const char* name;
  std::function<int(LISTVESK, LISTVESK, LISTVESK*)> op;
  const char* l1;
  const char* l2;
  const char* result;
};

TEST(ListSets, ResultsInOrder) {
  // Adapts a four-argument operation to the table's three arguments, fixing a null comparison, so
  // elements match by pointer. op is captured by value because the parameter is gone by the time
  // the returned lambda runs.
  auto byId = [](int (*op)(LISTVESK, LISTVESK, LISTVESK*, int (*)(void*, void*))) {
    return [op](LISTVESK a, LISTVESK b, LISTVESK* r) { return op(a, b, r, nullptr); };
  };
  auto byValue = [](int (*op)(LISTVESK, LISTVESK, LISTVESK*, int (*)(void*, void*))) {
    return [op](LISTVESK a, LISTVESK b, LISTVESK* r) { return op(a, b, r, sameLetter); };
  };
  // Concatenation takes no comparison and fits the table without an adapter.
  const auto concat = listveskConcatenation;
  const auto inter = byId(listveskIntersection);
  const auto uni = byId(listveskUnion);
  const auto sym = byId(listveskSymmetricDifference);
  const auto excl = byId(listveskExclusiveElements);
  // The union checks the second list against the first only: for "ab" and "bcc" the b is dropped
  // and both c's stay. Results keep the original pointers, so in "acD" the capital shows that the
  // last element came from the second list, while b fell out through its match with B.
  const std::vector<SetCase> cases = {
      {"concatenation", concat, "ab", "cd", "abcd"},
      {"concatenation, first empty", concat, "", "cd", "cd"},
      {"concatenation, second empty", concat, "ab", "", "ab"},
      {"concatenation, both empty", concat, "", "", ""},
      {"intersection keeps the first list's order", inter, "abcd", "dxb", "bd"},
      {"intersection, first empty", inter, "", "ab", ""},
      {"intersection, second empty", inter, "ab", "", ""},
      {"intersection by value", byValue(listveskIntersection), "abc", "CB", "bc"},
      {"intersection by identity", inter, "abc", "CB", ""},
      {"union keeps repeats of the second list", uni, "ab", "bcc", "abcc"},
      {"union, first empty", uni, "", "bc", "bc"},
      {"union, second empty", uni, "ab", "", "ab"},
      {"union by value", byValue(listveskUnion), "ab", "Bc", "abc"},
      {"union by identity", uni, "ab", "Bc", "abBc"},
      {"symmetric difference", sym, "abc", "bcd", "ad"},
      {"symmetric difference, first empty", sym, "", "ab", "ab"},
      {"symmetric difference, second empty", sym, "ab", "", "ab"},
      {"symmetric difference, both empty", sym, "", "", ""},
      {"symmetric difference, equal", sym, "ab", "ba", ""},
      {"symmetric difference by value", byValue(listveskSymmetricDifference), "abc", "BD", "acD"},
      {"exclusive elements", excl, "abc", "b", "ac"},
      {"exclusive elements, second empty", excl, "ab", "", "ab"},
      {"exclusive elements, first empty", excl, "", "ab", ""},
      {"exclusive elements by value", byValue(listveskExclusiveElements), "abc", "A", "bc"},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    LISTVESK l1 = make(c.l1);
    LISTVESK l2 = make(c.l2);
    LISTVESK res = make("xy");  // overwritten, not merged
    // Keeps hold of the x and y nodes. The operation overwrites res without freeing them, so this
    // copy is the only way left to release them.
    LISTVESK old = res;
    EXPECT_EQ(c.op(l1, l2, &res), 1);
    EXPECT_TRUE(holds(res, c.result));
    EXPECT_EQ(res.current, nullptr);
    EXPECT_TRUE(holds(l1, c.l1));
    EXPECT_TRUE(holds(l2, c.l2));
    // The four lists are released one by one, so the result must own its nodes: one shared with l1
    // or l2 would be freed twice.
    liberate(&res);
    liberate(&old);
    liberate(&l1);
    liberate(&l2);
  }
}

TEST(ListSets, UnionOnFirstChecksTheGrowingList) {
  struct Case {
    const char* name;
    const char* l1;
    const char* l2;
    int (*cmp)(void*, void*);
    const char* after;
  };
  // Added elements count at once: with "ab" and "bcc" the first c goes in and the second then
  // finds it. By value, "BCc" adds only C, because B matches b and c matches the C just added. An
  // empty first list is copied into without this check, so "bcc" keeps both c's.
  const std::vector<Case> cases = {
      {"repeats of the second list added once", "ab", "bcc", nullptr, "abc"},
      {"empty first takes the whole second", "", "bcc", nullptr, "bcc"},
      {"empty second", "ab", "", nullptr, "ab"},
      {"by value", "ab", "BCc", sameLetter, "abC"},
      {"with itself", "ab", nullptr, nullptr, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LISTVESK l1 = make(c.l1);
    // A null l2 in the table means the list joined with itself: l2 is then a copy of the struct
    // over the same nodes, which is why it is released below only when it was built separately.
    LISTVESK l2 = c.l2 != nullptr ? make(c.l2) : l1;
    EXPECT_EQ(listveskUnionOnFirst(&l1, l2, c.cmp), 1);
    EXPECT_TRUE(holds(l1, c.after));
    liberate(&l1);
    if (c.l2 != nullptr) liberate(&l2);
  }
}

TEST(ListSets, AssignCopiesTheSequence) {
  LISTVESK src = make("abc");
  LISTVESK dst;
  createEmpty(&dst);
  EXPECT_EQ(assign(&dst, src), 1);
  EXPECT_TRUE(holds(dst, "abc"));
  // Different first nodes show that assign built a chain of its own, and releasing src next would
  // expose a node still shared with it.
  EXPECT_NE(dst.first, src.first);
  liberate(&src);
  EXPECT_TRUE(holds(dst, "abc"));
  liberate(&dst);
}

}  // namespace

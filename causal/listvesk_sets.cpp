// Joining lists and the set operations. Results keep the order of their
// sources: first list's elements first. The result list is made empty before
// it is filled (its earlier nodes are not released); the plain forms share
// the sources' element pointers, the "C" forms store copies.

#include "listvesk.h"
#include "listvesk_node.h"

// Appends every element of src to dst.
static int appendAll(LISTVESK* dst, LISTVESK src, int size) {
  for (ListNode* p = src.first; p != nullptr; p = vk_nextIn(src, p))
    if (!vk_append(dst, p->elem, size)) return 0;
  return 1;
}

// Appends the elements of src whose presence in other is `present`.
static int appendFiltered(LISTVESK* dst, LISTVESK src, LISTVESK other,
                          bool present, int (*cmp)(void*, void*), int size) {
  for (ListNode* p = src.first; p != nullptr; p = vk_nextIn(src, p))
    if ((isPresent(p->elem, other, cmp) != 0) == present &&
        !vk_append(dst, p->elem, size))
      return 0;
  return 1;
}

int concatenate(LISTVESK* l1, LISTVESK l2) {
  if (l1 == nullptr) return 0;
  if (l2.first == nullptr) return 1;
  // Linking a list after itself would close a cycle.
  if (l2.first == l1->first) return 0;
  if (l1->first == nullptr) {
    l1->first = l2.first;
    l1->count = l2.count;
  } else {
    l1->last->next = l2.first;
    l1->count += l2.count;
  }
  l1->last = l2.last;
  return 1;
}

static int copyingOn1(LISTVESK* l1, LISTVESK l2, int size) {
  if (l1 == nullptr) return 0;
  if (l1->first == nullptr)
    return size == VK_PLAIN ? assign(l1, l2) : assignC(l1, l2, size);
  return appendAll(l1, l2, size);
}

int concatenateOn1Copying2(LISTVESK* l1, LISTVESK l2) {
  return copyingOn1(l1, l2, VK_PLAIN);
}

int concatenateOn1Copying2C(LISTVESK* l1, LISTVESK l2, int size) {
  if (size < 1) return 0;
  return copyingOn1(l1, l2, size);
}

static int concatenation(LISTVESK l1, LISTVESK l2, LISTVESK* res, int size) {
  if (!createEmpty(res)) return 0;
  return appendAll(res, l1, size) && appendAll(res, l2, size);
}

int listveskConcatenation(LISTVESK l1, LISTVESK l2, LISTVESK* res) {
  return concatenation(l1, l2, res, VK_PLAIN);
}

int listveskConcatenationC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                           int size) {
  if (size < 1) return 0;
  return concatenation(l1, l2, res, size);
}

static int intersection(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                        int (*cmp)(void*, void*), int size) {
  if (!createEmpty(res)) return 0;
  return appendFiltered(res, l1, l2, true, cmp, size);
}

int listveskIntersection(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                         int (*cmp)(void*, void*)) {
  return intersection(l1, l2, res, cmp, VK_PLAIN);
}

int listveskIntersectionC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                          int (*cmp)(void*, void*), int size) {
  if (size < 1) return 0;
  return intersection(l1, l2, res, cmp, size);
}

// Repeats within l2 are all kept: l2's elements are checked against l1 only.
static int setUnion(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                    int (*cmp)(void*, void*), int size) {
  if (!createEmpty(res)) return 0;
  return appendAll(res, l1, size) &&
         appendFiltered(res, l2, l1, false, cmp, size);
}

int listveskUnion(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                  int (*cmp)(void*, void*)) {
  return setUnion(l1, l2, res, cmp, VK_PLAIN);
}

int listveskUnionC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                   int (*cmp)(void*, void*), int size) {
  if (size < 1) return 0;
  return setUnion(l1, l2, res, cmp, size);
}

// Each element of l2 is checked against l1 as it grows, so repeats within l2
// are added once; an empty l1 takes l2's whole sequence.
static int unionOnFirst(LISTVESK* l1, LISTVESK l2, int (*cmp)(void*, void*),
                        int size) {
  if (l1 == nullptr) return 0;
  if (l1->first == nullptr)
    return size == VK_PLAIN ? assign(l1, l2) : assignC(l1, l2, size);
  for (ListNode* p = l2.first; p != nullptr; p = vk_nextIn(l2, p))
    if (!isPresent(p->elem, *l1, cmp) && !vk_append(l1, p->elem, size))
      return 0;
  return 1;
}

int listveskUnionOnFirst(LISTVESK* l1, LISTVESK l2, int (*cmp)(void*, void*)) {
  return unionOnFirst(l1, l2, cmp, VK_PLAIN);
}

int listveskUnionOnFirstC(LISTVESK* l1, LISTVESK l2, int (*cmp)(void*, void*),
                          int size) {
  if (size < 1) return 0;
  return unionOnFirst(l1, l2, cmp, size);
}

static int symmetricDifference(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                               int (*cmp)(void*, void*), int size) {
  if (!createEmpty(res)) return 0;
  return appendFiltered(res, l1, l2, false, cmp, size) &&
         appendFiltered(res, l2, l1, false, cmp, size);
}

int listveskSymmetricDifference(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                                int (*cmp)(void*, void*)) {
  return symmetricDifference(l1, l2, res, cmp, VK_PLAIN);
}

int listveskSymmetricDifferenceC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                                 int (*cmp)(void*, void*), int size) {
  if (size < 1) return 0;
  return symmetricDifference(l1, l2, res, cmp, size);
}

static int exclusiveElements(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                             int (*cmp)(void*, void*), int size) {
  if (!createEmpty(res)) return 0;
  return appendFiltered(res, l1, l2, false, cmp, size);
}

int listveskExclusiveElements(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                              int (*cmp)(void*, void*)) {
  return exclusiveElements(l1, l2, res, cmp, VK_PLAIN);
}

int listveskExclusiveElementsC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                               int (*cmp)(void*, void*), int size) {
  if (size < 1) return 0;
  return exclusiveElements(l1, l2, res, cmp, size);
}

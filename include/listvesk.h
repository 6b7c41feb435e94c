// Generic singly linked list of the continuous runtime, and its allocation
// wrappers. Positions are 1-based; results are 1 for success and 0 for
// failure unless a function says otherwise.
#pragma once

#include <stddef.h>

// One link of a list. Nodes come from new_malloc and are freed by the list.
typedef struct ListNode {
  void* elem;             // the element; never null
  struct ListNode* next;  // next node, null at the end
} ListNode;

// A list, held by value inside other records. Invariants kept by every
// operation: first and last are both null or both set, last->next is null,
// count is the number of nodes from first to last.
// The plain forms store the caller's pointers and never free an element.
// The "C" forms own a private copy of each element: removing a node frees
// its copy, and a "C" lookup returns a further copy that the caller frees.
typedef struct LISTVESK {
  ListNode* first;    // null when empty
  ListNode* last;     // null when empty
  ListNode* current;  // cursor: node that lookAdvanceCurrent returns next;
                      // null when no walk is going on. Start a walk by
                      // setting it to first. Removing that node moves it on.
  long count;         // number of elements
} LISTVESK;

// A comparison cmp(listElement, key) returns non-zero on a match; it is
// always called with the list's element first. A null comparison means
// pointer identity.

// Construction and the two ends. createEmpty and createUnitary do not
// release earlier nodes. Removing from an empty list succeeds and changes
// nothing.
int createEmpty(LISTVESK* l);
int createUnitary(LISTVESK* l, void* e);
int createUnitaryC(LISTVESK* l, void* e, int size);
int addLeft(void* e, LISTVESK* l);
int addLeftC(void* e, LISTVESK* l, int size);
int addRight(void* e, LISTVESK* l);
int addRightC(void* e, LISTVESK* l, int size);
int deleteLeft(LISTVESK* l);
int deleteLeftC(LISTVESK* l, unsigned size);
int deleteRight(LISTVESK* l);
int deleteRightC(LISTVESK* l, unsigned size);
int liberate(LISTVESK* l);
int liberateC(LISTVESK* l, unsigned size);
// dst becomes a copy of src's sequence; earlier nodes of dst are not released.
int assign(LISTVESK* dst, LISTVESK src);
int assignC(LISTVESK* dst, LISTVESK src, int size);

// Lookups. They return null when there is no such element.
void* lookLeftC(LISTVESK l, int size);
void* lookRightC(LISTVESK l, int size);
void* lookCurrentC(LISTVESK l, int size);
void* lookAdvanceCurrent(LISTVESK* l);
void* lookAdvanceCurrentC(LISTVESK* l, int size);
// The n-th element. For n below count the n-th node becomes the cursor; for
// n equal to count the cursor does not move.
void* lookNth(LISTVESK* l, int n);
void* lookNthC(LISTVESK* l, int n, int size);
int isPresent(void* e, LISTVESK l, int (*cmp)(void*, void*));
void* search(void* e, LISTVESK l, int (*cmp)(void*, void*));
int position(void* e, LISTVESK l, int (*cmp)(void*, void*));  // 0: absent

// At a position: 1..count, or 1..count + 1 for insertion. A position out of
// range is refused with 0 and the list is left unchanged.
int insert(LISTVESK* l, int n, void* e);
int insertC(LISTVESK* l, int n, void* e, int size);
int vk_delete(LISTVESK* l, int n);
int deleteC(LISTVESK* l, int n, unsigned size);
int update(LISTVESK* l, int n, void* e);
int updateC(LISTVESK* l, int n, void* e, int size);

// Joining lists. concatenate links l2's nodes after l1's without copying:
// the two lists then share them.
int concatenate(LISTVESK* l1, LISTVESK l2);
int concatenateOn1Copying2(LISTVESK* l1, LISTVESK l2);
int concatenateOn1Copying2C(LISTVESK* l1, LISTVESK l2, int size);

// Set operations. res is made empty first (its earlier nodes are not
// released); on a failure part-way the elements added so far stay in res.
int listveskConcatenation(LISTVESK l1, LISTVESK l2, LISTVESK* res);
int listveskConcatenationC(LISTVESK l1, LISTVESK l2, LISTVESK* res, int size);
int listveskIntersection(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                         int (*cmp)(void*, void*));
int listveskIntersectionC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                          int (*cmp)(void*, void*), int size);
// l1's elements, then l2's elements absent from l1 (repeats within l2 kept).
int listveskUnion(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                  int (*cmp)(void*, void*));
int listveskUnionC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                   int (*cmp)(void*, void*), int size);
// Appends to l1 each element of l2 absent from l1 as it grows; an empty l1
// becomes a copy of l2's sequence.
int listveskUnionOnFirst(LISTVESK* l1, LISTVESK l2, int (*cmp)(void*, void*));
int listveskUnionOnFirstC(LISTVESK* l1, LISTVESK l2, int (*cmp)(void*, void*),
                          int size);
int listveskSymmetricDifference(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                                int (*cmp)(void*, void*));
int listveskSymmetricDifferenceC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                                 int (*cmp)(void*, void*), int size);
// l1's elements absent from l2.
int listveskExclusiveElements(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                              int (*cmp)(void*, void*));
int listveskExclusiveElementsC(LISTVESK l1, LISTVESK l2, LISTVESK* res,
                               int (*cmp)(void*, void*), int size);

// Allocation of the continuous runtime and of generated code. The memory is
// released with free (or new_free) and accepted by realloc. When memory is
// exhausted they print "\nImpossible to allocate any more dynamic memory!!!\n\n"
// on standard error and end the program with status 1: they never return
// null.
// Sizes are size_t: no request is cut on its way, and a count times size
// that does not fit is a failure like exhausted memory.
void* new_malloc(size_t size);
void* new_calloc(size_t count, size_t size);
void new_free(void* p, size_t size);  // size is not used

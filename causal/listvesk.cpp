// Construction of lists, addition and removal at both ends and at a position.
// Every operation keeps first/last/count exact, refuses a null list, a null
// element or a position out of range with 0, and never leaves the cursor on a
// freed node: removing the cursor's node moves the cursor to the next node.

#include <cstdlib>

#include "listvesk.h"
#include "listvesk_node.h"

// The n-th node, 1 <= n <= count, reached from first in n - 1 steps.
static ListNode* nodeAt(const LISTVESK* l, int n) {
  if (n == l->count) return l->last;
  ListNode* p = l->first;
  for (int k = 1; k < n; ++k) p = p->next;
  return p;
}

// Unlinks and frees the node after pred (the first node when pred is null)
// and returns its element; null when there is no such node.
static void* unlinkAfter(LISTVESK* l, ListNode* pred) {
  ListNode* node = pred != nullptr ? pred->next : l->first;
  if (node == nullptr) return nullptr;
  ListNode* after = node == l->last ? nullptr : node->next;
  if (pred != nullptr) {
    pred->next = after;
  } else {
    l->first = after;
  }
  if (l->last == node) l->last = pred;
  if (l->current == node) l->current = after;
  --l->count;
  void* e = node->elem;
  std::free(node);
  return e;
}

// The last node's element, unlinked; null when the list is empty.
static void* unlinkLast(LISTVESK* l) {
  if (l->first == nullptr) return nullptr;
  ListNode* pred = nullptr;
  if (l->first != l->last) {
    pred = l->first;
    while (pred->next != l->last) pred = pred->next;
  }
  return unlinkAfter(l, pred);
}

// The n-th element, unlinked; null when n is out of range.
static void* unlinkAt(LISTVESK* l, int n) {
  if (n < 1 || n > l->count) return nullptr;
  if (n == 1) return unlinkAfter(l, nullptr);
  if (n == l->count) return unlinkLast(l);
  return unlinkAfter(l, nodeAt(l, n - 1));
}

int createEmpty(LISTVESK* l) {
  if (l == nullptr) return 0;
  l->first = nullptr;
  l->last = nullptr;
  l->current = nullptr;
  l->count = 0;
  return 1;
}

int createUnitary(LISTVESK* l, void* e) {
  if (l == nullptr || e == nullptr) return 0;
  createEmpty(l);
  return addLeft(e, l);
}

int createUnitaryC(LISTVESK* l, void* e, int size) {
  if (l == nullptr) return 0;
  void* copy = vk_copyElem(e, size);
  if (copy == nullptr) return 0;
  return createUnitary(l, copy);
}

int addLeft(void* e, LISTVESK* l) {
  if (l == nullptr || e == nullptr) return 0;
  ListNode* node = vk_newNode(e, l->first);
  l->first = node;
  if (l->last == nullptr) l->last = node;
  ++l->count;
  return 1;
}

int addLeftC(void* e, LISTVESK* l, int size) {
  if (l == nullptr) return 0;
  void* copy = vk_copyElem(e, size);
  if (copy == nullptr) return 0;
  return addLeft(copy, l);
}

int addRight(void* e, LISTVESK* l) {
  if (l == nullptr || e == nullptr) return 0;
  ListNode* node = vk_newNode(e, nullptr);
  if (l->last == nullptr) {
    l->first = node;
  } else {
    l->last->next = node;
  }
  l->last = node;
  ++l->count;
  return 1;
}

int addRightC(void* e, LISTVESK* l, int size) {
  if (l == nullptr) return 0;
  void* copy = vk_copyElem(e, size);
  if (copy == nullptr) return 0;
  return addRight(copy, l);
}

int deleteLeft(LISTVESK* l) {
  if (l == nullptr) return 0;
  unlinkAfter(l, nullptr);
  return 1;
}

int deleteLeftC(LISTVESK* l, unsigned) {
  if (l == nullptr) return 0;
  std::free(unlinkAfter(l, nullptr));
  return 1;
}

int deleteRight(LISTVESK* l) {
  if (l == nullptr) return 0;
  unlinkLast(l);
  return 1;
}

int deleteRightC(LISTVESK* l, unsigned) {
  if (l == nullptr) return 0;
  std::free(unlinkLast(l));
  return 1;
}

int liberate(LISTVESK* l) {
  if (l == nullptr) return 0;
  for (long k = l->count; k > 0 && l->first != nullptr; --k) deleteLeft(l);
  return 1;
}

int liberateC(LISTVESK* l, unsigned size) {
  if (l == nullptr) return 0;
  for (long k = l->count; k > 0 && l->first != nullptr; --k)
    deleteLeftC(l, size);
  return 1;
}

// Shared body of assign and assignC.
static int assignSized(LISTVESK* dst, LISTVESK src, int size) {
  if (dst == nullptr) return 0;
  createEmpty(dst);
  for (ListNode* p = src.first; p != nullptr; p = vk_nextIn(src, p))
    if (!vk_append(dst, p->elem, size)) return 0;
  return 1;
}

int assign(LISTVESK* dst, LISTVESK src) {
  return assignSized(dst, src, VK_PLAIN);
}

int assignC(LISTVESK* dst, LISTVESK src, int size) {
  if (size < 1) return 0;
  return assignSized(dst, src, size);
}

int insert(LISTVESK* l, int n, void* e) {
  if (l == nullptr || e == nullptr || n < 1 || n > l->count + 1) return 0;
  if (n == 1) return addLeft(e, l);
  if (n == l->count + 1) return addRight(e, l);
  ListNode* pred = nodeAt(l, n - 1);
  pred->next = vk_newNode(e, pred->next);
  ++l->count;
  return 1;
}

int insertC(LISTVESK* l, int n, void* e, int size) {
  if (l == nullptr || n < 1 || n > l->count + 1) return 0;
  void* copy = vk_copyElem(e, size);
  if (copy == nullptr) return 0;
  return insert(l, n, copy);
}

int vk_delete(LISTVESK* l, int n) {
  if (l == nullptr) return 0;
  return unlinkAt(l, n) != nullptr;
}

int deleteC(LISTVESK* l, int n, unsigned) {
  if (l == nullptr) return 0;
  void* copy = unlinkAt(l, n);
  std::free(copy);
  return copy != nullptr;
}

int update(LISTVESK* l, int n, void* e) {
  if (l == nullptr || e == nullptr || n < 1 || n > l->count) return 0;
  nodeAt(l, n)->elem = e;
  return 1;
}

int updateC(LISTVESK* l, int n, void* e, int size) {
  if (l == nullptr || n < 1 || n > l->count) return 0;
  void* copy = vk_copyElem(e, size);
  if (copy == nullptr) return 0;
  ListNode* node = nodeAt(l, n);
  std::free(node->elem);
  node->elem = copy;
  return 1;
}

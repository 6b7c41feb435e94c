// Helpers shared by the list operations: nodes, element copies, matching and
// the bounded walk. A walk over a list ends at the list's own last node, so a
// list that grows while it is walked (one joined with itself) is walked as it
// was when the walk began.
#pragma once

#include <cstdlib>
#include <cstring>

#include "listvesk.h"

// Element size given to the shared bodies by the plain forms: store the
// caller's pointer. The "C" forms refuse sizes below 1 before they get there.
static const int VK_PLAIN = 0;

static inline ListNode* vk_newNode(void* e, ListNode* next) {
  ListNode* node = static_cast<ListNode*>(new_malloc(sizeof(ListNode)));
  node->elem = e;
  node->next = next;
  return node;
}

// A private copy of size bytes of e, or null for a null e or a size below 1.
static inline void* vk_copyElem(const void* e, int size) {
  if (e == nullptr || size < 1) return nullptr;
  void* copy = new_malloc(static_cast<size_t>(size));
  std::memcpy(copy, e, static_cast<size_t>(size));
  return copy;
}

static inline bool vk_matches(int (*cmp)(void*, void*), void* listElem,
                              void* key) {
  return cmp != nullptr ? cmp(listElem, key) != 0 : listElem == key;
}

// The node after p in l, or null once p is l's last node.
static inline ListNode* vk_nextIn(const LISTVESK& l, const ListNode* p) {
  return p == l.last ? nullptr : p->next;
}

// Appends e, or a copy of size bytes of it when size is not VK_PLAIN.
static inline int vk_append(LISTVESK* l, void* e, int size) {
  return size == VK_PLAIN ? addRight(e, l) : addRightC(e, l, size);
}

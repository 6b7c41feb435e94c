// Lookups in a list: at the ends, at the cursor, by position and by a
// comparison. Only the cursor walk and lookNth move the cursor; the "C" forms
// return a new copy that the caller frees, never the list's own copy.

#include "listvesk.h"
#include "listvesk_node.h"

void* lookLeftC(LISTVESK l, int size) {
  return l.first != nullptr ? vk_copyElem(l.first->elem, size) : nullptr;
}

void* lookRightC(LISTVESK l, int size) {
  return l.last != nullptr ? vk_copyElem(l.last->elem, size) : nullptr;
}

void* lookCurrentC(LISTVESK l, int size) {
  return l.current != nullptr ? vk_copyElem(l.current->elem, size) : nullptr;
}

void* lookAdvanceCurrent(LISTVESK* l) {
  if (l == nullptr || l->current == nullptr) return nullptr;
  ListNode* node = l->current;
  l->current = vk_nextIn(*l, node);
  return node->elem;
}

void* lookAdvanceCurrentC(LISTVESK* l, int size) {
  if (l == nullptr || l->current == nullptr || size < 1) return nullptr;
  return vk_copyElem(lookAdvanceCurrent(l), size);
}

void* lookNth(LISTVESK* l, int n) {
  if (l == nullptr || l->first == nullptr || n < 1 || n > l->count)
    return nullptr;
  if (n == l->count) return l->last->elem;
  ListNode* p = l->first;
  for (int k = 1; k < n; ++k) p = p->next;
  l->current = p;
  return p->elem;
}

void* lookNthC(LISTVESK* l, int n, int size) {
  if (size < 1) return nullptr;
  return vk_copyElem(lookNth(l, n), size);
}

int position(void* e, LISTVESK l, int (*cmp)(void*, void*)) {
  if (e == nullptr) return 0;
  int n = 1;
  for (ListNode* p = l.first; p != nullptr; p = vk_nextIn(l, p), ++n)
    if (vk_matches(cmp, p->elem, e)) return n;
  return 0;
}

void* search(void* e, LISTVESK l, int (*cmp)(void*, void*)) {
  if (e == nullptr) return nullptr;
  for (ListNode* p = l.first; p != nullptr; p = vk_nextIn(l, p))
    if (vk_matches(cmp, p->elem, e)) return p->elem;
  return nullptr;
}

int isPresent(void* e, LISTVESK l, int (*cmp)(void*, void*)) {
  return search(e, l, cmp) != nullptr;
}

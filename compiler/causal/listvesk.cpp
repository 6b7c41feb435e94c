// The compiler's double-ended list: nodes are malloc'd by the list and freed
// when removed; elements are only pointed to. first/last are null together
// and count always equals the number of nodes.
#include <cstdlib>

#include "vk_alloc.h"
#include "vk_listvesk.h"

void createEmpty(LISTVESK* l) {
  l->first = nullptr;
  l->last = nullptr;
  l->current = nullptr;
  l->count = 0;
}

void addRight(void* e, LISTVESK* l) {
  s_listveskNode* n = vk_new<s_listveskNode>();
  n->elem = e;
  if (l->last == nullptr)
    l->first = n;
  else
    l->last->next = n;
  l->last = n;
  ++l->count;
}

int isPresent(void* e, LISTVESK l, int (*eq)(void*, void*)) {
  for (s_listveskNode* n = l.first; n != nullptr; n = n->next)
    if (eq != nullptr ? eq(n->elem, e) != 0 : n->elem == e) return 1;
  return 0;
}

void assign(LISTVESK* dst, LISTVESK src) {
  createEmpty(dst);
  s_listveskNode* n = src.first;
  for (long i = 0; i < src.count && n != nullptr; ++i, n = n->next) addRight(n->elem, dst);
}

void deleteLeft(LISTVESK* l) {
  s_listveskNode* n = l->first;
  if (n == nullptr) return;
  l->first = n->next;
  if (l->first == nullptr) l->last = nullptr;
  if (l->current == n) l->current = l->first;
  std::free(n);
  --l->count;
}

void liberate(LISTVESK* l) {
  for (long i = l->count; i > 0; --i) deleteLeft(l);
}

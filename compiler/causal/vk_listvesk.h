// Double-ended list of element pointers, used by the compiler's walks over
// the causal graph. Elements are shared, never freed by the list. Kept true:
// first and last are both null or both set, and count is the node count.
#pragma once

struct s_listveskNode {
  void* elem;
  s_listveskNode* next;
};

struct LISTVESK {
  s_listveskNode* first;
  s_listveskNode* last;
  s_listveskNode* current;  // cursor; unused by the compiler
  long count;
};

void createEmpty(LISTVESK* l);
void addRight(void* e, LISTVESK* l);
// 1 when an element x matches e: eq(x, e) non-zero, or x == e without eq.
int isPresent(void* e, LISTVESK l, int (*eq)(void*, void*));
// dst becomes a new list holding src's first count elements in order.
void assign(LISTVESK* dst, LISTVESK src);
// Removes the first node (not its element); nothing on an empty list.
void deleteLeft(LISTVESK* l);
void liberate(LISTVESK* l);

// The family of singly linked record lists. One template per operation
// serves every node type: each node holds one element and next, and a node
// copy shares its element.
#include <cstdlib>
#include <cstring>

#include "vk_alloc.h"
#include "vk_lists.h"

namespace {

template <typename L>
long lengthOf(L* l) {
  long n = 0;
  for (; l != nullptr; l = l->next) ++n;
  return n;
}

// The list must not be empty, since l is dereferenced at once; the callers test for null first.
template <typename L>
L* lastOf(L* l) {
  while (l->next != nullptr) l = l->next;
  return l;
}

// Joins in place without copying: the last node of a is changed to point at b, so both lists share
// b's nodes afterwards. b must not already be part of a, or the list would close into a loop. The
// result has to be kept, because it is b when a is null.
template <typename L>
L* linkAfter(L* a, L* b) {
  if (a == nullptr) return b;
  lastOf(a)->next = b;
  return a;
}

template <typename L>
L* copyNode(const L* n) {
  L* c = vk_new<L>();
  *c = *n;
  // The structure copy also took over the link to the original's successor; it is cut so that the
  // copy stands alone.
  c->next = nullptr;
  return c;
}

// Extends a in place with copies of b's nodes, which leaves b's own chain unchanged. Keeping the
// tail means that a is walked once, not once per added node. A non-empty b must not be a itself:
// the loop would keep meeting the copies it has just appended and never end.
template <typename L>
L* copyAfter(L* a, L* b) {
  L* head = a;
  L* tail = a == nullptr ? nullptr : lastOf(a);
  for (; b != nullptr; b = b->next) {
    L* c = copyNode(b);
    if (tail == nullptr)
      head = c;
    else
      tail->next = c;
    tail = c;
  }
  return head;
}

}  // namespace

long listveskVarLn(s_listveskVar* l) { return lengthOf(l); }
long listveskGVarLn(s_listveskGVar* l) { return lengthOf(l); }
long listveskExprLn(s_listveskExpr* l) { return lengthOf(l); }
long listveskInflLn(s_listveskInfl* l) { return lengthOf(l); }
long listveskInitVarLn(s_listveskInitVar* l) { return lengthOf(l); }
long listveskLongLn(s_listveskLong* l) { return lengthOf(l); }

// The cat functions relink the nodes of b, while the add functions below copy them. Use add when b
// must remain a separate list.
s_listveskVar* catListveskVar(s_listveskVar* a, s_listveskVar* b) { return linkAfter(a, b); }
s_listveskGVar* catListveskGVar(s_listveskGVar* a, s_listveskGVar* b) { return linkAfter(a, b); }
s_listveskExpr* catListveskExpr(s_listveskExpr* a, s_listveskExpr* b) { return linkAfter(a, b); }
s_listveskInfl* catListveskInfl(s_listveskInfl* a, s_listveskInfl* b) { return linkAfter(a, b); }
s_listveskInitVar* catListveskInitVar(s_listveskInitVar* a, s_listveskInitVar* b) {
  return linkAfter(a, b);
}
s_listveskCoef* catListveskCoef(s_listveskCoef* a, s_listveskCoef* b) { return linkAfter(a, b); }
s_listveskLong* catListveskLong(s_listveskLong* a, s_listveskLong* b) { return linkAfter(a, b); }

s_listveskGVar* addListveskGVar(s_listveskGVar* a, s_listveskGVar* b) { return copyAfter(a, b); }
s_listveskExpr* addListveskExpr(s_listveskExpr* a, s_listveskExpr* b) { return copyAfter(a, b); }
s_listveskInfl* addListveskInfl(s_listveskInfl* a, s_listveskInfl* b) { return copyAfter(a, b); }
s_listveskInitVar* addListveskInitVar(s_listveskInitVar* a, s_listveskInitVar* b) {
  return copyAfter(a, b);
}

// A null variable leaves the list as it is. Duplicates are not looked for, and each call walks to
// the end of the list, so the order of the calls is the order of the nodes.
s_listveskVar* appVariable(s_listveskVar* list, s_variable* var) {
  if (var == nullptr) return list;
  s_listveskVar* n = vk_new<s_listveskVar>();
  n->var = var;
  return linkAfter(list, n);
}

// Frees the nodes and leaves the variables they point to alone. The link is read before its node
// is released.
void freeListveskVar(s_listveskVar* list) {
  while (list != nullptr) {
    s_listveskVar* next = list->next;
    std::free(list);
    list = next;
  }
}

s_listveskGVar* isInGVarListvesk(s_variable* var, s_listveskGVar* list) {
  for (; list != nullptr; list = list->next)
    if (list->gVar->var == var) return list;
  return nullptr;
}

s_listveskInitVar* isInInitListvesk(s_variable* var, s_listveskInitVar* list) {
  for (; list != nullptr; list = list->next)
    if (list->initVar->var == var) return list;
  return nullptr;
}

// Rules are compared by their text, not by pointer. An influence without a rule name matches
// nothing, and neither does a null rule.
int isInInfluListvesk(const char* rule, s_listveskInfl* list) {
  if (rule == nullptr) return 0;
  for (; list != nullptr; list = list->next) {
    const char* own = list->infl->rule;
    if (own != nullptr && std::strcmp(own, rule) == 0) return 1;
  }
  return 0;
}

// Leaves the given list unchanged: nodes before gv are copied, nodes after it are shared. Removing
// B from A, B, C gives a new A linked to the old C. Just the first node holding gv is left out; if
// gv is absent the result is a full copy.
s_listveskGVar* removeGVar(s_listveskGVar* list, s_gVar* gv) {
  s_listveskGVar* head = nullptr;
  s_listveskGVar* tail = nullptr;
  for (s_listveskGVar* l = list; l != nullptr; l = l->next) {
    if (l->gVar == gv) {
      // gv was in the first node, so nothing has been copied and the rest of the list is the
      // result.
      if (tail == nullptr) return l->next;
      tail->next = l->next;
      return head;
    }
    s_listveskGVar* c = copyNode(l);
    if (tail == nullptr)
      head = c;
    else
      tail->next = c;
    tail = c;
  }
  return head;
}

// Like removeGVar, but it consumes the list: the old nodes that the result does not reuse are
// freed, so the caller must go on with the returned pointer alone.
s_listveskGVar* dropGVar(s_listveskGVar* list, s_gVar* gv) {
  s_listveskGVar* result = removeGVar(list, gv);
  // The result reuses the nodes after the one holding gv; without gv it is
  // a whole copy.
  s_listveskGVar* reused = nullptr;
  for (s_listveskGVar* l = list; l != nullptr; l = l->next)
    if (l->gVar == gv) {
      reused = l->next;
      break;
    }
  // With A, B, C and gv in B, reused is C, so A and B are freed and C lives on in the result. When
  // gv is absent or in the last node, reused is null and the whole old chain goes.
  while (list != reused) {
    s_listveskGVar* next = list->next;
    std::free(list);
    list = next;
  }
  return result;
}

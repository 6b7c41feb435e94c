// One-fault exoneration with multiple-fault compensation (isolation mode 2):
// derived conflict sets built with the behaving measures, and the order of
// preference of the candidates. From each misbehaving measure (a root) the
// behaving measures that share conflicts with it are reached breadth first;
// each variable's derived sets are the symmetric differences of its own set
// with the unions of its children's sets, children first. The derived sets
// of a root join its list of conflict sets; the conflicts they bring from
// outside every hard set are the soft conflicts. Every set built here owns
// its conflicts and their names.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "vk_isolation.h"

namespace {

// Beyond this many children the subsets of a variable's children no longer
// fit the enumeration's arrays.
const int MAX_ENUMERATED_CHILDREN = 24;

LISTVESK* ownSet(SoftVar* sv) { return sv->kind == 1 ? &sv->mv->conflictSet : &sv->ov->conflictSet; }

bool sharesConflict(LISTVESK* a, LISTVESK* b) {
  for (ListNode* n = a->first; n != nullptr; n = n->next)
    if (isPresent(n->elem, *b, compareConflicts)) return true;
  return false;
}

// A new header holding a copy of set.
LISTVESK* copiedSet(LISTVESK* set) {
  LISTVESK* h = static_cast<LISTVESK*>(new_malloc(sizeof(LISTVESK)));
  createEmpty(h);
  assignConflictSetWithName(h, *set);
  return h;
}

// u := u's conflicts, then those of add not present in u (the presence test
// also gives both matching conflicts the larger time).
void unionInto(LISTVESK* u, LISTVESK* add) {
  LISTVESK res;
  assignConflictSetWithName(&res, *u);
  for (ListNode* n = add->first; n != nullptr; n = n->next)
    if (!isPresent(n->elem, *u, compareAndUpdateConflicts))
      setNextConflictWithNameCS(static_cast<Conflict*>(n->elem), &res);
  vk_freeConflictSet(u);
  *u = res;
}

void freeSubsets(SoftVar* sv) {
  for (long k = 0; sv->subsets != nullptr && k < sv->numSubsets; ++k) std::free(sv->subsets[k]);
  std::free(sv->subsets);
  std::free(sv->subsetSizes);
  sv->subsets = nullptr;
  sv->subsetSizes = nullptr;
  sv->numSubsets = 0;
}

// Lists the subsets that extend prefix with members from start on.
void listSubsets(SoftVar* node, SoftVar** children, int c, int start, std::vector<SoftVar*>& prefix) {
  for (int i = start; i < c; ++i) {
    prefix.push_back(children[i]);
    long k = node->numSubsets++;
    node->subsetSizes[k] = static_cast<long>(prefix.size());
    node->subsets[k] = static_cast<SoftVar**>(new_malloc(static_cast<size_t>(prefix.size() * sizeof(SoftVar*))));
    for (size_t m = 0; m < prefix.size(); ++m) node->subsets[k][m] = prefix[m];
    listSubsets(node, children, c, i + 1, prefix);
    prefix.pop_back();
  }
}

}  // namespace

int numberUnionSubsets(int c) {
  if (c <= 0) return 0;
  if (c >= static_cast<int>(sizeof(int) * CHAR_BIT) - 1) return INT_MAX;
  return (1 << c) - 1;
}

void generateUnionSet(SoftVar* node, long root) {
  freeSubsets(node);
  int c = static_cast<int>(node->numChildren[root]);
  int count = numberUnionSubsets(c);
  if (count <= 0) return;
  node->subsetSizes = static_cast<long*>(new_calloc(static_cast<size_t>(count), sizeof(long)));
  node->subsets = static_cast<SoftVar***>(new_calloc(static_cast<size_t>(count), sizeof(SoftVar**)));
  std::vector<SoftVar*> prefix;
  listSubsets(node, node->children[root], c, 0, prefix);
}

int updateSoftConflictListvesk(s_runtime* rt, LISTVESK* set) {
  for (ListNode* n = set->first; n != nullptr; n = n->next) {
    bool inHard = false;
    for (long m = 0; m < rt->numMisb && !inHard; ++m)
      inHard = isPresent(n->elem, rt->mbVA[m].conflictSet, compareConflicts) != 0;
    if (inHard || isPresent(n->elem, rt->softConflictListvesk, compareConflicts)) continue;
    if (!addRight(n->elem, &rt->softConflictListvesk)) return 0;
  }
  return 1;
}

int generateSynonyms(s_runtime* rt, SoftVar* node, long root, LISTVESK* u) {
  bool atRoot = node == &rt->sfVA[root];
  LISTVESK* own = atRoot ? &node->mv->conflictSet
                         : static_cast<LISTVESK*>(node->conflictSets[root].first->elem);
  LISTVESK* d = static_cast<LISTVESK*>(new_malloc(sizeof(LISTVESK)));
  createEmpty(d);
  for (ListNode* n = own->first; n != nullptr; n = n->next)
    if (!isPresent(n->elem, *u, compareConflicts)) setNextConflictWithNameCS(static_cast<Conflict*>(n->elem), d);
  for (ListNode* n = u->first; n != nullptr; n = n->next)
    if (!isPresent(n->elem, *own, compareConflicts)) setNextConflictWithNameCS(static_cast<Conflict*>(n->elem), d);
  if (!atRoot) return addRight(d, &node->conflictSets[root]);
  long id = 0;
  for (ListNode* n = d->first; n != nullptr; n = n->next) static_cast<Conflict*>(n->elem)->id = id++;
  if (!addRight(d, &node->mv->conflictSets)) return 0;
  return updateSoftConflictListvesk(rt, d);
}

int findClassTree(s_runtime* rt, long root) {
  std::vector<bool> reached(static_cast<size_t>(rt->numOk), false);
  std::deque<SoftVar*> queue{&rt->sfVA[root]};
  while (!queue.empty()) {
    SoftVar* sv = queue.front();
    queue.pop_front();
    for (long k = 0; k < rt->numOk; ++k) {
      if (reached[k] || !sharesConflict(ownSet(sv), &rt->okVA[k].conflictSet)) continue;
      SoftVar* child = &rt->sfVA[rt->numMisb + k];
      sv->children[root][sv->numChildren[root]++] = child;
      reached[k] = true;
      queue.push_back(child);
    }
  }
  return 1;
}

int generateSoftConflictSets(s_runtime* rt, SoftVar* node, long root) {
  for (long k = 0; k < node->numChildren[root]; ++k)
    if (!generateSoftConflictSets(rt, node->children[root][k], root)) return 0;
  int c = static_cast<int>(node->numChildren[root]);
  if (c == 0) return 1;
  if (c > MAX_ENUMERATED_CHILDREN) {
    std::fprintf(stderr, "Too many behaving measures share conflicts with %s (%d) to enumerate their combinations !\n",
                 node->kind == 1 ? node->mv->var->nom : node->ov->var->nom, c);
    return 0;
  }
  generateUnionSet(node, root);
  int ok = 1;
  for (long k = 0; ok && k < node->numSubsets; ++k) {
    long size = node->subsetSizes[k];
    SoftVar** members = node->subsets[k];
    // One conflict set per member, in member order, each member's sets in
    // list order: an odometer whose last wheel turns fastest.
    std::vector<ListNode*> choice(static_cast<size_t>(size));
    for (long m = 0; m < size; ++m) choice[m] = members[m]->conflictSets[root].first;
    for (;;) {
      LISTVESK u;
      assignConflictSetWithName(&u, *static_cast<LISTVESK*>(choice[0]->elem));
      for (long m = 1; m < size; ++m) unionInto(&u, static_cast<LISTVESK*>(choice[m]->elem));
      ok = generateSynonyms(rt, node, root, &u);
      vk_freeConflictSet(&u);
      if (!ok) break;
      long m = size - 1;
      while (m >= 0 && choice[m]->next == nullptr) {
        choice[m] = members[m]->conflictSets[root].first;
        --m;
      }
      if (m < 0) break;
      choice[m] = choice[m]->next;
    }
  }
  freeSubsets(node);
  return ok;
}

int generateDerivedSets(s_runtime* rt) {
  long nm = rt->numMisb, no = rt->numOk;
  rt->sfVA = static_cast<SoftVar*>(new_calloc(static_cast<size_t>(nm + no), sizeof(SoftVar)));
  for (long s = 0; s < nm + no; ++s) {
    SoftVar* sv = &rt->sfVA[s];
    sv->kind = s < nm ? 1 : 0;
    sv->mv = s < nm ? &rt->mbVA[s] : nullptr;
    sv->ov = s < nm ? nullptr : &rt->okVA[s - nm];
    sv->numChildren = static_cast<long*>(new_calloc(static_cast<size_t>(nm), sizeof(long)));
    sv->children = static_cast<SoftVar***>(new_calloc(static_cast<size_t>(nm), sizeof(SoftVar**)));
    sv->conflictSets = static_cast<LISTVESK*>(new_calloc(static_cast<size_t>(nm), sizeof(LISTVESK)));
    for (long j = 0; j < nm; ++j) {
      sv->children[j] = static_cast<SoftVar**>(new_calloc(static_cast<size_t>(no > 0 ? no : 1), sizeof(SoftVar*)));
      if (!addRight(copiedSet(ownSet(sv)), &sv->conflictSets[j])) return 0;
    }
  }
  for (long j = 0; j < nm; ++j)
    if (!findClassTree(rt, j)) return 0;
  for (long j = 0; j < nm; ++j)
    if (!generateSoftConflictSets(rt, &rt->sfVA[j], j)) return 0;
  return 1;
}

// ---- Order of preference ----------------------------------------------------

void swap(void** a, int i, int j) {
  void* t = a[i];
  a[i] = a[j];
  a[j] = t;
}

void quickSort(void** a, int lo, int hi, int (*cmp)(const void*, const void*)) {
  // The smaller part is sorted by recursion and the larger one by the loop,
  // which keeps the stack shallow and the order of the steps unchanged.
  while (lo < hi) {
    swap(a, lo, (lo + hi) / 2);
    int m = lo;
    for (int i = lo + 1; i <= hi; ++i)
      if (cmp(a[i], a[lo]) < 0) swap(a, ++m, i);
    swap(a, lo, m);
    if (m - lo < hi - m) {
      quickSort(a, lo, m - 1, cmp);
      lo = m + 1;
    } else {
      quickSort(a, m + 1, hi, cmp);
      hi = m - 1;
    }
  }
}

int comparePreferenceClasses(const void* a, const void* b) {
  const PreferenceClass* x = static_cast<const PreferenceClass*>(a);
  const PreferenceClass* y = static_cast<const PreferenceClass*>(b);
  if (x->score != y->score) return x->score < y->score ? -1 : 1;
  if (x->leaf->conflicts.count != y->leaf->conflicts.count)
    return x->leaf->conflicts.count < y->leaf->conflicts.count ? -1 : 1;
  return 0;
}

int orderByPreference(s_runtime* rt) {
  long n = rt->HSTree.count;
  if (n < 2) return 1;
  if (n > INT_MAX) return 0;
  std::vector<PreferenceClass> classes;
  classes.reserve(static_cast<size_t>(n));
  for (ListNode* p = rt->HSTree.first; p != nullptr; p = p->next) {
    Leaf* leaf = static_cast<Leaf*>(p->elem);
    long score = 0;
    for (ListNode* c = leaf->conflicts.first; c != nullptr; c = c->next)
      if (isPresent(c->elem, rt->softConflictListvesk, compareConflicts)) ++score;
    classes.push_back(PreferenceClass{leaf, score});
  }
  std::vector<void*> order;
  for (PreferenceClass& c : classes) order.push_back(&c);
  quickSort(order.data(), 0, static_cast<int>(n) - 1, comparePreferenceClasses);
  // The tree is rebuilt in that order; its leaves stay where they are.
  LISTVESK sorted;
  createEmpty(&sorted);
  for (void* c : order)
    if (!addRight(static_cast<PreferenceClass*>(c)->leaf, &sorted)) return 0;
  vk_freeListNodes(&rt->HSTree);
  rt->HSTree = sorted;
  return 1;
}

// The hitting-set tree, grown one conflict set at a time. After each set
// every leaf of the tree hits every set seen so far: leaves that already hit
// the new set stay (in their order), the others are extended by each of its
// conflicts. An extension is pruned when a leaf that hits the new set
// through the same single conflict is contained in it, the only place a
// smaller candidate can come from. The tree owns its leaves and their
// conflicts; numNodesHST numbers the nodes made since the tree was emptied.
// Measures that misbehave at once through disjoint paths multiply their
// candidates: a tree that would hold more than MAX_HS_CANDIDATES leaves is
// not built.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vk_isolation.h"

const long MAX_HS_CANDIDATES = 50000;

namespace {

// Whether the last extension stopped at the bound.
bool overBound = false;

// Position in set of the first conflict matching c, or -1.
long positionIn(const std::vector<Conflict*>& set, Conflict* c) {
  for (size_t p = 0; p < set.size(); ++p)
    if (compareConflicts(set[p], c)) return static_cast<long>(p);
  return -1;
}

// A new leaf (a block of its own) holding a copy of base's conflicts (none
// for a null base) followed by c.
Leaf* extendedLeaf(s_runtime* rt, Leaf* base, Conflict* c) {
  Leaf* leaf = static_cast<Leaf*>(new_malloc(sizeof(Leaf)));
  leaf->id = ++rt->numNodesHST;
  createEmpty(&leaf->conflicts);
  if (base != nullptr && !assignConflictSetWithName(&leaf->conflicts, base->conflicts)) {
    vk_freeConflictSet(&leaf->conflicts);
    std::free(leaf);
    return nullptr;
  }
  setNextConflictWithNameCS(c, &leaf->conflicts);
  return leaf;
}

void freeLeaf(Leaf* leaf) {
  vk_freeConflictSet(&leaf->conflicts);
  std::free(leaf);
}

}  // namespace

int closeBranch(Leaf* leaf, LISTVESK* leaves) {
  if (leaf == nullptr || leaves == nullptr) return 0;
  for (ListNode* n = leaves->first; n != nullptr; n = n->next) {
    Leaf* other = static_cast<Leaf*>(n->elem);
    bool contained = true;
    for (ListNode* c = other->conflicts.first; c != nullptr && contained; c = c->next)
      contained = isPresent(c->elem, leaf->conflicts, compareConflicts) != 0;
    if (contained) return 1;
  }
  return 0;
}

int extendHSTree(s_runtime* rt, LISTVESK* set) {
  if (rt == nullptr || set == nullptr) return 0;
  std::vector<Conflict*> s;
  for (ListNode* n = set->first; n != nullptr; n = n->next) s.push_back(static_cast<Conflict*>(n->elem));
  if (s.empty()) return 1;

  // E[p]: extensions by the conflict at position p (Leaf* blocks owned here
  // until they move into the new tree); K[p]: leaves of the new tree that
  // hit the set through that conflict alone.
  std::vector<LISTVESK> extended(s.size()), kept(s.size());
  for (size_t p = 0; p < s.size(); ++p) {
    createEmpty(&extended[p]);
    createEmpty(&kept[p]);
  }
  LISTVESK tree;
  createEmpty(&tree);
  int ok = 1;
  // Leaves of the new tree and extensions waiting for it.
  long held = 0;
  overBound = false;

  auto visit = [&](Leaf* leaf) {
    long hits = 0, onlyAt = -1;
    if (leaf != nullptr) {
      for (ListNode* c = leaf->conflicts.first; c != nullptr; c = c->next) {
        long p = positionIn(s, static_cast<Conflict*>(c->elem));
        if (p < 0) continue;
        ++hits;
        onlyAt = p;
      }
    }
    if (hits > 0) {
      // The leaf already hits the set: it moves into the new tree as it is.
      if (!addRightC(leaf, &tree, sizeof(Leaf))) return 0;
      ++held;
      createEmpty(&leaf->conflicts);
      if (hits == 1 && !addRight(tree.last->elem, &kept[onlyAt])) return 0;
      return 1;
    }
    for (size_t p = 0; p < s.size(); ++p) {
      if (held >= MAX_HS_CANDIDATES) {
        overBound = true;
        return 0;
      }
      ++held;
      Leaf* x = extendedLeaf(rt, leaf, s[p]);
      if (x == nullptr || !addRight(x, &extended[p])) {
        if (x != nullptr) freeLeaf(x);
        return 0;
      }
    }
    return 1;
  };

  if (rt->HSTree.first == nullptr && rt->numNodesHST == 0) ok = visit(nullptr);
  while (ok && rt->HSTree.first != nullptr) {
    Leaf* leaf = static_cast<Leaf*>(rt->HSTree.first->elem);
    ok = visit(leaf);
    vk_freeConflictSet(&leaf->conflicts);
    deleteLeftC(&rt->HSTree, sizeof(Leaf));
  }

  for (size_t p = 0; p < s.size(); ++p) {
    for (ListNode* n = extended[p].first; n != nullptr; n = n->next) {
      Leaf* x = static_cast<Leaf*>(n->elem);
      if (ok && !closeBranch(x, &kept[p]) && addRightC(x, &tree, sizeof(Leaf)))
        std::free(x);  // its conflicts now belong to the tree's copy
      else
        freeLeaf(x);
    }
    vk_freeListNodes(&extended[p]);
    vk_freeListNodes(&kept[p]);
  }
  if (overBound)
    std::fprintf(stderr,
                 "The misbehaving measures have more than the %ld candidate diagnoses that fault isolation "
                 "can list !\n",
                 MAX_HS_CANDIDATES);
  // Whatever is left of the old tree after a failure goes with it.
  long made = rt->numNodesHST;
  hsTreeDeallocation(rt);
  rt->HSTree = tree;
  rt->numNodesHST = made;
  return ok;
}

bool vk_isolationOverBound() { return overBound; }

void hsTreeDeallocation(s_runtime* rt) {
  if (rt == nullptr) return;
  rt->numNodesHST = 0;
  while (rt->HSTree.first != nullptr) {
    Leaf* leaf = static_cast<Leaf*>(rt->HSTree.first->elem);
    vk_freeConflictSet(&leaf->conflicts);
    deleteLeftC(&rt->HSTree, sizeof(Leaf));
  }
  createEmpty(&rt->HSTree);
}

long faultIsolationSetup(s_runtime* rt, long onlyFaultIso) {
  if (rt == nullptr) return 0;
  rt->onlyFaultIso = onlyFaultIso;
  overBound = false;
  if (onlyFaultIso == 0) {
    std::free(rt->oldMisbVarArray);
    long n = rt->nmes > 0 ? rt->nmes : 1;
    rt->oldMisbVarArray = static_cast<variable*>(new_calloc(static_cast<size_t>(n), sizeof(variable)));
    rt->oldNumMisb = 0;
  }
  hsTreeDeallocation(rt);
  return 1;
}

void faultIsolationEnd(s_runtime* rt) {
  if (rt == nullptr) return;
  hsTreeDeallocation(rt);
  if (rt->onlyFaultIso == 0) {
    std::free(rt->oldMisbVarArray);
    rt->oldMisbVarArray = nullptr;
    rt->oldNumMisb = 0;
  }
}

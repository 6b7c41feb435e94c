// Fault isolation of a continuous record by hitting sets.
//
// For every misbehaving measure the causal graph is walked backwards from
// the measure: the influences that were active on the paths that produced
// its prediction, each stamped with how many steps back it was active, form
// its conflict set (at least one of them is faulty). The minimal hitting
// sets of all conflict sets, built as a tree breadth by conflict set, are
// the candidate diagnoses. Isolation modes:
//   1  conflict sets of the misbehaving measures only;
//   2  adds derived conflict sets built with the behaving measures, and
//      orders the candidates by the soft conflicts they contain;
//   3  drops every candidate holding an influence that a behaving measure
//      exonerates.
// When every measure misbehaves, mode 1 is used whatever was asked.
//
// Everything an isolation builds (the records mbVA, okVA, sfVA, the tree,
// the soft conflicts) is released before hittingSetDiagnosis returns; the
// record keeps only its diagnosis text and its bridge conflict groups.
#pragma once

#include <cstdlib>

#include "vesk-runt.h"

// ---- Set-up, isolation, release -------------------------------------------

// Stores the flag (every caller passes 1: each isolation starts from an
// empty tree); with 0 also allocates oldMisbVarArray (nmes entries). Empties
// the tree. Returns 1.
long faultIsolationSetup(s_runtime* rt, long onlyFaultIso);
// The isolation of rt's misbehaving measures (their misb flags) in the given
// mode; writes the diagnosis text (printHSTree) when some measure
// misbehaves. Returns 1, or 0 when it could not be carried out (a message
// says why); everything it built is released either way.
int hittingSetDiagnosis(s_runtime* rt, int mode);
// Releases the tree; with onlyFaultIso 0 also oldMisbVarArray.
void faultIsolationEnd(s_runtime* rt);
// numNodesHST = 0; every leaf with its conflicts, then the leaves.
void hsTreeDeallocation(s_runtime* rt);
// Whether the tree must be rebuilt; *grow tells whether the old tree may be
// extended instead of released. Always 1 (grow 0) when onlyFaultIso is set.
int configurationHasChanged(s_runtime* rt, boolVal* grow, int mode);

// ---- Conflicts ---------------------------------------------------------------

// Appends to conflicts the conflict set of v: the influences active time
// steps back on the paths into v, depth first from v, each variable visited
// once (visited collects them). first restarts the numbering of the
// search's conflicts. An influence is read only within its condition
// history: beyond it, an influence without condition counts as active and a
// conditioned one as not known to be active (no conflict, no walk further).
// Returns 1, or 0 on failure.
int findConflictsAux(s_runtime* rt, s_Variable* v, LISTVESK* conflicts, LISTVESK* visited, int time,
                     boolVal first);
// Adds the conflict of influence i active time steps back, unless a
// matching one is listed already (which then keeps the larger time).
int makeUpConflict(s_Influence* i, int time, int* counter, LISTVESK* conflicts);
// With on, the searches that follow also take as conflicts (marked
// inactive, and walked through as the active ones) the influences that
// their histories show inactive at that time and whose condition a mode
// can make true (vk_activationGroups), and those into a variable that
// keeps its value (integral, dynamic), whatever their condition: one of
// them that its history shows active at an earlier step is taken as
// active at the latest such step, and the walk goes on from there. Behind
// an effect that keeps its value, an influence active at the time searched
// is suspected of having been off at an earlier step too (the conflict's
// held flag). Off, only active ones, as by default.
void vk_suspectInactiveInfluences(bool on);
// The conflict's own copy of name or, for a null name, "<cause>-><effect>".
int createConflictName(Conflict* c, s_Influence* i, char* name);

// Identity of conflicts: equal names and equal conditions.
int compareConflicts(void* a, void* b);
// compareConflicts; on a match both take the larger of their times.
int compareAndUpdateConflicts(void* a, void* b);
// Same pointer; else same kind and equal content (a constant's truth; a
// comparison's operator, variables and constant; the operands of or, and,
// not; an atom condition's atom; an expression condition's variable,
// operator and solved form).
int compareConditions(s_Condition* c1, s_Condition* c2);

// Conflict sets whose conflicts own their names.
int setFirstConflictWithNameCS(Conflict* c, LISTVESK* set);
int setNextConflictWithNameCS(Conflict* c, LISTVESK* set);
int assignConflictSetWithName(LISTVESK* dst, LISTVESK src);
int deleteFirstConflictWithNameCS(LISTVESK* set);
int liberateConflictSetWithName(LISTVESK* set);

// ---- The tree ----------------------------------------------------------------

// The most leaves a tree holds while it is extended: measures that
// misbehave through disjoint paths multiply their candidates.
extern const long MAX_HS_CANDIDATES;

// Extends rt's tree with one non-empty conflict set: leaves that already hit
// it stay, the others are extended by each of its conflicts, and extensions
// that contain a leaf hitting it through the same conflict are pruned.
// Returns 1, or 0 on failure; an extension that would hold more than
// MAX_HS_CANDIDATES leaves fails with a message that names the bound.
int extendHSTree(s_runtime* rt, LISTVESK* set);
// Whether the last extension failed at MAX_HS_CANDIDATES: the isolation
// then lists no candidate.
bool vk_isolationOverBound();
// 1 when the conflicts of some leaf of leaves (Leaf*) are all among leaf's.
int closeBranch(Leaf* leaf, LISTVESK* leaves);

// ---- Derived conflict sets and preference order (mode 2) -------------------

// Fills sfVA and appends the derived sets to the misbehaving records' lists
// of conflict sets, collecting the soft conflicts. Returns 1, or 0 when a
// variable has too many behaving neighbours to enumerate.
int generateDerivedSets(s_runtime* rt);
// Breadth-first tree of the behaving measures reached from root j.
int findClassTree(s_runtime* rt, long root);
// Derived sets of node under root j, children first.
int generateSoftConflictSets(s_runtime* rt, SoftVar* node, long root);
// node's non-empty subsets of children, by smallest member, each extended
// with later members in increasing order, depth first.
void generateUnionSet(SoftVar* node, long root);
// Appends the symmetric difference of node's first set and u to node's list
// under root j (at the root: to the misbehaving record's list, renumbered,
// and its soft conflicts to softConflictListvesk).
int generateSynonyms(s_runtime* rt, SoftVar* node, long root, LISTVESK* u);
// 2^c - 1.
int numberUnionSubsets(int c);
// Adds the conflicts of set that lie in no hard conflict set and are not
// listed yet.
int updateSoftConflictListvesk(s_runtime* rt, LISTVESK* set);

// Leaves ordered by their number of soft conflicts, then by size.
int orderByPreference(s_runtime* rt);
void quickSort(void** a, int lo, int hi, int (*cmp)(const void*, const void*));
void swap(void** a, int i, int j);
// Elements are PreferenceClass*.
int comparePreferenceClasses(const void* a, const void* b);
typedef struct PreferenceClass {
  Leaf* leaf;
  long score;  // its conflicts present in softConflictListvesk
} PreferenceClass;

// ---- Release of everything an isolation may hold ---------------------------
// Inline, with free only, so that the release of a whole record can use it
// without linking the isolation.

inline void vk_freeConflictSet(LISTVESK* set) {
  ListNode* n = set->first;
  while (n != nullptr) {
    ListNode* next = n->next;
    Conflict* c = static_cast<Conflict*>(n->elem);
    std::free(c->name);
    std::free(c);
    std::free(n);
    n = next;
  }
  set->first = set->last = set->current = nullptr;
  set->count = 0;
}

// A list of LISTVESK* headers: every set, its header, the list. skip (may be
// null) is a header owned elsewhere, released as a list but not as a block.
inline void vk_freeConflictSetList(LISTVESK* sets, LISTVESK* skip) {
  ListNode* n = sets->first;
  while (n != nullptr) {
    ListNode* next = n->next;
    LISTVESK* set = static_cast<LISTVESK*>(n->elem);
    vk_freeConflictSet(set);
    if (set != skip) std::free(set);
    std::free(n);
    n = next;
  }
  sets->first = sets->last = sets->current = nullptr;
  sets->count = 0;
}

// A list's nodes only (the elements belong to someone else).
inline void vk_freeListNodes(LISTVESK* l) {
  ListNode* n = l->first;
  while (n != nullptr) {
    ListNode* next = n->next;
    std::free(n);
    n = next;
  }
  l->first = l->last = l->current = nullptr;
  l->count = 0;
}

// Releases the tree (leaves and their conflicts), the soft conflicts list
// and the records mbVA, okVA and sfVA with all they own; counts go to 0 and
// pointers to null. oldMisbVarArray stays. Safe on a record whose fields are
// empty or null.
inline void vk_freeIsolationResults(s_runtime* rt) {
  ListNode* n = rt->HSTree.first;
  while (n != nullptr) {
    ListNode* next = n->next;
    Leaf* leaf = static_cast<Leaf*>(n->elem);
    vk_freeConflictSet(&leaf->conflicts);
    std::free(leaf);
    std::free(n);
    n = next;
  }
  rt->HSTree.first = rt->HSTree.last = rt->HSTree.current = nullptr;
  rt->HSTree.count = 0;
  rt->numNodesHST = 0;
  vk_freeListNodes(&rt->softConflictListvesk);
  if (rt->sfVA != nullptr) {
    for (long s = 0; s < rt->numMisb + rt->numOk; ++s) {
      SoftVar* sv = &rt->sfVA[s];
      for (long j = 0; sv->conflictSets != nullptr && j < rt->numMisb; ++j)
        vk_freeConflictSetList(&sv->conflictSets[j], nullptr);
      for (long j = 0; sv->children != nullptr && j < rt->numMisb; ++j) std::free(sv->children[j]);
      for (long k = 0; sv->subsets != nullptr && k < sv->numSubsets; ++k) std::free(sv->subsets[k]);
      std::free(sv->conflictSets);
      std::free(sv->children);
      std::free(sv->numChildren);
      std::free(sv->subsets);
      std::free(sv->subsetSizes);
    }
    std::free(rt->sfVA);
    rt->sfVA = nullptr;
  }
  if (rt->mbVA != nullptr) {
    for (long m = 0; m < rt->numMisb; ++m)
      vk_freeConflictSetList(&rt->mbVA[m].conflictSets, &rt->mbVA[m].conflictSet);
    for (long m = 0; m < rt->numMisb; ++m) vk_freeConflictSet(&rt->mbVA[m].conflictSet);
    std::free(rt->mbVA);
    rt->mbVA = nullptr;
  }
  if (rt->okVA != nullptr) {
    for (long k = 0; k < rt->numOk; ++k) vk_freeConflictSet(&rt->okVA[k].conflictSet);
    std::free(rt->okVA);
    rt->okVA = nullptr;
  }
}

// One fault isolation of a continuous record: the misbehaving and behaving
// measures, their conflict sets, the derived sets (mode 2), the tree of
// candidates, the exoneration (mode 3) or the order of preference (mode 2),
// and the diagnosis text. Every record the isolation builds is released
// before it returns, on every path; only the text and the bridge conflict
// groups remain.
#include <cstdio>

#include "vk_diagnosis.h"
#include "vk_isolation.h"

namespace {

// The conflict set of v, found from v with a fresh visited list.
int hardConflictSet(s_runtime* rt, s_Variable* v, LISTVESK* set) {
  LISTVESK visited;
  createEmpty(&visited);
  createEmpty(set);
  int ok = findConflictsAux(rt, v, set, &visited, 0, BV_TRUE);
  vk_freeListNodes(&visited);
  return ok;
}

// Mode 3: a leaf goes when one of its conflicts is exonerated by a behaving
// measure, that is matched by a conflict of a behaving record that is not
// older than it.
void exonerate(s_runtime* rt) {
  int pos = 1;
  ListNode* n = rt->HSTree.first;
  while (n != nullptr) {
    Leaf* leaf = static_cast<Leaf*>(n->elem);
    n = n->next;
    bool exonerated = false;
    for (ListNode* c = leaf->conflicts.first; c != nullptr && !exonerated; c = c->next) {
      Conflict* lc = static_cast<Conflict*>(c->elem);
      for (long k = 0; k < rt->numOk && !exonerated; ++k)
        for (ListNode* o = rt->okVA[k].conflictSet.first; o != nullptr && !exonerated; o = o->next) {
          Conflict* oc = static_cast<Conflict*>(o->elem);
          exonerated = compareConflicts(lc, oc) && oc->time <= lc->time;
        }
    }
    if (exonerated) {
      vk_freeConflictSet(&leaf->conflicts);
      deleteC(&rt->HSTree, pos, sizeof(Leaf));
    } else {
      ++pos;
    }
  }
}

bool wasMisbehaving(s_runtime* rt, s_Variable* v) {
  for (long k = 0; rt->oldMisbVarArray != nullptr && k < rt->oldNumMisb; ++k)
    if (rt->oldMisbVarArray[k] == v) return true;
  return false;
}

// Everything the isolation built, the tree included.
int finish(s_runtime* rt, int result) {
  vk_freeIsolationResults(rt);
  faultIsolationEnd(rt);
  return result;
}

}  // namespace

int configurationHasChanged(s_runtime* rt, boolVal* grow, int mode) {
  *grow = BV_TRUE;
  if (rt->onlyFaultIso || mode == 2 || mode == 3) *grow = BV_FALSE;
  if (rt->onlyFaultIso) return 1;
  int changed = 0;
  for (long k = 0; rt->oldMisbVarArray != nullptr && k < rt->oldNumMisb; ++k) {
    s_Variable* v = rt->oldMisbVarArray[k];
    if (v != nullptr && !v->misb) {
      *grow = BV_FALSE;
      changed = 1;
    }
  }
  for (long i = 0; i < rt->nifl; ++i) {
    s_Influence* f = rt->infl[i];
    if (f != nullptr && f->act_cond_array != nullptr && f->length_act_cond_hist >= 2 &&
        f->act_cond_array[0] != f->act_cond_array[1])
      *grow = BV_FALSE;
  }
  if (rt->numMisb != rt->oldNumMisb) changed = 1;
  return changed;
}

int hittingSetDiagnosis(s_runtime* rt, int mode) {
  if (rt == nullptr) return 0;
  rt->numMisb = rt->numOk = 0;
  for (long k = 0; k < rt->nmes; ++k) {
    if (rt->mes[k]->misb)
      ++rt->numMisb;
    else
      ++rt->numOk;
  }
  if (rt->numMisb == 0) return 1;

  boolVal grow = BV_FALSE;
  if (!configurationHasChanged(rt, &grow, mode)) return 1;
  if (!grow) {
    hsTreeDeallocation(rt);
    rt->oldNumMisb = 0;
  }
  if (rt->numOk == 0) mode = 1;

  rt->mbVA = static_cast<MisbVar*>(new_calloc(static_cast<size_t>(rt->numMisb), sizeof(MisbVar)));
  rt->okVA = rt->numOk > 0 ? static_cast<OkVar*>(new_calloc(static_cast<size_t>(rt->numOk), sizeof(OkVar)))
                           : nullptr;
  long m = 0, o = 0;
  for (long k = 0; k < rt->nmes; ++k) {
    s_Variable* v = rt->mes[k];
    if (!v->misb) {
      rt->okVA[o++].var = v;
      continue;
    }
    rt->mbVA[m++].var = v;
    if (rt->onlyFaultIso == 0 && rt->oldMisbVarArray != nullptr && !wasMisbehaving(rt, v) &&
        rt->oldNumMisb < rt->nmes)
      rt->oldMisbVarArray[rt->oldNumMisb++] = v;
  }

  for (m = 0; m < rt->numMisb; ++m) {
    MisbVar* mv = &rt->mbVA[m];
    if (!hardConflictSet(rt, mv->var, &mv->conflictSet) || !addRight(&mv->conflictSet, &mv->conflictSets))
      return finish(rt, 0);
  }
  if (mode == 2 || mode == 3)
    for (o = 0; o < rt->numOk; ++o)
      if (!hardConflictSet(rt, rt->okVA[o].var, &rt->okVA[o].conflictSet)) return finish(rt, 0);

  if (mode == 2 && !generateDerivedSets(rt)) return finish(rt, 0);

  for (m = 0; m < rt->numMisb; ++m)
    for (ListNode* s = rt->mbVA[m].conflictSets.first; s != nullptr; s = s->next) {
      LISTVESK* set = static_cast<LISTVESK*>(s->elem);
      if (set->count > 0 && !extendHSTree(rt, set)) return finish(rt, 0);
    }

  if (mode == 3) exonerate(rt);
  if (mode == 2) {
    if (!orderByPreference(rt)) return finish(rt, 0);
    vk_freeListNodes(&rt->softConflictListvesk);
  }
  printHSTree(rt);
  return finish(rt, 1);
}

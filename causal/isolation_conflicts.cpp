// Conflicts of fault isolation: the conflict set of a measure, found by a
// depth-first walk backwards through the causal graph, and the identity of
// two conflicts. A search may also suspect the influences that were
// inactive and that a mode can switch on, or whose effect keeps what they
// gave it while active. Every conflict held in a set owns
// its own name; a variable is visited at most once per search, and an
// influence's condition history is never read beyond its length.
#include <cstdlib>
#include <cstring>
#include <string>

#include "vk_bridge_events.h"
#include "vk_interval.h"
#include "vk_isolation.h"
#include "vk_roles.h"

namespace {

// Numbers the conflicts of one search, from 0.
int conflictCounter = 0;

// Whether a search also suspects the inactive influences that a mode can
// switch on (vk_suspectInactiveInfluences).
bool suspectInactive = false;

// Whether influence i was active t steps back, as far as its history tells:
// beyond the history an influence without condition is active (it always
// is) and a conditioned one is not known to be.
bool activeStepsBack(const s_Influence* i, int t) {
  if (t < 0) return false;
  if (i->act_cond_array != nullptr && t < i->length_act_cond_hist) return i->act_cond_array[t] != 0;
  return i->cd == nullptr;
}

// Whether i's history says it was inactive t steps back.
bool inactiveStepsBack(const s_Influence* i, int t) {
  return t >= 0 && i->act_cond_array != nullptr && t < i->length_act_cond_hist && i->act_cond_array[t] == 0;
}

// Whether i's effect keeps what i gave it at earlier steps (an integral or
// a dynamic influence): its deviation may come from a step at which i was
// active, though i is inactive now.
bool effectKeepsItsValue(const s_Influence* i) {
  return i->it == INFL_INTEGRAL || i->it == INFL_DYNAMIC || i->it == INFL_DYNAMIC2;
}

// The latest step more than t steps back at which i's history shows it
// active, or -1.
int latestActiveBefore(const s_Influence* i, int t) {
  for (int back = t + 1; i->act_cond_array != nullptr && back < i->length_act_cond_hist; ++back)
    if (i->act_cond_array[back] != 0) return back;
  return -1;
}

// Whether i has a response time: a real other than 0 or a range other than
// [0, 0].
bool hasResponseTime(const s_Influence* i) {
  const s_Objet* r = i->tRep;
  if (r == nullptr) return false;
  if (r->type == OBJ_REAL) return r->val != 0.0;
  if (r->type == OBJ_RANGE) return r->rng.inf != 0.0 || r->rng.sup != 0.0;
  return false;
}

int copyInto(Conflict* c, LISTVESK* set, bool front) {
  if (c == nullptr || set == nullptr) return 0;
  Conflict copy = *c;
  copy.name = mkString(c->name != nullptr ? c->name : "");
  int ok = front ? addLeftC(&copy, set, sizeof(Conflict)) : addRightC(&copy, set, sizeof(Conflict));
  if (!ok) std::free(copy.name);
  return ok;
}

}  // namespace

// ---- Names and conflict sets ----------------------------------------------

int createConflictName(Conflict* c, s_Influence* i, char* name) {
  if (c == nullptr) return 0;
  if (name != nullptr) {
    c->name = mkString(name);
    return 1;
  }
  if (i == nullptr) return 0;
  std::string joined = i->cause != nullptr && i->cause->nom != nullptr ? i->cause->nom : "";
  joined += "->";
  joined += i->effet != nullptr && i->effet->nom != nullptr ? i->effet->nom : "";
  c->name = mkString(joined.c_str());
  return 1;
}

int setFirstConflictWithNameCS(Conflict* c, LISTVESK* set) { return copyInto(c, set, true); }

int setNextConflictWithNameCS(Conflict* c, LISTVESK* set) { return copyInto(c, set, false); }

int assignConflictSetWithName(LISTVESK* dst, LISTVESK src) {
  if (dst == nullptr) return 0;
  createEmpty(dst);
  for (ListNode* n = src.first; n != nullptr; n = n->next)
    if (!setNextConflictWithNameCS(static_cast<Conflict*>(n->elem), dst)) return 0;
  return 1;
}

int deleteFirstConflictWithNameCS(LISTVESK* set) {
  if (set == nullptr) return 0;
  if (set->first == nullptr) return 1;
  std::free(static_cast<Conflict*>(set->first->elem)->name);
  return deleteLeftC(set, sizeof(Conflict));
}

int liberateConflictSetWithName(LISTVESK* set) {
  if (set == nullptr) return 0;
  vk_freeConflictSet(set);
  return 1;
}

// ---- Identity -----------------------------------------------------------------

int compareConditions(s_Condition* c1, s_Condition* c2) {
  if (c1 == c2) return 1;
  if (c1 == nullptr || c2 == nullptr || c1->type != c2->type) return 0;
  switch (c1->type) {
    case COND_CONSTANT:
      return c1->val == c2->val;
    case COND_COMPARISON:
      if (c1->opr != c2->opr || c1->var1 != c2->var1) return 0;
      if (c1->var2 != nullptr || c2->var2 != nullptr) return c1->var2 == c2->var2;
      return c1->ob != nullptr && c2->ob != nullptr && vk_eqObjet(c1->ob, c2->ob) != 0;
    case COND_OR:
    case COND_AND:
      return compareConditions(c1->op1, c2->op1) && compareConditions(c1->op2, c2->op2);
    case COND_NOT:
      return compareConditions(c1->op1, c2->op1);
    case COND_ATOM:
      // Two atom conditions are the same condition when they stand for the
      // same atom.
      return c1->at == c2->at;
    case COND_EXPRESSION:
      return c1->var1 == c2->var1 && c1->opr == c2->opr && c1->e == c2->e;
    default:
      return 1;
  }
}

int compareConflicts(void* a, void* b) {
  Conflict* x = static_cast<Conflict*>(a);
  Conflict* y = static_cast<Conflict*>(b);
  if (x == nullptr || y == nullptr || x->name == nullptr || y->name == nullptr) return 0;
  if (std::strcmp(x->name, y->name) != 0) return 0;
  s_Condition* cx = x->infl != nullptr ? x->infl->cd : nullptr;
  s_Condition* cy = y->infl != nullptr ? y->infl->cd : nullptr;
  return compareConditions(cx, cy);
}

int compareAndUpdateConflicts(void* a, void* b) {
  if (!compareConflicts(a, b)) return 0;
  Conflict* x = static_cast<Conflict*>(a);
  Conflict* y = static_cast<Conflict*>(b);
  if (x->time < y->time)
    x->time = y->time;
  else
    y->time = x->time;
  return 1;
}

// ---- The search -----------------------------------------------------------------

namespace {

// makeUpConflict, for an influence active or inactive at that time; an
// active one may be `held` behind an effect that keeps its value.
int addConflict(s_Influence* i, int time, bool inactive, int* counter, LISTVESK* conflicts, bool held = false) {
  if (i == nullptr || counter == nullptr || conflicts == nullptr) return 0;
  Conflict c;
  c.infl = i;
  c.time = time;
  c.id = 0;
  c.inactive = inactive ? 1 : 0;
  c.held = held ? 1 : 0;
  if (!createConflictName(&c, i, i->name)) return 0;
  if (void* listed = search(&c, *conflicts, compareAndUpdateConflicts)) {
    if (held) static_cast<Conflict*>(listed)->held = 1;
    std::free(c.name);
    return 1;
  }
  c.id = (*counter)++;
  if (!addRightC(&c, conflicts, sizeof(Conflict))) {
    std::free(c.name);
    return 0;
  }
  return 1;
}

}  // namespace

int makeUpConflict(s_Influence* i, int time, int* counter, LISTVESK* conflicts) {
  return addConflict(i, time, false, counter, conflicts);
}

void vk_suspectInactiveInfluences(bool on) { suspectInactive = on; }

namespace {

// findConflictsAux, v being behind an effect that keeps its value when
// `held`.
int walkConflicts(s_runtime* rt, s_Variable* v, LISTVESK* conflicts, LISTVESK* visited, int time, bool held);

}  // namespace

int findConflictsAux(s_runtime* rt, s_Variable* v, LISTVESK* conflicts, LISTVESK* visited, int time,
                     boolVal first) {
  if (rt == nullptr || v == nullptr || conflicts == nullptr || visited == nullptr) return 0;
  if (first) conflictCounter = 0;
  return walkConflicts(rt, v, conflicts, visited, time, false);
}

namespace {

int walkConflicts(s_runtime* rt, s_Variable* v, LISTVESK* conflicts, LISTVESK* visited, int time, bool held) {
  if (v->node == nullptr) return 1;
  if (!addRight(v, visited)) return 0;
  s_CGraph* node = v->node;
  for (long k = 0; node->vcause != nullptr && k < node->ncause; ++k) {
    s_Influence* i = node->vcause[k];
    if (i == nullptr) continue;
    // An inactive influence is on the measure's causal paths too: where the
    // active ones explain nothing, one that a mode switches on may, and one
    // into a variable that keeps its value may have given it the deviation
    // it carries: at the latest earlier step its history shows it active,
    // or before its history (an integral behind a band of an input that
    // has just closed it).
    bool active = activeStepsBack(i, time);
    int at = time;
    if (!active) {
      if (!suspectInactive || !inactiveStepsBack(i, time)) continue;
      // Behind an effect that keeps its value, the deviation it holds may
      // come from an influence that was on at an earlier step.
      const bool kept = held || effectKeepsItsValue(i);
      const int earlier = kept ? latestActiveBefore(i, time) : -1;
      if (earlier >= 0) {
        active = true;
        at = earlier;
      } else if (!kept && vk_activationGroups(i->cd).empty()) {
        continue;
      }
    }
    // Behind an effect that keeps its value, what the influence did while
    // it was off may be what that effect holds.
    const bool heldActive = held && active && suspectInactive && i->cd != nullptr &&
                            !vk_activationGroups(i->cd).empty();
    if (!addConflict(i, at, !active, &conflictCounter, conflicts, heldActive)) return 0;
    s_Variable* cause = i->cause;
    if (cause == nullptr || vk_isMeasure(rt, cause) || vk_isInput(rt, cause) ||
        isPresent(cause, *visited, nullptr))
      continue;
    int next = at + static_cast<int>(i->delsup) + (hasResponseTime(i) ? 1 : 0);
    if (!walkConflicts(rt, cause, conflicts, visited, next, held || effectKeepsItsValue(i))) return 0;
  }
  return 1;
}

}  // namespace

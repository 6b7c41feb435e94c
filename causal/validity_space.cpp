// The validity space of a record: which conditions as constraints are in
// force. Deciding it narrows each constrained variable to what its
// constraints in force allow; a value left outside is not lost but split
// off into copies of the record, one per part, each with the conditions
// that cover its part. Every record decided goes into nrt. The narrowed and
// solved values are held in locals across the calls that evaluate further
// solved forms (those write TMP4).
//
// Undecided conditions of several variables split a record into every
// combination of their parts: a split holds at most vk_recordsKept
// environments (the record and its copies). Past that it makes no more
// copies, says so once, and the run ends at its next check
// (vk_splitPassedBound). A split whose copies would be dropped at once (a
// simulation that does not fork) makes none: the record is narrowed alone.
#include <cstdio>
#include <cstdlib>

#include "Atom.h"
#include "tirva_globals.h"
#include "vk_bridge_events.h"
#include "vk_condition.h"
#include "vk_copy.h"
#include "vk_exchange.h"
#include "vk_interval.h"

namespace {

// Whether splits keep the parts they split off.
bool keepParts = true;
// The environments the running split holds (the record and its copies),
// and the most it may hold.
long environments = 0;
long mostEnvironments = 0;
// A split passed its bound since the last vk_forgetSplitBound.
bool passedBound = false;

// Whether the running split may make one more copy: never once a split
// passed its bound; the first refusal says so.
bool mayCopy() {
  if (passedBound) return false;
  if (environments < mostEnvironments) return true;
  passedBound = true;
  std::fprintf(stderr, "The validity split of a step holds more than the %ld environments it can keep !\n",
               mostEnvironments);
  return false;
}

StateVar* stateVarOf(s_Condition* c) { return c->at != nullptr ? c->at->getStateVar() : nullptr; }

void forEachLe(s_Condition* c, void (*apply)(s_runtime*, long), s_runtime* rt) {
  if (c == nullptr) return;
  if (c->type == COND_OR || c->type == COND_AND) {
    forEachLe(c->op1, apply, rt);
    forEachLe(c->op2, apply, rt);
  } else if ((c->type == COND_NOT || c->type == COND_EXPRESSION) && c->le != nullptr) {
    for (long i = 0; i < c->nle; ++i) apply(rt, c->le[i]);
  }
}

// The covering conditions of g's present value leave the validity space and
// withdraw their events.
void withdrawCover(s_runtime* r, s_GVar* g) {
  std::vector<s_Condition*>* cover = vk_findCondCover(g, r);
  for (s_Condition* c : *cover) {
    vk_setOutOfValSpc(r, c);
    removeBridgeEvent(c, c->at, r);
  }
  delete cover;
}

// The covering conditions of g's present value enter the validity space and
// post their events; of several conditions of one discrete variable only
// the first is entered (a condition without atom enters, posting nothing).
void enterCover(s_runtime* r, s_GVar* g) {
  std::vector<s_Condition*>* cover = vk_findCondCover(g, r);
  std::vector<StateVar*> seen;
  for (s_Condition* c : *cover) {
    StateVar* sv = stateVarOf(c);
    if (c->at == nullptr) {
      vk_setInValSpc(r, c);
      continue;
    }
    bool first = true;
    for (StateVar* s : seen)
      if (s == sv) first = false;
    if (!first) continue;
    seen.push_back(sv);
    vk_setInValSpc(r, c);
    addBridgeEvent(c, c->at, true, r);
  }
  delete cover;
}

void emptyIntersection(s_runtime* r, long k, const s_Objet& narrowed, const s_Objet& solved) {
  s_GVar* g = r->cdc[k]->gv;
  s_Objet value = solved;
  vk_putObjet(&value, g->ob);
  withdrawCover(r, g);
  value = narrowed;
  vk_putObjet(&value, g->ob);
  enterCover(r, g);
}

bool solvesFor(s_Expr* constraint, s_GVar* g) { return constraint != nullptr && constraint->gv == g; }

// A constrained model variable: its object follows the variable's value.
bool constrainedVariable(s_GVar* g) {
  return g->tgv == GV_VARIABLE && g->uv.var != nullptr && g->ncex != 0 && g->ob != nullptr;
}

// A constrained variable with conditions of its own: only these are
// covered, split and narrowed. A constraint that solves for another
// argument of a condition (a second variable, an intermediate value) has no
// conditions to cover its parts.
bool coveredVariable(s_GVar* g) {
  return constrainedVariable(g) && g->uv.var->ncd > 0 && g->uv.var->relCd != nullptr;
}

void loadConstrained(s_runtime* rt) {
  for (long i = 0; i < rt->ngv; ++i)
    if (constrainedVariable(rt->vgv[i])) vk_putObjet(rt->vgv[i]->uv.var->oldVal, rt->vgv[i]->ob);
}

std::multimap<long, s_runtime*>* splitSet() {
  if (nrt == nullptr) nrt = new std::multimap<long, s_runtime*>();
  return nrt;
}

// One pass over the constraints on r's agenda; false when something moved.
bool decidePass(s_runtime* r, std::queue<s_runtime*>* q) {
  bool stable = true;
  for (long k = 0; k < r->ncdc; ++k) {
    if (!r->inac[k]) continue;
    s_GVar* g = r->cdc[k] != nullptr ? r->cdc[k]->gv : nullptr;
    if (g == nullptr || !coveredVariable(g)) {
      r->inac[k] = 0;
      continue;
    }
    s_Objet narrowed{};
    vk_putObjet(g->ob, &narrowed);
    bool empty = false;
    for (long j = 0; j < r->ncdc; ++j) {
      if (!r->inac[j] || !solvesFor(r->cdc[j], g)) continue;
      if (!empty) {
        vk_evalSolFunc(r, r->cdc[j]);
        s_Objet solved{};
        vk_putObjet(TMP4, &solved);
        if (!vk_interObjet(&narrowed, &solved)) {
          emptyIntersection(r, k, narrowed, solved);
          empty = true;
          stable = false;
        }
      }
      r->inac[j] = 0;
    }
    s_Objet** parts = vk_inSpObjet(&narrowed, g->ob);
    if (parts != nullptr) {
      vk_splitRt(r, parts, k, q);
      vk_putObjet(&narrowed, g->ob);
      if (vk_updateCondAgenda(r, g)) stable = false;
    }
  }
  return stable;
}

}  // namespace

void vk_setOutOfValSpc(s_runtime* rt, s_Condition* c) {
  forEachLe(
      c,
      [](s_runtime* r, long k) {
        r->valSpc[k] = 0;
        r->inac[k] = 0;
      },
      rt);
}

void vk_setInValSpc(s_runtime* rt, s_Condition* c) {
  forEachLe(c, [](s_runtime* r, long k) { r->valSpc[k] = 1; }, rt);
}

void vk_updateValSpc(s_runtime* rt, s_Condition* out, s_Condition* in) {
  vk_setOutOfValSpc(rt, out);
  vk_setInValSpc(rt, in);
}

void vk_fillCondAgenda(s_runtime* rt) {
  for (long k = 0; k < rt->ncdc; ++k)
    if (rt->valSpc[k]) rt->inac[k] = 1;
}

long vk_updateCondAgenda(s_runtime* rt, s_GVar* g) {
  long put = 0;
  if (g->cex == nullptr) return 0;
  for (long i = 1; i < g->ncex; ++i) {
    long k = g->cex[i];
    if (rt->valSpc[k]) {
      rt->inac[k] = 1;
      put = 1;
    }
  }
  return put;
}

long vk_initValSpc(s_runtime* rt) {
  if (rt->ngv == 0) return 1;
  // The first validity space starts empty, from the initial values.
  for (long k = 0; k < rt->ncdc; ++k) {
    rt->valSpc[k] = 0;
    rt->inac[k] = 0;
  }
  loadConstrained(rt);
  std::vector<s_Condition*> covering;
  long found = 0;
  for (long i = 0; i < rt->ngv; ++i) {
    s_GVar* g = rt->vgv[i];
    if (!coveredVariable(g)) continue;
    std::vector<s_Condition*>* cover = vk_findCondCover(g, rt);
    // An and-condition (a middle band) has no constraints of its own:
    // those of its operands enter, as when a split enters a cover.
    for (s_Condition* c : *cover) {
      covering.push_back(c);
      vk_setInValSpc(rt, c);
    }
    delete cover;
    found = 1;
  }
  vk_splitValiditySpc(rt);
  for (const auto& entry : *splitSet()) {
    s_runtime* r = entry.second;
    for (s_Condition* c : covering) {
      if (c->at == nullptr) continue;
      bool posted = false;
      if (r->bridgeEvents != nullptr)
        for (const auto& ev : *r->bridgeEvents)
          if (ev.second != nullptr && ev.second->getStateVar() == c->at->getStateVar()) posted = true;
      if (!posted) addBridgeEvent(c, c->at, true, r);
    }
  }
  return found;
}

void vk_restoreValSpc(s_runtime* rt) {
  if (rt->ngv == 0) return;
  for (long k = 0; k < rt->ncdc; ++k) {
    rt->valSpc[k] = 0;
    rt->inac[k] = 0;
  }
  loadConstrained(rt);
  for (long i = 0; i < rt->ngv; ++i) {
    s_GVar* g = rt->vgv[i];
    if (!coveredVariable(g)) continue;
    std::vector<s_Condition*>* cover = vk_findCondCover(g, rt);
    for (s_Condition* c : *cover) vk_setInValSpc(rt, c);
    delete cover;
  }
}

void vk_splitValiditySpc(s_runtime* rt) {
  environments = 1;
  mostEnvironments = vk_recordsKept(rt);
  std::queue<s_runtime*> q;
  q.push(rt);
  vk_fillCondAgenda(rt);
  loadConstrained(rt);
  while (!q.empty()) {
    s_runtime* r = q.front();
    q.pop();
    while (!decidePass(r, &q)) {
    }
    splitSet()->insert(std::make_pair(r->num, r));
    // Only the objects that follow their variables go back: the others were
    // not loaded from the variables' present values.
    for (long i = 0; i < r->ngv; ++i) {
      s_GVar* g = r->vgv[i];
      if (!constrainedVariable(g)) continue;
      vk_putObjet(g->ob, g->uv.var->oldVal);
      if (g->uv.var->newVal != nullptr) vk_putObjet(g->ob, g->uv.var->newVal);
    }
    vk_yieldDisplays(r, 0);
  }
}

void vk_splitRt(s_runtime* r, s_Objet** parts, long k, std::queue<s_runtime*>* q) {
  for (int side = 0; side < 2; ++side) {
    s_Objet* part = parts[side];
    if (part == nullptr || !keepParts || !mayCopy()) continue;
    ++environments;
    s_runtime* copy = vk_copyRuntime(r);
    s_GVar* g = copy->cdc[k]->gv;
    withdrawCover(copy, g);  // the conditions of the value before the split
    vk_putObjet(part, g->ob);
    enterCover(copy, g);
    vk_updateCondAgenda(copy, g);
    q->push(copy);
  }
  std::free(parts[0]);
  std::free(parts[1]);
  std::free(parts);
}

void vk_emptyIsecValSpc(s_runtime* r, long k) {
  s_Objet narrowed{}, solved{};
  vk_putObjet(TMP1, &narrowed);
  vk_putObjet(TMP4, &solved);
  emptyIntersection(r, k, narrowed, solved);
}

void vk_splitKeepsParts(bool keep) { keepParts = keep; }

bool vk_splitPassedBound() { return passedBound; }

void vk_forgetSplitBound() { passedBound = false; }

// Transitions a failure may have replaced. A trajectory entered its last
// step by a commanded transition at the detection's own time: the record's step at
// that time still ran on the modes before it, so the isolation's suspects
// name those modes and say nothing of the transition, though a mapping it
// carries shows at once and a failure may have taken its place. Each such
// transition's targets make one more group of atoms of which at least one
// is believed wrong. The explanations are trajectories of the model, so a
// transition whose guard names a command holds only at a time the run gave
// that command: the times the run gave it at (commands_given.cpp) tell it,
// and tell also whether a failure against a command may lie before the
// steps kept.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Atom.h"
#include "Scheduler.h"
#include "State.h"
#include "StateFormula.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "tirva_misb.h"

namespace {

// Whether tr's guard names a command value other than "none".
bool guardNamesCommand(const Transition* tr) {
  if (tr->pre == nullptr) return false;
  SignedAtoms* literals = tr->pre->getAllSignedAtoms();
  bool named = false;
  for (const auto& lit : *literals)
    named = named || (lit.first && lit.second != nullptr && lit.second->getVarType() == "Command" &&
                      lit.second->getValue() != "none");
  delete literals;
  return named;
}

}  // namespace

std::vector<Transition*> tirva_takenInto(const TrajEl* e, const State* before) {
  std::vector<Transition*> taken;
  if (e->prevTrans != nullptr) taken.push_back(e->prevTrans);
  if (before == nullptr || before->elts == nullptr || e->atom == nullptr) return taken;
  for (const auto& entry : *before->elts) {
    const TrajEl::NextTransitions* next = entry.second->nextTrans;
    if (next == nullptr) continue;
    for (const auto& n : *next) {
      Transition* tr = n.second;
      if (tr == nullptr || tr->post == nullptr || std::find(taken.begin(), taken.end(), tr) != taken.end()) continue;
      SignedAtoms* literals = tr->post->getAllSignedAtoms();
      bool into = false;
      for (const auto& lit : *literals) into = into || (lit.first && lit.second == e->atom);
      delete literals;
      if (into) taken.push_back(tr);
    }
  }
  return taken;
}

std::vector<std::vector<Atom*> > tirva_replacedTargets(Trajectory* traj, double now, double ts) {
  std::vector<std::vector<Atom*> > groups;
  if (traj == nullptr || traj->currentTime <= traj->firstTime) return groups;
  const double at = traj->getTimeCorr(traj->currentTime);
  if (std::fabs(at - now) > 1e-9 * (ts > 0.0 ? ts : 1.0)) return groups;
  State* last = traj->getState(traj->currentTime);
  State* before = traj->getState(traj->currentTime - 1);
  if (last == nullptr || last->elts == nullptr || before == nullptr) return groups;
  std::vector<const Transition*> seen;
  for (const auto& entry : *last->elts) {
    TrajEl* e = entry.second;
    if (e->label != "true" || e->getVarType() != "Mode") continue;
    TrajEl* was = before->getElt(entry.first);
    if (was != nullptr && was->label == "true") continue;  // no change at this step
    for (const Transition* tr : tirva_takenInto(e, before)) {
      if (tr->idle || tr->type == "Fail" || tr->post == nullptr || !guardNamesCommand(tr)) continue;
      if (std::find(seen.begin(), seen.end(), tr) != seen.end()) continue;
      seen.push_back(tr);
      std::vector<Atom*> group;
      SignedAtoms* literals = tr->post->getAllSignedAtoms();
      for (const auto& lit : *literals)
        if (lit.first && lit.second != nullptr && lit.second->getVarType() == "Mode") group.push_back(lit.second);
      delete literals;
      bool known = group.empty();
      for (const auto& g : groups) known = known || g == group;
      if (!known) groups.push_back(group);
    }
  }
  return groups;
}

bool tirva_commandGuardGiven(Transition* tr, State* guardState, double time, double effectTime) {
  if (tr == nullptr || tr->pre == nullptr) return true;
  SignedAtoms* literals = tr->pre->getAllSignedAtoms();
  bool ok = true;
  for (const auto& lit : *literals) {
    Atom* a = lit.second;
    if (!lit.first || a == nullptr || a->getVarType() != "Command" || a->getValue() == "none") continue;
    TrajEl* e = guardState != nullptr ? guardState->getElt(a->getId()) : nullptr;
    // A discrete-only run times each step by its number: the command is
    // given at the guard's step, and the transition's effect is the next
    // step, which the command makes.
    const bool at = tirva_commandGivenAt(a, time);
    const bool sameStepTime =
        discretemdl || std::fabs(effectTime - time) <= tirva_timeTolerance(time);
    if (e == nullptr || e->label != "true" || !at || !sameStepTime) {
      ok = false;
      break;
    }
  }
  delete literals;
  return ok;
}

namespace {

// The atoms of f's positive literals whose variable is of `kind`.
std::vector<const Atom*> positiveAtoms(StateFormula* f, const char* kind) {
  std::vector<const Atom*> atoms;
  if (f == nullptr) return atoms;
  SignedAtoms* literals = f->getAllSignedAtoms();
  for (const auto& lit : *literals)
    if (lit.first && lit.second != nullptr && lit.second->getVarType() == kind &&
        (std::string(kind) != "Command" || lit.second->getValue() != "none"))
      atoms.push_back(lit.second);
  delete literals;
  return atoms;
}

bool holdsAll(const std::vector<const Atom*>& part, const std::vector<const Atom*>& whole) {
  for (const Atom* a : part)
    if (std::find(whole.begin(), whole.end(), a) == whole.end()) return false;
  return true;
}

// Whether a, at the oldest of traj's kept steps that holds its variable,
// is true there.
bool trueWhereFirstHeld(const Trajectory* traj, const Atom* a) {
  for (int k = traj->firstTime; k <= traj->currentTime; ++k) {
    const State* s = traj->getState(k);
    const TrajEl* e = s != nullptr ? s->getElt(a->getId()) : nullptr;
    if (e != nullptr) return e->label == "true";
  }
  return false;
}

}  // namespace

bool tirva_failureCommandedBefore(const Trajectory* traj, double time) {
  if (DataManager::active_trans == nullptr || traj == nullptr) return false;
  for (const auto& f : *DataManager::active_trans) {
    Transition* fail = f.second;
    if (fail == nullptr || fail->type != "Fail") continue;
    const std::vector<const Atom*> commands = positiveAtoms(fail->pre, "Command");
    bool before = !commands.empty();
    for (const Atom* c : commands) {
      const double first = tirva_firstCommandTime(c);
      before = before && first >= 0.0 && first < time - tirva_timeTolerance(time);
    }
    if (!before) continue;
    // The transition the failure would have replaced: one of the same
    // mode and command into a mode the trajectory still holds.
    std::vector<const Atom*> guard = positiveAtoms(fail->pre, "Mode");
    guard.insert(guard.end(), commands.begin(), commands.end());
    for (const auto& n : *DataManager::active_trans) {
      Transition* nominal = n.second;
      if (nominal == nullptr || nominal->type == "Fail" || nominal->idle) continue;
      std::vector<const Atom*> nominalGuard = positiveAtoms(nominal->pre, "Mode");
      const std::vector<const Atom*> nominalCommands = positiveAtoms(nominal->pre, "Command");
      nominalGuard.insert(nominalGuard.end(), nominalCommands.begin(), nominalCommands.end());
      if (!holdsAll(guard, nominalGuard)) continue;
      for (const Atom* b : positiveAtoms(nominal->post, "Mode"))
        if (trueWhereFirstHeld(traj, b)) return true;
    }
  }
  return false;
}

namespace {

// Whether every literal of f holds in s: a positive one's element labelled
// "true", a negative one's not.
bool holdsIn(StateFormula* f, State* s) {
  if (f == nullptr || s == nullptr) return false;
  SignedAtoms* literals = f->getAllSignedAtoms();
  bool holds = true;
  for (const auto& lit : *literals) {
    TrajEl* e = lit.second != nullptr ? s->getElt(lit.second->getId()) : nullptr;
    const bool isTrue = e != nullptr && e->label == "true";
    if (isTrue != lit.first) {
      holds = false;
      break;
    }
  }
  delete literals;
  return holds;
}

}  // namespace

namespace {

// The element of atom id that holds at step: the step's own, or, for a
// component the step's State does not hold (a State holds the components
// its events moved), the one of the latest earlier step that holds it.
TrajEl* heldAt(const Trajectory* traj, const char* id, int step) {
  for (int k = step; k >= traj->firstTime; --k)
    if (State* s = traj->getState(k))
      if (TrajEl* e = s->getElt(id)) return e;
  return nullptr;
}

// Whether the guard f held where the run would have taken its transition
// into step: its modes and dependent values as they stood before the step,
// its bands and commands as the step's own events left them (a band that
// a step's values cross and the transition it enables come in one time
// step, the band's event first).
bool guardHeldInto(const Trajectory* traj, StateFormula* f, int step) {
  if (f == nullptr) return false;
  SignedAtoms* literals = f->getAllSignedAtoms();
  bool holds = true;
  for (const auto& lit : *literals) {
    if (lit.second == nullptr) continue;
    const std::string kind = lit.second->getVarType();
    const bool event = kind == "Cond" || kind == "Command";
    TrajEl* e = heldAt(traj, lit.second->getId(), event ? step : step - 1);
    const bool isTrue = e != nullptr && e->label == "true";
    if (isTrue != lit.first) {
      holds = false;
      break;
    }
  }
  delete literals;
  return holds;
}

}  // namespace

bool tirva_replacesMapping(Trajectory* traj, int step) {
  State* at = traj->getState(step);
  if (traj->getState(step - 1) == nullptr || at == nullptr || traj->faultTrans == nullptr) return false;
  // Only the modes that the step's own fault transitions leave: another
  // component's mapped transition whose guard held before the step is not
  // replaced (the step need not hold that component at all).
  auto range = traj->faultTrans->equal_range(step);
  for (auto ft = range.first; ft != range.second; ++ft) {
    if (ft->second == nullptr || ft->second->pre == nullptr) continue;
    SignedAtoms* left = ft->second->pre->getAllSignedAtoms();
    for (const auto& lit : *left) {
      TrajEl* e = lit.first && lit.second != nullptr ? heldAt(traj, lit.second->getId(), step - 1) : nullptr;
      if (e == nullptr || e->label != "true" || e->getVarType() != "Mode") continue;
      std::vector<Transition*>* refs = lit.second->getRefTransPre();
      if (refs == nullptr) continue;
      for (Transition* tr : *refs)
        if (tr != nullptr && tr != ft->second && !tr->idle && tr->mf != nullptr && !tr->mf->empty() &&
            tr->post != nullptr && guardHeldInto(traj, tr->pre, step) && !holdsIn(tr->post, at)) {
          delete left;
          return true;
        }
    }
    delete left;
  }
  return false;
}

namespace {

// The value of v that s holds true; null when s holds none.
const Atom* trueValue(const StateVar* v, State* s) {
  if (v == nullptr || s == nullptr || v->getAtomLinks() == nullptr) return nullptr;
  for (Atom* a : *v->getAtomLinks()) {
    TrajEl* e = a != nullptr ? s->getElt(a->getId()) : nullptr;
    if (e != nullptr && e->label == "true") return a;
  }
  return nullptr;
}

}  // namespace

int tirva_secondMoveInTimeStep(const Trajectory* traj, const Trajectory* source) {
  if (traj == nullptr || traj->faultTrans == nullptr) return -1;
  for (const auto& entry : *traj->faultTrans) {
    const Transition* tr = entry.second;
    if (tr == nullptr || tr->type != "Fail" || tr->modeVar == nullptr) continue;
    const double at = traj->getTimeCorr(entry.first);
    const double tolerance = tirva_timeTolerance(at);
    for (int s = source != nullptr ? traj->firstTime : traj->firstTime + 1; s <= traj->currentTime; ++s) {
      if (s == entry.first || std::fabs(traj->getTimeCorr(s) - at) > tolerance) continue;
      const Atom* now = trueValue(tr->modeVar, traj->getState(s));
      // The step before traj's first is the source's.
      const Atom* was = trueValue(tr->modeVar, (s == traj->firstTime ? source : traj)->getState(s - 1));
      if (now != nullptr && was != nullptr && now != was) return s;
    }
  }
  return -1;
}

namespace {

// The transition of `from`'s component out of `from` of the given type into
// `to` (the idle one when from is to); null when the model has none.
Transition* transitionBetween(const Atom* from, const Atom* to, const std::string& type) {
  std::vector<Transition*>* refs = from != nullptr ? from->getRefTransPre() : nullptr;
  if (refs == nullptr) return nullptr;
  for (Transition* tr : *refs)
    if (tr != nullptr && tr->from == from && tr->to == to && tr->type == type && tr->idle == (from == to)) return tr;
  return nullptr;
}

// Sets v's value at step k of traj to `value`, reached through tr.
void setModeAt(Trajectory* traj, const StateVar* v, int k, const Atom* value, Transition* tr) {
  State* s = traj->getState(k);
  if (s == nullptr) return;
  for (Atom* a : *v->getAtomLinks()) {
    TrajEl* e = a != nullptr ? s->getElt(a->getId()) : nullptr;
    if (e == nullptr) continue;
    e->setLabel(a == value ? "true" : "false");
    s->setPrevTrans(e, tr);
  }
}

}  // namespace

bool tirva_failInPlaceOfMove(Trajectory* traj, const Trajectory* source) {
  if (traj == nullptr || traj->faultTrans == nullptr) return false;
  bool placed = false;
  const std::vector<std::pair<int, Transition*> > faults(traj->faultTrans->begin(), traj->faultTrans->end());
  for (const auto& entry : faults) {
    Transition* fail = entry.second;
    if (fail == nullptr || fail->type != "Fail" || fail->modeVar == nullptr || fail->to == nullptr) continue;
    const StateVar* v = fail->modeVar;
    const double at = traj->getTimeCorr(entry.first);
    // The failure's component's own move at an earlier step of its time.
    int moved = -1;
    const Atom* was = nullptr;
    for (int s = source != nullptr ? traj->firstTime : traj->firstTime + 1; s < entry.first; ++s) {
      if (std::fabs(traj->getTimeCorr(s) - at) > tirva_timeTolerance(at)) continue;
      const Atom* now = trueValue(v, traj->getState(s));
      const Atom* before = trueValue(v, (s == traj->firstTime ? source : traj)->getState(s - 1));
      if (now != nullptr && before != nullptr && now != before) {
        moved = s;
        was = before;
        break;
      }
    }
    if (moved < 0) continue;
    // Only that move lies between the two: the failure leaves the mode the
    // move reached.
    bool single = true;
    for (int k = moved; k < entry.first && single; ++k) {
      const Atom* value = trueValue(v, traj->getState(k));
      single = value == nullptr || value == fail->from;
    }
    Transition* instead = transitionBetween(was, fail->to, "Fail");
    Transition* stay = transitionBetween(fail->to, fail->to, "Nominal");
    if (!single || instead == nullptr || stay == nullptr) continue;
    for (int k = moved; k <= entry.first; ++k) setModeAt(traj, v, k, fail->to, k == moved ? instead : stay);
    auto range = traj->faultTrans->equal_range(entry.first);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == fail) {
        traj->faultTrans->erase(it);
        break;
      }
    traj->faultTrans->insert(std::make_pair(moved, instead));
    placed = true;
  }
  if (placed) traj->updateStatesProb();
  return placed;
}

namespace {

// The value of v at step k of traj: that of the latest step up to k whose
// State holds v (a State holds the components its events moved); null
// when none does, or when the one that does holds no value of v true.
const Atom* valueAt(const Trajectory* traj, const StateVar* v, int k) {
  if (v == nullptr || v->getAtomLinks() == nullptr) return nullptr;
  for (; k >= traj->firstTime; --k) {
    State* s = traj->getState(k);
    if (s == nullptr) continue;
    for (Atom* a : *v->getAtomLinks())
      if (a != nullptr && s->getElt(a->getId()) != nullptr) return trueValue(v, s);
  }
  return nullptr;
}

}  // namespace

bool tirva_movesLaterInTimeStep(const Trajectory* traj, const Transition* tr, int t) {
  if (traj == nullptr || tr == nullptr || tr->idle || tr->post == nullptr) return false;
  const double at = traj->getTimeCorr(t);
  if (at == 9999.0) return false;  // a step without a time shares it with none
  const double tolerance = tirva_timeTolerance(at);
  SignedAtoms* literals = tr->post->getAllSignedAtoms();
  bool moves = false;
  for (const auto& lit : *literals) {
    if (!lit.first || lit.second == nullptr || lit.second->getVarType() != "Mode") continue;
    const StateVar* v = lit.second->getStateVar();
    for (int s = t + 1; s <= traj->currentTime && !moves; ++s) {
      if (std::fabs(traj->getTimeCorr(s) - at) > tolerance) continue;
      const Atom* now = valueAt(traj, v, s);
      const Atom* was = valueAt(traj, v, s - 1);
      moves = now != nullptr && was != nullptr && now != was;
    }
    if (moves) break;
  }
  delete literals;
  return moves;
}

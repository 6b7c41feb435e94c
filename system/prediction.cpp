// Next-state prediction: the commands (or condition events) of a step are
// asserted on a trajectory's last State, every non-idle "Nominal" transition
// that they reach and whose guard then holds fires (whatever the order the
// firings take), and the transitions' targets build the State of the next
// step. Every assertion runs on a copy of the State: the trajectory holds
// either its old State or the reasoner's first solution, never a State that
// the reasoner left half labelled, and each State is released exactly once.
// A step in which nothing fires leaves the trajectory as it was. A
// transition that takes several steps has each part at the step it dates.
#include <ctime>
#include <iostream>
#include <map>
#include <unordered_set>

#include "Atom.h"
#include "Scheduler.h"
#include "State.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "container_instances.h"
#include "tirva_misb.h"
#include "tirva_bridge.h"
#include "tirva_parts.h"

namespace {

// A copy of s to assert on: elements, locks, previous transitions and
// probabilities carried over, and s's own locked flag.
State* assertionCopy(State* s) {
  auto* copy = new State(s, true);
  copy->locked = s->locked;
  return copy;
}

void release(State* s) {
  if (s == nullptr) return;
  s->clear();
  delete s;
}

// Releases the records and the vector, and every State among them and work
// other than keep.
void releaseResults(std::vector<ItmsRes*>* results, State* keep, State* work) {
  bool workReleased = false;
  for (ItmsRes* res : *results) {
    if (res->state != keep) {
      if (res->state == work) workReleased = true;
      res->clear();
    }
    delete res;
  }
  delete results;
  if (work != keep && !workReleased) release(work);
}

// Puts s at step t in place of the State there, which is released. The
// rank keeps counting each kept State once.
void install(Trajectory* traj, int t, State* s) {
  State* old = traj->getState(t);
  if (old == s) return;
  double rank = traj->rank - (old != nullptr ? traj->getStateRank(old) : 0.0);
  traj->addState(t, s);
  traj->rank = rank + traj->getStateRank(s);
  release(old);
}

// Defined with the firing below.
void leaveIdleStay(TrajEl* el, State* s);

// The failures a replay strikes in the next prediction step (one per
// component), each in place of every move its component would take
// there, and whether they all fired.
std::vector<Transition*> forced;
bool forcedFired = false;

// Whether a failure struck takes the place of tr: both move one mode
// variable.
bool replacedByForced(const Transition* tr) {
  for (const Transition* f : forced)
    if (f->modeVar != nullptr && tr->modeVar == f->modeVar) return true;
  return false;
}
// Set while a replay steps again through the run's time steps: the
// commands it gives again were echoed when the run gave them.
bool replaying = false;
// The mode variable whose component stays in its mode in the next
// prediction step, and whether the model lets it stay there.
StateVar* heldMode = nullptr;
bool heldStays = true;

// Whether tr fired into the State s: an element it targets names it.
bool firedInto(const Transition* tr, const State* s) {
  if (s == nullptr || s->elts == nullptr) return false;
  for (const auto& entry : *s->elts)
    if (entry.second->prevTrans == tr && entry.second->label == "true") return true;
  return false;
}

}  // namespace

void tirva_forceFailures(const std::vector<Transition*>& failures) {
  forced = failures;
  forcedFired = false;
}

bool tirva_forcedFailureFired() { return forcedFired; }

void tirva_replayingSteps(bool on) { replaying = on; }

void tirva_holdMode(StateVar* v) {
  heldMode = v;
  heldStays = true;
}

bool tirva_heldModeStays() { return heldStays; }

// Every call into the reasoner from the prediction: nominal mode, the
// trajectory's rank as the bound, no lock mode.
static std::vector<ItmsRes*>* assertNominal(itms* reasoner, SignedElts* props, State* s,
                                            Trajectory* traj, int t) {
  bool nominalMode = true;
  bool lockMode = false;
  double maxRank = traj->rank;
  double secondRank = traj->rank;
  int step = t;
  return reasoner->addPropositions(props, nullptr, s, nullptr, nominalMode, maxRank, secondRank,
                                   traj, step, lockMode);
}

void Scheduler::constructNextNominalStateLarge(Trajectory* traj, std::vector<Atom*>* commands,
                                               TransitionProgress* progress) {
  int t = traj->currentTime;
  State* held = traj->getState(t);
  if (held == nullptr) {
    std::cerr << "Error update the current state: no valid state found.\n";
    return;
  }
  std::vector<Atom*> noCommands;
  if (commands == nullptr) commands = &noCommands;
  // The new step joins the trajectory only once something has fired.
  State* next = new State();
  (*states_cover)[t + 1] = 0.0;

  State* work = assertionCopy(held);
  int step = t;
  if (progress != nullptr)
    for (const auto& entry : *progress) {
      Atom* cmd = entry.second->cmd;
      TrajEl* el = getElt(cmd->getId(), work, traj, step, true);
      if (el != nullptr) lockTrajElsPerm(el, work);
      commands->push_back(cmd);
    }
  size_t count = commands->size();
  SignedElts props;
  for (size_t i = 0; i < count; ++i) {
    TrajEl* el = getElt((*commands)[i]->getId(), work, traj, step, true);
    if (el == nullptr) continue;
    props.insert(std::make_pair(true, el));
    lockTrajElsPerm(el, work);
    // A mode given here is the later part of a transition that takes
    // several steps: it replaces the idle stay its component was brought
    // into this step with.
    leaveIdleStay(el, work);
  }

  std::vector<ItmsRes*>* results = assertNominal(this, &props, work, traj, t);
  if (results->empty()) {
    std::cerr << "Error update the current state: no valid state found.\n";
    releaseResults(results, nullptr, work);
  } else {
    ItmsRes* first = results->front();
    State* cur = first->state;
    if (!discretemdl) addBridgeConditions(first->already_changed);
    install(traj, t, cur);

    ConsideredTransitions considered;
    auto tryFrom = [&](Atom* a) {
      for (Transition* tr : *a->getRefTransPre()) {
        if (considered.find(tr->trans_id) != considered.end()) continue;
        if (tr->type != "Nominal" || tr->idle) continue;
        // The failure struck here takes the place of its component's moves;
        // a component held stays.
        if (replacedByForced(tr)) continue;
        if (heldMode != nullptr && tr->modeVar == heldMode) continue;
        considered[tr->trans_id] = tr;
        int at = t;
        if (evalStateFormula(tr->pre, traj, at)) triggerTransition(tr, cur, next, traj, progress, t);
      }
    };
    for (size_t i = 0; i < count; ++i) tryFrom((*commands)[i]);
    for (const auto& entry : *first->already_changed) tryFrom(entry.second->atom);
    // The failure fires where its guard holds on the step's state, the
    // commands and events of the step asserted.
    int at = t;
    forcedFired = !forced.empty();
    for (Transition* f : forced) {
      at = t;
      if (!evalStateFormula(f->pre, traj, at)) {
        forcedFired = false;
        break;
      }
      triggerTransition(f, cur, next, traj, progress, t);
    }
    for (Transition* f : forced) forcedFired = forcedFired && firedInto(f, next);
    // The component held stays where the guard of its mode's stay holds.
    if (heldMode != nullptr)
      for (Atom* a : *heldMode->getAtomLinks()) {
        const TrajEl* e = traj->getElt(t, a->getId());
        if (e == nullptr || e->label != "true" || a->idle_trans == nullptr) continue;
        at = t;
        heldStays = evalStateFormula(a->idle_trans->pre, traj, at);
      }
    releaseResults(results, cur, work);
  }

  if (progress != nullptr) {
    std::vector<int> ended;
    for (const auto& entry : *progress)
      if (entry.second->getEnd(t)) ended.push_back(entry.first);
    for (int id : ended) {
      auto it = progress->find(id);
      it->second->trans->showTransition();
      delete it->second;
      progress->erase(it);
    }
  }

  if (next->elts != nullptr && !next->elts->empty()) {
    traj->addState(t + 1, next);
    traj->setTimeCorr(simTime);
  } else {
    release(next);
  }
}

namespace {

// A component that another firing of this step brought into the next State
// stays there by its idle transition only by default: the transition firing
// now replaces that stay, so the stay no longer holds its old mode (without
// this, which of two tied components may move would hang on firing order).
void leaveIdleStay(TrajEl* el, State* s) {
  StateVar* v = el->getStateVar();
  if (v == nullptr || el->getVarType() != "Mode") return;
  for (Atom* sibling : *v->getAtomLinks()) {
    if (sibling == el->atom) continue;
    TrajEl* x = s->getElt(sibling->getId());
    if (x != nullptr && x->prevTrans != nullptr && x->prevTrans->idle) x->prevTrans = nullptr;
  }
}

// A transition's guard literals, as a new set the caller deletes.
SignedAtoms* guardOf(Transition* tr) {
  return tr->pre != nullptr ? tr->pre->getAllSignedAtoms() : new SignedAtoms();
}

}  // namespace

// One firing asserts the due targets on a copy of next. Without a
// consistent completion the firing has no effect at all: next stays, no
// command is scheduled and nothing is recorded.
void Scheduler::triggerTransition(Transition* tr, State*& cur, State*& next, Trajectory* traj,
                                  TransitionProgress* progress, int t) {
  // (delay, target formula), in increasing delay; a one-step transition has
  // its single target at delay 1.
  std::map<int, StateFormula*> targets;
  if (tr->post != nullptr)
    targets[1] = tr->post;
  else if (tr->posts != nullptr)
    for (const auto& entry : *tr->posts) targets[entry.first] = entry.second;
  bool numbered = tr->post == nullptr;

  bool fired = false;
  for (const auto& target : targets) {
    int d = target.first;
    if (target.second == nullptr) continue;
    State* work = assertionCopy(next);
    int step = t + 1;
    SignedElts props;
    std::vector<std::pair<Atom*, int> > scheduled;
    std::vector<std::pair<Atom*, int> > later;  // targets due on a later step
    SignedAtoms* literals = target.second->getAllSignedAtoms();
    for (const auto& lit : *literals) {
      Atom* a = lit.second;
      TrajEl* el = getElt(a->getId(), work, traj, step, false);
      bool command = a->getVarType() == "Command";
      if (!numbered) {
        if (command) {
          scheduled.push_back(std::make_pair(a, t + 1));
          continue;
        }
        if (el == nullptr) continue;
        props.insert(std::make_pair(true, el));
        el->prevTrans = tr;
        el->transStart = t;
        leaveIdleStay(el, work);
        continue;
      }
      if (el != nullptr && (progress == nullptr || progress->find(tr->trans_id) == progress->end())) {
        el->prevTrans = tr;
        el->transStart = t;
      }
      // An element whose transition start was never set is not due.
      if (!command && el != nullptr && el->transStart >= 0 && el->transStart + d == t + 1) {
        props.insert(std::make_pair(true, el));
        leaveIdleStay(el, work);
      } else if (!command) {
        later.push_back(std::make_pair(a, t + d));
      } else {
        scheduled.push_back(std::make_pair(a, t + d));
      }
    }
    delete literals;

    std::vector<ItmsRes*>* results = assertNominal(this, &props, work, traj, t + 1);
    if (results->empty()) {
      releaseResults(results, nullptr, work);
      // A part that cannot be taken ends the firing: no later part of it is
      // scheduled.
      break;
    }
    fired = true;
    // A command due k steps on: at step t + k of a discrete-only run, at the
    // k-th cycle after this one in a hybrid run.
    const double ts = runtime != nullptr && runtime->ts > 0.0 ? runtime->ts : 1.0;
    for (const auto& s : scheduled) {
      if (discretemdl)
        addCommandEvent(s.first, s.second);
      else
        addCommandEventAt(s.first, simTime + (s.second - t) * ts, ts);
    }
    for (const auto& s : later)
      addTargetEvent(s.first, discretemdl ? s.second : simTime + (s.second - t) * ts, ts);

    SignedAtoms* guard = guardOf(tr);
    if (numbered && progress != nullptr)
      for (const auto& lit : *guard) {
        if (lit.second->getVarType() != "Command") continue;
        auto it = progress->find(tr->trans_id);
        if (it != progress->end()) {
          delete it->second;
          it->second = new transitionCM(tr, t, lit.second);
        } else {
          (*progress)[tr->trans_id] = new transitionCM(tr, t, lit.second);
        }
      }

    ItmsRes* first = results->front();
    State* fresh = first->state;
    if (!discretemdl) addBridgeConditions(first->already_changed);
    for (const auto& entry : *first->already_changed)
      if (entry.second->label == "false") entry.second->prevTrans = nullptr;
    releaseResults(results, fresh, work);
    if (traj->getState(t + 1) == next)
      install(traj, t + 1, fresh);
    else if (fresh != next)
      release(next);
    next = fresh;

    for (const auto& lit : *guard) {
      Atom* a = lit.second;
      TrajEl* el = cur->getElt(a->getId());
      if (el == nullptr && a->getVarComp() != nullptr) {
        traj->addComp(a->getVarComp(), cur, t, true, false);
        el = cur->getElt(a->getId());
      }
      if (el != nullptr) el->addToNextTrans(tr);
    }
    delete guard;
  }

  if (!fired) return;
  if (!discretemdl) addBridgeTrans(tr, runtime);
  if (!numbered) tr->showMove();
}

void Scheduler::addBridgeConditions(cstr_hash_map<TrajEl*>* changed) {
  if (changed == nullptr) return;
  for (const auto& entry : *changed) {
    TrajEl* el = entry.second;
    if (el->atom != nullptr && el->atom->cond) addBridgeCond(el->atom, el->label == "true", runtime);
  }
}

void Scheduler::addContEvents(Trajectory* traj) {
  int t = traj->currentTime;
  State* held = traj->getState(t);
  if (held == nullptr) {
    std::cerr << "Error adding continuous events: no valid state found.\n";
    std::exit(1);
  }
  State* work = assertionCopy(held);
  SignedElts props;
  for (const auto& entry : *contEvents) {
    int step = t;
    TrajEl* el = getElt(entry.second->getId(), work, traj, step);
    if (el == nullptr) continue;
    if (entry.first)
      lockTrajElsPerm(el, work);
    else
      el->lock = 4;
    props.insert(std::make_pair(entry.first, el));
  }
  std::vector<ItmsRes*>* results = assertNominal(this, &props, work, traj, t);
  if (results->empty()) {
    std::cerr << "Error adding continuous events: no valid state found.\n";
    std::exit(1);
  }
  ItmsRes* first = results->front();
  for (const auto& entry : *first->already_changed) {
    TrajEl* el = entry.second;
    if (!el->atom->getRefTransPre()->empty() && el->label == "true")
      pendingCommands->push_back(el->atom);
  }
  State* cur = first->state;
  releaseResults(results, cur, work);
  install(traj, t, cur);
  contEvents->clear();
}

int Scheduler::syncPreviousState(Trajectory* traj) {
  State* last = traj->getLastState();
  if (last == nullptr || last->elts == nullptr || last->elts->empty() || !last->locked) return 0;
  traj->addState(traj->currentTime + 1, new State());
  traj->setTimeCorr(simTime);
  return 1;
}

int Scheduler::doCycle(Trajectory* traj, s_runtime* rt, unsigned int, double time) {
  auto* progress = new TransitionProgress();
  simTime = time;
  runtime = rt;
  if (!contEvents->empty()) {
    syncPreviousState(traj);
    addContEvents(traj);
  }
  // The command events due now, in date order, apply together (those that
  // interfere with earlier ones moved on first); events of observations
  // alone hold the pending commands back.
  // A part of the application takes the events of its own instances only:
  // an event of other parts alone is no event for it.
  deferInterferingEvents(time, rt != nullptr ? rt->ts : 1.0);
  auto due = eventsDue(time, rt != nullptr ? rt->ts : 1.0);
  auto own = [](Atom* a) { return tirva_partComps == nullptr || tirva_partComps->count(a->getVarComp()) != 0; };
  bool hasEvent = false;
  bool hasCommandEvent = false;
  std::vector<Atom*> eventCommands;
  std::unordered_set<Atom*> given;
  for (auto it = due.first; it != due.second; ++it) {
    bool mine = it->second == nullptr || it->second->atoms == nullptr || it->second->atoms->empty();
    if (!mine)
      for (Atom* a : *it->second->atoms) mine = mine || own(a);
    if (!mine) continue;
    hasEvent = true;
    if (it->second == nullptr || !it->second->isCommand) continue;
    hasCommandEvent = true;
    // A command given again in the cycle is applied once.
    if (it->second->atoms != nullptr)
      for (Atom* a : *it->second->atoms)
        if (own(a) && given.insert(a).second) eventCommands.push_back(a);
  }
  bool hasPending = !pendingCommands->empty();
  if (hasEvent || hasPending || !forced.empty()) {
    std::vector<Atom*>* commands = nullptr;
    if (!hasEvent) {
      commands = new std::vector<Atom*>(*pendingCommands);
    } else if (hasCommandEvent) {
      commands = new std::vector<Atom*>(eventCommands);
      commands->insert(commands->end(), pendingCommands->begin(), pendingCommands->end());
    } else if (!forced.empty()) {
      // A failure is struck in a step of observations alone.
      commands = new std::vector<Atom*>();
    }
    if (commands != nullptr) {
      syncPreviousState(traj);
      for (Atom* a : *commands) {
        if (!replaying) std::cerr << a->getId() << "\n";
        tirva_noteCommandGiven(a, time);
      }
      constructNextNominalStateLarge(traj, commands, progress);
      pendingCommands->clear();
      delete commands;
    }
  }
  if (rt != nullptr) rt->dts = traj->currentTime;
  for (auto& entry : *progress) delete entry.second;
  delete progress;
  return 1;
}

// Growth of a trajectory within its window of `Trajectory::twd` States. When
// a State is added beyond the window the oldest one is dropped, unless the
// next one lies less than `keepSpan` back from the latest time kept (events
// at every step would otherwise leave the window a few time steps long);
// components that the next State lacks are first carried into it, and its
// true values are then held for good, so the oldest kept State is a fixed
// starting point.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "State.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"

// The replaced State, if any, is not deleted: the caller may still hold it.
void Trajectory::addState(int t, State* s) {
  if (t == currentTime + 1) {
    ++currentTime;
    ++consistTime;
  }
  states->erase(t);
  (*states)[t] = s;
  keepWindow();
  rank += getStateRank(s);
}

void Trajectory::addCopyState(int t, State* s, bool keep) { placeState(t, new State(s, keep)); }

void Trajectory::addStateAsCopy(int t, State* s) {
  s->settleAsCopy();
  placeState(t, s);
}

void Trajectory::placeState(int t, State* c) {
  State* old = getState(t);
  if (old != nullptr) {
    old->clear();
    delete old;
    states->erase(t);
  }
  rank += getStateRank(c);
  (*states)[t] = c;
  if (t == currentTime + 1) {
    ++currentTime;
    ++consistTime;
  }
  keepWindow();
}

void Trajectory::removeLastState() {
  State* s = getState(currentTime);
  if (s == nullptr) {
    std::cout << "[removeLastState] --> no state at timestep " << currentTime << " !" << std::endl;
    return;
  }
  s->clear();
  delete s;
  states->erase(currentTime);
  --currentTime;
}

namespace {

// The time Trajectory::getTimeCorr gives a step it keeps no time for.
constexpr double NO_TIME = 9999.0;

}  // namespace

// The States of the step being made (Trajectory::stepTime), the one just
// added without a time among them.
int Trajectory::statesOfStep() const {
  if (stepTime < 0.0 || timeCorr == nullptr) return 0;
  int n = 0;
  for (int k = currentTime; k >= firstTime; --k) {
    const double t = getTimeCorr(k);
    if (t != NO_TIME && std::fabs(t - stepTime) > 1e-9 * std::max(1.0, stepTime)) break;
    ++n;
  }
  return n;
}

void Trajectory::keepWindow() {
  while (static_cast<int>(states->size()) - statesOfStep() > twd) {
    const double next = getTimeCorr(firstTime + 1);
    if (keepSpan > 0.0 && next != NO_TIME && timeCorr != nullptr) {
      double latest = next;
      for (const auto& p : *timeCorr)
        if (p.second != NO_TIME) latest = std::max(latest, p.second);
      if (next > latest - keepSpan + 1e-9 * std::max(1.0, keepSpan)) return;
    }
    const int before = firstTime;
    reduceTrajectory();
    if (firstTime == before) return;  // nothing could be dropped
  }
}

void Trajectory::reduceTrajectory() {
  int old = firstTime;
  State* o = getState(old);
  State* n = getState(old + 1);
  if (o == nullptr || n == nullptr) {
    std::cout << "[reduceTrajectory] --> no states at timesteps " << old << " and " << old + 1
              << " !" << std::endl;
    return;
  }
  // Collected first: addComp enters components into n while o is walked.
  std::vector<Comp*> missing;
  for (const auto& entry : *o->comps)
    if (n->comps->find(entry.first) == n->comps->end()) missing.push_back(entry.second);
  for (Comp* c : missing) addComp(c, n, old + 1, true, false);
  n->lockStatePerm();
  ++firstTime;
  o->clear();
  delete o;
  states->erase(old);
  if (timeCorr != nullptr && !timeCorr->empty()) timeCorr->erase(timeCorr->begin());
}

void Trajectory::addComp(Comp* c, State* s, int t, bool linkIdle, bool keepLocks) {
  std::cout << "[addComp] --> timestep : " << t << " -- " << c->name;
  if (keepLocks) std::cout << " (locked)";
  std::cout << std::endl;
  // (earlier element, its copy in s), for the dependents below.
  std::vector<std::pair<TrajEl*, TrajEl*> > copied;
  for (const auto& entry : *c->atoms) {
    Atom* a = entry.second;
    TrajEl* e = getElt(a->getId(), t, -1);
    if (e == nullptr) continue;
    bool keep = keepLocks && e->getVarType() != "Observable";
    TrajEl* x = s->addElt(e, keep);
    if (x == nullptr) continue;
    x->prevTrans = nullptr;
    if (linkIdle && e->getVarType() == "Mode" && e->label == "true" && a->idle_trans != nullptr) {
      x->prevTrans = a->idle_trans;
      e->addToNextTrans(a->idle_trans);
    }
    copied.push_back(std::make_pair(e, x));
  }
  for (const auto& pair : copied)
    for (TrajEl* d : *pair.first->dependents) {
      if (d->atom == nullptr || d->atom->getVarComp() != c) continue;
      TrajEl* dCopy = s->getElt(d->getId());
      if (dCopy != nullptr) pair.second->dependents->push_back(dCopy);
    }
  (*s->comps)[c->getName()] = c;
}

void Trajectory::removeComp(Comp* c, int t) {
  State* s = getState(t);
  if (s == nullptr) return;
  for (const auto& entry : *c->atoms) {
    TrajEl* e = s->getElt(entry.second->getId());
    if (e == nullptr) continue;
    s->elts->erase(entry.second->getId());
    delete e;
  }
  s->comps->erase(c->getName());
}

// The second argument has no effect.
void Trajectory::insertElt(TrajEl* e, int, int t, bool withDependents) {
  State* s = getState(t);
  if (s == nullptr) {
    std::cout << "[insertElt] --> no state at timestep " << t << " !" << std::endl;
    return;
  }
  TrajEl* x = s->addElt(e, false);
  if (x == nullptr) return;
  if (e->getVarType() == "Mode" && e->label == "true") x->prevTrans = e->atom->idle_trans;
  if (!withDependents) return;
  for (TrajEl* d : *e->dependents)
    if (s->getElt(d->getId()) == nullptr) insertElt(d, 0, t, false);
}

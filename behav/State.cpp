// States: the initial State of a trajectory, copies with or without locks,
// element access, permanent locks, guard evaluation on labels and the
// products of transition probabilities. Elements are keyed by their atom's
// own id string and released only by clear().
#include "State.h"

#include <iostream>
#include <set>
#include <utility>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Transition.h"

unsigned long long State::nextWalkMark() {
  static unsigned long long walks = 0;
  return ++walks;
}

int State::state_created = 0;
int State::state_del = 0;

State::State()
    : elts(new Elements()),
      faults(0.0),
      cover(0.0),
      proba(0.0),
      prevTransProb(0.0),
      obsCond(1.0),
      postProbs(&postProbsHeld),
      sortedPostProbs(&sortedPostProbsHeld),
      condProbs(&condProbsHeld),
      comps(&compsHeld),
      locked(false),
      observed(false),
      unknown(false),
      obsAtoms(&obsAtomsHeld) {
  ++state_created;
}

State::State(cstr_hash_map<Atom*>* atoms) : State() {
  if (atoms != nullptr)
    for (const auto& entry : *atoms) {
      Atom* a = entry.second;
      auto* e = new TrajEl(a, nullptr, nullptr, a->label);
      e->support = a->support;
      (*elts)[a->getId()] = e;
    }
  // Guards are evaluated once every element exists.
  for (const auto& entry : *elts) {
    TrajEl* e = entry.second;
    Transition* idleTrans = e->atom->idle_trans;
    if (idleTrans == nullptr || !evalStateFormula(idleTrans->pre, this)) continue;
    e->prevTrans = idleTrans;
    Comp* c = e->atom->getVarComp();
    if (c != nullptr) (*comps)[c->getName()] = c;
  }
  computePrevTransProb();
  proba = prevTransProb;
  cover = 0.0;
  locked = true;
}

State::State(State* s, bool keep) : State() {
  if (keep) {
    locked = true;
    faults = s->faults;
    obsCond = s->obsCond;
    prevTransProb = s->prevTransProb;
    cover = s->cover;
    proba = s->proba;
    observed = s->observed;
    if (!s->comps->empty()) comps->insert(s->comps->begin(), s->comps->end());
  }
  if (s->elts != nullptr) {
    // Walking a sparse map costs its buckets: the source is walked once,
    // and the elements with dependents are linked once all are copied.
    std::vector<std::pair<const TrajEl*, TrajEl*> > linked;
    linked.reserve(s->elts->size());
    const unsigned long long copyNumber = nextWalkMark();
    // An element's key is its atom's id, so the source's hash of it serves;
    // the source's keys are unique and this map starts empty.
    elts->fillAsCopyOf(*s->elts, [&](const Elements::value_type& entry) {
      TrajEl* from = entry.second;
      auto* copy = new TrajEl(from);
      from->copiedTo = copy;
      from->copiedIn = copyNumber;
      if (!keep) {
        copy->lock = 2;
        copy->prevTrans = nullptr;
      }
      if (!from->dependents->empty()) linked.emplace_back(from, copy);
      return Elements::value_type(copy->getId(), copy);
    });
    for (const auto& link : linked) {
      TrajEl::Dependents* deps = link.second->dependents;
      deps->reserve(link.first->dependents->size());
      // A dependent that s holds has its copy here under its id; one that s
      // no longer holds (replaced under its id) is found by its id.
      for (TrajEl* d : *link.first->dependents) {
        TrajEl* dCopy = d->copiedIn == copyNumber ? d->copiedTo : getElt(d->getId());
        if (dCopy != nullptr) deps->push_back(dCopy);
      }
    }
  }
  if (!s->postProbs->empty()) postProbs->insert(s->postProbs->begin(), s->postProbs->end());
  sortedPostProbs->copyFrom(*s->sortedPostProbs);
  if (!s->condProbs->empty()) condProbs->insert(s->condProbs->begin(), s->condProbs->end());
  obsAtoms->assign(s->obsAtoms->begin(), s->obsAtoms->end());
  unknown = s->unknown;
}

// The containers other than the elements go with the State.
State::~State() { ++state_del; }

void State::clear() {
  if (elts == nullptr) return;
  for (auto& entry : *elts) delete entry.second;
  delete elts;
  elts = nullptr;
}

TrajEl* State::getElt(const char* id) const {
  if (elts == nullptr || id == nullptr) return nullptr;
  auto it = elts->find(id);
  return it != elts->end() ? it->second : nullptr;
}

// The element replaced under the same id is not deleted: other elements may
// still list it among their dependents.
TrajEl* State::addElt(TrajEl* e, bool const& keep) {
  if (e->atom == nullptr || elts == nullptr) {
    std::cout << "[State::addElt] --> element without atom or cleared state !" << std::endl;
    return nullptr;
  }
  auto* copy = new TrajEl(e);
  if (!keep) {
    copy->lock = 2;
    copy->prevTrans = nullptr;
  }
  (*elts)[copy->getId()] = copy;
  return copy;
}

void State::setPrevTrans(const char* id, Transition* t) {
  TrajEl* e = getElt(id);
  if (e != nullptr) e->prevTrans = t;
}

void State::setPrevTrans(TrajEl* e, Transition* t) { e->prevTrans = t; }

// True free elements become held true for good, the other atoms of their
// variable held false.
void State::lockStatePerm() {
  if (elts != nullptr)
    for (const auto& entry : *elts) {
      TrajEl* e = entry.second;
      if (e->label != "true" || e->lock != 2) continue;
      StateVar* v = e->getStateVar();
      if (v != nullptr)
        for (Atom* sibling : *v->getAtomLinks()) {
          if (sibling == e->atom) continue;
          TrajEl* s = getElt(sibling->getId());
          if (s != nullptr) s->lock = 4;
        }
      e->lock = 3;
    }
  locked = true;
}

double State::getTransitionPostProb(Transition* t) const {
  auto it = postProbs->find(t->trans_id);
  return it != postProbs->end() ? it->second : 0.0;
}

// Only f's own literals count; its nested formulas and negation do not.
bool State::evalStateFormula(StateFormula* f, State* s) const {
  if (f == nullptr || s == nullptr) return false;
  bool conjunction = f->operat == "and" || f->operat.empty();
  if (!conjunction && f->operat != "or") return false;
  for (const auto& lit : *f->getAtoms()) {
    TrajEl* e = s->getElt(lit.second->getId());
    bool isTrue = e != nullptr && e->label == "true";
    bool holds = lit.first ? isTrue : !isTrue;
    if (conjunction && !holds) return false;
    if (!conjunction && holds) return true;
  }
  return conjunction;
}

void State::computePrevTransProb() {
  prevTransProb = 1.0;
  if (elts == nullptr) return;
  for (const auto& entry : *elts)
    if (entry.second->prevTrans != nullptr) prevTransProb *= entry.second->prevTrans->proba;
}

double State::computePrevTransGuard() const {
  double product = 1.0;
  if (elts == nullptr) return product;
  for (const auto& entry : *elts)
    if (entry.second->prevTrans != nullptr)
      product *= getTransitionPostProb(entry.second->prevTrans);
  return product;
}

double State::computeNextTransGuard() const {
  double product = 1.0;
  if (elts == nullptr) return product;
  std::set<int> seen;
  for (const auto& entry : *elts)
    for (const auto& next : *entry.second->nextTrans) {
      Transition* t = next.second;
      if (t == nullptr || !seen.insert(t->trans_id).second) continue;
      product *= t->guardProba;
    }
  return product;
}

void State::showState() const {
  std::cout << "proba : " << proba << std::endl;
  std::cout << "cover : " << cover << std::endl;
  if (elts == nullptr) return;
  for (const auto& entry : *elts) {
    const TrajEl* e = entry.second;
    std::cout << entry.first << " --" << e->label << " (" << e->propagationNumber << ") "
              << " -- " << e->lock << std::endl;
  }
}

void State::showFullState() const {
  if (elts == nullptr) return;
  for (const auto& entry : *elts) entry.second->showTrajEl(true);
}

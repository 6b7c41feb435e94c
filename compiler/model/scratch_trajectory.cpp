// The scratch trajectory's elements, states and steps. Copies keep the
// element graph closed: a copied element's dependents are the copies of its
// dependents' ids, never elements of the state it was copied from. Look-ups
// by id never add an entry, so a missing id is simply not found.
#include "scratch_trajectory.h"

#include <iostream>

#include "Atom.h"
#include "Comp.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"

// Every constructor below adds one to its class's created counter and every destructor one to its
// del counter, so the difference is the number of objects still alive. A difference that keeps
// growing points to elements or states that were not released.
int TrajEl::trajel_created = 0;
int TrajEl::trajel_del = 0;
int State::state_created = 0;
int State::state_del = 0;
int Trajectory::traj_created = 0;
int Trajectory::traj_del = 0;

namespace {

// Returns a new map even for a null source, so each element owns maps it can delete without a
// check. The transitions themselves are shared, and null entries are dropped.
std::map<int, Transition*>* copyEntries(const std::map<int, Transition*>* from) {
  auto* to = new std::map<int, Transition*>();
  if (from != nullptr)
    for (const auto& entry : *from)
      if (entry.second != nullptr) to->insert(entry);
  return to;
}

}  // namespace

// The map passed in is copied, so the caller keeps its own. Support and dependents start empty;
// the code that creates the element fills them in.
TrajEl::TrajEl(Atom* a, Transition* prev, std::map<int, Transition*>* nextTrans,
               const std::string& l)
    : atom(a),
      step(0),
      prevTrans(prev),
      order(-1),
      next(copyEntries(nextTrans)),
      nextNeg(new std::map<int, Transition*>()),
      label(l),
      support(nullptr),
      dependents(new std::vector<TrajEl*>()),
      pn(0),
      lock(2),
      proba(1.0) {
  ++trajel_created;
}

// The support clause and the transitions are shared with the source, but the dependents are left
// empty on purpose: the source's point into another state. Whoever copies an element must rebuild
// them once all the copies exist, as the State copy and addComp do.
TrajEl::TrajEl(TrajEl* e)
    : atom(e->atom),
      step(e->step),
      prevTrans(e->prevTrans),
      order(e->order),
      next(copyEntries(e->next)),
      nextNeg(copyEntries(e->nextNeg)),
      label(e->label),
      support(e->support),
      dependents(new std::vector<TrajEl*>()),
      pn(e->pn),
      lock(e->lock),
      proba(e->proba) {
  ++trajel_created;
}

TrajEl::~TrajEl() {
  delete next;
  delete nextNeg;
  delete dependents;
  ++trajel_del;
}

const char* TrajEl::getId() const { return atom->getId(); }
StateVar* TrajEl::getStateVar() const { return atom->getStateVar(); }
std::string TrajEl::getVarType() const { return atom->getVarType(); }

// Keeps at most one transition per mode variable. If next holds ids 3 and 7, both with t's
// modeVar, adding t with id 9 leaves only 9; entries of other mode variables stay.
void TrajEl::addToNextTrans(Transition* t) {
  for (auto it = next->begin(); it != next->end();)
    if (it->second->modeVar == t->modeVar)
      it = next->erase(it);
    else
      ++it;
  (*next)[t->id] = t;
}

// The bracketed 1 or 0 comes from the atom's own evaluation, while the label is this element's, so
// the two need not agree.
void TrajEl::showAtom(bool verbose) const {
  if (!verbose) {
    std::cout << getId() << "\n";
    return;
  }
  std::cout << "--- Atom n\xB0# ---\n"
            << getId() << " --> [" << (atom->evalAtom() ? 1 : 0) << "]\n"
            << "label : " << label << "\n"
            << "propagation number : " << pn << "\n"
            << "lock : " << lock << "\n";
}

State::State(cstr_hash_map<Atom*>* atoms)
    : elts(new cstr_hash_map<TrajEl*>()),
      faults(0.0),
      cover(0.0),
      proba(0.0),
      prevTransProb(0.0),
      obsFactor(1.0),
      unused(0.0),
      idleCount(0),
      transProbs(new __gnu_cxx::hash_map<int, double>()),
      probOrder(new std::multimap<double, int, std::greater_equal<double> >()),
      postProbs(new cstr_hash_map<__gnu_cxx::hash_map<int, double>*>()),
      comps(new cstr_hash_map<Comp*>()),
      locked(true),
      reinit(false),
      unknownAtoms(nullptr) {
  ++state_created;
  for (const auto& entry : *atoms) {
    auto* e = new TrajEl(entry.second, nullptr, nullptr, entry.second->getLabel());
    e->support = entry.second->support;
    elts->insert(std::make_pair(e->getId(), e));
  }
  // The labels are all in place before any guard is read.
  for (const auto& entry : *elts) {
    TrajEl* e = entry.second;
    Transition* idle = e->atom->idle_trans;
    // A null guard evaluates to false, so an idle transition without a guard is not taken here.
    if (idle == nullptr || !evalStateFormula(idle->pre)) continue;
    e->prevTrans = idle;
    ++idleCount;
    Comp* c = e->atom->getVarComp();
    if (c != nullptr) comps->insert(std::make_pair(c->getName(), c));
  }
  computePrevTransProb();
  proba = prevTransProb;
}

// Labels, supports, propagation numbers and the probability tables are copied in both modes. A
// full copy also keeps scores, components, locks and incoming transitions, which a search branch
// needs. Otherwise these are reset, so the new state carries labels without claiming any
// transition into them.
State::State(State* s, bool full)
    : elts(new cstr_hash_map<TrajEl*>()),
      faults(full ? s->faults : 0.0),
      cover(full ? s->cover : 0.0),
      proba(full ? s->proba : 0.0),
      prevTransProb(full ? s->prevTransProb : 0.0),
      obsFactor(full ? s->obsFactor : 1.0),
      unused(0.0),
      idleCount(full ? s->idleCount : 0),
      transProbs(new __gnu_cxx::hash_map<int, double>(*s->transProbs)),
      probOrder(new std::multimap<double, int, std::greater_equal<double> >(*s->probOrder)),
      postProbs(new cstr_hash_map<__gnu_cxx::hash_map<int, double>*>()),
      comps(full ? new cstr_hash_map<Comp*>(*s->comps) : new cstr_hash_map<Comp*>()),
      locked(full),
      reinit(full && s->reinit),
      unknownAtoms(s->unknownAtoms != nullptr ? new std::vector<Atom*>(*s->unknownAtoms) : nullptr) {
  ++state_created;
  for (const auto& entry : *s->postProbs)
    postProbs->insert(std::make_pair(entry.first, new __gnu_cxx::hash_map<int, double>(*entry.second)));
  for (const auto& entry : *s->elts) {
    auto* e = new TrajEl(entry.second);
    if (!full) {
      e->lock = 2;
      e->prevTrans = nullptr;
    }
    elts->insert(std::make_pair(e->getId(), e));
  }
  // This needs a second pass because a dependent may come later in the map than the element that
  // lists it. Each is found by id among the new copies, and one without a copy is dropped.
  for (const auto& entry : *s->elts) {
    TrajEl* copy = getElt(entry.first);
    for (TrajEl* d : *entry.second->dependents) {
      TrajEl* dc = d != nullptr ? getElt(d->getId()) : nullptr;
      if (dc != nullptr) copy->dependents->push_back(dc);
    }
  }
}

// Frees the containers but not the elements. Call clear() first, unless something else still owns
// them.
State::~State() {
  delete elts;
  delete transProbs;
  delete probOrder;
  for (const auto& entry : *postProbs) delete entry.second;
  delete postProbs;
  delete comps;
  delete unknownAtoms;
  ++state_del;
}

// The keys are the elements' ids: the map goes first, then the elements.
void State::clear() {
  std::vector<TrajEl*> all;
  for (const auto& entry : *elts) all.push_back(entry.second);
  elts->clear();
  for (TrajEl* e : all) delete e;
}

TrajEl* State::getElt(const char* id) const {
  auto it = elts->find(id);
  return it == elts->end() ? nullptr : it->second;
}

// The copy is made before the old element is deleted, so e may itself be the element being
// replaced. Pointers to the replaced element are invalid afterwards, and the returned copy has no
// dependents yet.
TrajEl* State::addElt(TrajEl* e, bool) {
  auto* copy = new TrajEl(e);
  auto it = elts->find(copy->getId());
  if (it != elts->end()) {
    TrajEl* old = it->second;
    elts->erase(it);
    delete old;
  }
  elts->insert(std::make_pair(copy->getId(), copy));
  return copy;
}

// Here a literal's true flag means positive, the opposite of a clause literal. An unknown or
// absent element counts as not true, so a negated literal on it holds: with A true and B unknown,
// "A and not B" is true. An empty operator means "and"; a null formula or another operator gives
// false. Without literals, "and" holds and "or" fails.
bool State::evalStateFormula(StateFormula* f) const {
  if (f == nullptr) return false;
  bool conjunction = f->operat == "and" || f->operat.empty();
  if (!conjunction && f->operat != "or") return false;
  for (const auto& lit : *f->getAtoms()) {
    TrajEl* e = getElt(lit.second->getId());
    bool isTrue = e != nullptr && e->label == "true";
    bool holds = lit.first ? isTrue : !isTrue;
    if (conjunction && !holds) return false;
    if (!conjunction && holds) return true;
  }
  return conjunction;
}

void State::computePrevTransProb() {
  prevTransProb = 1.0;
  for (const auto& entry : *elts)
    if (entry.second->prevTrans != nullptr) prevTransProb *= entry.second->prevTrans->proba;
}

Trajectory::Trajectory(cstr_hash_map<Atom*>* atoms)
    : states(new __gnu_cxx::hash_map<int, State*>()),
      currentTime(0),
      firstTime(0),
      rank(0.0),
      cover(0.0),
      proba(0.0),
      count(0) {
  ++traj_created;
  (*states)[0] = new State(atoms);
}

// Copies the steps below n in full, so the two trajectories share no State. With n = 3, steps 0, 1
// and 2 are copied and currentTime becomes 2. Rank, cover and probability are taken over from t as
// they stand, not recomputed for the shorter range.
Trajectory::Trajectory(Trajectory* t, int n)
    : states(new __gnu_cxx::hash_map<int, State*>()),
      currentTime(n - 1),
      firstTime(t->firstTime),
      rank(t->rank),
      cover(t->cover),
      proba(t->proba),
      count(n - 1) {
  ++traj_created;
  for (const auto& entry : *t->states)
    if (entry.first < n && entry.second != nullptr)
      (*states)[entry.first] = new State(entry.second, true);
}

Trajectory::~Trajectory() {
  for (auto& entry : *states) {
    if (entry.second != nullptr) {
      // The State destructor leaves its elements alone, so they must be released first. Any State
      // obtained through getState dies with the trajectory.
      entry.second->clear();
      delete entry.second;
    }
    entry.second = nullptr;
  }
  delete states;
  states = nullptr;
  ++traj_del;
}

State* Trajectory::getState(int t) const {
  auto it = states->find(t);
  return it == states->end() ? nullptr : it->second;
}

TrajEl* Trajectory::getElt(const char* id) const {
  return getElt(id, getCurrentTime(), 0);
}

// Searches backwards from step t + d and returns the nearest match, skipping steps without a
// state. With t = 3 and d = -1 it tries 2, 1, 0; with t = 0 and d = -1 it tries nothing and
// returns null.
TrajEl* Trajectory::getElt(const char* id, int t, int d) const {
  for (int k = t + d; k >= 0; --k) {
    State* s = getState(k);
    TrajEl* e = s != nullptr ? s->getElt(id) : nullptr;
    if (e != nullptr) return e;
  }
  return nullptr;
}

// The rank is the number of elements whose incoming transition has type "Fail"; two such elements
// give 2.0.
double Trajectory::getStateRank(State* s) const {
  double r = 0.0;
  for (const auto& entry : *s->elts) {
    Transition* t = entry.second->prevTrans;
    if (t != nullptr && t->type == "Fail") r += 1.0;
  }
  return r;
}

// Brings the component's atoms into s from the steps before t, skipping atoms that have no earlier
// element. The state is passed in rather than looked up at t, so it can be a branch copy the
// trajectory does not hold. Each call adds stateWeight to idleCount, so call it once per component
// and state.
void Trajectory::addComp(Comp* c, State* s, int t, bool idleCheck, bool obsFlag) {
  std::vector<std::pair<TrajEl*, TrajEl*> > added;  // (earlier element, its copy in s)
  for (const auto& entry : *c->atoms) {
    TrajEl* earlier = getElt(entry.first, t, -1);
    if (earlier == nullptr) continue;
    bool observable = earlier->getVarType() == "Observable";
    TrajEl* copy = s->addElt(earlier, obsFlag && observable);
    // The copied transition led into the earlier step. Left in place, an old "Fail" would count
    // again in this state's rank.
    copy->prevTrans = nullptr;
    // Only the mode that currently holds gets its idle transition. Its guard is not evaluated
    // here, unlike in the State built from atoms.
    if (idleCheck && copy->getVarType() == "Mode" && copy->label == "true" &&
        copy->atom->idle_trans != nullptr) {
      copy->prevTrans = copy->atom->idle_trans;
      copy->addToNextTrans(copy->atom->idle_trans);
    }
    added.push_back(std::make_pair(earlier, copy));
  }
  // Runs after all the copies are in s, so that dependents within the component are found whatever
  // their order.
  for (const auto& pair : added)
    for (TrajEl* d : *pair.first->dependents) {
      TrajEl* dc = d != nullptr ? s->getElt(d->getId()) : nullptr;
      if (dc != nullptr) pair.second->dependents->push_back(dc);
    }
  s->comps->insert(std::make_pair(c->getName(), c));
  s->idleCount += c->stateWeight;
}

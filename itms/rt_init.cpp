// One-time run-time set-up of the reasoner: transitions numbered over all
// components with their weights, guard probabilities and commanded flags,
// the registry's atom map rebuilt from the clauses, component and atom cross
// references, dead ends, compiled probabilities and the initial labels.
// Also the reasoner's small map and membership helpers.
#include <iostream>

#include "Atom.h"
#include "Clause.h"
#include "CommandVar.h"
#include "Comp.h"
#include "State.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Transition.h"
#include "itms.h"

// Both pointers start null because rtInit and the destructor delete them without first checking
// that they were filled.
itms::itms() : mdlChk(), stateVars(nullptr), itmsMode(false), piTable(nullptr) {}

// The variables belong to their components; only the list goes.
itms::~itms() {
  delete stateVars;
  stateVars = nullptr;
  delete piTable;
  piTable = nullptr;
}

// The order matters: the first pass fills stateVars, which loadAtoms reads for the internal
// clauses, and initialize walks the active_atoms map that loadAtoms returns.
void itms::rtInit() {
  delete stateVars;
  stateVars = new std::vector<StateVar*>();
  // One counter runs through all components, so transition ids never restart: if the first
  // component has three transitions they get 0 to 2, and the next component starts at 3.
  int counter = 0;
  for (const auto& entry : *active_comps) {
    Comp* comp = entry.second;
    if (comp->getStateVariables() != nullptr)
      stateVars->insert(stateVars->end(), comp->getStateVariables()->begin(),
                        comp->getStateVariables()->end());
    idTransitions(comp, counter);
  }

  // The old map is kept until its replacement is built and then freed. Only the map goes; the
  // atoms it pointed to are still used through the clauses and variables.
  cstr_hash_map<Atom*>* previous = active_atoms;
  active_atoms = loadAtoms(cls);
  delete previous;

  for (const auto& entry : *active_comps) {
    Comp* comp = entry.second;
    // The map is created once and then emptied and refilled, so a repeated set-up leaves no stale
    // entries. A component without variables ends with an empty map, not a null one.
    if (comp->atoms == nullptr) comp->atoms = new cstr_hash_map<Atom*>();
    comp->atoms->clear();
    if (comp->getStateVariables() == nullptr) continue;
    for (StateVar* v : *comp->getStateVariables())
      for (Atom* a : *v->getAtomLinks()) {
        (*comp->atoms)[a->getId()] = a;
        (*a->comps)[comp->getName()] = comp;
        deadEndAtom(a);
      }
  }
  initialize();
}

namespace {

bool guardHasCommand(Transition* t) {
  if (t->pre == nullptr) return false;
  SignedAtoms* literals = t->pre->getAllSignedAtoms();
  bool found = false;
  for (const auto& lit : *literals)
    if (lit.second->getVarType() == "Command") {
      found = true;
      break;
    }
  // The literal list is freed here, which is why the loop breaks on a match and does not return
  // from inside.
  delete literals;
  return found;
}

}  // namespace

// A transition without a source mode atom has no guard count and a guard
// probability of 0, and so has one whose mode variable counted no guard.
void itms::idTransitions(Comp* comp, int& counter) {
  std::vector<Transition*>* transitions = comp->getCompTransitions();
  if (transitions == nullptr) return;
  unsigned int count = transitions->size();
  for (Transition* t : *transitions) {
    t->trans_id = counter;
    t->showTransition();
    (*active_trans)[counter] = t;
    // Each transition gets an equal share of its own probability: proba 0.5 in a component of four
    // transitions gives a weight of 0.125. The loop body runs only when count is at least 1, so
    // the division is defined.
    t->weight = t->proba / count;
    std::cout << "weight : " << t->weight << "\n";
    ++counter;
    // Idle and Fail transitions whose guard names no command count as uncommanded, and are added
    // to the references of every atom of the component's input commands. For other transitions the
    // commanded flag is left as it was.
    if ((t->idle || t->type == "Fail") && !guardHasCommand(t)) {
      t->commanded = false;
      if (comp->cmd_in != nullptr)
        for (CommandVar* cmd : *comp->cmd_in)
          for (Atom* a : *cmd->getAtomLinks()) {
            a->addRefTransPre(t);
            std::cout << "adding idle trans reference :\n" << a->getId() << "\n";
            t->showTransition();
          }
    }
  }

  // This call stands between the two passes on purpose: the whole component is numbered before it,
  // and guard_count is first read after it.
  comp->getTransitionsGuards();

  for (Transition* t : *transitions) {
    if (t->from != nullptr)
      std::cout << "guards number of " << t->from->getId() << " : "
                << static_cast<unsigned int>(t->from->guard_count) << "\n";
    if (t->modeVar != nullptr)
      std::cout << "guards number of " << t->modeVar->getName() << " : " << t->modeVar->guard_count
                << "\n";
    // The probability is spread over the guards counted on the mode variable: proba 0.6 with 3
    // guards gives 0.2. The test for 0 keeps the division defined.
    if (t->modeVar != nullptr && t->modeVar->guard_count != 0)
      t->guardProba = t->proba / static_cast<double>(t->modeVar->guard_count);
    else
      t->guardProba = 0.0;
    std::cout << "guard proba : " << t->guardProba << "\n";
  }
}

// Returns a new map that the caller must delete. The first atom met under an id wins and later
// ones with that id are ignored, so the given clauses take precedence over the variables' internal
// clauses.
cstr_hash_map<Atom*>* itms::loadAtoms(std::vector<Clause*>* clauses) {
  auto* atoms = new cstr_hash_map<Atom*>();
  auto enter = [atoms](Clause* c) {
    if (c == nullptr) return;
    for (const auto& lit : *c->literals)
      if (atoms->find(lit.second->getId()) == atoms->end())
        atoms->insert(std::make_pair(lit.second->getId(), lit.second));
  };
  if (clauses != nullptr)
    for (Clause* c : *clauses) enter(c);
  if (stateVars != nullptr)
    for (StateVar* v : *stateVars)
      for (Clause* c : *v->internal_clauses) enter(c);
  return atoms;
}

// An atom stays live if at least one Nominal, non-idle transition lists it as a precondition. The
// idle and Fail references added by idTransitions therefore never prevent a dead end. The flag is
// only raised here, not cleared.
void itms::deadEndAtom(Atom* a) {
  for (Transition* t : *a->getRefTransPre())
    if (t->type == "Nominal" && !t->idle) return;
  a->dead_end = true;
}

void itms::initialize() {
  for (const auto& entry : *active_atoms) {
    Atom* a = entry.second;
    // This comes before the truth test so that atoms that do not hold initially get their compiled
    // probability too.
    compileTransitionsProb(a);
    if (!a->evalAtom()) continue;
    a->set();
    for (Atom* sibling : *a->getStateVar()->getAtomLinks())
      if (sibling != a) sibling->setLabel("false");
    a->propagation_number = 1;
  }
}

// Takes the plain mean of proba over the transitions that lead to the atom: 0.2 and 0.4 give 0.3.
void itms::compileTransitionsProb(Atom* a) {
  double sum = 0.0;
  int count = 0;
  for (Transition* t : *a->getRefTransPost()) {
    sum += t->proba;
    ++count;
  }
  // With no such transition compiled_prob keeps its former value, and 0/0 is avoided.
  if (count == 0) return;
  a->compiled_prob = sum / count;
  std::cout << "compiled probability : " << a->getId() << " -- " << a->compiled_prob << "\n";
}

namespace {

// The map serves as a set: only its keys matter, and an id met twice is stored once. A null list
// adds nothing.
void collectIds(std::vector<Clause*>* clauses, cstr_hash_map<bool>* ids) {
  if (clauses == nullptr) return;
  for (Clause* c : *clauses)
    for (const auto& lit : *c->literals) ids->insert(std::make_pair(lit.second->getId(), true));
}

}  // namespace

// True means that the two lists share no atom id. Clauses over {p, q} and {q, r} give false
// because of q; an empty or null list gives true.
bool itms::intersectClauses(std::vector<Clause*>* a, std::vector<Clause*>* b) {
  cstr_hash_map<bool> idsA, idsB;
  collectIds(a, &idsA);
  collectIds(b, &idsB);
  for (const auto& entry : idsA)
    if (idsB.find(entry.first) != idsB.end()) return false;
  return true;
}

// True only when the clauses of a are disjoint from those of each atom in the list; the first
// overlap ends the search.
bool itms::intersectClauses(Atom* a, std::vector<Atom*>* list) {
  if (list == nullptr) return true;
  for (Atom* b : *list)
    if (!intersectClauses(a->clauses, b->clauses)) return false;
  return true;
}

// An element of m that s lacks has no counterpart to carry over.
cstr_hash_map<TrajEl*>* itms::copyState(cstr_hash_map<TrajEl*>* m, State* s) {
  // The caller owns the new map but not its elements: they are the ones held by s under the same
  // ids, not duplicates of those in m.
  auto* copy = new cstr_hash_map<TrajEl*>();
  if (m == nullptr) return copy;
  for (const auto& entry : *m) {
    TrajEl* e = s->getElt(entry.second->getId());
    if (e != nullptr) copy->insert(std::make_pair(e->getId(), e));
  }
  return copy;
}

// Gives one entry per variable name, however many elements refer to it; elements without a
// variable are skipped. The caller deletes the map, not the variables.
cstr_hash_map<StateVar*>* itms::getStateVars(std::vector<TrajEl*>* elts) {
  auto* vars = new cstr_hash_map<StateVar*>();
  if (elts == nullptr) return vars;
  for (TrajEl* e : *elts) {
    StateVar* v = e->getStateVar();
    if (v != nullptr && vars->find(v->getCharName()) == vars->end())
      vars->insert(std::make_pair(v->getCharName(), v));
  }
  return vars;
}

namespace {

template <class T>
bool holds(const T& x, const std::vector<T>* v) {
  if (v == nullptr) return false;
  for (const T& y : *v)
    if (y == x) return true;
  return false;
}

}  // namespace

bool itms::inVector(Atom* a, std::vector<Atom*>* v) { return holds(a, v); }

// Compares text through eqstr instead of addresses, as holds would do for pointers, so equal
// strings in different buffers match. Null strings are filtered out first and never match.
bool itms::inVector(const char* s, std::vector<const char*>* v) {
  if (v == nullptr || s == nullptr) return false;
  for (const char* x : *v)
    if (x != nullptr && eqstr()(x, s)) return true;
  return false;
}

bool itms::inVector(TrajEl* e, std::vector<TrajEl*>* v) { return holds(e, v); }

bool itms::inVector(Transition* t, std::vector<Transition*>* v) { return holds(t, v); }

bool itms::inVectorStateVar(StateVar* v, std::vector<StateVar*>* list) { return holds(v, list); }

bool itms::inVectorClause(Clause* c, std::vector<Clause*>* list) { return holds(c, list); }

// Scans the values and ignores the keys, so the atom is found under whichever key it is stored.
bool itms::inMultimap(Atom* a, SignedAtoms* m) {
  if (m == nullptr) return false;
  for (const auto& lit : *m)
    if (lit.second == a) return true;
  return false;
}

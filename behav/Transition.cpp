// Transitions: construction and the back references between a transition
// and the atoms of its guard and targets, in both directions. The first
// positive "Mode" literal of the guard fixes the mode variable and the source
// atom; later literals only add references.
#include "Transition.h"

#include <iostream>
#include <sstream>

#include "Atom.h"
#include "Formula.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "purge.h"

// Links a transition to the atoms of its guard and targets, and renders it as text. Both full
// constructors end in finishConstruction, which walks the guard before the targets, because a
// target is recognised as the destination mode only by comparison with the mode variable the guard
// has fixed. The printing methods share one kept text, remade when the values it was built from no
// longer match.
Transition::Transition(StateFormula* p, StateFormula* q, std::string t)
    : Transition(p, q, std::move(t), 0.0, 0.0, false) {}

Transition::Transition(StateFormula* p, StateFormula* q, std::string t, double pr)
    : Transition(p, q, std::move(t), pr, 0.0, false) {}

Transition::Transition(StateFormula* p, StateFormula* q, std::string t, double pr, bool isIdle)
    : Transition(p, q, std::move(t), pr, 0.0, isIdle) {}

// The shorter forms delegate here with 0.0 for a missing probability. A single target formula
// gives duration 1.
Transition::Transition(StateFormula* p, StateFormula* q, std::string t, double pr, double second,
                       bool isIdle)
    : trans_id(0),
      type(std::move(t)),
      modeVar(nullptr),
      from(nullptr),
      to(nullptr),
      proba(pr),
      weight(0.0),
      guardProba(0.0),
      secondProba(second),
      pre(p),
      post(q),
      duration(1),
      posts(nullptr),
      formulas(new std::vector<Formula*>()),
      idle(isIdle),
      commanded(true),
      mf(nullptr) {
  finishConstruction();
}

Transition::Transition(StateFormula* p, __gnu_cxx::hash_map<int, StateFormula*>* numbered,
                       std::string t, double pr)
    : trans_id(0),
      type(std::move(t)),
      modeVar(nullptr),
      from(nullptr),
      to(nullptr),
      proba(pr),
      weight(0.0),
      guardProba(0.0),
      secondProba(0.0),
      pre(p),
      post(nullptr),
      duration(numbered != nullptr ? static_cast<int>(numbered->size()) : 0),
      posts(numbered),
      formulas(new std::vector<Formula*>()),
      idle(false),
      commanded(true),
      mf(nullptr) {
  finishConstruction();
}

void Transition::finishConstruction() {
  addRefToAtoms();
  // Ids start at 0 and must be made distinct before the transition enters maps keyed by trans_id,
  // such as those of TrajEl, or one entry would overwrite another.
  trans_id = 0;
  weight = 0.0;
  commanded = true;
  mf = nullptr;
}

Transition::~Transition() {
  // Guard and target formulas are deleted here, so two transitions must not share one.
  delete pre;
  pre = nullptr;
  delete post;
  post = nullptr;
  purge(*formulas);
  delete formulas;
  formulas = nullptr;
  delete mf;
  mf = nullptr;
}

void Transition::addRefToAtoms() {
  if (pre != nullptr) {
    // The list is the caller's to delete; the atoms in it are not.
    SignedAtoms* literals = pre->getAllSignedAtoms();
    for (const auto& lit : *literals) refAtomPre(lit.first, lit.second);
    delete literals;
  }
  if (post != nullptr) {
    std::vector<Atom*>* targets = post->getAllAtoms();
    for (Atom* a : *targets) refAtomPost(a);
    delete targets;
  }
  // These targets get the same references and marks as a single target, but "to" is left unset, so
  // showMove prints "?" for the destination.
  if (posts != nullptr) {
    for (const auto& entry : *posts) {
      if (entry.second == nullptr) continue;
      std::vector<Atom*>* targets = entry.second->getAllAtoms();
      for (Atom* a : *targets) {
        a->addRefTransPost(this);
        if (type == "Fail") a->fault = true;
        if (idle) a->idle_trans = this;
      }
      delete targets;
    }
  }
}

// A negative literal says the variable has any value but a's: the
// transition is referenced by every other atom of the variable.
void Transition::refAtomPre(bool sign, Atom* a) {
  if (sign) {
    a->addRefTransPre(this);
    if (modeVar == nullptr && a->getVarType() == "Mode") {
      modeVar = a->getStateVar();
      from = a;
    }
    return;
  }
  // For a variable with atoms a, b and c, "not a" adds references to b and c only, and leaves the
  // mode variable and source atom alone.
  StateVar* v = a->getStateVar();
  if (v == nullptr) return;
  for (Atom* other : *v->getAtomLinks())
    if (other != a) other->addRefTransPre(this);
}

void Transition::refAtomPost(Atom* a) {
  if (type == "Fail") a->fault = true;
  a->addRefTransPost(this);
  if (idle) a->idle_trans = this;
  // The null test keeps a target without a variable from matching an unset mode variable. If
  // several targets belong to the mode variable, the last one stays.
  if (a->getStateVar() != nullptr && a->getStateVar() == modeVar) to = a;
}

// A side without an atom (no source or no target mode atom) shows as "?".
void Transition::showMove() const {
  if (idle) return;
  std::cout << (from != nullptr ? from->getId() : "?") << " --------> "
            << (to != nullptr ? to->getId() : "?") << std::endl;
}

bool Transition::shownTextHolds() const {
  // Formulas are compared by number, not by content.
  return shownId_ == trans_id && shownProba_ == proba && shownIdle_ == idle && shownType_ == type &&
         shownFormulas_ == (formulas != nullptr ? formulas->size() : 0);
}

// The line is written into a string through std::cout itself (its flags
// and its tie to std::cerr hold as ever) and kept.
const std::string& Transition::shownText() const {
  if (!shownTextHolds()) {
    std::ostringstream text;
    // The formulas print themselves to std::cout, so its buffer is swapped to catch their output.
    std::streambuf* out = std::cout.rdbuf(text.rdbuf());
    std::cout << type << " (" << proba << ")";
    if (idle) std::cout << " (idle)";
    std::cout << " : ";
    if (pre != nullptr) pre->showStateFormula();
    std::cout << " =>O ";
    for (Formula* f : *formulas) {
      std::cout << " and (";
      f->showFormula();
      std::cout << ")";
    }
    // A single target formula takes precedence over numbered ones.
    if (post != nullptr) {
      std::cout << " and ";
      post->showStateFormula();
    } else if (posts != nullptr) {
      for (const auto& entry : *posts) {
        std::cout << "\n\t\t\t\t\t" << entry.first << " : ";
        if (entry.second != nullptr) entry.second->showStateFormula();
      }
    }
    std::cout << " -- " << trans_id << "\n";
    // The buffer must be put back before the local stream ends, or std::cout would go on writing
    // into a destroyed one.
    std::cout.rdbuf(out);
    shownText_ = text.str();
    // These values must stay in step with the test in shownTextHolds: a value added to one belongs
    // in the other.
    shownId_ = trans_id;
    shownProba_ = proba;
    shownIdle_ = idle;
    shownType_ = type;
    shownFormulas_ = formulas != nullptr ? formulas->size() : 0;
  }
  return shownText_;
}

void Transition::showTransition() const {
  const std::string& text = shownText();
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cout.flush();
}

// Nothing is written or flushed here, so a caller can gather many transitions and write them at
// once.
void Transition::appendShown(std::string& text) const { text += shownText(); }

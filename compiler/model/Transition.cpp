// Transitions: construction and the links between a transition and the
// atoms of its formulas. The first positive "Mode" literal of the guard fixes
// the mode variable and the source; a fault mark on an atom is never cleared;
// a transition without a mode variable never takes a target.
#include "Transition.h"

#include "Atom.h"
#include "Formula.h"
#include "MapFunc.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "purge.h"

Transition::Transition(StateFormula* p, StateFormula* q, std::string t, double pr, double pr2,
                       bool isIdle)
    : id(0),
      type(std::move(t)),
      modeVar(nullptr),
      source(nullptr),
      target(nullptr),
      proba(pr),
      weight(0.0),
      guardProba(0.0),
      proba2(pr2),
      pre(p),
      post(q),
      postCount(1),
      posts(nullptr),
      formulas(new std::vector<Formula*>()),
      idle(isIdle),
      commanded(true),
      mf(nullptr),
      genNum(-1) {
  addRefToAtoms();
}

Transition::~Transition() {
  delete pre;
  pre = nullptr;
  delete post;
  post = nullptr;
  purge(*formulas);
  delete formulas;
  delete mf;
}

void Transition::addRefToAtoms() {
  const bool fails = type == "Fail";
  if (pre != nullptr) {
    SignedAtoms* literals = pre->getAllSignedAtoms();
    for (const auto& lit : *literals) {
      Atom* a = lit.second;
      if (!lit.first) {
        // v != a: every other value of v may enable the transition.
        StateVar* v = a->getStateVar();
        if (v == nullptr) continue;
        for (Atom* other : *v->getAtomLinks())
          if (other != a) other->addRefTransPre(this);
        continue;
      }
      a->addRefTransPre(this);
      if (modeVar == nullptr && a->getVarType() == "Mode") {
        modeVar = a->getStateVar();
        source = a;
      }
    }
    delete literals;
  }
  if (post != nullptr) {
    std::vector<Atom*>* atoms = post->getAllAtoms();
    for (Atom* a : *atoms) {
      a->addRefTransPost(this);
      if (!a->fault) a->fault = fails;
      if (idle) a->idle_trans = this;
      if (modeVar != nullptr && a->getStateVar() == modeVar) target = a;
    }
    delete atoms;
  }
}

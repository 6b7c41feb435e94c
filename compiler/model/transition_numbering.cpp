// Transition numbering: ids run from 0 over the whole model, component after
// component; a transition's weight is its probability shared among its
// component's transitions, its guard probability its probability shared
// among its mode variable's guards (0 when it has none to share).
#include <iostream>

#include "Atom.h"
#include "CommandVar.h"
#include "Comp.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"
#include "itms.h"

namespace {

bool guardNamesCommand(Transition* t) {
  if (t->pre == nullptr) return false;
  SignedAtoms* literals = t->pre->getAllSignedAtoms();
  bool found = false;
  for (const auto& lit : *literals)
    if (lit.second->getVarType() == "Command") {
      found = true;
      break;
    }
  delete literals;
  return found;
}

}  // namespace

void itms::idTransitions(Comp* c, int& counter) {
  std::vector<Transition*>& transitions = *c->getCompTransitions();
  const double count = static_cast<double>(transitions.size());
  for (Transition* t : transitions) {
    t->setID(counter);
    t->showTransition();
    (*active_trans)[counter] = t;
    t->weight = t->proba / count;
    std::cout << "weight : " << t->weight << "\n";
    ++counter;
    // An idle or fault transition that no command guards may fire whatever
    // command the component receives: every command atom refers to it.
    if ((t->idle || t->getType() == "Fail") && !guardNamesCommand(t)) {
      t->commanded = false;
      if (c->cmd_in != nullptr)
        for (CommandVar* cmd : *c->cmd_in)
          for (Atom* a : *cmd->getAtomLinks()) {
            a->addRefTransPre(t);
            std::cout << "adding idle trans reference :\n" << a->getId() << "\n";
            t->showTransition();
          }
    }
  }

  c->getTransitionsGuards();

  for (Transition* t : transitions) {
    if (t->source != nullptr)
      std::cout << "guards number of " << t->source->getId() << " : " << t->source->guard_count
                << "\n";
    if (t->modeVar != nullptr)
      std::cout << "guards number of " << t->modeVar->getName() << " : "
                << t->modeVar->guard_count << "\n";
    const bool counted = t->modeVar != nullptr && t->modeVar->guard_count != 0;
    t->guardProba = counted ? t->proba / t->modeVar->guard_count : 0.0;
    std::cout << "guard proba : " << t->guardProba << "\n";
  }
}

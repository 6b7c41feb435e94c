// Components: construction, their lists of variables, formulas and
// transitions, and release. A component owns its variables, constraint
// formulas and transitions; atoms, clauses, records and other components
// it only points to.
#include "Comp.h"

#include "CommandVar.h"
#include "CondVar.h"
#include "DependentVar.h"
#include "Formula.h"
#include "ModeVar.h"
#include "ObsVar.h"
#include "StateVar.h"
#include "Transition.h"
#include "purge.h"

Comp::Comp()
    : cmd_in(nullptr),
      cmd_out(nullptr),
      state_variables(nullptr),
      constraints(nullptr),
      external_clauses(nullptr),
      variables(nullptr),
      influences(nullptr),
      transitions(nullptr),
      imported_comps(nullptr),
      atoms(nullptr),
      nominal_cover(0.0) {}

Comp::Comp(std::string n)
    : name(std::move(n)),
      cmd_in(nullptr),
      cmd_out(nullptr),
      state_variables(new std::vector<StateVar*>()),
      constraints(new std::vector<Formula*>()),
      external_clauses(nullptr),
      variables(new std::vector<s_Variable*>()),
      influences(new std::vector<s_Influence*>()),
      transitions(new std::vector<Transition*>()),
      imported_comps(new std::vector<Comp*>()),
      atoms(new cstr_hash_map<Atom*>()),
      nominal_cover(0.0) {}

namespace {

// The variable classes have no virtual destructor, so a variable is deleted
// as the class its kind string names; its own members are freed with it.
void deleteStateVar(StateVar* v) {
  if (v == nullptr) return;
  const std::string& kind = v->type;
  if (kind == "Mode")
    delete static_cast<ModeVar*>(v);
  else if (kind == "Cond")
    delete static_cast<CondVar*>(v);
  else if (kind == "Command")
    delete static_cast<CommandVar*>(v);
  else if (kind == "Dependent")
    delete static_cast<DependentVar*>(v);
  else if (kind == "Observable")
    delete static_cast<ObsVar*>(v);
  else
    delete v;
}

}  // namespace

Comp::~Comp() {
  if (state_variables != nullptr) {
    for (StateVar*& v : *state_variables) {
      deleteStateVar(v);
      v = nullptr;
    }
    delete state_variables;
  }
  if (constraints != nullptr) {
    purge(*constraints);
    delete constraints;
  }
  if (transitions != nullptr) {
    purge(*transitions);
    delete transitions;
  }
  delete atoms;
  delete influences;
  delete variables;
  delete imported_comps;
}

void Comp::addStateVar(StateVar* v) {
  v->setComp(this);
  state_variables->push_back(v);
}

StateVar* Comp::getStateVariable(std::string n) const {
  for (StateVar* v : *state_variables)
    if (v->name == n) return v;
  return nullptr;
}

std::vector<Atom*>* Comp::getAllAtoms() const {
  auto* all = new std::vector<Atom*>();
  for (StateVar* v : *state_variables)
    all->insert(all->end(), v->atom_links->begin(), v->atom_links->end());
  return all;
}

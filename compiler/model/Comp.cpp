// Component instances: construction, release, variable registration and the
// look-ups of the binding's name pairs. Every container a Comp reads is
// either made here or null until a pass makes it; nothing is left unset.
#include "Comp.h"

#include "CommandVar.h"
#include "CondVar.h"
#include "DependentVar.h"
#include "Formula.h"
#include "ModeVar.h"
#include "Transition.h"
#include "purge.h"

Comp::Comp(std::string n)
    : name(std::move(n)),
      stateWeight(0),
      cmd_in(nullptr),
      sharedNames(nullptr),
      stateVariables(new std::vector<StateVar*>()),
      constraints(new std::vector<Formula*>()),
      clauses(nullptr),
      variables(new std::vector<s_variable*>()),
      influences(new std::vector<s_influence*>()),
      transitions(new std::vector<Transition*>()),
      imported_comps(nullptr),
      argPairs(nullptr),
      atoms(new cstr_hash_map<Atom*>()),
      nominalCover(0.0),
      behaviourParsed(false),
      generated(false),
      hasCmdInput(false),
      inflRules(nullptr),
      gVars(nullptr),
      initVars(nullptr),
      globalCstrs(nullptr),
      condCstrs(nullptr),
      condCount(0),
      clauseFileCount(0) {}

namespace {

// StateVar has no virtual destructor: a variable is deleted as the class
// that its kind string stands for.
void deleteStateVar(StateVar* v) {
  const std::string& kind = v->type;
  if (kind == "Mode")
    delete static_cast<ModeVar*>(v);
  else if (kind == "Cond")
    delete static_cast<CondVar*>(v);
  else if (kind == "Dependent")
    delete static_cast<DependentVar*>(v);
  else if (kind == "Observable")
    delete static_cast<ObsVar*>(v);
  else if (kind == "Command")
    delete static_cast<CommandVar*>(v);
  else
    delete v;
}

}  // namespace

Comp::~Comp() {
  for (StateVar* v : *stateVariables) deleteStateVar(v);
  delete stateVariables;
  purge(*constraints);
  delete constraints;
  purge(*transitions);
  delete transitions;
  delete atoms;
  delete influences;
  delete variables;
  delete argPairs;
  delete imported_comps;
  delete cmd_in;
  delete sharedNames;
  delete clauses;
}

void Comp::addStateVar(StateVar* v) {
  v->setComp(this);
  stateVariables->push_back(v);
}

StateVar* Comp::getStateVariable(const std::string& n) const {
  for (StateVar* v : *stateVariables)
    if (v->name == n) return v;
  return nullptr;
}

std::string Comp::findCorresDef(const std::string& actual) const {
  if (argPairs == nullptr) return "";
  for (const ArgPair& p : *argPairs)
    if (p.second == actual) return p.first;
  return "";
}

std::string Comp::findCorresName(const std::string& formal) const {
  if (argPairs == nullptr) return "";
  for (const ArgPair& p : *argPairs)
    if (p.first == formal) return p.second;
  return "";
}

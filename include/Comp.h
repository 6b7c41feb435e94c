// A component instance of the application: its discrete variables,
// constraint formulas, transitions, continuous variables and influences, the
// components it uses and its atom map. Generated component classes derive
// from it; fields are public because generated code writes them by name.
#pragma once

#include <string>
#include <vector>

#include "cstr_hash_map.h"

class Atom;
class Clause;
class CommandVar;
class Formula;
class StateVar;
class Transition;
struct s_Influence;
struct s_Variable;

class Comp {
 public:
  std::string type;                          // component type name, set by the start-up code
  std::string name;                          // instance name: registry key and prefix of ids
  std::vector<CommandVar*>* cmd_in;          // commands received; not owned, may be null
  std::vector<CommandVar*>* cmd_out;         // commands offered; not owned, may be null
  std::vector<StateVar*>* state_variables;   // owned with its elements
  std::vector<Formula*>* constraints;        // owned with its elements
  std::vector<Clause*>* external_clauses;    // not owned; the clauses belong to the registry
  std::vector<s_Variable*>* variables;       // vector owned, records not
  std::vector<s_Influence*>* influences;     // vector owned, records not
  std::vector<Transition*>* transitions;     // owned with its elements; numbering follows this order
  std::vector<Comp*>* imported_comps;        // vector owned, components not
  cstr_hash_map<Atom*>* atoms;               // map owned, atoms not
  double nominal_cover;                      // mean probability of the "Nominal" transitions
  std::string var_name;                      // instance variable name in the application file

  Comp();
  explicit Comp(std::string name);
  // Deletes every variable as the class its kind string names ("Mode",
  // "Cond", "Command", ...): a variable must be an object of that class.
  ~Comp();
  Comp(const Comp&) = delete;
  Comp& operator=(const Comp&) = delete;

  void addStateVar(StateVar* v);
  std::vector<StateVar*>* getStateVariables() const { return state_variables; }
  void setStateVariables(std::vector<StateVar*>* v) { state_variables = v; }
  StateVar* getStateVariable(std::string name) const;
  void addVariable(s_Variable* v) { variables->push_back(v); }
  void addInfluence(s_Influence* i) { influences->push_back(i); }
  void addTransitionToC(Transition* t) { transitions->push_back(t); }
  std::vector<Transition*>* getCompTransitions() const { return transitions; }
  void setCompTransitions(std::vector<Transition*>* t) { transitions = t; }
  void addFormulaToCS(Formula* f) { constraints->push_back(f); }
  std::vector<Formula*>* getConstraints() const { return constraints; }
  void setConstraints(std::vector<Formula*>* c) { constraints = c; }
  std::vector<Atom*>* getAllAtoms() const;
  const char* getName() const { return name.c_str(); }
  void setName(std::string n) { name = std::move(n); }
  void computeNominalCover();
  void getTransitionsGuards();
  void showComp() const;
};

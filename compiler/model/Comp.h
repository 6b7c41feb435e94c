// The compiler's component instance: its discrete variables, constraint
// formulas, transitions and continuous part as the definition passes build
// them. Same class name as the runtime's component, another layout; the two
// never meet in one program. A Comp owns its variables, formulas and
// transitions; the registry owns it, its atoms and the imported components.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cstr_hash_map.h"

class Atom;
class Clause;
class CommandVar;
class Formula;
class StateVar;
class Transition;
struct s_variable;
struct s_influence;
struct s_listveskInfl;
struct s_listveskGVar;
struct s_listveskInitVar;
struct s_listveskExpr;

// (formal name in the definition, variable name of the bound instance), or
// ("cmpin", variable name of the command source).
typedef std::pair<std::string, std::string> ArgPair;

class Comp {
 public:
  std::string type;                               // the .def type of the instance
  std::string name;                               // display name: the registry key
  int stateWeight;                                // added to a scratch State's counter
  std::vector<CommandVar*>* cmd_in;               // command inputs; null until a pass makes it
  std::vector<std::string>* sharedNames;          // names of a shared command input; may be null
  std::vector<StateVar*>* stateVariables;         // every kind, declaration order; owned
  std::vector<Formula*>* constraints;             // owned
  std::vector<Clause*>* clauses;                  // made by clause compilation; null before
  std::vector<s_variable*>* variables;            // vector owned, records not
  std::vector<s_influence*>* influences;          // vector owned, records not
  std::vector<Transition*>* transitions;          // definition order; owned
  std::vector<Comp*>* imported_comps;             // binding order; null until the first binding
  std::vector<ArgPair>* argPairs;                 // null until the first binding
  cstr_hash_map<Atom*>* atoms;                    // map owned, atoms not (the registry owns them)
  double nominalCover;                            // mean probability of "Nominal" transitions
  std::string var_name;                           // instance variable name of the .mdl file
  bool behaviourParsed;
  bool generated;
  bool hasCmdInput;
  s_listveskInfl* inflRules;
  s_listveskGVar* gVars;
  s_listveskInitVar* initVars;
  s_listveskExpr* globalCstrs;
  s_listveskExpr* condCstrs;
  long condCount;                                 // conditions numbered by the variables pass
  int clauseFileCount;                            // clauses in the current clause file

  explicit Comp(std::string name);
  // Deletes each variable as the class its kind string names, so a variable
  // must be an object of that class ("Mode" a ModeVar, "Cond" a CondVar...).
  ~Comp();
  Comp(const Comp&) = delete;
  Comp& operator=(const Comp&) = delete;

  void addStateVar(StateVar* v);
  void addVariable(s_variable* v) { variables->push_back(v); }
  void addInfluence(s_influence* i) { influences->push_back(i); }
  void addFormulaToCS(Formula* f) { constraints->push_back(f); }
  void addTransitionToC(Transition* t) { transitions->push_back(t); }

  void setName(std::string n) { name = std::move(n); }
  const char* getName() const { return name.c_str(); }
  const char* getVarName() const { return var_name.c_str(); }
  StateVar* getStateVariable(const std::string& n) const;
  std::vector<StateVar*>* getStateVariables() const { return stateVariables; }
  std::vector<Transition*>* getCompTransitions() const { return transitions; }

  // The formal name of the first pair whose actual name is actual, and the
  // other way round; "" when nothing matches.
  std::string findCorresDef(const std::string& actual) const;
  std::string findCorresName(const std::string& formal) const;

  void computeNominalCover();
  void getTransitionsGuards();
  void showComp() const;
};

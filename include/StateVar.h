// Finite-domain discrete variable of a component. Every kind (mode, condition,
// command, dependent, observable) shares this class; code dispatches on the
// kind string `type`, never on the class.
#pragma once

#include <set>
#include <string>
#include <vector>

class Atom;
class Clause;
class Comp;

class StateVar {
 public:
  std::set<std::string> values;        // the domain, in string order
  std::string type;                    // "Mode", "Cond", "Command", "Dependent", "Observable" or empty
  std::string name;                    // "<component name>.<variable>"
  std::string symb_name;               // identifier used by the code generator
  std::string* current_state;          // owned
  std::string default_value;           // "<name>=<value>" once a valid default is set
  Comp* comp_lk;                       // owning component, not owned
  std::vector<Atom*>* atom_links;      // vector owned, atoms not; index = creation order
  bool observed;
  std::string obs;
  std::vector<Clause*>* internal_clauses;  // vector owned, clauses not
  int guard_count;

  StateVar();
  explicit StateVar(std::string name);
  StateVar(std::string name, std::set<std::string> values);
  StateVar(std::string name, std::set<std::string> values, std::string def);
  StateVar(std::string name, std::set<std::string> values, std::string def, Comp* c);
  StateVar(std::string name, std::set<std::string> values, std::string def, Comp* c, bool observed);
  ~StateVar();
  StateVar(const StateVar&) = delete;
  StateVar& operator=(const StateVar&) = delete;

  void setValues(std::set<std::string> v) { values = std::move(v); }
  std::set<std::string> getValues() const { return values; }
  void addValue(std::string v) { values.insert(std::move(v)); }
  bool inValues(const std::string& v) const { return values.count(v) != 0; }
  void setDefault(std::string v);
  std::string getDefault() const { return default_value; }
  void setCurrentState(std::string v) { *current_state = std::move(v); }
  std::string getCurrentState() const { return *current_state; }
  void setName(std::string n) { name = std::move(n); }
  std::string getName() const { return name; }
  const char* getCharName() const { return name.c_str(); }
  void setSymbName(std::string n) { symb_name = std::move(n); }
  std::string getSymbName() const { return symb_name; }
  void setComp(Comp* c) { comp_lk = c; }
  Comp* getComp() const { return comp_lk; }
  const std::string& getType() const { return type; }
  std::vector<Atom*>* getAtomLinks() const { return atom_links; }
  int addAtomToLinks(Atom* a);
  bool matchObs() const;
  void showValues() const;
  void showCurrentState() const;
};

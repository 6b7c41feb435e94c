// State variables: construction, default value, observation check and
// listings. The current value is never checked against the domain.
#include "StateVar.h"

#include <iostream>

// The other constructors reach this one by delegation, so the string and the two lists are
// allocated once for each variable.
StateVar::StateVar()
    : current_state(new std::string()),
      comp_lk(nullptr),
      atom_links(new std::vector<Atom*>()),
      observed(false),
      internal_clauses(new std::vector<Clause*>()),
      guard_count(0) {}

StateVar::StateVar(std::string n) : StateVar() { name = std::move(n); }

StateVar::StateVar(std::string n, std::set<std::string> v) : StateVar() {
  name = std::move(n);
  values = std::move(v);
}

// The name must be in place before setDefault runs, since it becomes part of the default.
// setDefault gets a copy because def is read again afterwards.
StateVar::StateVar(std::string n, std::set<std::string> v, std::string def)
    : StateVar(std::move(n), std::move(v)) {
  setDefault(def);
  *current_state = def;  // kept even when the default was refused
}

StateVar::StateVar(std::string n, std::set<std::string> v, std::string def, Comp* c)
    : StateVar(std::move(n), std::move(v), std::move(def)) {
  comp_lk = c;
}

StateVar::StateVar(std::string n, std::set<std::string> v, std::string def, Comp* c, bool obsFlag)
    : StateVar(std::move(n), std::move(v), std::move(def), c) {
  observed = obsFlag;
}

// The atoms and clauses in the lists are not deleted here, only the lists.
StateVar::~StateVar() {
  delete internal_clauses;
  delete atom_links;
  delete current_state;
}

// The default is stored in the form of an atom id, not as a bare value: name "T.mode" with "off"
// gives "T.mode=off". A refused value leaves the former default.
void StateVar::setDefault(std::string v) {
  if (inValues(v))
    default_value = name + "=" + v;
  else
    std::cout << "StateVar --> Wrong default value";
}

int StateVar::addAtomToLinks(Atom* a) {
  atom_links->push_back(a);
  return static_cast<int>(atom_links->size()) - 1;
}

// Only an observed variable with a non-empty observation can fail to match.
bool StateVar::matchObs() const {
  if (observed && !obs.empty()) return *current_state == obs;
  return true;
}

void StateVar::showValues() const {
  std::cout << "\t\t" << name << "\n";
  std::cout << "\t\tType: " << type << "\n";
  std::cout << "\t\tValues: " << "\n";
  std::cout << "\t\t{ ";
  for (const auto& v : values) std::cout << v << "  ";
  std::cout << "}\n\n";
}

void StateVar::showCurrentState() const {
  std::cout << name << " --->\t\t " << *current_state << "\n";
}

// The proposition that one state variable has one of its values, with its
// three-valued label ("true", "false", "unknown") and the bookkeeping that the
// transitions, clauses and the reasoner fill in. The id keys every atom map.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "StateVar.h"
#include "cstr_hash_map.h"
#include "eqbool.h"
#include "eqstr.h"

class Clause;
class Comp;
class Transition;

class Atom {
 public:
  StateVar* var;                              // not owned; null when the value was outside the domain
  std::string value;
  std::string id;                             // "<component>.<variable>=<value>"
  int index;                                  // position in var's atom_links, -1 when unregistered
  bool fault;                                 // a "Fail" transition leads here
  std::vector<Transition*>* ref_trans_pre;    // transitions whose guard refers to the atom
  std::vector<Transition*>* ref_trans_post;   // transitions whose target holds the atom
  Clause* support;                            // not owned
  std::vector<Atom*>* dependents;             // atoms whose support clause holds this atom
  std::vector<Clause*>* clauses;              // clauses holding the atom, in registration order
  cstr_hash_map<Comp*>* comps;                // components holding the atom, keyed by name
  std::string label;
  int propagation_number;
  bool positive;                              // sign flag of the compiler's definition parser
  double compiled_prob;
  bool cond;                                  // a continuous condition refers to the atom
  Transition* idle_trans;                     // not owned
  int guard_count;
  cstr_hash_map<std::string>* symb_names;     // compiler only; null otherwise
  bool dead_end;
  int topo_number;

  Atom(StateVar* var, const std::string& value, const std::string& id);
  Atom(StateVar* var, const std::string& value, const std::string& id, const bool& flag);
  ~Atom();
  Atom(const Atom&) = delete;
  Atom& operator=(const Atom&) = delete;

  const char* getId() const { return id.c_str(); }
  const std::string& getValue() const { return value; }
  StateVar* getStateVar() const { return var; }
  // The variable's type; empty without a variable.
  const std::string& getVarType() const;
  Comp* getVarComp() const;
  std::string getLabel() const { return label; }
  void setLabel(const std::string& l) { label = l; }
  void setLabel(const std::string& l, const bool& propagate);
  void set();
  bool evalAtom() const;
  Atom* getAtomLink(const std::string& id) const;
  void addRefTransPre(Transition* t) { ref_trans_pre->push_back(t); }
  void addRefTransPost(Transition* t) { ref_trans_post->push_back(t); }
  std::vector<Transition*>* getRefTransPre() const { return ref_trans_pre; }
  std::vector<Transition*>* getRefTransPost() const { return ref_trans_post; }
  void incTopoNumber() { ++topo_number; }
  void decTopoNumber() { --topo_number; }
  int getTopoNumber() const { return topo_number; }
  void showAtom(bool verbose) const;

 private:
  void labelSiblingsFalse();
};

// A set of signed atoms; the meaning of the key (negated in a clause,
// positive in a state formula) belongs to the holder.
typedef std::multimap<bool, Atom*, eqbool> SignedAtoms;

// Atoms: registration with their variable, labels and listings. An atom whose
// value lies outside its variable's domain keeps no variable and no index, and
// every operation on it stays safe.
#include "Atom.h"

#include <iostream>

// The atom becomes usable in three linked steps: variable, value, then the index that
// addAtomToLinks returns, its position in the variable's atom_links. The third atom linked to a
// variable gets index 2. When refused, value stays empty and index stays -1.
Atom::Atom(StateVar* v, const std::string& val, const std::string& atomId)
    : var(nullptr),
      id(atomId),
      index(-1),
      fault(false),
      ref_trans_pre(new std::vector<Transition*>()),
      ref_trans_post(new std::vector<Transition*>()),
      support(nullptr),
      dependents(new std::vector<Atom*>()),
      clauses(new std::vector<Clause*>()),
      comps(new cstr_hash_map<Comp*>()),
      label("unknown"),
      propagation_number(0),
      positive(false),
      compiled_prob(0.0),
      cond(false),
      idle_trans(nullptr),
      guard_count(0),
      symb_names(nullptr),
      dead_end(false),
      topo_number(0) {
  if (v != nullptr && v->inValues(val)) {
    var = v;
    value = val;
    index = var->addAtomToLinks(this);
  } else {
    std::cout << "Atom --> Cannot create the atom : value not in the variable domain\n";
  }
}

Atom::Atom(StateVar* v, const std::string& val, const std::string& atomId, const bool& flag)
    : Atom(v, val, atomId) {
  positive = flag;
}

// Frees the containers the atom allocated, not the transitions, clauses, components or atoms they
// point to.
Atom::~Atom() {
  delete ref_trans_pre;
  delete ref_trans_post;
  delete dependents;
  delete clauses;
  delete comps;
  delete symb_names;
}

// The shared empty string is allocated once and kept, so the returned reference stays valid for
// atoms without a variable.
const std::string& Atom::getVarType() const {
  static const std::string* const none = new std::string();
  return var ? var->getType() : *none;
}

Comp* Atom::getVarComp() const { return var ? var->getComp() : nullptr; }

void Atom::labelSiblingsFalse() {
  if (var == nullptr) return;
  for (Atom* other : *var->atom_links)
    if (other != this) other->setLabel("false");
}

// Changes labels only, never the variable's state. Siblings receive "false", which is not passed
// on, so the spreading stops after one level.
void Atom::setLabel(const std::string& l, const bool& propagate) {
  label = l;
  if (propagate && l == "true") labelSiblingsFalse();
}

// Moves the variable to this value as well as labelling, so evalAtom holds afterwards. Without a
// variable only the label changes.
void Atom::set() {
  if (var != nullptr) var->setCurrentState(value);
  label = "true";
  labelSiblingsFalse();
}

bool Atom::evalAtom() const { return var != nullptr && var->getCurrentState() == value; }

// The search includes this atom itself, and the first match wins.
Atom* Atom::getAtomLink(const std::string& otherId) const {
  if (var == nullptr) return nullptr;
  for (Atom* other : *var->atom_links)
    if (other->id == otherId) return other;
  return nullptr;
}

void Atom::showAtom(bool verbose) const {
  if (!verbose) {
    std::cout << id;
    return;
  }
  std::cout << "--- Atom n\xB0# ---\n";
  std::cout << id << " --> [" << (evalAtom() ? 1 : 0) << "]\n";
  std::cout << "label : " << label << "\n";
  std::cout << "propagation number : " << propagation_number << "\n";
}

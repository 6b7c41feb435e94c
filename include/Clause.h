// Disjunction of signed atoms; the key of a literal is true when it is
// negated. Literals iterate in the order that eqbool gives the multimap, and
// the reasoner depends on that order.
#pragma once

#include <string>
#include <vector>

#include "Atom.h"

class Comp;

class Clause {
 public:
  SignedAtoms* literals;  // owned; the atoms are not
  Comp* comp;             // not owned
  bool internal;          // domain clause of one variable

  explicit Clause(Comp* c);
  Clause(Atom* a, bool negated, Comp* c);
  explicit Clause(Clause* other);
  ~Clause();
  Clause(const Clause&) = delete;
  Clause& operator=(const Clause&) = delete;

  void addAtom(Atom* a, bool negated);
  void addAtomRef(Atom* a, bool negated);
  void setInternal(bool b) { internal = b; }
  bool getInternal() const { return internal; }
  bool getSign(Atom* a) const;
  std::string evalAtom(SignedAtoms::iterator literal) const;
  Atom* getUnknown() const;
  SignedAtoms* getNotUnknown() const;
  SignedAtoms* getTrueAtoms() const;
  SignedAtoms* getFalseAtoms() const;
  std::vector<Atom*>* getOpposites(Atom* a) const;
  void setSupport(Atom* a);
  void showClause(bool verbose = false) const;
};

// A brute-force check of prime implicants on small compiled models: every
// labelling of the model's atoms that satisfies every compiled clause is
// enumerated once, and implicants are judged against that list alone, never
// through the compiler's own propagation. Variables that no clause links
// fall into independent groups, each enumerated on its own: a labelling of
// the model is one of each group's. A set S is an implicant of t when
// no such labelling makes every atom of S true and t false; it is prime when
// no proper subset of it (the empty set included) is one.
#pragma once

#include <string>
#include <vector>

#include "PiTable.h"

class Atom;
class Clause;

class ImplicantOracle {
 public:
  // Enumerates the labellings of the atoms of `clauses` that satisfy all of
  // them, one value per variable (what the domain clauses demand). A model
  // with a group of linked variables that gives more than `limit` value
  // combinations is not enumerated: tooBig() is then true and every
  // judgement fails.
  explicit ImplicantOracle(const std::vector<Clause*>& clauses, double limit = 4e6);

  bool tooBig() const { return tooBig_; }
  // The number of satisfying labellings of the whole model.
  double models() const;
  // Some model makes every atom of set true.
  bool satisfiable(const std::vector<Atom*>& set) const;
  bool implicant(const std::vector<Atom*>& set, Atom* target) const;
  bool prime(const std::vector<Atom*>& set, Atom* target) const;
  // Every prime implicant of target made of the given candidates, at most
  // one atom per variable, that is satisfiable and not empty: what the
  // search must find, sets listed in no particular order.
  std::vector<std::vector<Atom*>> primes(Atom* target, const std::vector<Atom*>& candidates) const;

  // One line per fault of the table: a set that is no implicant of its
  // atom (with a labelling that shows it), or not prime (with the smaller
  // implicant). Empty when every set of every entry is a prime implicant.
  std::vector<std::string> faults(const PiTable& table) const;

 private:
  std::vector<Atom*> atoms_;                 // every atom of the clauses, by index
  std::vector<size_t> groupOf_;              // by atom index
  // Each group's satisfying labellings, by atom index (only the group's
  // atoms may be true in them).
  std::vector<std::vector<std::vector<bool>>> groups_;
  bool tooBig_ = false;

  int indexOf(const Atom* a) const;
  // A satisfying labelling of the whole model that makes every atom of set
  // true and, when not null, `falseAtom` false; false when there is none.
  bool witness(const std::vector<Atom*>& set, const Atom* falseAtom, std::vector<bool>* labels) const;
  std::string describe(const std::vector<bool>& model) const;
};

// The candidates of a target as the search takes them in modes 1 and 4:
// the mode, condition and non-exogenous command values (a mode's "unknown"
// left out) of the components its own imports, transitively, then of its
// own. With primes(), the table an exact search writes for target.
std::vector<Atom*> searchCandidates(Atom* target);

// "{a b c}" with the ids of the set's atoms, in the set's order.
std::string setText(const std::vector<Atom*>& set);

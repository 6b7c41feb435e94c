// Clauses: literal sets in eqbool order, label queries on the atoms, support
// bookkeeping and the listing. A clause never loses a literal.
#include "Clause.h"

#include <iostream>
#include <string>

Clause::Clause(Comp* c) : literals(new SignedAtoms()), comp(c), internal(false) {}

Clause::Clause(Atom* a, bool negated, Comp* c) : Clause(c) { addAtom(a, negated); }

// Re-inserting one by one follows the insertion rule again, so literals that
// share a sign come out in the opposite order from the source.
Clause::Clause(Clause* other) : Clause(other->comp) {
  for (const auto& lit : *other->literals) literals->insert(lit);
}

Clause::~Clause() { delete literals; }

void Clause::addAtom(Atom* a, bool negated) { literals->insert(std::make_pair(negated, a)); }

void Clause::addAtomRef(Atom* a, bool negated) {
  addAtom(a, negated);
  a->clauses->push_back(this);
}

bool Clause::getSign(Atom* a) const {
  for (const auto& lit : *literals)
    if (lit.second == a) return lit.first;
  return false;
}

std::string Clause::evalAtom(SignedAtoms::iterator literal) const {
  bool holds = literal->first ? !literal->second->evalAtom() : literal->second->evalAtom();
  return holds ? "true" : "false";
}

Atom* Clause::getUnknown() const {
  for (const auto& lit : *literals)
    if (lit.second->label == "unknown") return lit.second;
  return nullptr;
}

namespace {

template <class Keep>
SignedAtoms* selectLiterals(const SignedAtoms& from, Keep keep) {
  auto* result = new SignedAtoms();
  for (const auto& lit : from)
    if (keep(lit.second->label)) result->insert(lit);
  return result;
}

}  // namespace

SignedAtoms* Clause::getNotUnknown() const {
  return selectLiterals(*literals, [](const std::string& l) { return l != "unknown"; });
}

SignedAtoms* Clause::getTrueAtoms() const {
  return selectLiterals(*literals, [](const std::string& l) { return l == "true"; });
}

SignedAtoms* Clause::getFalseAtoms() const {
  return selectLiterals(*literals, [](const std::string& l) { return l == "false"; });
}

// Reads the clause as an implication from a's literal: non-empty only when a
// is the one atom of its sign, and then the atoms of the other sign.
std::vector<Atom*>* Clause::getOpposites(Atom* a) const {
  bool sign = getSign(a);
  auto* result = new std::vector<Atom*>();
  for (const auto& lit : *literals) {
    if (lit.first != sign) {
      result->push_back(lit.second);
    } else if (lit.second != a) {
      result->clear();
      break;
    }
  }
  return result;
}

void Clause::setSupport(Atom* a) {
  a->support = this;
  for (const auto& lit : *literals)
    if (lit.second != a) lit.second->dependents->push_back(a);
}

// The listing is made whole, in a buffer kept from call to call (the
// reasoner shows a clause at every look at it), and written in one call.
void Clause::showClause(bool) const {
  static std::string text;
  text.clear();
  if (literals->empty()) text += "null\n";
  text += "cl size: ";
  text += std::to_string(literals->size());
  text += '\n';
  bool first = true;
  for (const auto& lit : *literals) {
    if (!first) text += " \\/ ";
    first = false;
    if (lit.first) text += "non - ";
    text += lit.second->getId();
  }
  text += "\n";
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
}

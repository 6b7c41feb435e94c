// Conjunctive normal form of constraints. A state formula's literal is
// positive when its key is true, a clause's literal negated when its key is
// true; literals are taken in their set's iteration order. Every list made
// here is new; merging consumes its two inputs, clauses included, so only
// the clauses that reach a component are left.
#include <iostream>
#include <string>

#include "Atom.h"
#include "Clause.h"
#include "Formula.h"
#include "StateFormula.h"
#include "itms.h"
#include "purge.h"

namespace {

void freeList(ClauseList* list) {
  if (list == nullptr) return;
  purge(*list);
  delete list;
}

}  // namespace

// Without nested formulas: a conjunction gives one unit clause per literal,
// a disjunction one clause of all its literals; negation swaps the two and
// inverts every sign. The empty operator is a conjunction of its literal(s).
// Nested formulas join a conjunction's clauses, and are distributed over a
// disjunction's clause, under the same negation.
ClauseList* itms::compileStateFormula(StateFormula* f, bool negated, Comp* c) {
  auto* out = new ClauseList();
  if (f == nullptr) return out;
  const std::string op = f->getOperat();
  if (op != "" && op != "and" && op != "or") return out;
  const bool conjunctive = (op != "or") != negated;
  // In the clause the literal is negated when it keeps a negative sign, or
  // when a positive one is inverted.
  auto clauseSign = [negated](bool positive) { return positive == negated; };

  if (conjunctive) {
    for (const auto& lit : *f->getAtoms())
      out->push_back(new Clause(lit.second, clauseSign(lit.first), c));
    if (f->getStateFormulas() != nullptr)
      for (StateFormula* sub : *f->getStateFormulas()) {
        ClauseList* part = compileStateFormula(sub, negated, c);
        out->insert(out->end(), part->begin(), part->end());
        delete part;
      }
    return out;
  }

  auto* own = new Clause(c);
  for (const auto& lit : *f->getAtoms()) own->addAtom(lit.second, clauseSign(lit.first));
  out->push_back(own);
  if (f->getStateFormulas() != nullptr)
    for (StateFormula* sub : *f->getStateFormulas())
      out = mergeClauses(out, compileStateFormula(sub, negated, c), nullptr, c);
  return out;
}

// lhs implies rhs (or implies every nested formula) is (not lhs) or rhs. A
// formula without a left side combines its nested formulas: "or" distributes
// their clauses, any other operator takes them all.
ClauseList* itms::compileFormula(Formula* f, ClauseList* out, Comp* c) {
  if (out == nullptr) out = new ClauseList();
  if (f == nullptr) return out;
  const bool nested = f->formulas != nullptr && !f->formulas->empty();

  if (f->lhs == nullptr) {
    if (!nested) return out;
    if (f->getOperat() != "or") {
      for (Formula* g : *f->formulas) compileFormula(g, out, c);
      return out;
    }
    ClauseList* acc = nullptr;
    for (Formula* g : *f->formulas) {
      ClauseList* part = compileFormula(g, nullptr, c);
      acc = acc == nullptr ? part : mergeClauses(acc, part, nullptr, c);
    }
    out->insert(out->end(), acc->begin(), acc->end());
    delete acc;
    return out;
  }

  if (!nested && f->rhs == nullptr) return out;  // nothing is implied
  ClauseList* left = compileStateFormula(f->lhs, true, c);
  ClauseList* right = nullptr;
  if (nested) {
    right = new ClauseList();
    for (Formula* g : *f->formulas) compileFormula(g, right, c);
  } else {
    right = compileStateFormula(f->rhs, false, c);
  }
  return mergeClauses(left, right, out, c);
}

// The copy of a left clause re-inserts its literals, so it follows the
// literal order rule afresh; the right clause's literals are added after.
ClauseList* itms::mergeClauses(ClauseList* left, ClauseList* right, ClauseList* out, Comp*) {
  if (out == nullptr) out = new ClauseList();
  if (left != nullptr && right != nullptr)
    for (Clause* l : *left)
      for (Clause* r : *right) {
        auto* joined = new Clause(l);
        for (const auto& lit : *r->literals) joined->addAtom(lit.second, lit.first);
        joined->showClause(false);
        out->push_back(joined);
      }
  freeList(left);
  freeList(right);
  return out;
}

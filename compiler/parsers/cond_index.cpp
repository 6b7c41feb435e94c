// The index of `conditions` by what each condition states (cond_index.h).
// Keys are small numbers: one per signed atom, one per kind and sorted list
// of part keys. A formula's key is looked up without making new numbers: a
// part that no condition states makes a formula that no condition states.
#include "cond_index.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Atom.h"
#include "StateFormula.h"
#include "vk_variable.h"

namespace {

const int kNone = -1;

struct Index {
  const std::vector<s_cond*>* taken = nullptr;  // the vector taken in
  size_t count = 0;                             // its conditions taken in
  const s_cond* last = nullptr;                 // the last of them
  std::map<std::pair<const Atom*, bool>, int> atomKeys;
  std::map<std::pair<int, std::vector<int> >, int> joinKeys;
  std::unordered_map<const s_cond*, int> keyOf;
  std::unordered_map<int, s_cond*> firstOf;
  // The first of each key among the conditions of one instance (named
  // "<instance>.c_<n>").
  std::map<std::pair<int, std::string>, s_cond*> firstOwned;
  std::map<std::tuple<int, const s_cond*, const s_cond*>, s_cond*> byOperands;
  std::unordered_map<std::string, std::vector<s_cond*> > exprsByVar;
  std::vector<s_cond*> exprsWithoutVar;
  std::vector<s_cond*> allExprs;  // every expression condition
  bool unnamedVar = false;        // one has a first variable without a name
};

Index& index() {
  static Index* held = new Index();
  return *held;
}

int atomKey(Index& x, const Atom* a, bool positive, bool make) {
  auto key = std::make_pair(a, positive);
  auto it = x.atomKeys.find(key);
  if (it != x.atomKeys.end()) return it->second;
  if (!make) return kNone;
  int k = static_cast<int>(x.atomKeys.size() + x.joinKeys.size());
  x.atomKeys.emplace(key, k);
  return k;
}

int joinKey(Index& x, condType kind, std::vector<int>& parts, bool make) {
  std::sort(parts.begin(), parts.end());
  auto key = std::make_pair(static_cast<int>(kind), parts);
  auto it = x.joinKeys.find(key);
  if (it != x.joinKeys.end()) return it->second;
  if (!make) return kNone;
  int k = static_cast<int>(x.atomKeys.size() + x.joinKeys.size());
  x.joinKeys.emplace(std::move(key), k);
  return k;
}

// The operands of c under nodes of its kind, in order.
void openCond(s_cond* c, condType kind, std::vector<s_cond*>& out) {
  if (c != nullptr && c->type == kind && c->at == nullptr) {
    openCond(c->op1, kind, out);
    openCond(c->op2, kind, out);
  } else {
    out.push_back(c);
  }
}

int condKey(Index& x, s_cond* c) {
  if (c == nullptr) return kNone;
  auto known = x.keyOf.find(c);
  if (known != x.keyOf.end()) return known->second;
  int k = kNone;
  if (c->type == COND_ATOM || c->type == COND_EXPR) {
    k = atomKey(x, c->at, true, true);
  } else if (c->type == COND_NOT) {
    s_cond* o = c->op1;
    if (o != nullptr && (o->type == COND_ATOM || o->type == COND_EXPR)) k = atomKey(x, o->at, false, true);
  } else if ((c->type == COND_AND || c->type == COND_OR) && c->at == nullptr) {
    std::vector<s_cond*> ops;
    openCond(c, c->type, ops);
    std::vector<int> parts;
    for (s_cond* o : ops) {
      int p = condKey(x, o);
      if (p == kNone) break;
      parts.push_back(p);
    }
    if (parts.size() == ops.size()) k = joinKey(x, c->type, parts, true);
  }
  x.keyOf.emplace(c, k);
  return k;
}

std::string ownerOf(const s_cond* c) {
  if (c->name == nullptr) return "";
  std::string name = c->name;
  size_t at = name.rfind(".c_");
  return at == std::string::npos ? "" : name.substr(0, at);
}

// Takes in the conditions added since the last look-up; starts again when
// the application's vector is another one or was emptied.
Index& current() {
  Index& x = index();
  bool same = x.taken == conditions && x.count <= conditions->size() &&
              (x.count == 0 || (*conditions)[x.count - 1] == x.last);
  if (!same) {
    x = Index();
    x.taken = conditions;
  }
  for (size_t i = x.count; i < conditions->size(); ++i) {
    s_cond* c = (*conditions)[i];
    int k = condKey(x, c);
    if (k != kNone) {
      x.firstOf.emplace(k, c);
      x.firstOwned.emplace(std::make_pair(k, ownerOf(c)), c);
    }
    x.byOperands.emplace(std::make_tuple(static_cast<int>(c->type), c->op1, c->op2), c);
    if (c->type == COND_EXPR) {
      x.allExprs.push_back(c);
      if (c->var1 == nullptr)
        x.exprsWithoutVar.push_back(c);
      else if (c->var1->nom != nullptr)
        x.exprsByVar[c->var1->nom].push_back(c);
      else
        x.unnamedVar = true;
    }
  }
  x.count = conditions->size();
  x.last = x.count > 0 ? conditions->back() : nullptr;
  return x;
}

struct Lit {
  Atom* atom;
  bool positive;
};

// The literals and the sub-formulas of f, with the sub-formulas of the same
// operator (or of one part) opened, so that a formula and its condition
// tree compare as the flat lists that mkCondStf joins.
void openFormula(StateFormula* f, const std::string& op, std::vector<Lit>& lits,
                 std::vector<StateFormula*>& subs) {
  for (auto& l : *f->getAtoms()) lits.push_back({l.second, l.first});
  if (f->getStateFormulas() == nullptr) return;
  for (StateFormula* s : *f->getStateFormulas()) {
    std::size_t n = s->getAtoms()->size() + (s->getStateFormulas() ? s->getStateFormulas()->size() : 0);
    if (s->getOperat() == op || n == 1)
      openFormula(s, op, lits, subs);
    else
      subs.push_back(s);
  }
}

int formulaKey(Index& x, StateFormula* f) {
  std::string op = f->getOperat() == "or" ? "or" : "and";
  std::vector<Lit> lits;
  std::vector<StateFormula*> subs;
  openFormula(f, op, lits, subs);
  if (lits.size() + subs.size() == 1)
    return lits.empty() ? formulaKey(x, subs[0]) : atomKey(x, lits[0].atom, lits[0].positive, false);
  if (lits.empty() && subs.empty()) return kNone;
  std::vector<int> parts;
  for (const Lit& l : lits) parts.push_back(atomKey(x, l.atom, l.positive, false));
  for (StateFormula* s : subs) parts.push_back(formulaKey(x, s));
  if (std::find(parts.begin(), parts.end(), kNone) != parts.end()) return kNone;
  return joinKey(x, op == "or" ? COND_OR : COND_AND, parts, false);
}

s_cond* firstOf(Index& x, int k) {
  if (k == kNone) return nullptr;
  auto it = x.firstOf.find(k);
  return it != x.firstOf.end() ? it->second : nullptr;
}

}  // namespace

s_cond* indexedFormulaCond(StateFormula* f) {
  if (f == nullptr) return nullptr;
  Index& x = current();
  return firstOf(x, formulaKey(x, f));
}

s_cond* indexedOwnFormulaCond(StateFormula* f, const std::string& owner) {
  if (f == nullptr) return nullptr;
  Index& x = current();
  int k = formulaKey(x, f);
  s_cond* first = firstOf(x, k);
  if (first == nullptr || (first->type != COND_AND && first->type != COND_OR && first->type != COND_NOT))
    return first;
  auto it = x.firstOwned.find(std::make_pair(k, owner));
  return it != x.firstOwned.end() ? it->second : nullptr;
}

s_cond* indexedAtomCond(Atom* a) {
  Index& x = current();
  return firstOf(x, atomKey(x, a, true, false));
}

s_cond* indexedOperandsCond(s_cond* a, condType k, s_cond* b) {
  Index& x = current();
  auto it = x.byOperands.find(std::make_tuple(static_cast<int>(k), a, b));
  return it != x.byOperands.end() ? it->second : nullptr;
}

const std::vector<s_cond*>& indexedExprConds(const s_variable* v) {
  static const std::vector<s_cond*> none;
  Index& x = current();
  // Without names to go by, every one: the caller compares the variables.
  if (x.unnamedVar || (v != nullptr && v->nom == nullptr)) return x.allExprs;
  if (v == nullptr) return x.exprsWithoutVar;
  auto it = x.exprsByVar.find(v->nom);
  return it != x.exprsByVar.end() ? it->second : none;
}

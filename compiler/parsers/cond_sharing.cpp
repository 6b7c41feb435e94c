// Condition and expression sharing between the two definition passes and
// the builders of conditions from atoms and state formulas. A formula and a
// condition match only when they state the same thing: the same operator
// over the same atoms with the same signs, nothing more and nothing less.
#include "cond_sharing.h"

#include <cstring>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "DependentVar.h"
#include "ModeVar.h"
#include "StateFormula.h"
#include "def_state.h"
#include "vk_alloc.h"
#include "vk_exprs.h"

s_cond* modes_cond = nullptr;

s_cond* newCondition(condType kind, Comp* c) {
  s_cond* cd = vk_new<s_cond>();
  cd->num = ++numCond;
  cd->type = kind;
  setConditionName(cd, c);
  conditions->push_back(cd);
  return cd;
}

s_cond* findCond(long boolVal) {
  for (s_cond* c : *conditions)
    if (c->type == COND_CONST && (c->val != 0) == (boolVal != 0)) return c;
  return nullptr;
}

s_cond* findCond(s_cond* a, condType k, s_cond* b) {
  if (a == nullptr && b == nullptr) return conditions->empty() ? nullptr : conditions->front();
  for (s_cond* c : *conditions)
    if (c->type == k && c->op1 == a && c->op2 == b) return c;
  return nullptr;
}

namespace {

struct Lit {
  Atom* atom;
  bool positive;
};

// The literals and the sub-formulas of f, with the sub-formulas of the same
// operator opened, so that a formula and its condition tree compare as the
// flat lists that mkCondStf joins.
void flatten(StateFormula* f, const std::string& op, std::vector<Lit>& lits,
             std::vector<StateFormula*>& subs) {
  for (auto& l : *f->getAtoms()) lits.push_back({l.second, l.first});
  if (f->getStateFormulas() == nullptr) return;
  for (StateFormula* s : *f->getStateFormulas()) {
    std::size_t n = s->getAtoms()->size() + (s->getStateFormulas() ? s->getStateFormulas()->size() : 0);
    if (s->getOperat() == op || n == 1)
      flatten(s, op, lits, subs);
    else
      subs.push_back(s);
  }
}

void flattenCond(s_cond* c, condType kind, std::vector<s_cond*>& out) {
  if (c != nullptr && c->type == kind && c->at == nullptr) {
    flattenCond(c->op1, kind, out);
    flattenCond(c->op2, kind, out);
  } else {
    out.push_back(c);
  }
}

bool litMatches(s_cond* c, const Lit& l) {
  if (c == nullptr) return false;
  if (!l.positive) return c->type == COND_NOT && c->op1 != nullptr && litMatches(c->op1, {l.atom, true});
  return (c->type == COND_ATOM || c->type == COND_EXPR) && c->at == l.atom;
}

bool condMatches(s_cond* c, StateFormula* f);

bool condMatchesAll(s_cond* c, const std::vector<Lit>& lits, const std::vector<StateFormula*>& subs,
                    condType kind) {
  if (lits.size() + subs.size() == 1)
    return lits.empty() ? condMatches(c, subs[0]) : litMatches(c, lits[0]);
  if (c == nullptr || c->type != kind || c->at != nullptr) return false;
  std::vector<s_cond*> ops;
  flattenCond(c, kind, ops);
  if (ops.size() != lits.size() + subs.size()) return false;
  std::vector<bool> used(ops.size(), false);
  auto take = [&](auto matches) {
    for (std::size_t i = 0; i < ops.size(); ++i)
      if (!used[i] && matches(ops[i])) {
        used[i] = true;
        return true;
      }
    return false;
  };
  for (const Lit& l : lits)
    if (!take([&](s_cond* o) { return litMatches(o, l); })) return false;
  for (StateFormula* s : subs)
    if (!take([&](s_cond* o) { return condMatches(o, s); })) return false;
  return true;
}

bool condMatches(s_cond* c, StateFormula* f) {
  std::string op = f->getOperat() == "or" ? "or" : "and";
  std::vector<Lit> lits;
  std::vector<StateFormula*> subs;
  flatten(f, op, lits, subs);
  if (lits.empty() && subs.empty()) return false;
  return condMatchesAll(c, lits, subs, op == "or" ? COND_OR : COND_AND);
}

bool sameObj(s_objet* a, s_objet* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || !eqObj(a, b)) return false;
  if (a->type != OBJ_RANGE) return true;
  s_range* ra = objRange(a);
  s_range* rb = objRange(b);
  return ra->lowClosed == rb->lowClosed && ra->highClosed == rb->highClosed;
}

bool sameVar(const s_variable* a, const s_variable* b) {
  return a == b || (a != nullptr && b != nullptr && std::strcmp(a->nom, b->nom) == 0);
}

char kindChar(exprType k) {
  switch (k) {
    case EXPR_PLUS: return '+';
    case EXPR_MINUS: return '-';
    case EXPR_MUL: return '*';
    case EXPR_DIV: return '/';
    case EXPR_POW: return 'e';
    default: return 0;
  }
}

}  // namespace

bool constantExpr(const s_expr* e) {
  if (e == nullptr) return false;
  if (e->tex == EXPR_CONST) return true;
  if (e->tex == EXPR_LEAF) return false;
  return e->gv == nullptr && constantExpr(e->op1) && (e->op2 == nullptr || constantExpr(e->op2));
}

bool sameExpr(const s_expr* a, const s_expr* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->tex != b->tex) return false;
  if (a->tex == EXPR_CONST) return a->gv != nullptr && b->gv != nullptr && sameObj(a->gv->ob, b->gv->ob);
  if (a->tex == EXPR_LEAF)
    return a->gv == b->gv ||
           (a->gv != nullptr && b->gv != nullptr && a->gv->var != nullptr && sameVar(a->gv->var, b->gv->var));
  return sameExpr(a->op1, b->op1) && sameExpr(a->op2, b->op2);
}

s_cond* findCond(StateFormula* f) {
  if (f == nullptr) return nullptr;
  for (s_cond* c : *conditions)
    if (condMatches(c, f)) return c;
  return nullptr;
}

s_cond* findCond(Atom* a) {
  for (s_cond* c : *conditions)
    if ((c->type == COND_ATOM || c->type == COND_EXPR) && c->at == a) return c;
  return nullptr;
}

s_cond* findCondExpr(bool solve, s_expr* left, opRel op, s_expr* right) {
  if (left == nullptr || right == nullptr || left->gv == nullptr) return nullptr;
  s_expr* node = right;
  s_listveskExpr* scratch = nullptr;
  s_listveskGVar* scratchVars = nullptr;
  if (solve) {
    int count = 0;
    node = buildEgSolFunc(right, op, scratch, scratchVars, count);
  }
  s_cond* found = nullptr;
  for (s_cond* c : *conditions) {
    if (c->type != COND_EXPR || c->opr != op || c->e == nullptr) continue;
    if (!sameVar(c->var1, left->gv->var)) continue;
    const s_expr* x = c->e;
    if (x->tex != node->tex) continue;
    bool same = (x->tex == EXPR_CONST || x->tex == EXPR_LEAF) ? sameExpr(x, node)
                                                              : sameExpr(x->op1, node->op1) && sameExpr(x->op2, node->op2);
    if (same) {
      found = c;
      break;
    }
  }
  // The solved form only served the comparison.
  if (solve) freeEgSol(node, right, scratch, scratchVars);
  return found;
}

s_expr* findExpr(s_expr* l, char op, s_expr* r) {
  if (comp == nullptr) return nullptr;
  for (s_listveskExpr* n = comp->condCstrs; n != nullptr; n = n->next) {
    s_expr* e = n->expr;
    if (e != nullptr && kindChar(e->tex) == op && sameExpr(e->op1, l) && sameExpr(e->op2, r)) return e;
  }
  return nullptr;
}

s_expr* findExpr(long sign, s_expr* e) {
  if (sign == 0 || comp == nullptr) return nullptr;
  for (s_listveskExpr* n = comp->condCstrs; n != nullptr; n = n->next)
    if (n->expr != nullptr && n->expr->tex == EXPR_NEG && sameExpr(n->expr->op1, e)) return n->expr;
  return nullptr;
}

s_expr* findExpr(s_variable* v) {
  if (v == nullptr) return nullptr;
  for (s_listveskExpr* n = var_expr; n != nullptr; n = n->next) {
    s_expr* e = n->expr;
    if (e == nullptr || e->gv == nullptr) continue;
    if (e->tex == EXPR_LEAF && e->gv->var != nullptr && sameVar(e->gv->var, v)) return e;
    if (e->tex == EXPR_CONST && v->param && v->dom != nullptr && v->dom->obj != nullptr &&
        e->gv->ob == v->dom->obj)
      return e;
  }
  return nullptr;
}

s_cond* mkCondAt(Atom* a, bool sign, Comp* c) {
  s_cond* found = findCond(a);
  if (found != nullptr) {
    if (sign) return found;
    s_cond* neg = newCondition(COND_NOT, c);
    neg->op1 = found;
    return neg;
  }
  s_cond* at = newCondition(COND_ATOM, c);
  at->at = a;
  s_cond* result = at;
  if (!sign) {
    result = newCondition(COND_NOT, c);
    result->op1 = at;
    at->parent = result;
  }
  StateVar* v = a->getStateVar();
  if (v != nullptr && v->type == "Mode") static_cast<ModeVar*>(v)->conditions->push_back(result);
  if (v != nullptr && (v->type == "Dependent" || v->type == "Observable"))
    static_cast<DependentVar*>(v)->conditions->push_back(result);
  return result;
}

s_cond* mkCondStf(StateFormula* f, Comp* c) {
  if (f == nullptr) return nullptr;
  condType kind = f->getOperat() == "or" ? COND_OR : COND_AND;
  s_cond* node = nullptr;   // the tree so far
  s_cond* first = nullptr;  // the first part, until a second one joins it
  // Each part is made just before the node that joins it, so the numbers
  // run c1, c2, node, c3, node...
  auto join = [&](s_cond* part) {
    if (part == nullptr) return;
    if (first == nullptr && node == nullptr) {
      first = part;
      return;
    }
    s_cond* next = newCondition(kind, c);
    if (node == nullptr) {
      next->op1 = first;
      next->op2 = part;
      first->parent = next;
    } else {
      next->op1 = part;
      next->op2 = node;
      node->parent = next;
    }
    part->parent = next;
    node = next;
  };
  for (auto& l : *f->getAtoms()) join(mkCondAt(l.second, l.first, c));
  if (f->getStateFormulas() != nullptr)
    for (StateFormula* s : *f->getStateFormulas()) join(mkCondStf(s, c));
  return node != nullptr ? node : first;
}

void createModeStf(Comp* c) {
  for (StateVar* v : *c->getStateVariables()) {
    if (v->type != "Mode") continue;
    StateFormula f;
    f.setOperat("or");
    // Literals of one sign iterate in the reverse of their insertion, so
    // the atoms go in from the last: the condition lists them in the
    // variable's own order.
    std::vector<Atom*>* atoms = v->getAtomLinks();
    for (auto it = atoms->rbegin(); it != atoms->rend(); ++it)
      if ((*it)->value != "unknown") f.addAtom(*it, true);
    modes_cond = mkCondStf(&f, c);
    return;
  }
}

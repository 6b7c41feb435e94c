// Condition and expression sharing between the two definition passes and
// the builders of conditions from atoms and state formulas. A formula and a
// condition match only when they state the same thing: the same operator
// over the same atoms with the same signs, nothing more and nothing less.
#include "cond_sharing.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "DependentVar.h"
#include "ModeVar.h"
#include "StateFormula.h"
#include "cond_index.h"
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
  return indexedOperandsCond(a, k, b);
}

namespace {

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

s_cond* findCond(StateFormula* f) { return indexedFormulaCond(f); }

s_cond* findCond(Atom* a) { return indexedAtomCond(a); }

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
  for (s_cond* c : indexedExprConds(left->gv->var)) {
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

namespace {

// The leaves of var_expr: the first variable leaf of each variable name and
// the first constant leaf of each value object, by position in the list.
// Nodes are only ever appended, so the nodes after the last one taken in
// are the new ones; another head is another list, taken in afresh.
struct LeafIndex {
  s_listveskExpr* head = nullptr;
  s_listveskExpr* last = nullptr;
  std::vector<s_expr*> leaves;
  std::unordered_map<std::string, std::size_t> byName;
  std::unordered_map<const s_objet*, std::size_t> byObject;
};

LeafIndex& currentLeaves() {
  static LeafIndex* held = new LeafIndex();
  LeafIndex& x = *held;
  if (x.head != var_expr) {
    x = LeafIndex();
    x.head = var_expr;
  }
  for (s_listveskExpr* n = x.last != nullptr ? x.last->next : var_expr; n != nullptr; n = n->next) {
    x.last = n;
    std::size_t at = x.leaves.size();
    s_expr* e = n->expr;
    x.leaves.push_back(e);
    if (e == nullptr || e->gv == nullptr) continue;
    if (e->tex == EXPR_LEAF && e->gv->var != nullptr && e->gv->var->nom != nullptr)
      x.byName.emplace(e->gv->var->nom, at);
    if (e->tex == EXPR_CONST && e->gv->ob != nullptr) x.byObject.emplace(e->gv->ob, at);
  }
  return x;
}

}  // namespace

s_expr* findExpr(s_variable* v) {
  if (v == nullptr) return nullptr;
  LeafIndex& x = currentLeaves();
  if (v->nom == nullptr) {  // no name to look up: only v itself matches, or its value
    for (s_expr* e : x.leaves)
      if (e != nullptr && e->gv != nullptr &&
          ((e->tex == EXPR_LEAF && e->gv->var == v) ||
           (e->tex == EXPR_CONST && v->param && v->dom != nullptr && v->dom->obj != nullptr &&
            e->gv->ob == v->dom->obj)))
        return e;
    return nullptr;
  }
  std::size_t first = x.leaves.size();
  auto named = x.byName.find(v->nom);
  if (named != x.byName.end()) first = named->second;
  if (v->param && v->dom != nullptr && v->dom->obj != nullptr) {
    auto same = x.byObject.find(v->dom->obj);
    if (same != x.byObject.end() && same->second < first) first = same->second;
  }
  return first < x.leaves.size() ? x.leaves[first] : nullptr;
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

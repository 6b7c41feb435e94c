// Texts of values, expressions and equations for the reports of the solved
// forms. The compiler turns an equation "g = e" into one constraint per
// operation of e (its intermediate = the operation), the root computing g,
// and one solved form per operand that computes the operand back from its
// operation's node. Operation nodes that some constraint names as an operand
// are the equation's own operations; the root among them is the one that
// computes a model variable.
#include <cfloat>
#include <cstdio>
#include <set>

#include "solved_eval.h"

namespace {

std::string number(double x) {
  if (x >= DBL_MAX) return "+oo";
  if (x <= -DBL_MAX) return "-oo";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

bool isOperation(const s_Expr* e) { return e != nullptr && e->tex >= EX_PLUS && e->tex <= EX_NEGATE; }

const char* operatorText(exprType t) {
  switch (t) {
    case EX_PLUS: return " + ";
    case EX_MINUS: return " - ";
    case EX_TIMES: return " * ";
    case EX_DIVIDE: return " / ";
    default: return " ^ ";
  }
}

std::string gvarText(s_GVar* g) {
  if (g == nullptr) return "?";
  if (g->tgv == GV_VARIABLE && g->uv.var != nullptr && g->uv.var->nom != nullptr) return g->uv.var->nom;
  return vk_valueText(g->ob);
}

std::string operandText(s_Expr* op) {
  if (isOperation(op)) return "(" + vk_exprText(op) + ")";
  return vk_exprText(op);
}

// Every operation node of e's tree, e included.
void operations(s_Expr* e, std::set<s_Expr*>& into) {
  if (!isOperation(e) || !into.insert(e).second) return;
  operations(e->op1, into);
  operations(e->op2, into);
}

}  // namespace

std::string vk_valueText(const s_Objet* o) {
  if (o == nullptr) return "?";
  if (o->type == OBJ_REAL) return number(o->val);
  const range& r = o->rng;
  return std::string(r.infClosed ? "[" : "]") + number(r.inf) + ", " + number(r.sup) + (r.supClosed ? "]" : "[");
}

std::string vk_exprText(s_Expr* e) {
  if (e == nullptr) return "?";
  switch (e->tex) {
    case EX_CONSTANT:
    case EX_LEAF: return gvarText(e->gv);
    case EX_NEGATE: return "-" + operandText(e->op1);
    default:
      if (!isOperation(e)) return "?";
      return operandText(e->op1) + operatorText(e->tex) + operandText(e->op2);
  }
}

std::string vk_equationText(s_runtime* rt, long j) {
  s_Expr* form = rt->glc[j];
  // The operation nodes that constraints name as operands.
  std::set<s_Expr*> named;
  for (long i = 0; i < rt->ngc; ++i) {
    s_Expr* c = rt->glc[i];
    if (c == nullptr) continue;
    for (s_Expr* op : {c->op1, c->op2})
      if (isOperation(op)) named.insert(op);
  }
  // The nodes the form stands on: itself, or the node it inverts.
  std::set<s_Expr*> own;
  own.insert(form);
  for (s_Expr* op : {form->op1, form->op2})
    if (named.count(op) != 0) own.insert(op);
  for (long i = 0; i < rt->ngc; ++i) {
    s_Expr* root = rt->glc[i];
    bool rootOfEquation = root != nullptr && isOperation(root) && root->gv != nullptr &&
                          root->gv->tgv == GV_VARIABLE && named.count(root) != 0;
    if (!rootOfEquation) continue;
    std::set<s_Expr*> tree;
    operations(root, tree);
    for (s_Expr* n : own)
      if (tree.count(n) != 0) return gvarText(root->gv) + " = " + vk_exprText(root);
  }
  return gvarText(form->gv) + " = " + vk_exprText(form);
}

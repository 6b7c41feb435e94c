// Expression trees and their solved forms. A node over a non-constant
// operand gets an auxiliary value variable and becomes a constraint
// "auxiliary = node"; each non-constant operand gets the constraint that
// computes it back from the auxiliary, so that the runtime can propagate
// values in every direction. count always equals the constraints appended.
#include <cstdlib>

#include "vk_alloc.h"
#include "vk_errors.h"
#include "vk_exprs.h"

long nInterm = 0;

namespace {

s_expr* newNode(exprType tex, s_expr* op1, s_expr* op2) {
  s_expr* n = vk_new<s_expr>();
  n->tex = tex;
  n->op1 = op1;
  n->op2 = op2;
  return n;
}

// A constant leaf whose value variable holds the shared object o.
s_expr* constNode(s_objet* o) {
  s_gVar* g = vk_new<s_gVar>();
  g->ob = o;
  s_expr* n = newNode(EXPR_CONST, nullptr, nullptr);
  n->gv = g;
  return n;
}

// An operation over constants only has no value variable: it is a constant
// too, and nothing can be solved for it.
bool isConstant(const s_expr* e) { return e->tex == EXPR_CONST || e->gv == nullptr; }

s_gVar* newAuxiliary(s_listveskGVar*& gvars) {
  s_gVar* g = vk_new<s_gVar>();
  g->aux = ++nInterm;
  s_listveskGVar* n = vk_new<s_listveskGVar>();
  n->gVar = g;
  gvars = catListveskGVar(gvars, n);
  return g;
}

void appendConstraint(s_expr* e, s_listveskExpr*& constraints, int& count) {
  s_listveskExpr* n = vk_new<s_listveskExpr>();
  n->expr = e;
  constraints = catListveskExpr(constraints, n);
  ++count;
}

exprType binaryKind(char op) {
  switch (op) {
    case '+': return EXPR_PLUS;
    case '-': return EXPR_MINUS;
    case '*': return EXPR_MUL;
    case '/': return EXPR_DIV;
    case 'e': return EXPR_POW;
    default: return EXPR_UNSET;
  }
}

// e1 computed back from n = e1 op e2.
s_expr* solveFirst(char op, s_expr* n, s_expr* e2) {
  switch (op) {
    case '+': return newNode(EXPR_MINUS, n, e2);
    case '-': return newNode(EXPR_PLUS, n, e2);
    case '*': return newNode(EXPR_DIV, n, e2);
    case '/': return newNode(EXPR_MUL, n, e2);
    default:  // power: e1 = n ** (1 / e2)
      return newNode(EXPR_POW, n, newNode(EXPR_DIV, constNode(objUn), e2));
  }
}

// e2 computed back from n = e1 op e2 (never a power).
s_expr* solveSecond(char op, s_expr* n, s_expr* e1) {
  switch (op) {
    case '+': return newNode(EXPR_MINUS, n, e1);
    case '-': return newNode(EXPR_MINUS, e1, n);
    case '*': return newNode(EXPR_DIV, n, e1);
    default: return newNode(EXPR_DIV, e1, n);
  }
}

}  // namespace

s_expr* buildExprBinOp(char op, s_expr* e1, s_expr* e2, s_listveskExpr*& constraints,
                       s_listveskGVar*& gvars, int& count) {
  s_expr* n = newNode(binaryKind(op), e1, e2);
  if (isConstant(e1) && isConstant(e2)) return n;
  if (op == 'e' && !isConstant(e2)) semError(0, nligne, 45);
  n->gv = newAuxiliary(gvars);
  appendConstraint(n, constraints, count);
  if (!isConstant(e1)) {
    s_expr* s1 = solveFirst(op, n, e2);
    s1->gv = e1->gv;
    appendConstraint(s1, constraints, count);
  }
  if (!isConstant(e2)) {
    s_expr* s2 = solveSecond(op, n, e1);
    s2->gv = e2->gv;
    appendConstraint(s2, constraints, count);
  }
  return n;
}

s_expr* buildExprSgn(long sign, s_expr* e, s_listveskExpr*& constraints,
                     s_listveskGVar*& gvars, int& count) {
  if (sign == 0) return e;
  s_expr* m = newNode(EXPR_NEG, e, nullptr);
  if (isConstant(e)) return m;
  m->gv = newAuxiliary(gvars);
  appendConstraint(m, constraints, count);
  s_expr* solved = newNode(EXPR_NEG, m, nullptr);  // e = -m
  solved->gv = e->gv;
  appendConstraint(solved, constraints, count);
  return m;
}

s_expr* buildEgSolFunc(s_expr* e, opRel op, s_listveskExpr*& constraints,
                       s_listveskGVar*& gvars, int& count) {
  s_objet* allowed = nullptr;
  switch (op) {
    case REL_LT: allowed = objNegS; break;
    case REL_LE: allowed = objNeg; break;
    case REL_GE: allowed = objPos; break;
    case REL_GT: allowed = objPosS; break;
    default:
      implError(8);  // only the four comparisons with zero become constraints
      return e;
  }
  return buildExprBinOp('+', e, constNode(allowed), constraints, gvars, count);
}

void freeEgSol(s_expr* solved, s_expr* e, s_listveskExpr* constraints, s_listveskGVar* gvars) {
  // The solved forms share the node and its constant: each is freed once,
  // and their value variables belong to e or to the auxiliaries.
  while (constraints != nullptr) {
    s_listveskExpr* next = constraints->next;
    if (constraints->expr != solved) std::free(constraints->expr);
    std::free(constraints);
    constraints = next;
  }
  while (gvars != nullptr) {
    s_listveskGVar* next = gvars->next;
    std::free(gvars->gVar);
    std::free(gvars);
    gvars = next;
  }
  if (solved == nullptr || solved == e) return;  // nothing was built
  if (solved->op2 != nullptr) {
    std::free(solved->op2->gv);
    std::free(solved->op2);
  }
  std::free(solved);
}

int hasGvAsArg(s_expr* e, s_gVar* gv) {
  if (e == nullptr) return 0;
  auto isArgument = [gv](const s_expr* o) {
    return o != nullptr && o->gv == gv && gv != nullptr && (gv->var != nullptr || gv->aux != 0);
  };
  switch (e->tex) {
    case EXPR_LEAF: return e->gv == gv;
    case EXPR_PLUS:
    case EXPR_MINUS:
    case EXPR_MUL:
    case EXPR_DIV:
    case EXPR_POW: return e->gv == gv || isArgument(e->op1) || isArgument(e->op2);
    case EXPR_NEG: return isArgument(e->op1);
    default: return 0;
  }
}

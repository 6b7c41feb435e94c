// Human forms of constraint variables and expression trees. An operand
// prints as its value variable when it has one that is a variable or an
// auxiliary, as its value when it is a constant, else as its own tree in
// brackets, so that every printed tree reads back unambiguously.
#include "vk_record_print.h"

namespace {

bool isNamed(const s_gVar* g) { return g != nullptr && (g->var != nullptr || g->aux != 0); }

void printOperand(s_expr* o) {
  if (o == nullptr) return;
  if (o->tex == EXPR_CONST || isNamed(o->gv)) {
    printGVar(stdout, o->gv);
    return;
  }
  std::printf("(");
  printExpr(o);
  std::printf(")");
}

const char* operatorText(exprType tex) {
  switch (tex) {
    case EXPR_PLUS: return "+";
    case EXPR_MINUS: return "-";
    case EXPR_MUL: return "*";
    case EXPR_DIV: return "/";
    case EXPR_POW: return "**";
    default: return nullptr;
  }
}

}  // namespace

void printGVar(FILE* out, s_gVar* g) {
  if (g == nullptr) return;
  if (g->var != nullptr) {
    std::fprintf(out, "%s", g->var->nom);
  } else if (g->aux != 0) {
    std::fprintf(out, "InTeRm%ld", g->aux);
  } else if (g->ob != nullptr) {
    if (g->ob->type == OBJ_REAL) printReal(out, objReal(g->ob));
    if (g->ob->type == OBJ_RANGE) printRange(out, objRange(g->ob));
  }
}

void printGvExprListvesk(FILE* out, s_gVar* g) {
  for (s_listveskLong* l = g->ex; l != nullptr; l = l->next) std::fprintf(out, " %ld", l->val + 1);
}

void printExpr(s_expr* e) {
  if (e == nullptr) return;
  if (e->tex == EXPR_CONST || e->tex == EXPR_LEAF) {
    printGVar(stdout, e->gv);
  } else if (e->tex == EXPR_NEG) {
    std::printf("-");
    printOperand(e->op1);
  } else if (const char* op = operatorText(e->tex)) {
    printOperand(e->op1);
    std::printf("%s", op);
    printOperand(e->op2);
  }
}

// Human forms of influences and conditions. A condition prints its name and
// its body in brackets on a line of its own; the operands of and, or and
// not print as whole conditions, each on its own line.
#include "Atom.h"
#include "vk_errors.h"
#include "vk_record_print.h"

namespace {

const char* kindLetter(influType it) {
  switch (it) {
    case INFL_D: return "D";
    case INFL_I: return "I";
    case INFL_S: return "S";
    case INFL_C: return "C";
    case INFL_D2: return "D2";
    default: return "";
  }
}

// A null coefficient prints nothing, not even its label, so an influence line shows just the
// coefficients it has. printObjet adds " =" or " in " itself, which is why a real gain of 2 comes
// out as ": gain  =2".
void printCoef(const char* label, s_objet* o) {
  if (o == nullptr) return;
  std::printf("%s", label);
  printObjet(stdout, o);
}

void printComparison(s_cond* c) {
  std::printf("%s", c->var1 != nullptr ? c->var1->nom : "");
  switch (c->opr) {
    case REL_EQ: std::printf(" = "); break;
    case REL_NE: std::printf(" != "); break;
    case REL_LE: std::printf(" <= "); break;
    case REL_LT: std::printf(" < "); break;
    case REL_GE: std::printf(" >= "); break;
    case REL_GT: std::printf(" > "); break;
    // Membership prints no sign of its own: the range follows the name directly, as in "x[0, 1]".
    case REL_IN: break;
    // implError reports and returns, so the right-hand side below still prints after the message.
    default: implError(8);
  }
  // A variable on the right takes precedence over a constant; the constant is looked at just when
  // var2 is null.
  if (c->var2 != nullptr) {
    std::printf("%s", c->var2->nom);
  } else if (c->ob != nullptr) {
    if (c->ob->type == OBJ_REAL) printReal(stdout, objReal(c->ob));
    if (c->ob->type == OBJ_RANGE) printRange(stdout, objRange(c->ob));
  }
}

// The atom's id, as Atom::showAtom(false) writes it.
void printAtomId(const Atom* a) { std::printf("%s", a->getId()); }

}  // namespace

void printInfluence(s_influence* infl) {
  std::printf("  %ld: ", infl->num);
  if (infl->rule != nullptr) std::printf("%s: ", infl->rule);
  if (infl->cd != nullptr) {
    std::printf("condition ");
    // printCondition ends its text with a line break, so the cause and effect start on the next
    // line.
    printCondition(infl->cd);
    std::printf(" ");
  }
  std::printf("%s -%s-> %s", infl->cause->nom, kindLetter(infl->it), infl->effet->nom);
  printCoef(": gain ", infl->gain);
  printCoef(": xi ", infl->xi);
  printCoef(": w ", infl->w);
  // n1 decides for the whole group: when it is null, n2, a0, a1 and a2 stay unprinted even if they
  // are set.
  if (infl->n1 != nullptr) {
    printCoef(": n1 ", infl->n1);
    printCoef(": n2 ", infl->n2);
    printCoef(": a0 ", infl->a0);
    printCoef(": a1 ", infl->a1);
    printCoef(": a2 ", infl->a2);
  }
  printCoef("; delay ", infl->delay);
  printCoef("; resp. time ", infl->tRep);
  std::printf("; condHistoLn = %ld;\n", infl->condHistoLn);
}

void printCondition(s_cond* c) {
  if (c == nullptr) return;
  std::printf("%s: (", c->name != nullptr ? c->name : "");
  switch (c->type) {
    case COND_CONST: std::printf(c->val == 1 ? "true" : "false"); break;
    case COND_CMP: printComparison(c); break;
    case COND_OR:
    case COND_AND:
      // Each operand closes with its own line break, so the "|" or "&" begins a new line between
      // the two operands.
      printCondition(c->op1);
      std::printf(c->type == COND_OR ? " | " : " & ");
      printCondition(c->op2);
      break;
    case COND_NOT:
      std::printf("! ");
      printCondition(c->op1);
      break;
    case COND_ATOM:
      if (c->at != nullptr) printAtomId(c->at);
      break;
    case COND_EXPR:
      if (c->e != nullptr) printGVar(stdout, c->e->gv);
      printExpr(c->e);
      if (c->at != nullptr) printAtomId(c->at);
      break;
    default: implError(6);
  }
  std::printf(")\n");
}

// Listing of a record's structure: conditions, expressions and global
// constraints, influences, the causal graph, the updating sequence and the
// record-level lists. Every text goes to the stream given, printInfluence's
// to the standard output; missing parts of a record print nothing.
#include <string>

#include "Atom.h"
#include "vk_print.h"

namespace {

// The blanks are part of the text, so callers write both operands without separators; a relation
// not listed gives an empty text.
const char* relationText(opRel r) {
  switch (r) {
    case REL_EQ: return " = ";
    case REL_NE: return " != ";
    case REL_LE: return " <= ";
    case REL_LT: return " < ";
    case REL_GE: return " >= ";
    case REL_GT: return " > ";
    default: return "";
  }
}

// printHead sets the letter between dashes, so a static influence reads " -S-> " and a kind not
// listed " --> ".
const char* kindLetter(influType t) {
  switch (t) {
    case INFL_DYNAMIC: return "D";
    case INFL_INTEGRAL: return "I";
    case INFL_STATIC: return "S";
    case INFL_CONSTANT: return "C";
    case INFL_DYNAMIC2: return "D2";
    default: return "";
  }
}

// INFL_CONSTANT has no word here, so vk_printCGraph heads the causes of such a node "causes (): ".
const char* causeWord(influType t) {
  switch (t) {
    case INFL_DYNAMIC: return "dynamic";
    case INFL_INTEGRAL: return "integral";
    case INFL_STATIC: return "static";
    case INFL_DYNAMIC2: return "dynamic2";
    default: return "";
  }
}

// The constant right side of a comparison.
void printConstant(FILE* f, s_Objet* ob) {
  if (ob == nullptr) return;
  if (ob->type != OBJ_RANGE)
    vk_printReal(f, ob->val);
  else
    vk_printRange(f, ob->rng);
}

// A discrete atom is shown by its id, on the stream of the listing.
void printAtom(FILE* f, Atom* a) {
  if (a != nullptr) std::fputs(a->id.c_str(), f);
}

void printVarName(FILE* f, s_Variable* v) {
  if (v != nullptr) std::fputs(v->nom, f);
}

// Operands of an or/and: first, the separator, then the second.
void printOperands(FILE* f, s_Condition* c, const char* sep,
                   void (*print)(FILE*, s_Condition*)) {
  // The separator belongs to the first operand: with op1 missing, the second stands alone. The
  // print argument makes the recursion go on in the caller's own form, plain or with values.
  if (c->op1 != nullptr) {
    print(f, c->op1);
    std::fputs(sep, f);
  }
  if (c->op2 != nullptr) print(f, c->op2);
}

void printOperand(FILE* f, s_Expr* op) {
  if (op == nullptr) return;
  // An operand with a gv is shown by that name or value; a compound one without gv is written out
  // in parentheses, so a sum times c reads (a+b)*c.
  if (op->tex != EX_CONSTANT && op->gv == nullptr) {
    std::fputs("(", f);
    vk_printExpr(f, op);
    std::fputs(")", f);
  } else {
    vk_printGVar(f, op->gv);
  }
}

void printVarValues(FILE* f, variable* list, long n) {
  if (list == nullptr) return;
  for (long i = 0; i < n; ++i) vk_printVarValue(f, list[i]);
}

void printNames(FILE* f, variable* list, long n) {
  // Only the first name goes without a comma: three names give "a, b, c;" and an empty list just
  // ";".
  for (long i = 0; i < n; ++i) std::fprintf(f, i == 0 ? "%s" : ", %s", list[i]->nom);
  std::fputs(";", f);
}

// Parts 1 and 2 of an influence line: name, condition, "cause -K-> effect".
void printHead(FILE* f, s_Influence* i, bool emptyNameShown) {
  std::fputs("  ", f);
  // A null name is left out in both listings; an empty one still gives ": " when emptyNameShown is
  // set, as printInfluence does.
  if (i->name != nullptr && (emptyNameShown || i->name[0] != '\0')) std::fprintf(f, "%s: ", i->name);
  if (i->cd != nullptr) {
    std::fputs("condition ", f);
    // vk_printCondition ends with a line break, so the cause and effect of a conditional influence
    // start on the next line.
    vk_printCondition(f, i->cd);
    std::fputs(" ", f);
  }
  printVarName(f, i->cause);
  std::fprintf(f, " -%s-> ", kindLetter(i->it));
  printVarName(f, i->effet);
}

void printSecondOrder(FILE* f, s_Influence* i) {
  if (i->xi != nullptr) {
    std::fputs(": xi ", f);
    vk_printObjet(f, i->xi);
  }
  if (i->w != nullptr) {
    std::fputs(": w ", f);
    vk_printObjet(f, i->w);
  }
  // n1 stands for the whole set: when it is present all five are printed, and a null one among the
  // others comes out as vk_printObjet's "type ?". Labels and coefs must keep the same order.
  if (i->n1 != nullptr) {
    const char* labels[5] = {": n1 ", ": n2 ", ": d0 ", ": d1 ", ": d2 "};
    s_Objet* coefs[5] = {i->n1, i->n2, i->d0, i->d1, i->d2};
    for (int k = 0; k < 5; ++k) {
      std::fputs(labels[k], f);
      vk_printObjet(f, coefs[k]);
    }
  }
}

}  // namespace

// Recursive: each level adds its own brackets and line break, so nested parts spread over several
// lines. An AND of x > 1 and y < 2 gives "((x > 1)", then " & (y < 2)", then ")".
void vk_printCondition(FILE* f, s_Condition* c) {
  if (c == nullptr) {
    std::fputs("Unable to print condition (NULL Pointer)\n", stderr);
    return;
  }
  std::fputs("(", f);
  switch (c->type) {
    case COND_CONSTANT: std::fputs(c->val == 1 ? "true" : "false", f); break;
    case COND_COMPARISON:
      printVarName(f, c->var1);
      std::fputs(relationText(c->opr), f);
      if (c->var2 != nullptr)
        printVarName(f, c->var2);
      else
        printConstant(f, c->ob);
      break;
    case COND_OR: printOperands(f, c, " | ", vk_printCondition); break;
    case COND_AND: printOperands(f, c, " & ", vk_printCondition); break;
    case COND_NOT:
      std::fputs("! ", f);
      if (c->op1 != nullptr) vk_printCondition(f, c->op1);
      break;
    case COND_ATOM: printAtom(f, c->at); break;
    case COND_EXPRESSION:
      if (c->e != nullptr) {
        // The root's gv is named first, then vk_printExpr spells out the operation, since it
        // ignores gv for an operator node: "InTeRm2 : a+b".
        vk_printGVar(f, c->e->gv);
        std::fputs(" : ", f);
        vk_printExpr(f, c->e);
      }
      break;
    default: break;
  }
  std::fputs(")\n", f);
}

void vk_printCondValues(FILE* f, s_Condition* c) {
  if (c == nullptr) {
    std::fputs("Unable to print condition (NULL Pointer)\n", stderr);
    return;
  }
  // Constants, NOT, AND and OR go to vk_printCondition with their whole subtree, so comparisons
  // nested in them appear without values.
  if (c->type != COND_COMPARISON && c->type != COND_ATOM && c->type != COND_EXPRESSION) {
    vk_printCondition(f, c);
    return;
  }
  std::fputs("(", f);
  if (c->type == COND_COMPARISON) {
    if (c->var1 != nullptr) {
      std::fprintf(f, "%s : ", c->var1->nom);
      vk_printVarValueNV(f, c->var1);
    }
    std::fputs(relationText(c->opr), f);
    if (c->var2 != nullptr) {
      std::fprintf(f, "%s : ", c->var2->nom);
      // A parameter is read from oldVal, as vk_printVariable does, while other variables show
      // newVal.
      if (c->var2->cst)
        vk_printObjet(f, c->var2->oldVal);
      else
        vk_printVarValueNV(f, c->var2);
    } else {
      printConstant(f, c->ob);
    }
  } else if (c->type == COND_ATOM) {
    printAtom(f, c->at);
    printOperands(f, c, " | ", vk_printCondValues);
  }
  std::fputs(")\n", f);
}

void vk_printGVar(FILE* f, s_GVar* g) {
  if (g == nullptr) return;
  // tgv tells which member of uv holds the data: var for a variable, num for an intermediate. An
  // auxiliary has its value in ob and prints nothing when ob is null or of another kind.
  switch (g->tgv) {
    case GV_AUXILIARY:
      if (g->ob != nullptr && g->ob->type == OBJ_REAL)
        vk_printReal(f, g->ob->val);
      else if (g->ob != nullptr && g->ob->type == OBJ_RANGE)
        vk_printRange(f, g->ob->rng);
      break;
    case GV_VARIABLE: printVarName(f, g->uv.var); break;
    case GV_INTERMEDIATE: std::fprintf(f, "InTeRm%ld", g->uv.num); break;
    default: break;
  }
}

void vk_printExpr(FILE* f, s_Expr* e) {
  if (e == nullptr) return;
  // Indexed by tex - EX_PLUS, so the order must follow the five consecutive kinds EX_PLUS to
  // EX_POWER; EX_TIMES, two after EX_PLUS, gives "*".
  static const char* const operators[] = {"+", "-", "*", "/", "**"};
  switch (e->tex) {
    case EX_CONSTANT:
      if (e->gv != nullptr) vk_printObjet(f, e->gv->ob);
      break;
    case EX_LEAF: vk_printGVar(f, e->gv); break;
    case EX_PLUS:
    case EX_MINUS:
    case EX_TIMES:
    case EX_DIVIDE:
    case EX_POWER:
      printOperand(f, e->op1);
      std::fputs(operators[e->tex - EX_PLUS], f);
      printOperand(f, e->op2);
      break;
    case EX_NEGATE:
      std::fputs("-", f);
      printOperand(f, e->op1);
      break;
    default: break;
  }
}

// e must not be null: its gv is read for the left side before vk_printExpr could test it.
void vk_printGContr(FILE* f, s_Expr* e) {
  vk_printGVar(f, e->gv);
  std::fputs(" = ", f);
  vk_printExpr(f, e);
  std::fputs(";\n", f);
}

void vk_printDic(FILE* f, s_runtime* rt) {
  for (long i = 0; i < rt->nvar; ++i) vk_printVariable(f, rt, rt->dico[i]);
}

void vk_printSpace(FILE* f, s_runtime* rt) {
  for (long i = 0; i < rt->nvar; ++i)
    if (!rt->dico[i]->cst) vk_printVarValue(f, rt->dico[i]);
}

void vk_printInputs(FILE* f, s_runtime* rt) { printVarValues(f, rt->in, rt->nin); }

void vk_printDisplays(FILE* f, s_runtime* rt) { printVarValues(f, rt->disp, rt->ndisp); }

void vk_printMeasures(FILE* f, s_runtime* rt) { printVarValues(f, rt->mes, rt->nmes); }

void vk_printInits(FILE* f, s_runtime* rt) {
  for (long i = 0; i < rt->nit; ++i) vk_printInitVar(f, rt->iv[i]);
}

void vk_printConds(FILE* f, s_runtime* rt) {
  std::fprintf(f, "size : %ld\n", rt->ncondi);
  for (long i = 0; i < rt->ncondi; ++i) vk_printCondition(f, rt->condi[i]);
}

void vk_printRules(FILE* f, s_runtime* rt) {
  for (long k = 0; k < rt->nifl; ++k) {
    s_Influence* i = rt->infl[k];
    printHead(f, i, false);
    std::fputs(": gain", f);
    vk_printObjet(f, i->gain);
    printSecondOrder(f, i);
    std::fputs("; delay", f);
    // Equal bounds are written as one number: 2 and 2 give "delay =2", 1 and 3 give "delay in [1,
    // 3]".
    if (i->delinf != i->delsup)
      std::fprintf(f, " in [%ld, %ld]", i->delinf, i->delsup);
    else
      std::fprintf(f, " =%ld", i->delinf);
    std::fputs("; resp. time", f);
    vk_printObjet(f, i->tRep);
    std::fputs(";\n", f);
  }
}

// Differs from vk_printRules in showing an empty name, both delay bounds even when equal, and the
// length of the condition history.
void printInfluence(s_Influence* i) {
  FILE* f = stdout;
  printHead(f, i, true);
  std::fputs(": gain ", f);
  vk_printObjet(f, i->gain);
  printSecondOrder(f, i);
  std::fprintf(f, "; delay %ld, %ld\n", i->delinf, i->delsup);
  std::fputs("; resp. time ", f);
  vk_printObjet(f, i->tRep);
  std::fprintf(f, "; condHistoLn = %ld", i->length_act_cond_hist);
  std::fputs(";\n", f);
  std::fflush(f);
}

void vk_printCGraph(FILE* f, s_runtime* rt) {
  for (long k = 0; k < rt->nvar; ++k) {
    s_Variable* v = rt->dico[k];
    s_CGraph* n = v->node;
    // Nodes are reached through the variables, not through rt->cg; a variable without a node is
    // passed over.
    if (n == nullptr) continue;
    std::fprintf(f, "  %s", v->nom);
    if (n->ncause != 0) {
      std::fprintf(f, ":\n    causes (%s): ", causeWord(n->ti));
      for (long i = 0; i < n->ncause; ++i) {
        printVarName(f, n->vcause[i]->cause);
        std::fputs("; ", f);
      }
    } else {
      std::fputs(":\n    no causes;", f);
    }
    if (n->neffet != 0) {
      std::fputs("\n    effects: ", f);
      for (long i = 0; i < n->neffet; ++i) {
        printVarName(f, n->veffet[i]->effet);
        std::fputs("; ", f);
      }
    } else {
      std::fputs("\n    no effects;", f);
    }
    std::fputs("\n", f);
  }
}

void vk_printUpdateListvesk(FILE* f, s_runtime* rt) {
  // An empty temporal list drops its heading too, whereas the untemporal heading is written even
  // with no names.
  if (rt->ntemp != 0) {
    std::fputs("\n Temporal listvesk: ", f);
    printNames(f, rt->temp, rt->ntemp);
  }
  std::fputs("\n Untemporal listvesk: ", f);
  if (rt->nuntemp != 0) printNames(f, rt->untemp, rt->nuntemp);
  std::fputs("\n", f);
}

void vk_printGlobVs(FILE* f, s_runtime* rt) {
  for (long k = 0; k < rt->ngv; ++k) {
    s_GVar* g = rt->vgv[k];
    std::fputs("  ", f);
    vk_printGVar(f, g);
    // Entry 0 is not listed: ex = {0, 2, 4} prints ": 3 5", and a single entry prints no numbers.
    // Adding 1 makes them count from 1, as vk_printGlobCs numbers its constraints.
    if (g->ex != nullptr && g->nex > 1) {
      std::fputs(":", f);
      for (long i = 1; i < g->nex; ++i) std::fprintf(f, " %ld", g->ex[i] + 1);
    }
    std::fputs(";\n", f);
  }
}

void vk_printGlobCs(FILE* f, s_runtime* rt) {
  for (long i = 0; i < rt->ngc; ++i) {
    std::fprintf(f, "  (%ld) ", i + 1);
    vk_printGContr(f, rt->glc[i]);
  }
}

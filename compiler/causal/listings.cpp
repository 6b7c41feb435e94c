// The continuous model's listings of the print command: the dictionary, the
// influences, the conditions, and the constraint variables with the global
// constraints and the conditions as constraints, numbered from 1.
#include <iostream>

#include "vk_errors.h"
#include "vk_influences.h"
#include "vk_listings.h"
#include "vk_record_print.h"

namespace {

// conditionIndex must agree with list: cex holds positions in condCListvesk, ex positions in
// globCListvesk. A mismatch would print numbers that refer to the wrong constraints.
void printConstraints(const char* varsHeading, const char* heading, s_listveskExpr* list,
                      bool conditionIndex) {
  std::printf("%s", varsHeading);
  for (s_listveskGVar* l = gVarListvesk; l != nullptr; l = l->next) {
    std::printf("  ");
    printGVar(stdout, l->gVar);
    std::printf(":");
    // Stored positions start at 0 and the printed constraints at 1, so position 0 appears as 1 and
    // matches the "(1)" below.
    for (s_listveskLong* p = conditionIndex ? l->gVar->cex : l->gVar->ex; p != nullptr; p = p->next)
      std::printf(" %ld", p->val + 1);
    std::printf(";\n");
  }
  std::printf("%s", heading);
  long num = 1;
  for (s_listveskExpr* l = list; l != nullptr; l = l->next, ++num) {
    s_expr* e = l->expr;
    // Constraints are operation nodes computing a variable; a bare constant in the list means the
    // compiler built it wrongly.
    if (e->tex == EXPR_CONST) implError(9);
    std::printf("  (%ld) ", num);
    printGVar(stdout, e->gv);
    std::printf(" = ");
    printExpr(e);
    std::printf(";\n");
  }
}

}  // namespace

// Visiting left, node, right prints the variables in strcmp order of their names.
void printArBin(s_arBin* tree) {
  if (tree == nullptr) return;
  printArBin(tree->left);
  printVariable(tree->var);
  std::printf("\n");
  printArBin(tree->right);
}

void printDic() { printArBin(dictionary); }

void printRules() {
  std::printf("Influences (%ld):\n", listveskInflLn(influListvesk));
  for (s_listveskInfl* l = influListvesk; l != nullptr; l = l->next) printInfluence(l->infl);
}

void printConditions() {
  std::printf("Conditions (%zu):\n", conditions->size());
  for (s_cond* c : *conditions) printCondition(c);
}

void printGlobCs() {
  printConstraints("Global constraints variables:\n", "Global constraints:\n", globCListvesk,
                   false);
}

// The indexes printed here come from buildCondCOfGv; until it has run for these variables, their
// position lists are empty.
void printCondCs() {
  printConstraints("Conditions constraints variables:\n", "Conditions constraints:\n",
                   condCListvesk, true);
}

// Debugging views of the validity space, the condition-constraint agenda
// and one split decision, on standard output. They only read.
#include <cstdio>

#include "vk_condition.h"
#include "vk_print.h"

// Entry k of valSpc flags the constraint at cdc[k], so the line lists the solved forms in force;
// an empty space leaves only the heading.
void viewValSpc(s_runtime* rt) {
  std::printf("rt %ld valSpc => ", rt->num);
  for (long k = 0; k < rt->ncdc; ++k) {
    if (!rt->valSpc[k]) continue;
    vk_printExpr(stdout, rt->cdc[k]);
    std::fputs(" ", stdout);
  }
}

void viewCcAgenda(s_runtime* rt) {
  std::fputs("Cc agenda:\n ", stdout);
  // Constraints off the agenda are listed too: the number after the dashes is the inac flag, 1
  // while decidePass still has to handle the form, 0 otherwise.
  for (long k = 0; k < rt->ncdc; ++k) {
    s_Expr* e = rt->cdc[k];
    if (e == nullptr) continue;
    if (e->gv != nullptr) {
      vk_printGVar(stdout, e->gv);
      std::fputs("\n", stdout);
    }
    vk_printExpr(stdout, e);
    std::printf(" -- %ld\n", rt->inac[k]);
  }
  std::fputs("\n", stdout);
}

// Both values come from the caller, not from g->ob, so a narrowed value still held in a local can
// be shown.
void viewSplitState(s_GVar* g, s_Objet* current, s_Objet* filtered) {
  std::fputs("\t\t|variable: ", stdout);
  vk_printGVar(stdout, g);
  std::fputs("\n\t\t|current value: ", stdout);
  vk_printObjet(stdout, current);
  std::fputs("\n\t\t|filtered value: ", stdout);
  vk_printObjet(stdout, filtered);
  std::fputs("\n", stdout);
}

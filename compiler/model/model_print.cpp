// Listings of the compile-time model on standard output: a component with
// its variables, continuous lists, constraints, influences and transitions;
// a transition with its mapping functions. The continuous records print with
// the record printers, which write through stdio; std::cout stays in step
// with stdio, so the two kinds of output keep their order.
#include <cstdio>
#include <iostream>

#include "Comp.h"
#include "CondVar.h"
#include "Formula.h"
#include "MapFunc.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"
#include "vk_record_print.h"

namespace {

const char* const stars = "***************************************************";
const char* const dashes = "---------------------------------------------------";

}  // namespace

// Only imported_comps may be null here. The variable, constraint, influence and transition lists
// are dereferenced unchecked, so they must exist even when empty. The continuous lists are linked,
// and a null head simply means an empty one. Nothing in the model is changed.
void Comp::showComp() const {
  std::cout << "\n" << stars << "\n";
  std::cout << "Comp : " << name << "\n";
  std::cout << stars << "\n";

  std::cout << "imported components:\n";
  if (imported_comps != nullptr)
    for (Comp* c : *imported_comps) std::cout << c->var_name << "\n";

  std::cout << "States : \n";
  for (StateVar* v : *stateVariables) {
    std::cout << v->getName() << " - " << v->getType() << " -\n";
    v->showValues();
    // The variables pass makes every "Cond" variable a CondVar.
    if (v->getType() == "Cond") static_cast<CondVar*>(v)->showConditions();
    v->showCurrentState();
  }

  std::cout << "\n\ngvars: " << listveskGVarLn(gVars) << "\n";
  for (s_listveskGVar* l = gVars; l != nullptr; l = l->next) {
    printGVar(stdout, l->gVar);
    std::cout << "\n";
  }
  std::cout << "\nglobal constraints: " << listveskExprLn(globalCstrs) << "\n";
  for (s_listveskExpr* l = globalCstrs; l != nullptr; l = l->next) {
    printExpr(l->expr);
    std::cout << "\n";
  }
  // Initialisations appear as a count only, whereas the lists around them print their records as
  // well.
  std::cout << "\ninitvars: " << listveskInitVarLn(initVars) << "\n";
  std::cout << "cond exprs: " << listveskExprLn(condCstrs) << "\n";
  for (s_listveskExpr* l = condCstrs; l != nullptr; l = l->next) {
    printExpr(l->expr);
    std::cout << "\n";
  }

  std::cout << "\n" << dashes << "\nConstraints : \n";
  for (Formula* f : *constraints) f->showFormula();
  std::cout << dashes << "\nInfluences : \n";
  for (s_influence* i : *influences) printInfluence(i);
  std::cout << dashes << "\nTransitions : \n";
  for (Transition* t : *transitions) t->showTransition();
  std::cout << stars << "\n";
}

// showComp reaches this through a static cast chosen by the type string "Cond", so a variable of
// that type must really be a CondVar. The conditions list must not be null.
void CondVar::showConditions() const {
  std::cout << "\t\t{ ";
  for (s_cond* c : *conditions) {
    printCondition(c);
    std::cout << " ";
  }
  std::cout << "}\n";
}

// The guard stands before "=>O" and the effects after it, with the id closing the listing before
// the mapping functions. A null guard prints nothing. The formulas list must exist, while post,
// posts and mf may each be null. When both post and posts are set, only post is shown.
void Transition::showTransition() const {
  std::cout << type << " (" << proba << ")";
  if (idle) std::cout << " (idle)";
  std::cout << " : ";
  if (pre != nullptr) pre->showStateFormula();
  std::cout << " =>O ";
  for (Formula* f : *formulas) {
    std::cout << " and (";
    f->showFormula();
    std::cout << ")";
  }
  if (post != nullptr) {
    std::cout << " and ";
    post->showStateFormula();
  } else if (posts != nullptr) {
    // Each entry takes its own line, and its key is printed even when its formula is null.
    for (const auto& e : *posts) {
      std::cout << "\n\t\t\t\t\t" << e.first << " : ";
      if (e.second != nullptr) e.second->showStateFormula();
    }
  }
  std::cout << " -- " << id << "\n";
  if (mf != nullptr)
    for (MapFunc* m : *mf) m->showMapFunc();
}

// Without an assignment list the condition is not printed either.
void MapFunc::showMapFunc() const {
  if (vars == nullptr) return;
  if (cond != nullptr) printCondition(cond);
  for (s_mapfVar* a : *vars) {
    std::cout << "\t\t" << a->var->nom << " = ";
    // A value takes precedence over an expression; e is read only when val is null, so one of the
    // two must be set.
    if (a->val != nullptr)
      printObjet(stdout, a->val);
    else
      printExpr(a->e);
    std::cout << "\n";
  }
}

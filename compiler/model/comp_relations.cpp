// Reachability of component types through imports and command sources, and
// the copy of the generator's numbers from a type's first instance to a
// later one. The side-by-side walks stop where either list ends, so lists of
// different shapes never read past their end.
#include <algorithm>
#include <iostream>

#include "CommandVar.h"
#include "Comp.h"
#include "DataManager.h"
#include "MapFunc.h"
#include "StateFormula.h"
#include "Transition.h"
#include "comp_relations.h"
#include "vk_lists.h"

// A null list holds nothing, so callers may pass one without a check.
bool inVector(const std::string& s, std::vector<std::string>* v) {
  return v != nullptr && std::find(v->begin(), v->end(), s) != v->end();
}

bool isCommandComp(Comp* comp, const std::string& typeName) {
  if (comp->cmd_in == nullptr) return false;
  for (CommandVar* cv : *comp->cmd_in) {
    Comp* from = cv->getComp();
    if (from != nullptr && from->type == typeName) return true;
  }
  return false;
}

namespace {

bool importsNothing(const Comp* c) { return c->imported_comps == nullptr || c->imported_comps->empty(); }

}  // namespace

// The direct imports and comp itself start out as visited. This loop descends into each import
// once, and the recursive overload never enters any of them again. With A importing B and B
// importing A, visited starts as {B, A}: the walk from B compares A's type but does not descend
// into it.
bool isIncludedInComp(Comp* comp, const std::string& typeName) {
  if (importsNothing(comp)) return false;
  // A copy, because the recursion appends to visited and comp's own import list must stay
  // unchanged.
  std::vector<Comp*> visited(*comp->imported_comps);
  visited.push_back(comp);
  if (isCommandComp(comp, typeName)) return true;
  for (Comp* x : *comp->imported_comps) {
    if (x->type == typeName) return true;
    if (isIncludedInComp(x, typeName, &visited)) return true;
  }
  return false;
}

bool isIncludedInComp(Comp* comp, const std::string& typeName, std::vector<Comp*>* visited) {
  // Tested before the import check, so a component that imports nothing still counts through its
  // command sources once the walk has reached it.
  if (isCommandComp(comp, typeName)) return true;
  if (importsNothing(comp)) return false;
  for (Comp* x : *comp->imported_comps) {
    if (x->type == typeName) return true;
    if (std::find(visited->begin(), visited->end(), x) != visited->end()) continue;
    visited->push_back(x);
    if (isIncludedInComp(x, typeName, visited)) return true;
  }
  return false;
}

void updateExprNum(s_expr* dst, s_expr* src) {
  if (dst == nullptr || src == nullptr) return;
  dst->num = src->num;
  // The shape is read from src alone, so dst must be the same expression built for another
  // instance. A null operand on either side ends that branch.
  switch (src->tex) {
    case EXPR_CONST:
    case EXPR_LEAF:
      if (src->gv != nullptr && dst->gv != nullptr) dst->gv->num = src->gv->num;
      break;
    case EXPR_PLUS:
    case EXPR_MINUS:
    case EXPR_MUL:
    case EXPR_DIV:
    case EXPR_POW:
      updateExprNum(dst->op1, src->op1);
      updateExprNum(dst->op2, src->op2);
      break;
    case EXPR_NEG:
      updateExprNum(dst->op1, src->op1);
      break;
    default:
      break;
  }
}

namespace {

void copyFormulaIndex(StateFormula* dst, const StateFormula* src) {
  if (dst != nullptr && src != nullptr) dst->index = src->index;
}

void copyTransitionNums(Transition* dst, const Transition* src) {
  dst->genNum = src->genNum;
  copyFormulaIndex(dst->pre, src->pre);
  copyFormulaIndex(dst->post, src->post);
  if (src->mf == nullptr || dst->mf == nullptr) return;
  // Functions and their variables are paired by position, not by name.
  for (size_t j = 0; j < src->mf->size() && j < dst->mf->size(); ++j) {
    std::vector<s_mapfVar*>* from = (*src->mf)[j]->vars;
    std::vector<s_mapfVar*>* to = (*dst->mf)[j]->vars;
    for (size_t k = 0; k < from->size() && k < to->size(); ++k)
      updateExprNum((*to)[k]->e, (*from)[k]->e);
  }
}

// A model variable's gVar takes the number of the model instance's gVar of
// the same owner type; an auxiliary takes the next auxiliary's number.
void copyGVarNums(s_listveskGVar* model, s_listveskGVar* later) {
  // The model list advances at every step, the later list only after a match, so model entries
  // without a counterpart are skipped. With model numbers 4 (variable of type X), 5 (auxiliary
  // without owner), 6 (variable of type Y) and a later list of an X and a Y variable, X takes 4, 5
  // is passed over and Y takes 6.
  for (s_listveskGVar* g = model; g != nullptr && later != nullptr; g = g->next) {
    s_gVar* gm = g->gVar;
    s_gVar* c = later->gVar;
    bool sameOwnerType = c->comp != nullptr && gm->comp != nullptr && c->comp->type == gm->comp->type;
    if (sameOwnerType && c->var != nullptr && gm->var != nullptr) {
      c->num = gm->num;
      later = later->next;
    } else if (!sameOwnerType && c->aux != 0 && gm->aux != 0) {
      c->num = gm->num;
      later = later->next;
    }
  }
}

}  // namespace

void updateEltsNum(Comp* comp) {
  Comp* model = nullptr;
  for (const auto& e : *DataManager::active_comps)
    if (e.second->type == comp->type) {
      // The first match in the map's order is the model. If that is comp itself, the copy changes
      // nothing.
      model = e.second;
      break;
    }
  // Without a model comp keeps the numbers it has, and only a message tells of it.
  if (model == nullptr) {
    std::cout << "can't find the component from which the class has been generated: " << comp->type
              << "\n";
    return;
  }
  std::vector<Transition*>& from = *model->transitions;
  std::vector<Transition*>& to = *comp->transitions;
  for (size_t i = 0; i < from.size() && i < to.size(); ++i) copyTransitionNums(to[i], from[i]);

  s_listveskExpr* m = model->condCstrs;
  for (s_listveskExpr* c = comp->condCstrs; c != nullptr && m != nullptr; c = c->next, m = m->next)
    updateExprNum(c->expr, m->expr);

  // A null list on the model's side needs no test here, since the walk then ends at once.
  if (comp->gVars != nullptr) copyGVarNums(model->gVars, comp->gVars);
}

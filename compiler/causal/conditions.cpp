// Numbers and names of the continuous conditions, and expression
// conditions. Every condition takes the next number of numCond; its name
// joins the component's variable name and that number.
#include <string>

#include "../model/Comp.h"
#include "vk_alloc.h"
#include "vk_exprs.h"
#include "vk_influences.h"

int numCond = 0;
std::vector<s_cond*>* conditions = new std::vector<s_cond*>;

void setConditionName(s_cond* c, Comp* comp) {
  std::string name = comp->var_name + ".c_" + std::to_string(c->num);
  c->name = vk_strdup(name.c_str());
}

s_cond* mkCondExpr(s_expr* e1, opRel op, s_expr* e2) {
  s_cond* c = vk_new<s_cond>();
  c->num = ++numCond;
  c->type = COND_EXPR;
  c->var1 = e1 != nullptr && e1->gv != nullptr ? e1->gv->var : nullptr;
  c->opr = op;
  c->e = e2;
  if (e2 != nullptr && e2->tex == EXPR_CONST && e2->gv != nullptr) c->ob = e2->gv->ob;
  return c;
}

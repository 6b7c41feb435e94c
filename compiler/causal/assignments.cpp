// Initialisations and mapping-function assignments: a variable bound to a
// value (shared with its domain or parameter, never copied) or to an
// expression.
#include "vk_alloc.h"
#include "vk_errors.h"
#include "vk_exprs.h"
#include "vk_influences.h"

s_initVar* buildInitVar(s_variable* var, s_domain* dom) {
  if (dom != nullptr && dom->param != nullptr && !dom->param->param)
    semError(0, nligne, 9);
  s_objet* value = initDom2Obj(dom);
  if (value == nullptr) semError(0, nligne, 10, dom != nullptr && dom->param != nullptr
                                                    ? dom->param->nom
                                                    : var->nom);
  s_initVar* iv = vk_new<s_initVar>();
  iv->var = var;
  iv->val = value;
  return iv;
}

s_mapfVar* buildMapfVarExpr(s_variable* var, s_expr* e) {
  s_mapfVar* mv = vk_new<s_mapfVar>();
  mv->var = var;
  mv->e = e;
  return mv;
}

// Checks of variable declarations: the domain given with an operator, the
// interface kinds (a variable is never both input and measure, a parameter
// never input or measure), the value kind and the parameter flag. Fatal
// findings end the program through semError at line nligne.
#include <cstdlib>

#include "vk_alloc.h"
#include "vk_errors.h"
#include "vk_lists.h"
#include "vk_objet.h"
#include "vk_variable.h"

s_variable* dom2Var(s_variable* var, opRel op, s_domain* dom) {
  if (op == REL_IN) {
    if (dom->obj == nullptr || dom->obj->type != OBJ_RANGE) semError(0, nligne, 28);
    var->dom = dom;
    return var;
  }
  if (op != REL_EQ) semError(0, nligne, 21);
  if (dom->param != nullptr) {
    s_variable* p = dom->param;
    if (!p->param) semError(0, nligne, 9);
    // The parameter's value object is shared, not copied.
    s_domain* shared = vk_new<s_domain>();
    if (p->dom != nullptr) {
      shared->obj = p->dom->obj;
      shared->param = p->dom->param;
    } else {
      shared->obj = p->value;  // an anonymous constant holds its value itself
    }
    var->dom = shared;
    return var;
  }
  if (dom->obj != nullptr && dom->obj->type == OBJ_RANGE) semError(0, nligne, 12);
  var->dom = dom;
  return var;
}

void freeDomain(s_domain* dom) {
  if (dom == nullptr) return;
  freeObj(dom->obj);
  std::free(dom);
}

void setListveskFct(s_listveskVar* list, interType kind) {
  for (s_listveskVar* l = list; l != nullptr; l = l->next) {
    s_variable* v = l->var;
    if (v->param) {
      if (kind == INTER_DISPLAY)
        semError(2, nligne, 31, v->nom);
      else
        semError(0, nligne, 30, v->nom);
      continue;
    }
    if (v->inter & kind) continue;
    int bits = v->inter | kind;
    if ((bits & INTER_INPUT) && (bits & INTER_MEASURE)) semError(0, nligne, 52);
    v->inter = bits;
  }
}

void setListveskType(s_listveskVar* list, objType kind) {
  for (s_listveskVar* l = list; l != nullptr; l = l->next) {
    s_variable* v = l->var;
    if (v->vtype == OBJ_UNDECLARED)
      v->vtype = kind;
    else if (v->vtype != kind)
      semError(0, nligne, 6);
  }
}

void setListveskConst(s_listveskVar* list) {
  for (s_listveskVar* l = list; l != nullptr; l = l->next) {
    if (l->var->dom == nullptr) semError(0, nligne, 10);
    l->var->param = 1;
  }
}

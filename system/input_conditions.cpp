// Conditions that the run's data decide. A condition over input variables,
// parameters and constants only takes, at every step, the value the inputs
// read give it, and no failure changes that: a diagnosis search holds such
// a condition as the trajectory recorded it. A condition over a computed
// variable follows the predictions, which a failure changes.
#include <cstring>

#include "Atom.h"
#include "tirva_misb.h"
#include "vesk-runt.h"

namespace {

// The record of the trajectory the running diagnosis searches; none
// outside a hybrid diagnosis.
const s_runtime* searched = nullptr;

// Whether v's value is the run's data or a constant. A solved form's
// leaves may be the template record's variables: they are matched by name.
bool given(const s_runtime* rt, const s_Variable* v) {
  if (v == nullptr || v->cst == 1) return true;
  for (long i = 0; i < rt->nin; ++i)
    if (rt->in[i] == v || (rt->in[i]->nom != nullptr && v->nom != nullptr && std::strcmp(rt->in[i]->nom, v->nom) == 0))
      return true;
  return false;
}

// Whether every leaf of the expression e is a constant or such a value.
bool givenExpression(const s_runtime* rt, const s_Expr* e) {
  if (e == nullptr) return true;
  if (e->tex == EX_CONSTANT) return true;
  if (e->tex == EX_LEAF)
    return e->gv != nullptr && e->gv->tgv == GV_VARIABLE && e->gv->uv.var != nullptr && given(rt, e->gv->uv.var);
  return givenExpression(rt, e->op1) && givenExpression(rt, e->op2);
}

bool decidedByInputs(const s_runtime* rt, const s_Condition* c) {
  if (c == nullptr) return true;
  switch (c->type) {
    case COND_CONSTANT:
      return true;
    case COND_COMPARISON:
      return c->var1 != nullptr && given(rt, c->var1) && given(rt, c->var2);
    case COND_AND:
    case COND_OR:
      return decidedByInputs(rt, c->op1) && decidedByInputs(rt, c->op2);
    case COND_NOT:
      return decidedByInputs(rt, c->op1);
    case COND_EXPRESSION:  // var1 against its solved form
      return c->var1 != nullptr && given(rt, c->var1) && givenExpression(rt, c->e);
    default:  // a discrete atom
      return false;
  }
}

}  // namespace

void tirva_searchRecord(const s_runtime* rt) { searched = rt; }

const s_runtime* tirva_searchedRecord() { return searched; }

bool tirva_conditionOfInputs(const Atom* a) {
  const s_runtime* rt = searched;
  if (rt == nullptr || a == nullptr || a->getVarType() != "Cond") return false;
  bool found = false;
  for (long i = 0; i < rt->ncondi; ++i) {
    const s_Condition* c = rt->condi[i];
    if (c == nullptr || c->at == nullptr || std::strcmp(c->at->getId(), a->getId()) != 0) continue;
    if (!decidedByInputs(rt, c)) return false;
    found = true;
  }
  return found;
}

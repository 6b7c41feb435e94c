// Evaluation of expressions in solved form and propagation of the global
// constraints to a fixed point. A solved form evaluates on local values and
// hands its result over in TMP4 only at the end. What an expression cannot
// tell (an unknown node, a missing value, a division by a divisor that may
// be 0) is the whole line, so that it never narrows a variable.
#include "vk_condition.h"
#include "vk_interval.h"

namespace {

s_Objet wholeLine() {
  s_Objet v{};
  vk_putObjet(objMax, &v);
  return v;
}

s_Objet valueOf(s_GVar* g) {
  if (g == nullptr || g->ob == nullptr) return wholeLine();
  s_Objet v{};
  vk_putObjet(g->ob, &v);
  return v;
}

s_Objet evaluate(s_Expr* e);

// An operand: the value its node holds (a constant, a leaf, or an inner
// node with a variable or an intermediate), else the value of its subtree.
// The auxiliary that the compiler gives an inner node is computed only
// where a constraint solves for it, which neither a mapping function nor a
// condition does: such a node's value is its subtree's.
s_Objet operandValue(s_Expr* op) {
  if (op == nullptr) return wholeLine();
  bool holdsValue =
      op->tex == EX_CONSTANT || op->tex == EX_LEAF || (op->gv != nullptr && op->gv->tgv != GV_AUXILIARY);
  if (holdsValue) return valueOf(op->gv);
  return evaluate(op);
}

s_Objet evaluate(s_Expr* e) {
  switch (e->tex) {
    case EX_CONSTANT:
    case EX_LEAF: return valueOf(e->gv);
    case EX_PLUS:
    case EX_MINUS:
    case EX_TIMES:
    case EX_DIVIDE:
    case EX_POWER: {
      s_Objet b = operandValue(e->op2);
      s_Objet a = operandValue(e->op1);
      switch (e->tex) {
        case EX_PLUS: vk_addObjet(&a, &b); break;
        case EX_MINUS: vk_subObjet(&a, &b); break;
        case EX_TIMES: vk_mulObjet(&a, &b); break;
        case EX_DIVIDE:
          if (!vk_divObjet(&a, &b)) a = wholeLine();
          break;
        default:  // a ** b = exp(b * log a)
          vk_logObjet(&a);
          vk_mulObjet(&b, &a);
          vk_expObjet(&b);
          a = b;
          break;
      }
      return a;
    }
    case EX_NEGATE: {
      s_Objet a = operandValue(e->op1);
      vk_minusObjet(&a);
      return a;
    }
    default: return wholeLine();
  }
}

bool solvesFor(s_Expr* constraint, s_GVar* g) { return constraint != nullptr && constraint->gv == g; }

}  // namespace

void vk_evalSolFunc(s_runtime*, s_Expr* e) {
  s_Objet result = e != nullptr ? evaluate(e) : wholeLine();
  vk_putObjet(&result, TMP4);
}

s_Objet* vk_evalExpr(s_runtime* rt, s_Expr* e) {
  vk_evalSolFunc(rt, e);
  return TMP4;
}

void vk_fillAgenda(s_runtime* rt) {
  for (long k = 0; k < rt->ngc; ++k) rt->inag[k] = 1;
}

long vk_updateAgenda(s_runtime* rt, s_GVar* g) {
  long put = 0;
  if (g->ex == nullptr) return 0;
  for (long i = 1; i < g->nex; ++i) {
    rt->inag[g->ex[i]] = 1;
    put = 1;
  }
  return put;
}

void vk_loadGVarValues(s_runtime* rt) {
  for (long i = 0; i < rt->ngv; ++i) {
    s_GVar* g = rt->vgv[i];
    if (g->tgv == GV_VARIABLE && g->uv.var != nullptr && g->uv.var->oldVal != nullptr && g->ob != nullptr)
      vk_putObjet(g->uv.var->oldVal, g->ob);
  }
}

void vk_globalConstraints(s_runtime* rt) {
  if (rt->ngc == 0) return;
  vk_fillAgenda(rt);
  vk_loadGVarValues(rt);
  bool stable = false;
  while (!stable) {
    stable = true;
    for (long k = 0; k < rt->ngc; ++k) {
      if (!rt->inag[k] || rt->glc[k] == nullptr) continue;
      s_GVar* g = rt->glc[k]->gv;
      if (g == nullptr || g->ob == nullptr) {
        rt->inag[k] = 0;
        continue;
      }
      s_Objet narrowed{};
      vk_putObjet(g->ob, &narrowed);
      bool conflict = false;
      for (long j = 0; j < rt->ngc; ++j) {
        if (!rt->inag[j] || !solvesFor(rt->glc[j], g)) continue;
        if (!conflict) {
          s_Objet solved = evaluate(rt->glc[j]);
          if (!vk_interObjet(&narrowed, &solved)) {
            // Contradiction: the variable takes the solved value.
            vk_putObjet(&solved, g->ob);
            conflict = true;
          }
        }
        rt->inag[j] = 0;
      }
      if (!conflict && vk_inObjet(&narrowed, g->ob)) {
        vk_putObjet(&narrowed, g->ob);
        if (vk_updateAgenda(rt, g)) stable = false;
      }
    }
  }
  for (long i = 0; i < rt->ngv; ++i) {
    s_GVar* g = rt->vgv[i];
    if (g->tgv == GV_VARIABLE && g->uv.var != nullptr && g->ob != nullptr)
      vk_putObjet(g->ob, g->uv.var->oldVal);
  }
}

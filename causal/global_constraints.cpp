// Propagation of the global constraints (the model's equations, each solved
// for every variable it names) to a fixed point.
//
// Every propagation starts afresh from the values of the step: a variable
// that has a value of its own (an input, an initial value or a measure, a
// value its causes computed, a variable without causes that holds its
// initial value or its first measure) starts from it; a variable that only the
// equations determine, and every intermediate of an equation, starts from
// the whole line. A solved form then narrows the value of the variable it
// solves for, never replaces it: a solved value that does not meet the
// variable's value is a contradiction, reported with its equation and the
// step, and the variable keeps its value. Values that miss each other by
// rounding alone (3 * 0.1 / 3 against 0.1) meet.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "solved_eval.h"
#include "tirva_globals.h"
#include "vk_condition.h"
#include "vk_init.h"
#include "vk_interval.h"

namespace {

constexpr double ROUNDING = 1e-9;

range asRange(const s_Objet* o) {
  if (o->type == OBJ_REAL) return range{o->val, o->val, 1, 1};
  return o->rng;
}

// The scale of rounding for two values: their largest finite magnitude, at
// least 1.
double scaleOf(const range& a, const range& b) {
  double s = 1.0;
  for (double x : {a.inf, a.sup, b.inf, b.sup})
    if (std::fabs(x) < DBL_MAX) s = std::max(s, std::fabs(x));
  return s;
}

// Two values whose gap is within rounding of each other.
bool meetByRounding(const s_Objet* a, const s_Objet* b) {
  range x = asRange(a), y = asRange(b);
  double gap = std::max(x.inf - y.sup, y.inf - x.sup);
  return gap <= ROUNDING * scaleOf(x, y);
}

// narrowed lies inside before and moved one of its bounds by more than
// rounding: worth propagating again.
bool narrowedMuch(const s_Objet* narrowed, const s_Objet* before) {
  range n = asRange(narrowed), b = asRange(before);
  double tol = ROUNDING * scaleOf(n, b);
  return n.inf - b.inf > tol || b.sup - n.sup > tol;
}

bool hasCauses(const s_Variable* v) { return v->node != nullptr && v->node->ncause > 0; }

bool isInitialised(s_runtime* rt, const s_Variable* v) {
  for (long i = 0; i < rt->nit; ++i)
    if (rt->iv[i] != nullptr && rt->iv[i]->var == v) return true;
  return false;
}

// A variable that only the equations give a value: no causes, not an input,
// not measured, and no value of its own (at initialisation: none yet;
// afterwards: no initial value that it holds). A measured variable holds
// what it was given (its first measure at the least): the equations narrow
// it, never replace it.
bool determinedByEquations(s_runtime* rt, s_Variable* v, bool initial) {
  if (v->cst != 0 || hasCauses(v) || vk_isInput(rt, v) || vk_isMeasure(rt, v) != 0) return false;
  return initial ? v->deter == 0 : !isInitialised(rt, v);
}

void startValues(s_runtime* rt, bool initial) {
  for (long i = 0; i < rt->ngv; ++i) {
    s_GVar* g = rt->vgv[i];
    if (g == nullptr || g->ob == nullptr) continue;
    s_Variable* v = g->tgv == GV_VARIABLE ? g->uv.var : nullptr;
    if (v == nullptr) {
      s_Objet whole = vk_wholeLine();
      vk_putObjet(&whole, g->ob);
    } else if (determinedByEquations(rt, v, initial)) {
      s_Objet whole = vk_wholeLine();
      vk_putObjet(&whole, g->ob);
    } else if (v->oldVal != nullptr) {
      vk_putObjet(v->oldVal, g->ob);
    }
  }
}

// A variable by its name, an intermediate by the operation that computes it.
std::string variableName(s_runtime* rt, s_GVar* g) {
  if (g->tgv == GV_VARIABLE && g->uv.var != nullptr && g->uv.var->nom != nullptr) return g->uv.var->nom;
  // Its operation is the node holding it that other forms name as an operand.
  for (long i = 0; i < rt->ngc; ++i) {
    s_Expr* c = rt->glc[i];
    if (c == nullptr) continue;
    for (s_Expr* op : {c->op1, c->op2})
      if (op != nullptr && op->gv == g && op->tex >= EX_PLUS && op->tex <= EX_NEGATE) return vk_exprText(op);
  }
  return "an intermediate value";
}

void reportContradiction(const std::string& equation, s_runtime* rt, s_GVar* g, const s_Objet* solved,
                         const s_Objet* held) {
  std::printf("[globalConstraints -->] contradiction at step %ld: %s gives %s the value %s, which is not %s\n",
              vk_step, equation.c_str(), variableName(rt, g).c_str(), vk_valueText(solved).c_str(),
              vk_valueText(held).c_str());
  std::fflush(stdout);
}

bool solvesFor(s_Expr* constraint, s_GVar* g) { return constraint != nullptr && constraint->gv == g; }

void propagate(s_runtime* rt, bool initial) {
  if (rt->ngc == 0) return;
  vk_fillAgenda(rt);
  startValues(rt, initial);
  std::vector<std::string> reported;  // each contradicting equation once per propagation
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
      for (long j = 0; j < rt->ngc; ++j) {
        if (!rt->inag[j] || !solvesFor(rt->glc[j], g)) continue;
        rt->inag[j] = 0;
        vk_Solved s = vk_solve(rt->glc[j]);
        if (!s.empty && vk_interObjet(&narrowed, &s.value)) continue;
        if (!s.empty && meetByRounding(&narrowed, &s.value)) continue;
        std::string equation = vk_equationText(rt, j);
        if (std::find(reported.begin(), reported.end(), equation) == reported.end()) {
          reported.push_back(equation);
          reportContradiction(equation, rt, g, &s.value, &narrowed);
        }
      }
      if (vk_eqObjet(&narrowed, g->ob)) continue;
      bool much = narrowedMuch(&narrowed, g->ob);
      vk_putObjet(&narrowed, g->ob);
      if (much && vk_updateAgenda(rt, g)) stable = false;
    }
  }
  for (long i = 0; i < rt->ngv; ++i) {
    s_GVar* g = rt->vgv[i];
    if (g != nullptr && g->tgv == GV_VARIABLE && g->uv.var != nullptr && g->ob != nullptr &&
        g->uv.var->oldVal != nullptr)
      vk_putObjet(g->ob, g->uv.var->oldVal);
  }
}

}  // namespace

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

void vk_globalConstraints(s_runtime* rt) { propagate(rt, false); }

void vk_initGlobalConstraints(s_runtime* rt) { propagate(rt, true); }

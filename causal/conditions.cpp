// Truth of conditions on interval values, and the conditions that cover a
// variable's value. Evaluation never changes the record; solved values are
// copied out of the shared TMP4 at once, so that no nested evaluation can
// change a value still in use.
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vk_condition.h"
#include "vk_interval.h"

namespace {

// The comparison of a condition between two values.
long compare(opRel op, s_Objet* left, s_Objet* right) {
  switch (op) {
    case REL_EQ: return vk_eqObjet(left, right);
    case REL_NE: return vk_diffObjet(left, right);
    case REL_LE: return vk_ltObjet(left, right) || vk_eqObjet(left, right) ? 1 : 0;
    case REL_LT: return vk_ltObjet(left, right);
    case REL_GE: return vk_geObjet(left, right);
    case REL_GT: return vk_geObjet(left, right) && !vk_eqObjet(left, right) ? 1 : 0;
    case REL_IN: return vk_inObjet(left, right);
    default: return 0;
  }
}

// The value that condition c's solved form gives, as a local copy.
s_Objet solvedValue(s_runtime* rt, s_Condition* c) {
  s_Objet v{};
  vk_evalSolFunc(rt, c->e);
  vk_putObjet(TMP4, &v);
  return v;
}

// The current value of a variable; its next one when it has none yet.
s_Objet* currentValue(s_Variable* v) {
  if (v->oldVal != nullptr && v->oldVal->type != OBJ_UNSET) return v->oldVal;
  return v->newVal != nullptr ? v->newVal : v->oldVal;
}

}  // namespace

long vk_evalCond(s_Condition* c, s_runtime* rt) {
  if (c == nullptr) return 0;
  switch (c->type) {
    case COND_CONSTANT: return c->val;
    case COND_COMPARISON: {
      if (c->var1 == nullptr) return 0;
      s_Objet* right = c->var2 != nullptr ? c->var2->oldVal : c->ob;
      if (c->var1->oldVal == nullptr || right == nullptr) return 0;
      return compare(c->opr, c->var1->oldVal, right);
    }
    case COND_OR: {
      long first = vk_evalCond(c->op1, rt);
      long second = vk_evalCond(c->op2, rt);
      return first == 1 || second == 1 ? 1 : 0;
    }
    case COND_AND: {
      long first = vk_evalCond(c->op1, rt);
      long second = vk_evalCond(c->op2, rt);
      return first != 0 && second != 0 ? 1 : 0;
    }
    case COND_NOT: return vk_evalCond(c->op1, rt) != 1 ? 1 : 0;
    case COND_ATOM: return c->val != 0 ? 1 : 0;
    case COND_EXPRESSION: {
      if (c->var1 == nullptr || c->e == nullptr) return 0;
      s_Objet* left = currentValue(c->var1);
      if (left == nullptr) return 0;
      s_Objet solved = solvedValue(rt, c);
      if (c->opr == REL_EQ) return vk_eqObjet(left, &solved);
      return vk_inObjet(left, &solved) || vk_eqObjet(left, &solved) ? 1 : 0;
    }
    default: return 0;
  }
}

long vk_evalCondExpr(s_Condition* c, s_runtime* rt, bool unused) {
  if (c == nullptr) return 0;
  if (c->type == COND_AND) {
    long first = vk_evalCondExpr(c->op1, rt, unused);
    long second = vk_evalCondExpr(c->op2, rt, unused);
    return first == 1 && second == 1 ? 1 : 0;
  }
  if (c->type != COND_EXPRESSION || c->e == nullptr || c->e->gv == nullptr ||
      c->e->gv->ob == nullptr)
    return 0;
  s_Objet solved = solvedValue(rt, c);
  s_Objet* varValue = c->e->gv->ob;
  s_Objet meeting{};
  vk_putObjet(varValue, &meeting);
  if (vk_interObjet(&meeting, &solved)) return 1;
  return vk_eqObjet(varValue, &solved);
}

namespace {

std::string boundText(double x) {
  if (x >= DBL_MAX) return "+oo";
  if (x <= -DBL_MAX) return "-oo";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

// A value as a reader writes it: 4, [1, 2], ]1, +oo].
std::string valueText(const s_Objet* o) {
  if (o == nullptr) return "?";
  if (o->type == OBJ_REAL) return boundText(o->val);
  const range& r = o->rng;
  return std::string(r.infClosed ? "[" : "]") + boundText(r.inf) + ", " + boundText(r.sup) +
         (r.supClosed ? "]" : "[");
}

}  // namespace

std::vector<s_Condition*>* vk_findCondCover(s_GVar* g, s_runtime* rt) {
  auto* cover = new std::vector<s_Condition*>();
  s_Variable* v = g->tgv == GV_VARIABLE ? g->uv.var : nullptr;
  if (v != nullptr && v->relCd != nullptr) {
    for (long j = 0; j < v->ncd; ++j) {
      s_Condition* c = rt->condi[v->relCd[j]];
      if (vk_evalCondExpr(c, rt, true) == 1) cover->push_back(c);
    }
  }
  if (cover->empty()) {
    // The variable's value lies outside every condition the model gives it:
    // no validity space can be decided. The report names the variable and
    // its value.
    delete cover;
    std::fputs("[findCover -->] returning NULL", stdout);
    if (v != nullptr)
      std::printf(": no condition of %s covers its value %s", v->nom != nullptr ? v->nom : "?",
                  valueText(g->ob).c_str());
    std::fputs("\n", stdout);
    std::fflush(stdout);
    std::exit(1);
  }
  return cover;
}

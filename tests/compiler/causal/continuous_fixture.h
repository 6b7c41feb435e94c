// Small builders of compile-time continuous records for the tests: named
// variables and parameters, domains, coefficient lists, expression leaves,
// and the texts of constraints and messages as the compiler writes them.
#pragma once

#include <string>
#include <vector>

#include "capture.h"
#include "value_fixture.h"
#include "vk_alloc.h"
#include "vk_errors.h"
#include "vk_exprs.h"
#include "vk_influences.h"
#include "vk_record_print.h"
#include "vk_variable.h"

inline s_domain* domainOf(s_objet* obj, s_variable* param = nullptr) {
  s_domain* d = vk_new<s_domain>();
  d->obj = obj;
  d->param = param;
  return d;
}

inline s_variable* variable(const char* name) { return name2Var(&dictionary, name); }

inline s_variable* parameter(const char* name, const Val& v) {
  s_variable* p = variable(name);
  p->param = 1;
  p->vtype = v.range ? OBJ_RANGE : OBJ_REAL;
  p->dom = domainOf(makeObj(v));
  return p;
}

// One coefficient "kind = value" (a real) or "kind in range".
struct CoefSpec {
  coefType kind;
  Val v;
};

inline s_listveskCoef* coefList(const std::vector<CoefSpec>& specs) {
  s_listveskCoef* list = nullptr;
  for (const CoefSpec& s : specs) {
    s_listveskCoef* n = vk_new<s_listveskCoef>();
    n->coef = dom2Coef(s.kind, s.v.range ? REL_IN : REL_EQ, domainOf(makeObj(s.v)));
    list = catListveskCoef(list, n);
  }
  return list;
}

// A variable leaf over a value variable of its own, as the definition
// parser makes it for a variable that is not a parameter.
inline s_expr* leaf(s_variable* v) {
  s_gVar* g = vk_new<s_gVar>();
  g->var = v;
  s_expr* e = vk_new<s_expr>();
  e->tex = EXPR_LEAF;
  e->gv = g;
  return e;
}

// A constant leaf holding a real.
inline s_expr* number(double v) {
  s_gVar* g = vk_new<s_gVar>();
  g->ob = mkRealObj(v);
  s_expr* e = vk_new<s_expr>();
  e->tex = EXPR_CONST;
  e->gv = g;
  return e;
}

// "<value variable> = <tree>" of one constraint.
inline std::string constraintText(s_expr* e) {
  return captureStdout([e] {
    printGVar(stdout, e->gv);
    std::printf(" = ");
    printExpr(e);
  });
}

inline std::vector<std::string> constraintTexts(s_listveskExpr* list) {
  std::vector<std::string> texts;
  for (; list != nullptr; list = list->next) texts.push_back(constraintText(list->expr));
  return texts;
}

// The report of a message at line 7, the line the tests parse at.
inline std::string fatalAt7(const std::string& text, const std::string& detail = "") {
  return "Line 7: semantics error.\n  ..." + text + ": " + detail + "\n";
}
inline std::string warningAt7(const std::string& text, const std::string& detail = "") {
  return "Line 7: warning.\n  ..." + text + ": " + detail + "\n";
}

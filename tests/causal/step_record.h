// Small continuous records for the initialisation, step and cycle tests,
// assembled block by block the way generated start-up code assembles one
// (new_malloc for every record and array, kind-0 history cells, mkCond for
// conditions), from a short description: variables, influences and roles.
//
//   RecordBuilder b("plant");
//   s_Variable* u = b.variable("plant.u", realObj(0));
//   s_Variable* x = b.variable("plant.x", realObj(0));
//   b.influence("i1", INFL_DYNAMIC, u, x, realObj(1), realObj(3));
//   b.input(u); b.temporal(x);
//   s_runtime* rt = b.build();
#pragma once

#include <vector>

#include "tank_record.h"  // realObj, rangeObj, influenceRec
#include "vesk-runt.h"

class RecordBuilder {
 public:
  explicit RecordBuilder(const char* appli, double ts = 1, long twc = 2);

  // A variable with windows of histoLn cells (kind 0, as generated), a
  // domain (]-oo, +oo[ when none is given), newVal real 0 and, once it is
  // declared measured, mesVal real 0.
  s_Variable* variable(const char* nom, s_Objet* old, long histoLn = 4, s_Objet* dom = nullptr);
  // A parameter: cst 1, no domain, no newVal, no window.
  s_Variable* parameter(const char* nom, s_Objet* value);
  // An influence with every coefficient real 0 (vk_evalInfluCoefs or the
  // test sets them), a condition history of condHist entries, all true.
  s_Influence* influence(const char* name, influType it, s_Variable* cause, s_Variable* effet,
                         s_Objet* gain, s_Objet* tRep, long delinf = 0, long delsup = 0,
                         s_Condition* cd = nullptr, long condHist = 2);
  // A comparison condition "v op x", listed in the record's condi.
  s_Condition* comparison(s_Variable* v, opRel op, double x);

  void input(s_Variable* v) { inputs_.push_back(v); }
  void measure(s_Variable* v);
  void display(s_Variable* v) { displays_.push_back(v); }
  void temporal(s_Variable* v) { temp_.push_back(v); }
  void untemporal(s_Variable* v) { untemp_.push_back(v); }
  void init(s_Variable* v, s_Objet* value);

  // The record: every count and array, the causal-graph nodes (causes and
  // effects in the order the influences were declared, the node kind that
  // of its first cause), no global constraints, runtime number 0.
  s_runtime* build();

 private:
  const char* appli_;
  double ts_;
  long twc_;
  std::vector<s_Variable*> vars_, inputs_, measures_, displays_, temp_, untemp_;
  std::vector<s_Influence*> infl_;
  std::vector<s_Condition*> conds_;
  std::vector<s_InitVar*> inits_;
};

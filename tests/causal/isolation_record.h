// Continuous records for the isolation, diagnosis text and estimation
// tests, assembled field by field as generated start-up code assembles one
// (new_malloc, mkCond, the header operations): the test declares variables,
// influences, conditions, measures and inputs, and build() writes the
// record's arrays and causal-graph nodes from them. A TestRecord owns the
// record (released with freeRuntime), the host's measure array and the
// atoms of its conditions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Atom.h"
#include "StateVar.h"
#include "vesk-runt.h"

s_Objet* realValue(double v);
s_Objet* rangeValue(double l, double u);  // closed bounds

class TestRecord {
 public:
  TestRecord();
  ~TestRecord();
  TestRecord(const TestRecord&) = delete;
  TestRecord& operator=(const TestRecord&) = delete;

  // A variable with the given current value (a real 0 by default) and
  // histories of histoLn cells; its newVal starts as a copy of the value.
  s_Variable* variable(const std::string& nom, s_Objet* value = nullptr, long histoLn = 2);
  s_Variable* parameter(const std::string& nom, double value);
  // A static influence by default, gain real 1 and coefficient b = gain,
  // response time real 0, a condition history of condHist entries, all true.
  s_Influence* influence(const std::string& name, s_Variable* cause, s_Variable* effect, long delsup = 0,
                         s_Condition* cd = nullptr, influType it = INFL_STATIC, long condHist = 4);
  // A condition of the record (entered into condi).
  s_Condition* condition(condType type);
  s_Condition* atomCondition(const std::string& atomId);
  s_Condition* comparison(s_Variable* var1, opRel op, s_Objet* rhs, s_Variable* var2 = nullptr);
  s_Condition* combination(condType type, s_Condition* op1, s_Condition* op2);
  // A discrete atom with the given id, of a condition variable of its own.
  Atom* atom(const std::string& id);
  // A measured variable with its measure of the step.
  void measure(s_Variable* v, double value);
  void input(s_Variable* v);

  // Writes the record's arrays and nodes; call once, after the declarations.
  s_runtime* build();

  s_runtime* rt = nullptr;
  std::vector<double> measures;  // the host's measure array (mesval)

 private:
  std::vector<s_Variable*> vars_, mes_, in_;
  std::vector<s_Influence*> infl_;
  std::vector<s_Condition*> conds_;
  std::vector<std::unique_ptr<Atom>> atoms_;
  std::vector<std::unique_ptr<StateVar>> atomVars_;  // one "Cond" variable per atom
};

// Marks the measured variables by name as misbehaving (misb 1) and every
// other measure as behaving.
void setMisbehaving(s_runtime* rt, const std::vector<std::string>& names);

// Bytes held by the live heap blocks of the process (heapBytes), counted
// alike in every build type.
long allocatedBytes();

// Condition variables: kind "Cond", no guard counted yet, an empty condition
// map that the variable owns.
#include "CondVar.h"

CondVar::CondVar() : conditions(new std::multimap<const char*, int>()) {
  type = "Cond";
  guard_count = 0;
}

CondVar::CondVar(std::string n, std::set<std::string> v, std::string def, Comp* c)
    : StateVar(std::move(n), std::move(v), std::move(def), c),
      conditions(new std::multimap<const char*, int>()) {
  type = "Cond";
  guard_count = 0;
}

CondVar::CondVar(std::string n, std::set<std::string> v, std::string def, Comp* c, bool)
    : CondVar(std::move(n), std::move(v), std::move(def), c) {}

CondVar::~CondVar() { delete conditions; }

// Mode variables: kind "Mode", no guard counted yet, an empty condition map
// that the variable owns.
#include "ModeVar.h"

ModeVar::ModeVar() : conditions(new std::multimap<const char*, int>()) {
  type = "Mode";
  guard_count = 0;
}

ModeVar::ModeVar(std::string n, std::set<std::string> v, std::string def, Comp* c)
    : StateVar(std::move(n), std::move(v), std::move(def), c),
      conditions(new std::multimap<const char*, int>()) {
  type = "Mode";
  guard_count = 0;
}

ModeVar::ModeVar(std::string n, std::set<std::string> v, std::string def, Comp* c, bool obsFlag)
    : StateVar(std::move(n), std::move(v), std::move(def), c, obsFlag),
      conditions(new std::multimap<const char*, int>()) {
  type = "Mode";
  guard_count = 0;
}

ModeVar::~ModeVar() { delete conditions; }

// What a scenario line may name: an atom of the model, written
// <display name>.<variable>=<value>, whose variable the reasoner takes as
// a proposition (an exogenous command is refused by it whatever its sign).
// For anything else the reason is given in the user's terms: the part of
// the id that names nothing, or the instance's model name written in place
// of its display name.
#include <string>

#include "Atom.h"
#include "CommandVar.h"
#include "Comp.h"
#include "Scheduler.h"
#include "StateVar.h"

namespace {

// The registered instance whose display name, followed by a dot, begins
// name (the longest such), or null.
Comp* instanceOf(const std::string& name) {
  Comp* best = nullptr;
  if (DataManager::active_comps == nullptr) return nullptr;
  for (const auto& entry : *DataManager::active_comps) {
    Comp* c = entry.second;
    const std::string& shown = c->name;
    if (name.size() > shown.size() && name.compare(0, shown.size(), shown) == 0 && name[shown.size()] == '.' &&
        (best == nullptr || shown.size() > best->name.size()))
      best = c;
  }
  return best;
}

// The instance whose model name (its name in the application file) is
// name, or null.
Comp* instanceNamed(const std::string& name) {
  if (DataManager::active_comps == nullptr) return nullptr;
  for (const auto& entry : *DataManager::active_comps)
    if (!entry.second->var_name.empty() && entry.second->var_name == name) return entry.second;
  return nullptr;
}

std::string valuesOf(const StateVar* v) {
  std::string out;
  for (Atom* a : *v->getAtomLinks()) out += (out.empty() ? "" : ", ") + a->getValue();
  return out;
}

// Why an id that names no atom names none.
std::string unknownId(const std::string& id) {
  std::string::size_type eq = id.find('=');
  std::string::size_type dot = id.find('.');
  if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 >= eq)
    return id + " is not of the form <instance>.<variable>=<value>";
  const std::string variable = id.substr(0, eq);
  const std::string value = id.substr(eq + 1);
  Comp* c = instanceOf(variable);
  if (c == nullptr) {
    const std::string written = id.substr(0, dot);
    Comp* named = instanceNamed(written);
    if (named != nullptr)
      return written + " is the model name of the instance displayed as " + named->name + ": write " +
             named->name + id.substr(dot);
    return "no instance is displayed as " + written + " in " + id;
  }
  StateVar* v = c->getStateVariable(variable);
  if (v == nullptr) return "instance " + c->name + " has no variable " + variable.substr(c->name.size() + 1);
  if (value.empty()) return variable + " is given no value (its values: " + valuesOf(v) + ")";
  if (!v->inValues(value)) return variable + " has no value " + value + " (its values: " + valuesOf(v) + ")";
  return id + " names no atom of the model";
}

}  // namespace

Atom* Scheduler::scenarioAtom(const std::string& id, std::string& fault) {
  fault.clear();
  Atom* a = getAtom(id.c_str());
  if (a == nullptr) {
    fault = unknownId(id);
    return nullptr;
  }
  StateVar* v = a->getStateVar();
  if (v != nullptr && v->getType() == "Command" && static_cast<CommandVar*>(v)->exo) {
    fault = v->getName() + " is an exogenous command: the model does not take it from a scenario";
    return nullptr;
  }
  return a;
}

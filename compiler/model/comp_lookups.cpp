// Look-ups of instances, discrete variables and atoms by the names the
// model files use. A variable that no name reaches is fatal 73; a variable
// reached through imports is searched in every imported instance in order.
// Instances and variables are found through indexes of their lists, each
// giving the first of a name as a scan in order would.
#include <cstdlib>

#include "Atom.h"
#include "Comp.h"
#include "StateVar.h"
#include "comp_relations.h"
#include "first_by_key.h"
#include "instances.h"
#include "vk_errors.h"

Comp* findComp(const std::string& varName) {
  static FirstByKey<s_component*, std::string> byName;
  s_component* const* c =
      byName.find(comps, varName, [](s_component* e) { return e != nullptr ? e->varName : nullptr; });
  return c != nullptr ? (*c)->comp : nullptr;
}

namespace {

StateVar* findByFullName(const std::string& fullName) {
  typedef std::pair<std::string, StateVar*> Named;
  static FirstByKey<Named, std::string> byName;
  const Named* p = byName.find(variables_disc, fullName, [](const Named& e) { return &e.first; });
  return p != nullptr ? p->second : nullptr;
}

// The variable that imported declares under name, as comp's definition
// names it: "<formal name of imported>.<name>"; null when there is none.
StateVar* findThroughImport(Comp* comp, Comp* imported, const std::string& name) {
  return findByFullName(comp->findCorresDef(imported->getVarName()) + "." + name);
}

[[noreturn]] void variableNotFound(const std::string& name) {
  semError(1, 0, 73, name.c_str());
  // semError ends the program at severity 1; this line is never reached.
  std::abort();
}

}  // namespace

StateVar* findDiscVariable(Comp* comp, const std::string& name) {
  if (StateVar* v = findByFullName(name)) return v;
  if (comp != nullptr && comp->imported_comps != nullptr)
    for (Comp* imported : *comp->imported_comps)
      if (StateVar* v = findThroughImport(comp, imported, name)) return v;
  variableNotFound(name);
}

StateVar* findDiscVariable(Comp* comp, Comp* imported, const std::string& name) {
  if (StateVar* v = findThroughImport(comp, imported, name)) return v;
  variableNotFound(name);
}

Atom* findAtom(const std::string& id, Comp*) {
  std::string instance = id.substr(0, id.find('.'));
  std::string varName = id.substr(0, id.find('='));
  StateVar* v = findDiscVariable(findComp(instance), varName);
  for (Atom* a : *v->getAtomLinks())
    if (a->id == id) return a;
  return nullptr;
}

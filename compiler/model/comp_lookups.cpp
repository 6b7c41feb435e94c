// Look-ups of instances, discrete variables and atoms by the names the
// model files use. A variable that no name reaches is fatal 73; a variable
// reached through imports is searched in every imported instance in order.
#include <cstdlib>

#include "Atom.h"
#include "Comp.h"
#include "StateVar.h"
#include "comp_relations.h"
#include "instances.h"
#include "vk_errors.h"

Comp* findComp(const std::string& varName) {
  if (comps == nullptr) return nullptr;
  for (s_component* c : *comps)
    if (c->varName != nullptr && *c->varName == varName) return c->comp;
  return nullptr;
}

namespace {

StateVar* findByFullName(const std::string& fullName) {
  if (variables_disc == nullptr) return nullptr;
  for (const auto& p : *variables_disc)
    if (p.first == fullName) return p.second;
  return nullptr;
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

// The runtime reasoner's reading of "<model name>.pi" into a new table,
// through the shared reader. The compiler names atoms after the instance's
// variable in the application file ("R1.cmdin=open"), the application after
// the component's name ("room.cmdin=open"): an id whose prefix is a
// component's var_name is looked up under that component's name, and the
// table writes its atoms back under the compiler's names, so that a file
// the application writes reads back in either program. A target id whose
// prefix names no component instance is reported and still looked up as
// written.
#include <iostream>
#include <string>

#include "Atom.h"
#include "Comp.h"
#include "PiTable.h"
#include "itms.h"

int itms::readPI() {
  delete piTable;
  piTable = new PiTable();
  PiAtomLookup lookup = [this](const std::string& id, bool target) -> Atom* {
    size_t dot = id.find('.');
    std::string prefix = id.substr(0, dot);
    const Comp* named = nullptr;
    for (const auto& entry : *active_comps)
      if (entry.second->var_name == prefix) named = entry.second;
    if (named == nullptr) {
      if (target) std::cout << "Component not found: " << prefix << "\n";
      return getAtom(id.c_str());
    }
    std::string local = dot == std::string::npos ? "" : id.substr(dot);
    return getAtom((named->name + local).c_str());
  };
  piTable->fileIds = [](const Atom* a) -> std::string {
    const Comp* c = a->getVarComp();
    const std::string& id = a->id;
    if (c == nullptr || c->var_name.empty() || id.compare(0, c->name.size() + 1, c->name + ".") != 0)
      return id;
    return c->var_name + id.substr(c->name.size());
  };
  int result = piTable->readPI(model_name + ".pi", lookup);
  if (result == 1) piTable->showAllPI();
  return result;
}

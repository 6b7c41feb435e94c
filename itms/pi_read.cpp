// The runtime reasoner's reading of "<model name>.pi" into a new table,
// through the shared reader. A target id whose prefix names no component
// instance is reported and still looked up as written.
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
    if (target) {
      std::string prefix = id.substr(0, id.find('.'));
      bool named = false;
      for (const auto& entry : *active_comps)
        if (entry.second->var_name == prefix) named = true;
      if (!named) std::cout << "Component not found: " << prefix << "\n";
    }
    return getAtom(id.c_str());
  };
  int result = piTable->readPI(model_name + ".pi", lookup);
  if (result == 1) piTable->showAllPI();
  return result;
}

// The compiler's reading of "<appli>.pi" through the one reader of the
// format. Ids are looked up in the registry, which a look-up never changes.
#include "PiTable.h"
#include "itms.h"

int itms::readPI(PiTable* table, const std::string& base) {
  return table->readPI(base + ".pi", [this](const std::string& id, bool) { return getAtom(id.c_str()); });
}

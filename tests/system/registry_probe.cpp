// Starts with the model registry linked in; with the argument "bench" it
// writes one line to each bench file, then a second itms line without ids.
#include <cstring>
#include <vector>

#include "DataManager.h"

int main(int argc, char** argv) {
  DataManager registry;
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
    registry.addBmkEntry(3, 0.25, true, 2);
    std::vector<const char*> ids = {"room.mode=open", "thermostat.mode=on"};
    registry.addItmsBmkEntry(0.5, 2, &ids);
    std::vector<const char*> none;
    registry.addItmsBmkEntry(0.125, 0, &none);
  }
  return 0;
}

// A program that starts with the compiler's registry linked in, for the test
// of what every start does to the bench files. With the argument "entries" it
// also writes two lines to the itms bench file.
#include <cstring>
#include <vector>

#include "DataManager.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "entries") == 0) {
    DataManager registry;
    std::vector<const char*> ids = {"T1.mode=on", "R1.mode=open"};
    registry.addItmsBmkEntry(0.5, 2, &ids);
    registry.addItmsBmkEntry(1.25, 0, nullptr);
  }
  return static_cast<int>(DataManager::itms_calls);
}

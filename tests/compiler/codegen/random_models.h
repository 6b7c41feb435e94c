// Random valid models: a few component types with several instances each,
// random imports between them, a command that some types take from
// another's instances, and conditions, influences, initialisations,
// transitions and mapping functions drawn from the forms of the two
// languages; half the models take hard names from a pool (random_models.cpp)
// that the compiler accepts, a third of the others awkward ones, the rest
// plain identifiers. The optional forms are drawn too: definitions without
// their uses list, displays over several declarations, empty statements.
// Each seed gives one model, the same every time.
#pragma once

#include <map>
#include <string>
#include <vector>

struct RandomModel {
  std::string mdl;                           // the application file, application "rnd"
  std::map<std::string, std::string> defs;   // definition file name -> text
  long inputs = 0, measures = 0, displays = 0;
  std::string inputLines, measureLines;      // enough lines for a short run
  std::string scenario;                      // hybrid scenario of commands; may be empty
};

RandomModel randomModel(unsigned seed, int steps);

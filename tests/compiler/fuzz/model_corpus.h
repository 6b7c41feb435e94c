// The models the compiler's fuzzer damages: the example, the small models
// of the compiler's whole-program tests (read from their folders, with an
// application file written here for the folders that have none), the
// implicant tests' models, and random valid models.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ModelFiles {
  std::string label;                          // where it comes from
  std::string appli;                          // the .mdl file's base name
  std::map<std::string, std::string> files;   // file name -> text, the .mdl file included
};

// exampleDir holds therm.mdl and its definitions; modelsDir the folders of
// the compiler's whole-program tests.
std::vector<ModelFiles> modelCorpus(const std::string& exampleDir, const std::string& modelsDir);
// The random valid model of a seed (application "rnd").
ModelFiles randomCorpusModel(unsigned seed);

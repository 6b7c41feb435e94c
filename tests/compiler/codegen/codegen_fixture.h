// Generates code for models read by the definition passes, as compile does
// after load: clause compilation, the causal graph, then every registered
// component in the registry's order into C/ of the test's directory, with
// the clause code going into rt.cpp / rt.h.
#pragma once

#include <string>

#include "def_fixture.h"

class CodegenTest : public DefPassTest {
 public:
  void SetUp() override;
  // Compiles the loaded model and generates every component; the options
  // continuous_window and evlps_opti are set first.
  void generate(double step = 1.0, int window = 10, int evlps = 0);
  static std::string slurp(const std::string& path);
  // "" when equal, else the first differing line of each.
  static std::string firstDifference(const std::string& got, const std::string& want);
};

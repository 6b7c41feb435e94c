// Generates code for models read by the definition passes, as compile does
// after load: clause compilation, the causal graph, then every registered
// component in the registry's order into C/ of the test's directory, with
// the clause code going into rt.cpp / rt.h.
#pragma once

#include <functional>
#include <string>

#include "def_fixture.h"

class CodegenTest : public DefPassTest {
 public:
  void SetUp() override;
  // Compiles the loaded model and generates every component and the
  // runtime file's tail (the files rt.cpp and rt.h); the options
  // continuous_window and evlps_opti are set first. beforeCode runs after
  // clause compilation, before the code is generated.
  void generate(double step = 1.0, int window = 10, int evlps = 0,
                const std::function<void()>& beforeCode = nullptr);
  static std::string slurp(const std::string& path);
  // "" when equal, else the first differing line of each.
  static std::string firstDifference(const std::string& got, const std::string& want);
};

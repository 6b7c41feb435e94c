// The example's data files in a whole-program test's working directory:
// obs/, inp/ and an empty disp/, as a user's copy of examples/therm holds
// them. THERM_EXAMPLE_DIR comes from the test's build.
#pragma once

#include <filesystem>

inline void copyExample() {
  for (const char* dir : {"obs", "inp"})
    std::filesystem::copy(std::filesystem::path(THERM_EXAMPLE_DIR) / dir, dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::filesystem::create_directory("disp");
}

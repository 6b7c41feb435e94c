// The example's data files in a whole-program test's working directory:
// obs/, inp/ and an empty disp/, as a user's copy of examples/therm holds
// them. THERM_EXAMPLE_DIR comes from the test's build.
#pragma once

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>

inline void copyExample() {
  for (const char* dir : {"obs", "inp"})
    std::filesystem::copy(std::filesystem::path(THERM_EXAMPLE_DIR) / dir, dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::filesystem::create_directory("disp");
}

// The example's room simulated without noise for steps 0 to last, the
// thermostat switching at its bands: measures that follow the model for a
// run as long as one likes.
inline void writeLongMeasures(const std::string& name, long last) {
  std::ofstream out(name);
  double x = 4.0, xd = 0.15;
  bool on = false;
  out << std::fixed << std::setprecision(6) << xd << "\t0\n";
  for (long k = 1; k <= last; ++k) {
    const double nx = x + xd;
    xd = 0.05 * ((on ? 20.0 : 4.0) - x) + 0.15;
    x = nx;
    out << xd << "\t" << k << "\n";
    if (on && x >= 17.0)
      on = false;
    else if (!on && x < 10.0)
      on = true;
  }
}

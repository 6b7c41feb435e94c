// The example's room simulated without noise.
#include "simulated_room.h"

#include <filesystem>
#include <fstream>
#include <iomanip>

std::string simulatedMeasures(const std::string& name, long last, long faultFrom) {
  const double gain = 1.0, disturbance = 0.15;
  std::ofstream out(name);
  double x = 4.0, xd = disturbance;
  bool on = false, stuck = false;
  out << std::fixed << std::setprecision(6) << xd << "\t0\n";
  for (long k = 1; k <= last; ++k) {
    double source = on ? 20.0 : 4.0;
    // The new x takes the previous step's xd, and the new xd takes the old x, so x is replaced
    // last; step 1 gives x 4.15 and xd 0.15.
    double nx = x + gain * xd;
    xd = 0.05 * (source - x) + disturbance;
    x = nx;
    out << xd << "\t" << k << "\n";
    if (on && x >= 17.0 && !stuck) {
      // Once stuck is set, on stays true to the end, since neither branch can run again.
      if (faultFrom >= 0 && k >= faultFrom)
        stuck = true;
      else
        on = false;
    } else if (!on && x < 10.0) {
      on = true;
    }
  }
  // Closing flushes the buffer, so the stream test below also catches a late write failure.
  out.close();
  return out ? std::filesystem::absolute(name).string() : "";
}

/*
 * Derives the ring's definitions by editing the example's text, generates its model and scenario,
 * and turns a simulated display into measures. The edits and the conversion work on strings in
 * memory and signal failure with an empty result. A replacement in an empty text finds nothing and
 * is empty again, so a chain of edits needs a single check at its end.
 */
#include "ring_model.h"

#include <sstream>
#include <vector>

namespace {

// text with its one occurrence of from replaced by to; empty when from is
// not found.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return "";
  return text.substr(0, at) + to + text.substr(at + from.size());
}

}  // namespace

std::string ringRoomDef(const std::string& exampleRoomDef) {
  return replaced(replaced(exampleRoomDef, "gain in [0.95, 1.05]", "gain = 1"), "gain in [0, 0.3]", "gain = 0.15");
}

std::string ringThermDef(const std::string& exampleThermDef, bool stick) {
  if (!stick) return exampleThermDef;
  // The working "on" mode no longer idles under the command, which moves it
  // to stuck_on.
  std::string def = replaced(exampleThermDef, "  others: room rm;", "  cin: CommandVar cmdin(none, stick);\n  others: room rm;");
  def = replaced(def, "  Idle (mode = \"on\") & (rm.c1 != \"c12\")",
                 "  Idle (mode = \"on\") & (rm.c1 != \"c12\") & (cmdin != \"stick\")");
  return replaced(def, "  /* Switching at the band limits. */",
                  "  stick : { Nominal (mode = \"on\") & (cmdin = \"stick\") Next (mode = \"stuck_on\") 1.0; }\n"
                  "  /* Switching at the band limits. */");
}

std::string ringModel(int n) {
  std::string mdl = "uses room, therm;\n";
  for (int i = 1; i <= n; ++i) mdl += "<room> R" + std::to_string(i) + ";\n<therm> T" + std::to_string(i) + ";\n";
  for (int i = 1; i <= n; ++i) {
    // The modulo closes the ring: for n = 3, thermostats 1, 2 and 3 get rooms 2, 3 and 1.
    const std::string k = std::to_string(i), next = std::to_string(i % n + 1);
    mdl += "T" + k + "(thermostat" + k + ", NULL, NULL, R" + next + ");\n";
    mdl += "R" + k + "(room" + k + ", NULL, NULL, T" + k + ");\n";
  }
  return mdl;
}

std::string ringStickScenario() { return "20 Command thermostat1.cmdin=stick\n"; }

std::string ringMeasures(const std::string& display, int n) {
  std::istringstream rows(display);
  std::string out, line;
  for (long t = 0; std::getline(rows, line); ++t) {
    std::istringstream in(line);
    std::vector<std::string> cells;
    for (std::string cell; in >> cell;) cells.push_back(cell);
    // A blank line has no cells, so for n above 0 it rejects the whole display.
    if (cells.size() != static_cast<size_t>(4 * n)) return "";
    for (int i = 0; i < n; ++i) {
      // Bounds are compared as printed text, so 20 and 20.0 would differ. For i = 1 these are
      // cells 4 and 5.
      if (cells[4 * i] != cells[4 * i + 1]) return "";
      out += cells[4 * i] + "\t";
    }
    // The time is the row's index, counted from 0, not a value read from the display.
    out += std::to_string(t) + "\n";
  }
  return out;
}

// The checks of a bench program and their verdicts.
#include "bound_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Collects checks and failures in two process-wide lists and turns each check into a measure, a
// verdict and a printed line. The record functions only append; reportChecks judges what the lists
// hold when it is called, so it belongs after the last measurement. NaN stands for an unusable
// scale or measure, and withinBound turns either into a failed check. The lists have no lock, so
// threads that record at the same time must be serialised by the caller.
std::vector<BoundCheck>& checks() {
  static std::vector<BoundCheck> recorded;
  return recorded;
}

std::vector<std::string>& failures() {
  static std::vector<std::string> recorded;
  return recorded;
}

bool positive(double x) { return std::isfinite(x) && x > 0; }

bool growth(const BoundCheck& c) { return c.size > 0 && c.referenceSize > 0; }

std::string number(const char* format, double x) {
  char text[64];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

}  // namespace

double boundScale() {
  const char* text = std::getenv("TIRVA_BOUND_SCALE");
  if (text == nullptr || *text == '\0') return 1.0;
  char* end = nullptr;
  double scale = std::strtod(text, &end);
  // The whole text has to be a number: "0.5x" stops at the x and gives NaN.
  if (*end != '\0' || !positive(scale)) return std::numeric_limits<double>::quiet_NaN();
  return scale;
}

double checkedMeasure(const BoundCheck& c) {
  if (!positive(c.value) || !positive(c.referenceValue)) return std::numeric_limits<double>::quiet_NaN();
  const double ratio = c.value / c.referenceValue;
  if (!growth(c)) return ratio;
  // Equal sizes would divide by log(1) = 0.
  if (c.size == c.referenceSize) return std::numeric_limits<double>::quiet_NaN();
  // Figures 8 and 2 at sizes 200 and 100 give log(4) / log(2), an exponent of 2.
  return std::log(ratio) / std::log(c.size / c.referenceSize);
}

bool withinBound(const BoundCheck& c, double scale) {
  const double measure = checkedMeasure(c);
  if (std::isnan(measure) || !positive(scale)) return false;
  if (measure <= c.bound * scale) return true;
  // With bound 1.1 and orAtMost 2.0, 1.8 beside 1.5 has ratio 1.2 but still passes here.
  return c.orAtMost > 0 && c.value <= c.orAtMost * scale;
}

std::string checkLine(const BoundCheck& c, double scale) {
  std::string line = c.figure + " " + number("%.6g", c.value) + " beside " + c.reference + " " +
                     number("%.6g", c.referenceValue) + ": " + (growth(c) ? "exponent " : "ratio ") +
                     number("%.3f", checkedMeasure(c)) + " (at most " + number("%.3g", c.bound * scale);
  if (c.orAtMost > 0) line += ", or the figure at most " + number("%.6g", c.orAtMost * scale);
  return line + ") " + (withinBound(c, scale) ? "ok" : "OVER");
}

void recordCheck(const BoundCheck& check) { checks().push_back(check); }

void recordFailure(const std::string& what) { failures().push_back(what); }

int reportChecks(std::ostream& out, const std::string& program) {
  const double scale = boundScale();
  out << "\n" << program << ": figures checked against their bounds";
  // A scale other than 1, NaN included, comes only from a set variable, so getenv is not null
  // here.
  if (scale != 1.0) out << " (every bound times " << std::getenv("TIRVA_BOUND_SCALE") << ")";
  out << "\n";
  bool ok = true;
  if (!positive(scale)) {
    out << "  TIRVA_BOUND_SCALE=" << std::getenv("TIRVA_BOUND_SCALE") << " is not a positive number\n";
    ok = false;
  }
  for (const BoundCheck& c : checks()) {
    out << "  " << checkLine(c, scale) << "\n";
    ok = ok && withinBound(c, scale);
  }
  for (const std::string& f : failures()) out << "  not measured: " << f << "\n";
  if (checks().empty() && failures().empty()) out << "  (no checked figure in this run)\n";
  ok = ok && failures().empty();
  out << program << ": " << (ok ? "every figure within its bound" : "SOME FIGURE OVER ITS BOUND OR NOT MEASURED")
      << "\n";
  out.flush();
  return ok ? 0 : 1;
}

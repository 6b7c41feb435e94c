// The bounds that make bench holds its figures to. Each check is a figure
// beside a reference measured in the same run, and a bound on their ratio
// (or on the growth exponent between them); a bench program records its
// checks as it measures, then prints them all and ends with status 1 when
// one is over its bound or a figure could not be measured.
//
// Adding a checked figure is one call where it is measured, e.g.
//   recordCheck({"copy, M instr", copied, "first copy, M instr", first, 1.5});
// and, for a goal given as "within 1.1 times the reference or within 2.0 M",
//   recordCheck({"load, M instr", load, "load less the checks", rest, 1.1, 2.0});
#pragma once

#include <ostream>
#include <string>

struct BoundCheck {
  std::string figure;  // what was measured, with its unit
  double value = 0;
  std::string reference;  // what it is compared with, in the same unit
  double referenceValue = 0;
  double bound = 0;  // value / referenceValue at most this
  // When above 0: the figure is within its goal too when value is at most
  // this, whatever the ratio.
  double orAtMost = 0;
  // When both are above 0, the bound is on the growth exponent
  // log(value / referenceValue) / log(size / referenceSize).
  double size = 0, referenceSize = 0;
};

// The factor that multiplies every bound: TIRVA_BOUND_SCALE when it is set
// (make bench BOUND_SCALE=0.5 makes every check fail that is not within half
// its bound), else 1; NaN when it is set to anything but a positive number.
double boundScale();

// The ratio or the growth exponent that the bound is on; NaN when either
// figure is not a positive number (a figure that was not measured).
double checkedMeasure(const BoundCheck& check);
// Whether the check is within its bound times scale (or its orAtMost times
// scale); never when its measure is NaN.
bool withinBound(const BoundCheck& check, double scale);
// One line: both figures, the measure, the bound times scale, ok or OVER.
std::string checkLine(const BoundCheck& check, double scale);

// The checks of this program, and the figures that it could not measure.
void recordCheck(const BoundCheck& check);
void recordFailure(const std::string& what);

// Prints every check recorded and every failure under a heading naming the
// program; 0 when every check is within its bound and nothing failed, else 1.
int reportChecks(std::ostream& out, const std::string& program);

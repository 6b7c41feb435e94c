// C++ form of compile-time values, pasted into generated classes. A number
// is written with the fewest significant digits that read back as the same
// double, laid out as "%g" lays them out (the "%g" text itself whenever
// that reads back with as few digits), and the extreme doubles as DBL_MAX
// and -DBL_MAX, so no value changes on its way to the runtime.
#include <cfloat>
#include <charconv>
#include <string>

#include "vk_errors.h"
#include "vk_objet.h"

namespace {

// v in "%g" form with p significant digits; whether it reads back as v.
bool gForm(double v, int p, std::string& text) {
  char buf[64];
  auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, p);
  text.assign(buf, written.ptr);
  double back = 0.0;
  std::from_chars(buf, written.ptr, back);
  return back == v;
}

// The significant digits a "%g" text shows (its zeros at either end aside).
size_t significantDigits(const std::string& text) {
  std::string digits;
  for (char c : text.substr(0, text.find('e')))
    if (c >= '0' && c <= '9') digits += c;
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  return digits.find_last_not_of('0') - first + 1;
}

}  // namespace

std::string geneRealText(double v) {
  if (v == DBL_MAX) return "DBL_MAX";
  if (v == -DBL_MAX) return "-DBL_MAX";
  std::string shortest;
  int p = 1;
  while (!gForm(v, p, shortest) && p < 17) ++p;
  // "%g" itself when it reads back with no more digits (the layout of
  // 300 or 0.0002); a tiny subnormal can read back from 6 digits that are
  // longer than its shortest text.
  std::string g;
  if (p <= 6 && gForm(v, 6, g) && significantDigits(g) <= significantDigits(shortest)) return g;
  return shortest;
}

int geneReal(FILE* out, double v) { return std::fprintf(out, "%s", geneRealText(v).c_str()); }

void geneObjet(FILE* out, s_objet* o, const std::string& name) {
  const char* n = name.c_str();
  if (o->type == OBJ_RANGE) {
    const s_range* r = objRange(o);
    std::fprintf(out, "setObjType(%s, (objType)%d);\n\t", n, 2);
    std::fprintf(out, "range r_%s = {%s,%s, %i, %i};\n\t", n, geneRealText(r->low).c_str(),
                 geneRealText(r->high).c_str(), r->lowClosed, r->highClosed);
    std::fprintf(out, "setObjRangeVal(%s, r_%s);\n\t", n, n);
  } else if (o->type == OBJ_REAL) {
    std::fprintf(out, "setObjType(%s, (objType)%d);\n\t", n, 1);
    // The closed flags are written out (0, as zero filling gave them) so
    // that the literal initialises every member of the range.
    std::fprintf(out, "range r_%s = {%s,%s, 0, 0};\n\tsetObjRangeVal(%s, r_%s);\n\t", n,
                 geneRealText(objReal(o)).c_str(), geneRealText(0.0).c_str(), n, n);
  } else if (o->type == OBJ_BOOL) {
    implError(5);
  }
}

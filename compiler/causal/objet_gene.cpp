// C++ form of compile-time values, pasted into generated classes. A number
// is written with the fewest significant digits that read back as the same
// double (the "%g" text whenever that already does), and the extreme doubles
// as DBL_MAX and -DBL_MAX, so no value changes on its way to the runtime.
#include <cfloat>
#include <charconv>

#include "vk_errors.h"
#include "vk_objet.h"

std::string geneRealText(double v) {
  if (v == DBL_MAX) return "DBL_MAX";
  if (v == -DBL_MAX) return "-DBL_MAX";
  char buf[64];
  for (int precision = 6;; ++precision) {
    auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    double back = 0.0;
    std::from_chars(buf, written.ptr, back);
    if (back == v || precision >= 17) return std::string(buf, written.ptr);
  }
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

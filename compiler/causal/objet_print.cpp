// Human form of compile-time values, for the print commands: infinite
// bounds as -oo and +oo, other numbers with "%g", brackets turned outwards
// for open bounds.
#include <cfloat>

#include "vk_objet.h"

int printReal(FILE* out, double v) {
  if (v == -DBL_MAX) return std::fprintf(out, "-oo");
  if (v == DBL_MAX) return std::fprintf(out, "+oo");
  return std::fprintf(out, "%g", v);
}

int printRange(FILE* out, s_range* r) {
  int n = std::fprintf(out, r->lowClosed ? "[" : "]");
  n += printReal(out, r->low);
  n += std::fprintf(out, ", ");
  n += printReal(out, r->high);
  n += std::fprintf(out, r->highClosed ? "]" : "[");
  return n;
}

void printObjet(FILE* out, s_objet* o) {
  if (o->type == OBJ_REAL) {
    std::fprintf(out, " =");
    printReal(out, objReal(o));
  } else if (o->type == OBJ_RANGE) {
    std::fprintf(out, " in ");
    printRange(out, objRange(o));
  }
}

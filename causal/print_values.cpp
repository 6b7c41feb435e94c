// Listing of values and variables. On the standard error stream a value is
// written for a reader (infinities as "-oo"/"+oo", " =" before a real,
// " in " and brackets around an interval); on any other stream it is two
// bare numbers, a real twice where a whole value is listed.
#include <cfloat>

#include "vk_print.h"
#include "vk_roles.h"

namespace {

bool toReader(FILE* f) { return f == stderr; }

// One variable's value (its current or its next one), as vk_printVarValue.
void printValueOf(FILE* f, s_Variable* v, s_Objet* value) {
  if (toReader(f)) std::fprintf(f, "  %s", v->nom);
  if (v->deter) {
    vk_printObjet(f, value);
    if (!toReader(f) && value != nullptr && value->type == OBJ_REAL) {
      std::fputs(" ", f);
      vk_printReal(f, value->val);
    }
  } else {
    std::fputs(" ?", f);
  }
  std::fputs(toReader(f) ? "\n" : " ", f);
}

void printObjets(FILE* f, s_Objet** cells, long n) {
  if (cells == nullptr) return;
  for (long i = 0; i < n; ++i) {
    vk_printObjet(f, cells[i]);
    std::fputs(" * ", f);
  }
}

}  // namespace

void vk_printReal(FILE* f, double x) {
  if (toReader(f) && x == -DBL_MAX)
    std::fputs("-oo", f);
  else if (toReader(f) && x == DBL_MAX)
    std::fputs("+oo", f);
  else
    std::fprintf(f, "%g", x);
}

void vk_printRange(FILE* f, range r) {
  if (!toReader(f)) {
    std::fprintf(f, "%g %g", r.inf, r.sup);
    return;
  }
  std::fputs(r.infClosed ? " [" : "]", f);
  if (r.inf == -DBL_MAX)
    std::fputs("-oo", f);
  else
    std::fprintf(f, "%g", r.inf);
  std::fputs(", ", f);
  if (r.sup == DBL_MAX)
    std::fputs("+oo", f);
  else
    std::fprintf(f, "%g", r.sup);
  std::fputs(r.supClosed ? "]" : "[", f);
}

// A missing object prints as an object of unknown kind.
void vk_printObjet(FILE* f, s_Objet* o) {
  if (o != nullptr && o->type == OBJ_REAL) {
    if (toReader(f)) std::fputs(" =", f);
    vk_printReal(f, o->val);
  } else if (o != nullptr && o->type == OBJ_RANGE) {
    if (toReader(f)) std::fputs(" in ", f);
    vk_printRange(f, o->rng);
  } else {
    std::fputs("type ?\n", f);
  }
}

void vk_printVarNom(FILE* f, s_Variable* v) { std::fputs(v->nom, f); }

void vk_printVarValue(FILE* f, s_Variable* v) { printValueOf(f, v, v->oldVal); }

void vk_printVarValueNV(FILE* f, s_Variable* v) { printValueOf(f, v, v->newVal); }

void vk_printVariable(FILE* f, s_runtime* rt, s_Variable* v) {
  std::fprintf(f, "  %s: ", v->nom);
  bool display = vk_isDisplay(rt, v) != 0;
  if (vk_isInput(rt, v))
    std::fputs(display ? "input, display; " : "input; ", f);
  else if (vk_isMeasure(rt, v))
    std::fputs(display ? "measured, display; " : "measured; ", f);
  else if (display)
    std::fputs("display; ", f);
  else
    std::fputs(" ", f);
  if (v->cst) {
    std::fputs("parameter ", f);
    vk_printObjet(f, v->oldVal);
  } else {
    std::fputs("variable", f);
    vk_printObjet(f, v->dom);
  }
  if (v->histoLn != 0)
    std::fprintf(f, "; history length = %ld*Ts\n", v->histoLn);
  else
    std::fputs("; no history\n", f);
}

void vk_printVarHistory(FILE* f, s_Variable* v, s_runtime* rt) {
  if (vk_isMeasure(rt, v)) {
    printObjets(f, v->histoMes, v->histoLn);
    std::fputs("\nmes: ", f);
    vk_printObjet(f, v->mesVal);
    std::fputs("\n", f);
  }
  printObjets(f, v->histo, v->histoLn);
  std::fputs("\nold: ", f);
  vk_printObjet(f, v->oldVal);
  if (!v->cst) {
    std::fputs("\nnew: ", f);
    vk_printObjet(f, v->newVal);
  }
}

void vk_printInitVar(FILE* f, s_InitVar* iv) {
  std::fprintf(f, "  %s", iv->var->nom);
  vk_printObjet(f, iv->val);
  std::fputs(";\n", f);
}

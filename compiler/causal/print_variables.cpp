// Human forms of continuous variables, domains, initialisations and the
// updating sequence. Values print through printObjet: " =<real>" or
// " in <range>".
#include "vk_influences.h"
#include "vk_record_print.h"

void printDomain(FILE* out, s_domain* dom) {
  s_objet* value = initDom2Obj(dom);
  if (value != nullptr) printObjet(out, value);
}

void printVariable(s_variable* v) {
  std::printf("  %s: ", v->nom);
  const int in = v->inter;
  // inter is a set of bits, so the words are joined by hand. Input with measure gives "input,
  // measure; ", while measure alone takes the last branch, which writes its own "; ", and skips
  // the block below.
  if (in & INTER_INPUT) {
    std::printf("input");
    if (in & INTER_DISPLAY) std::printf(", display");
  } else if (in & INTER_DISPLAY) {
    std::printf("display");
  } else if (in & INTER_MEASURE) {
    std::printf("measure; ");
  }
  if (in & (INTER_INPUT | INTER_DISPLAY)) {
    if (in & INTER_MEASURE) std::printf(", measure");
    std::printf("; ");
  }
  std::printf(v->param ? "parameter " : "variable");
  printDomain(stdout, v->dom);
  // The maximum delay and the line break belong to variables; the text of a parameter stops right
  // after its domain.
  if (!v->param) std::printf("; max delay = %g\n", v->maxDelay);
}

void printVarNom(FILE* out, s_variable* v) { std::fprintf(out, "%s", v->nom); }

void printVarSymbName(FILE* out, s_variable* v) {
  std::fprintf(out, "%s", v->symbName != nullptr ? v->symbName : "");
}

void printInitVar(FILE* out, s_initVar* iv) {
  std::fprintf(out, "  %s: ", iv->var->nom);
  printObjet(out, iv->val);
  std::fprintf(out, ";\n");
}

void printInitListvesk(FILE* out, s_listveskInitVar* list) {
  for (; list != nullptr; list = list->next) printInitVar(out, list->initVar);
}

// Writes name:depth pairs split by commas, for example "a:0, b:1;". The first node is recognised
// by its address, and an empty list still gives the closing ";".
void printUpdateListvesk(FILE* out, s_listveskVar* list) {
  for (s_listveskVar* l = list; l != nullptr; l = l->next)
    std::fprintf(out, "%s%s:%ld", l == list ? "" : ", ", l->var->nom, l->var->depth);
  std::fprintf(out, ";");
}

// Human forms of the compile-time continuous records, for the print
// commands and the component listing. Printers without a stream write on
// standard output, and so do the value printers they call.
#pragma once

#include <cstdio>

#include "vk_lists.h"

// "  <nom>: <interface words>parameter <domain>" or "...variable<domain>;
// max delay = <d>\n"; a parameter's line has no line end.
void printVariable(s_variable* v);
// Nothing without a domain, " in <range>" or " =<real>".
void printDomain(FILE* out, s_domain* dom);
void printVarNom(FILE* out, s_variable* v);
void printVarSymbName(FILE* out, s_variable* v);

// One influence and its coefficients on one line.
void printInfluence(s_influence* infl);
// "<name>: (<body>)\n"; operands print as whole conditions.
void printCondition(s_cond* c);

// A variable's name, "InTeRm<n>" for an auxiliary, a constant's value.
void printGVar(FILE* out, s_gVar* g);
// " <n>" for each global constraint using g, counted from 1.
void printGvExprListvesk(FILE* out, s_gVar* g);
// The expression tree without blanks; operands that are neither constants
// nor holders of a value variable are bracketed.
void printExpr(s_expr* e);

// "  <nom>: <value>;\n" for one initialisation, or for each of a list.
void printInitVar(FILE* out, s_initVar* iv);
void printInitListvesk(FILE* out, s_listveskInitVar* list);

// "<nom>:<depth>" for each variable, separated by ", ", then ";".
void printUpdateListvesk(FILE* out, s_listveskVar* list);

// Listings of the continuous runtime: values, variables, conditions,
// expressions, influences, the causal graph, the updating sequence, global
// constraints and initialisations.
//
// Every function writes on the stream it is given (printInfluence on the
// standard output). On the standard error stream values are written for a
// reader: "-oo"/"+oo", " =" before a real, " in " and brackets around an
// interval. On any other stream a value is two bare numbers (a real twice),
// so that files get the same columns for reals and intervals.
#pragma once

#include <cstdio>

#include "vesk-runt.h"

// Values.
void vk_printReal(FILE* f, double x);
void vk_printRange(FILE* f, range r);
void vk_printObjet(FILE* f, s_Objet* o);

// Variables.
void vk_printVarNom(FILE* f, s_Variable* v);
void vk_printVarValue(FILE* f, s_Variable* v);
void vk_printVarValueNV(FILE* f, s_Variable* v);
void vk_printVariable(FILE* f, s_runtime* rt, s_Variable* v);
void vk_printVarHistory(FILE* f, s_Variable* v, s_runtime* rt);
void vk_printInitVar(FILE* f, s_InitVar* iv);

// Record-level listings (the shell's print keywords: dic, spa, inp, dis,
// mea, ini, cond, inf, gra, upd, glo).
void vk_printDic(FILE* f, s_runtime* rt);
void vk_printSpace(FILE* f, s_runtime* rt);
void vk_printInputs(FILE* f, s_runtime* rt);
void vk_printDisplays(FILE* f, s_runtime* rt);
void vk_printMeasures(FILE* f, s_runtime* rt);
void vk_printInits(FILE* f, s_runtime* rt);
void vk_printConds(FILE* f, s_runtime* rt);
void vk_printRules(FILE* f, s_runtime* rt);
void vk_printCGraph(FILE* f, s_runtime* rt);
void vk_printUpdateListvesk(FILE* f, s_runtime* rt);
void vk_printGlobVs(FILE* f, s_runtime* rt);
void vk_printGlobCs(FILE* f, s_runtime* rt);

// Conditions, expressions, influences.
void vk_printCondition(FILE* f, s_Condition* c);
void vk_printCondValues(FILE* f, s_Condition* c);
void vk_printGVar(FILE* f, s_GVar* g);
void vk_printExpr(FILE* f, s_Expr* e);
void vk_printGContr(FILE* f, s_Expr* e);
void printInfluence(s_Influence* i);

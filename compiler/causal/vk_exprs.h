// Builders of expression trees and of the constraints solved for each of
// their arguments, of expression conditions, initialisations and mapping
// assignments. A node without a value variable (a constant, or an operation
// over constants only) is a constant: no constraint is ever solved for it.
#pragma once

#include "vk_lists.h"

// Last auxiliary number given (printed InTeRm<n>); load sets it to 0.
extern long nInterm;

// The node e1 op e2 (op '+', '-', '*', '/' or 'e' for power). Unless both
// operands are constants, the node gets a new auxiliary and it, then the
// solved form of each non-constant operand, are appended to constraints;
// count grows by the number appended. A power whose exponent is not a
// constant is fatal 45.
s_expr* buildExprBinOp(char op, s_expr* e1, s_expr* e2, s_listveskExpr*& constraints,
                       s_listveskGVar*& gvars, int& count);

// -e for sign 1, e itself for sign 0. Unless e is a constant, the new node
// gets an auxiliary; it and the solved form e = -node are appended and count
// grows by 2.
s_expr* buildExprSgn(long sign, s_expr* e, s_listveskExpr*& constraints,
                     s_listveskGVar*& gvars, int& count);

// "e op 0" for op <, <=, >= or > as the constraint e + c, c the constant
// range that the relation allows.
s_expr* buildEgSolFunc(s_expr* e, opRel op, s_listveskExpr*& constraints,
                       s_listveskGVar*& gvars, int& count);
// Frees what buildEgSolFunc built over e on lists that were empty before:
// the solved node and its constant, the constraints and their auxiliaries.
// e and the shared objects stay.
void freeEgSol(s_expr* solved, s_expr* e, s_listveskExpr* constraints, s_listveskGVar* gvars);

// 1 when gv is a direct argument of the constraint e.
int hasGvAsArg(s_expr* e, s_gVar* gv);

// The expression condition "e1 op e2"; numCond gives its number.
s_cond* mkCondExpr(s_expr* e1, opRel op, s_expr* e2);

// var's initial value: the domain's value, or the value of the parameter it
// names (a variable that is no parameter is fatal 9). The value is shared.
s_initVar* buildInitVar(s_variable* var, s_domain* dom);
// A mapping-function assignment of var computed by e.
s_mapfVar* buildMapfVarExpr(s_variable* var, s_expr* e);

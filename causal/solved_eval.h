// Evaluation of solved forms on local values, shared by the solved-form
// entry points and the propagation of the global constraints, and the texts
// that their reports print.
#pragma once

#include <string>

#include "vesk-runt.h"

struct vk_Solved {
  s_Objet value;  // the whole line when the form cannot tell
  bool empty;     // no value satisfies the form (an even root of a negative value)
};

// The value of solved form e on the objects its leaves hold. A power whose
// exponent is not whole and whose base can be negative is refused: the
// report names the expression and the step, vk_refused is set, and the
// form gives the whole line.
vk_Solved vk_solve(s_Expr* e);

// The whole line ]-oo, +oo[.
s_Objet vk_wholeLine();

// A value as the reports write it: 4, [1, 2], ]1, +oo[.
std::string vk_valueText(const s_Objet* o);
// An expression as the model writes it, inner operations in parentheses:
// (dd.u - 3) ^ 2.
std::string vk_exprText(s_Expr* e);
// The equation of the model that global constraint j belongs to, as
// "dd.g = (dd.h + 1) - dd.h"; the solved form itself when none is found.
std::string vk_equationText(s_runtime* rt, long j);

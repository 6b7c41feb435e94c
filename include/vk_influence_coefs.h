// Discrete-time coefficients a, b, a2, b2 of the influences of a record, from
// their kind, gain, response time, damping and pulse (or transfer function)
// and the time step.
#pragma once

#include "vesk-runt.h"

// For every influence of rt, in order, overwrites in place the coefficients
// that its kind defines; a kind outside 1 to 5 is left alone. A
// second-order influence prints its four coefficients on standard output.
void vk_evalInfluCoefs(s_runtime* rt, double T);

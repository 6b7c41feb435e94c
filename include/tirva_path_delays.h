// How long a change of one influence takes to reach a measure, read from a
// record's influences: the reach of the placements of a failure.
#pragma once

#include "vesk-runt.h"

// The longest delay, in steps, along a causal path from an influence of the
// record to a measured variable: the influence's own delay, plus 1 when it
// is not static, plus the longest lag from its effect to a measure that the
// compiler gave its activation history (one cell per step of that lag, and
// one for the current step). 0 for a record without influences.
long tirva_longestPathDelay(const s_runtime* rt);

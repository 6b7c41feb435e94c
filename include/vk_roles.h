// Role tests of a variable in its record: input, displayed, measured. They
// compare identities (pointers) with the record's lists, first to last.
#pragma once

#include "vesk-runt.h"

long vk_isInput(s_runtime* rt, s_Variable* v);
long vk_isDisplay(s_runtime* rt, s_Variable* v);
long vk_isMeasure(s_runtime* rt, s_Variable* v);

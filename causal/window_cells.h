// Reading a variable's windows of past values, shared by the step and by
// the rows of a step computed again.
#pragma once

#include "vk_roles.h"

namespace vk_cells {

// Cell k of a measured variable's windows was recorded without alarm.
inline bool usableCell(s_runtime* rt, s_Variable* v, long k) {
  return k < v->histoLn && v->histoLowAlrm[k] == 0 && v->histoHighAlrm[k] == 0 &&
         vk_isMeasure(rt, v) != 0;
}

// Cell k of a window. The compiled windows are longer than every delay that
// reads them; a shorter one gives its oldest cell, and no window at all
// gives the fallback (oldVal or mesVal). A parameter holds the same value
// at every step: its own value, whatever window the compiler gave it (no
// step writes a parameter's window).
inline s_Objet* cell(s_Variable* v, s_Objet** window, long k, s_Objet* fallback) {
  if (window == nullptr || v->histoLn == 0 || v->cst != 0) return fallback;
  return window[k < v->histoLn ? k : v->histoLn - 1];
}

}  // namespace vk_cells

// The delayed cause values that a step read, read again once the step's
// values are current: a row of that step computed again (after a mapping)
// takes them as the step did.
#include "vk_interval.h"
#include "vk_step.h"
#include "window_cells.h"

using vk_cells::cell;
using vk_cells::usableCell;

void vk_loadMovedCauseValue(s_runtime* rt, s_Influence* infl) {
  s_Variable* c = infl->cause;
  // Steps back: the step read the measure of U steps before where it showed
  // no alarm, else the prediction, and joined the predictions of a range.
  const long U = infl->delsup, L = infl->delinf > 1 ? infl->delinf : 1;
  if (usableCell(rt, c, U - 1))
    vk_putObjet(cell(c, c->histoMes, U - 1, c->mesVal), TMP2);
  else
    vk_putObjet(cell(c, c->histo, U - 1, c->oldVal), TMP2);
  for (long j = U - 1; j >= L; --j) vk_uniObjet(TMP2, cell(c, c->histo, j - 1, c->oldVal));
}

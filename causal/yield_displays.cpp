// Display bounds of a record: for each displayed variable, the lower and
// upper bound of its current value, kept in the record for the host.
#include "vk_exchange.h"

long vk_yieldDisplays(s_runtime* rt, long) {
  for (long i = 0; i < rt->ndisp; ++i) {
    s_Objet* v = rt->disp[i]->oldVal;
    if (v->type == OBJ_REAL) {
      rt->dispinfval[i] = v->val;
      rt->dispsupval[i] = v->val;
    } else {
      rt->dispinfval[i] = v->rng.inf;
      rt->dispsupval[i] = v->rng.sup;
    }
  }
  return 1;
}

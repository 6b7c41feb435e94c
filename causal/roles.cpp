// Whether a variable is one of the record's inputs, displays or measures:
// an identity test against the record's own lists (entries of its dico).
#include "vk_roles.h"

namespace {

long listed(variable* list, long n, s_Variable* v) {
  if (list == nullptr) return 0;
  for (long i = 0; i < n; ++i)
    if (list[i] == v) return 1;
  return 0;
}

}  // namespace

long vk_isInput(s_runtime* rt, s_Variable* v) { return listed(rt->in, rt->nin, v); }

long vk_isDisplay(s_runtime* rt, s_Variable* v) { return listed(rt->disp, rt->ndisp, v); }

long vk_isMeasure(s_runtime* rt, s_Variable* v) { return listed(rt->mes, rt->nmes, v); }

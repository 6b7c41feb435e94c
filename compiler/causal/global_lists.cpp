// The application-wide lists of the continuous model (gathered at load by
// the registry, compiler/model/merge_lists.cpp) and the index of the
// constraints in which each constraint variable takes part.
#include "vk_alloc.h"
#include "vk_cgraph.h"
#include "vk_exprs.h"

s_listveskInfl* influListvesk = nullptr;
s_listveskGVar* gVarListvesk = nullptr;
s_listveskExpr* globCListvesk = nullptr;
s_listveskExpr* condCListvesk = nullptr;
s_listveskInitVar* initListvesk = nullptr;

namespace {

// The positions p (0-based) of the constraints of list that have gv as a
// direct argument, in increasing order.
s_listveskLong* positionsOf(s_gVar* gv, s_listveskExpr* list) {
  s_listveskLong* positions = nullptr;
  long p = 0;
  for (s_listveskExpr* l = list; l != nullptr; l = l->next, ++p) {
    if (!hasGvAsArg(l->expr, gv)) continue;
    s_listveskLong* n = vk_new<s_listveskLong>();
    n->val = p;
    positions = catListveskLong(positions, n);
  }
  return positions;
}

}  // namespace

void buildGlobCOfGv(s_listveskGVar* gvars) {
  for (s_listveskGVar* l = gvars; l != nullptr; l = l->next)
    l->gVar->ex = positionsOf(l->gVar, globCListvesk);
}

void buildCondCOfGv(s_listveskGVar* gvars) {
  for (s_listveskGVar* l = gvars; l != nullptr; l = l->next)
    l->gVar->cex = positionsOf(l->gVar, condCListvesk);
}

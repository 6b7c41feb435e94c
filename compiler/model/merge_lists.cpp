// Gathers the application-wide lists of the continuous model from every
// registered component in the registry's order, which fixes every position
// (and generated index) derived from them.
#include "merge_lists.h"

#include "Comp.h"
#include "DataManager.h"
#include "vk_cgraph.h"
#include "vk_lists.h"

void mergeLists() {
  influListvesk = nullptr;
  gVarListvesk = nullptr;
  globCListvesk = nullptr;
  condCListvesk = nullptr;
  initListvesk = nullptr;
  for (const auto& entry : *DataManager::active_comps) {
    const Comp* c = entry.second;
    influListvesk = addListveskInfl(influListvesk, c->inflRules);
    gVarListvesk = addListveskGVar(gVarListvesk, c->gVars);
    globCListvesk = addListveskExpr(globCListvesk, c->globalCstrs);
    condCListvesk = addListveskExpr(condCListvesk, c->condCstrs);
    initListvesk = addListveskInitVar(initListvesk, c->initVars);
  }
}

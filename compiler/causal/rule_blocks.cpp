// Rule blocks: every influence of a block carries the block's name and its
// condition. An influence with a condition of its own gets the and of both,
// a new named condition that becomes the parent of each.
#include "vk_alloc.h"
#include "vk_influences.h"

void setRulesNames(s_listveskInfl* list, char* rule) {
  for (s_listveskInfl* l = list; l != nullptr; l = l->next) l->infl->rule = rule;
}

void andRulesConds(s_listveskInfl* list, s_cond* cond, Comp* comp) {
  if (cond == nullptr) return;  // a block without condition adds none
  for (s_listveskInfl* l = list; l != nullptr; l = l->next) {
    s_influence* infl = l->infl;
    if (infl->cd == nullptr) {
      infl->cd = cond;
      continue;
    }
    s_cond* both = vk_new<s_cond>();
    both->num = ++numCond;
    both->type = COND_AND;
    both->op1 = cond;
    both->op2 = infl->cd;
    setConditionName(both, comp);
    conditions->push_back(both);
    cond->parent = both;
    infl->cd->parent = both;
    infl->cd = both;
  }
}

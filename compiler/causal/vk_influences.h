// Builders of influence coefficients, influences and rule blocks, and of the
// names and numbers of conditions. Every check reports through semError at
// line nligne; a fatal finding ends the program, a warning lets it go on.
#pragma once

#include <vector>

#include "vk_lists.h"

// Influences of the component being read, numbered from 1; the behaviour
// pass sets it to 0 at each component, compile sets it to 0 again.
extern int numInflu;
// Last condition number given; the behaviour pass starts it at the
// component's condition count, compile sets it to 0 again.
extern int numCond;
// Every condition of the application, in creation order. Never null.
extern std::vector<s_cond*>* conditions;

// A coefficient written as "kind op dom": = with a real or a parameter, or
// in with a range. Null (after implementation error 7) for a parameter
// defined from another parameter.
s_coef* dom2Coef(coefType kind, opRel op, s_domain* dom);

// The value a domain stands for, following a named parameter to its own
// value; null when there is none.
s_objet* initDom2Obj(s_domain* dom);

// A new influence of comp from cause to effet with the coefficients of the
// list (null entries skipped), checked by kind; numInflu gives its number.
// The caller adds it to the component.
s_influence* buildInfluence(Comp* comp, influType kind, s_variable* cause, s_variable* effet,
                            s_listveskCoef* coefs);
// Frees a coefficient list once infl was built from it: the nodes, the
// coefficients and every value that infl did not take (a repeated kind).
void freeCoefList(s_listveskCoef* coefs, const s_influence* infl);

// The rule block name of every influence of the list.
void setRulesNames(s_listveskInfl* list, char* rule);
// Gives every influence of a block the block's condition: alone, or and-ed
// with the influence's own condition in a new named condition.
void andRulesConds(s_listveskInfl* list, s_cond* cond, Comp* comp);

// c's name becomes "<component variable name>.c_<num>", e.g. T1.c_3.
void setConditionName(s_cond* c, Comp* comp);

// What each condition of the application's `conditions` states, as a key:
// an atom with its sign, or an "and" or "or" over the multiset of its parts'
// keys (nested nodes of the same kind opened). A state formula gets its key
// the same way, so a formula and a condition state the same thing exactly
// when their keys are equal. The index keeps the first condition of each key
// and takes in the conditions added since the last look-up, so a look-up
// costs the size of its formula, not of the application.
//
// A condition is keyed when it is first taken in: its kind, atom and
// operands are set before any look-up follows its creation.
#pragma once

#include <string>
#include <vector>

#include "vk_influences.h"

class Atom;
class StateFormula;

// The first condition that states exactly f; null when none does.
s_cond* indexedFormulaCond(StateFormula* f);
// The same for the conditions an instance makes of its own definition: an
// atom or expression condition as above, an "and", "or" or "not" only among
// the instance's own (named "<owner>.c_<n>"). Every instance of a type then
// makes the same conditions in the same order, whatever the instances bound
// before it made: its class's members are the same for all.
s_cond* indexedOwnFormulaCond(StateFormula* f, const std::string& owner);
// The first atom or expression condition whose atom is a; null when none.
s_cond* indexedAtomCond(Atom* a);
// The first condition of kind k over exactly the operands a and b.
s_cond* indexedOperandsCond(s_cond* a, condType k, s_cond* b);
// In creation order, the expression conditions whose first variable has v's
// name (whose first variable is null, for a null v), or more of them: the
// caller compares the variables.
const std::vector<s_cond*>& indexedExprConds(const s_variable* v);

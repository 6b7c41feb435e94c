// Look-ups that find an existing condition or expression instead of
// building a second one, and the builders of conditions from discrete atoms
// and state formulas. Conditions are searched in the application's
// `conditions` in creation order, expression nodes in the current
// instance's condCstrs, leaves in var_expr; each gives the first match or
// null. Matching is exact: operator, atoms, signs, constants by value and
// the open or closed ends of ranges.
#pragma once

#include "vk_influences.h"
#include "vk_lists.h"

class Atom;
class Comp;
class StateFormula;

// The instance's default activation condition (its first mode variable has
// a value other than "unknown"); null until createModeStf makes it.
extern s_cond* modes_cond;

// A new condition of that kind with the next number, named after c and
// appended to `conditions`.
s_cond* newCondition(condType kind, Comp* c);

s_cond* findCond(long boolVal);
// Kind k over the operands a and b (b null for a negation).
s_cond* findCond(s_cond* a, condType k, s_cond* b);
// The condition that states exactly the formula f.
s_cond* findCond(StateFormula* f);
// The atom or expression condition that decides the atom a.
s_cond* findCond(Atom* a);
// The expression condition "left op right"; with solve, right is first
// solved for the left variable as the variables pass did.
s_cond* findCondExpr(bool solve, s_expr* left, opRel op, s_expr* right);

// Nodes of the current instance's condCstrs over operands equal to l and r
// (op '+', '-', '*', '/', 'e'); unary minus over e for a sign of 1.
s_expr* findExpr(s_expr* l, char op, s_expr* r);
s_expr* findExpr(long sign, s_expr* e);
// The leaf of var_expr for v: its variable leaf, or the constant leaf of a
// parameter's value.
s_expr* findExpr(s_variable* v);
// Same shape, same leaves, constants equal by value and range ends.
bool sameExpr(const s_expr* a, const s_expr* b);
// Only constants below it: nothing is ever solved for such a node.
bool constantExpr(const s_expr* e);

// The condition of the atom a with a sign (false: its negation).
s_cond* mkCondAt(Atom* a, bool sign, Comp* c);
// The condition tree of f: its atoms, then its sub-formulas, joined by its
// operator ("or", else and).
s_cond* mkCondStf(StateFormula* f, Comp* c);
// Sets modes_cond for c when it has a mode variable.
void createModeStf(Comp* c);

// Conditions of a continuous record, their validity space and the
// propagation of its constraints.
//
// A condition is a formula over interval values (comparisons, solved
// expressions) and discrete atoms. A condition as constraint (an entry of
// the record's cdc) narrows one global-constraint variable while the
// condition that puts it in force holds; the validity space (valSpc) is the
// set of those in force. When they narrow a variable strictly, the record is
// split: one copy per part of the value left outside, each copy with the
// conditions that hold for its part, posted as bridge events. The record and
// its copies all go into the split set nrt.
//
// Solved forms are evaluated into the shared scratch object TMP4: copy a
// result that must outlive the next evaluation.
#pragma once

#include <queue>
#include <vector>

#include "vesk-runt.h"

// Truth of a condition on the current values (0 for a null condition, an
// unknown kind or an unknown operator).
long vk_evalCond(s_Condition* c, s_runtime* rt);
// Whether a condition covers the current value of the variable it
// constrains (and: both operands; expression: its solved value meets the
// variable's value); other kinds do not. The flag is not used.
long vk_evalCondExpr(s_Condition* c, s_runtime* rt, bool unused);
// The related conditions of g's variable that cover g's value, in the
// variable's order, in a new vector that the caller deletes. When none
// covers, prints "[findCover -->] returning NULL", then the variable and its
// value ": no condition of <name> covers its value <value>", on standard
// output and ends the program with status 1.
std::vector<s_Condition*>* vk_findCondCover(s_GVar* g, s_runtime* rt);

// The validity space and its agenda (inac).
void vk_setOutOfValSpc(s_runtime* rt, s_Condition* c);
void vk_setInValSpc(s_runtime* rt, s_Condition* c);
void vk_updateValSpc(s_runtime* rt, s_Condition* out, s_Condition* in);
void vk_fillCondAgenda(s_runtime* rt);
long vk_updateCondAgenda(s_runtime* rt, s_GVar* g);

// First validity space of a record, then its first split; the records of
// nrt get the covering conditions as bridge events. Returns 1 for a record
// without global-constraint variables, else whether some variable had
// conditions as constraints.
long vk_initValSpc(s_runtime* rt);
// The validity space of a record moved back to an earlier step, made
// again from its values there: the conditions that cover each constrained
// variable's value are in it, no other; no event is posted. The next
// split then posts the events of the conditions its values leave.
void vk_restoreValSpc(s_runtime* rt);
// Decides the validity space of rt, splitting it; rt and every copy go into
// nrt (which is not cleared here). A split holds at most vk_recordsKept(rt)
// environments, rt included: the copy that would pass the bound is not
// made, "The validity split of a step holds more than the <n> environments
// it can keep !" is printed on the standard error stream, and from then on
// no split makes a copy until vk_forgetSplitBound; the caller ends the run
// when vk_splitPassedBound says so.
void vk_splitValiditySpc(s_runtime* rt);
// One copy of r per non-null part of parts (two entries), for constraint k,
// pushed onto q (none past the bound, or while splits keep no parts); frees
// the parts and the array.
void vk_splitRt(s_runtime* r, s_Objet** parts, long k, std::queue<s_runtime*>* q);
// Whether the splits that follow keep the parts they split off (the
// default): false for a split whose copies would be released at once, which
// then only narrows the record.
void vk_splitKeepsParts(bool keep);
// Whether a split passed its bound since the last vk_forgetSplitBound.
bool vk_splitPassedBound();
void vk_forgetSplitBound();
// The most records of rt's size that a run keeps at once (its tracked
// trajectories, the environments of one split): 1536, or fewer for a large
// record, so that the copies hold at most 160 MB; 16 at least.
long vk_recordsKept(const s_runtime* rt);
// After constraint k's solved value (TMP4) missed the narrowed value (TMP1):
// the covering conditions of the solved value leave the validity space,
// those of the narrowed value enter it.
void vk_emptyIsecValSpc(s_runtime* r, long k);

// Solved forms and global constraints.
void vk_evalSolFunc(s_runtime* rt, s_Expr* e);  // result in TMP4
s_Objet* vk_evalExpr(s_runtime* rt, s_Expr* e);  // returns TMP4 itself
void vk_fillAgenda(s_runtime* rt);
long vk_updateAgenda(s_runtime* rt, s_GVar* g);
// Propagates the equations over the values of the step: a variable with a
// value of its own (an input, one its causes computed, a held initial
// value) is narrowed, never replaced; a variable that only the equations
// give a value, and every intermediate, starts from the whole line. A
// contradiction is reported on standard output with the equation and the
// step (vk_step); the variable keeps its value.
void vk_globalConstraints(s_runtime* rt);
// The same at initialisation: the variables with an initial value (deter 1:
// an initialisation, a measure, a value from their causes) keep it.
void vk_initGlobalConstraints(s_runtime* rt);
// Every global-constraint variable of a model variable takes that
// variable's current value (oldVal): the leaves of solved forms read it.
void vk_loadGVarValues(s_runtime* rt);

// Debugging views, on standard output.
void viewValSpc(s_runtime* rt);
void viewCcAgenda(s_runtime* rt);
void viewSplitState(s_GVar* g, s_Objet* current, s_Objet* filtered);

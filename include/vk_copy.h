// Copies of continuous runtime records. A copy is deep: it shares with its
// origin only the host's input and measure arrays (inval, mesval), the
// condition atoms and the atoms and transitions held in the bridge
// containers, and its history windows until one of the two writes them
// (vk_window_store.h). Every other pointer of a copy lands inside the copy,
// and the caller owns the new record (released with freeRuntime,
// vk_release.h).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "vesk-runt.h"

// Lookup maps of one vk_copyRuntime call: source record -> its copy.
// Variables are matched by name, every other record by address. A lookup of
// a key that is absent yields null and records nothing.
typedef std::unordered_map<std::string, s_Variable*> VarCopyMap;
typedef std::unordered_map<const s_Condition*, s_Condition*> CondCopyMap;
typedef std::unordered_map<const s_Influence*, s_Influence*> InflCopyMap;
typedef std::unordered_map<const s_CGraph*, s_CGraph*> NodeCopyMap;
typedef std::unordered_map<const s_GVar*, s_GVar*> GVarCopyMap;
typedef std::unordered_map<const s_Expr*, s_Expr*> ExprCopyMap;

// ---- Whole records ---------------------------------------------------------

// A deep copy of rt that takes rt_num as its runtime number (the counter then
// moves on); null for a null rt. The copy starts without isolation results.
// The record and most of its parts lie in one block (blockBytes from the
// record's address); in, disp, dispinfval, dispsupval, iv with its
// records and values, inag, the variables' histoMisb, diagOut and the bridge
// containers are blocks of their own, which callers may free or replace.
// Parts in the block are never freed or re-pointed one by one. The windows
// lie in stores, written only through the runtime's window functions; the
// display history's rows are shared with rt, written only through
// vk_display_history.h.
s_runtime* vk_copyRuntime(s_runtime* rt);

// A copy of c whose variables, operands and solved form are the copies that
// the maps hold; operands not yet copied are copied (and entered) on the
// way. With gvars given, a solved form that the expression map lacks is
// copied too instead of being dropped. The pair (c, copy) enters conds.
s_Condition* vk_copyCondition(s_Condition* c, VarCopyMap& vars, CondCopyMap& conds,
                              ExprCopyMap& exprs, GVarCopyMap* gvars = nullptr);

// A copy of the expression tree under x through the maps: a node already
// copied is reused, so a node shared by several trees is copied once. A
// global-constraint variable outside the record's vgv (a constant or an
// intermediate) is copied for each node that refers to it.
s_Expr* vk_copyExpr(s_Expr* x, GVarCopyMap& gvars, ExprCopyMap& exprs, VarCopyMap& vars);

// Where a fault lies for a copy moved back to it (below).
enum FaultWindow {
  FAULT_IN_WINDOWS,           // the copy can be moved back
  FAULT_OUTSIDE_DISCRETE,     // the trajectory keeps no State of its step
  FAULT_OUTSIDE_CONTINUOUS,   // older than the continuous window twc
  FAULT_BEYOND_HISTORY        // deeper than some variable's history, or after stime
};

// Whether a copy of rt can be moved back to the fault at discrete step
// discreteFaultTime and time contFaultTime, the current time being stime.
// The continuous window and the histories count time steps of rt's ts.
// The discrete window counts discrete steps: the kept ones are the last
// discreteWindow up to the record's current step dts. For
// FAULT_BEYOND_HISTORY, *shortVar (when given) is the first variable whose
// history is too short. Prints nothing and changes nothing.
FaultWindow vk_faultWindow(const s_runtime* rt, int discreteFaultTime, double contFaultTime, double stime,
                           int discreteWindow, const s_Variable** shortVar = nullptr);

// A copy of rt moved back to a fault, with the arguments of vk_faultWindow.
// Ends the program with status 1, after a message, when the fault lies
// outside the discrete window, outside the continuous window twc, or deeper
// than some variable's history: callers that can go on without the copy
// ask vk_faultWindow first.
s_runtime* vk_copyPartialFaultyRt(s_runtime* rt, int discreteFaultTime, double contFaultTime,
                                  double stime, int discreteWindow);

// The number of the time step at time t (step k at k * ts): t / ts rounded
// down, within a billionth of a step; a ts of 0 or less counts time units.
long vk_stepOfTime(double t, double ts);

// Moves one variable of a copy back by d steps, d being the step of stime
// less the step of contFaultTime (vk_stepOfTime with the record's ts): the
// variable then stands at the step of contFaultTime, its values, measure
// and histories those that step's cycle left. Nothing for d = 0 or for a
// variable without history. A depth the
// history cannot give (d < 0 or d > histoLn - 1) ends the program with
// status 1 after a message.
void moveHistory(s_runtime* rt, s_Variable* v, double contFaultTime, double stime);

// Releases every inner group and then the outer vector; the atoms belong to
// the model and stay. Null does nothing. Inline so that the isolation and
// the record release share it without a link dependency.
inline void freeBridgeConflicts(std::vector<std::vector<Atom*>*>* groups) {
  if (groups == nullptr) return;
  for (std::vector<Atom*>* g : *groups) delete g;
  delete groups;
}

// ---- Element copies ----------------------------------------------------------
// New blocks from new_malloc that the caller owns; a null source gives null.
// The links that a copy leaves "for the caller" are null until the caller
// re-links them.

long* copyLong(long* a, long n);          // null also when n is 0
double* copyDouble(double* a, long n);    // a one-byte block when n is 0
boolVal* copyBoolean(boolVal* a, long n);
s_Objet** copyArrayObj(s_Objet** a, long n);  // n object copies
// nom, values, histories and alarms; histoMisb with cumTime entries (the
// record's); node left for the caller.
s_Variable* copyVariable(s_Variable* v, long cumTime);
// cause, effet and cd left for the caller.
s_Influence* copyInfluence(s_Influence* f);
// vcause and veffet left for the caller.
s_CGraph* copyCGraph(s_CGraph* g);
// var left for the caller.
s_InitVar* copyInitVar(s_InitVar* iv);
// uv copied as it is: the caller re-links uv.var of a kind-1 variable.
s_GVar* copyGVar(s_GVar* g);
// tex only.
s_Expr* copyExpr(s_Expr* x);
// op1, op2, var1, var2 and e left for the caller; at is shared.
s_Condition* copyCondition(s_Condition* c);

s_Variable** copyArrayVariables(s_Variable** a, long n, long cumTime);
s_Influence** copyArrayInf(s_Influence** a, long n);
s_CGraph** copyArrayCGraph(s_CGraph** a, long n);
s_InitVar** copyArrayInitV(s_InitVar** a, long n);
s_GVar** copyArrayGVar(s_GVar** a, long n);

// Release of continuous runtime records made by copies (vk_copy.h): the
// records of hybrid trajectories, of validity splits and of replays. The
// template record tirva_rt is never released.
//
// Each freeArray* takes an array of record pointers and its count: for every
// non-null element in index order it releases what the element owns, then
// the element, sets the slot to null, and finally releases the array. A null
// array does nothing; a count of 0 releases only the array. The records an
// element merely points at (causes, effects and conditions of influences,
// graph nodes of variables, operands of conditions and expressions) are
// released through their own arrays, never by the element.
#pragma once

#include "vesk-runt.h"

// nom, dom, oldVal, newVal, mesVal, histoMisb, histo and histoMes (histoLn
// objects each), histoLowAlrm, histoHighAlrm, relCd; windows in stores
// (vk_window_store.h) are given up with their stores instead.
void freeArrayVariables(s_Variable** a, long n);
// ob, ex, cex.
void freeArrayGVar(s_GVar** a, long n);
// The nodes only: neither their operands nor their global-constraint
// variables. Trees that share nodes are released by freeRuntime.
void freeArrayExpr(s_Expr** a, long n);
// ob and le; not the operands.
void freeArrayCond(s_Condition** a, long n);
// name, act_cond_array and the objects gain, tRep, a, b, a2, b2, xi, w,
// n1, n2, d0, d1, d2.
void freeArrayInfluences(s_Influence** a, long n);
// vcause and veffet (the arrays, not the influences).
void freeArrayCGraph(s_CGraph** a, long n);
// val.
void freeArrayIV(s_InitVar** a, long n);
// Every slot, null or not.
void freeArrayObjets(s_Objet** a, long n);

// Releases a copied record and everything it owns, each block once: the
// arrays above (cg with ncg), every expression node reachable from glc, cdc,
// mfc and the conditions, with the global-constraint variables that belong
// to single nodes, every condition reachable from condi and the influences,
// the role and value arrays, appli, diagOut (unless it is the shell's
// buffer), the bridge containers and bridgeConflicts' groups, the
// isolation results (the hitting-set tree with its leaves and conflicts,
// softConflictListvesk's nodes, mbVA, okVA and sfVA with what they own) and
// oldMisbVarArray. inval and mesval (the host's arrays), the atoms and the
// transitions stay. Null does nothing.
void freeRuntime(s_runtime* rt);

// The diagnosis text of a continuous record and the misbehaviour window of
// its measures.
//
// The text lists the candidates of the last isolation, one "[...]" each,
// every suspected influence as "{name,time,(condition)}", with no
// separator: [{R1.i2,0,()}][{R1.i3,1,((c10))}{T1.i1,0,()}]. While it is
// written, the condition of every suspected influence becomes conflict
// groups for the discrete side (bridgeConflicts).
//
// The buffer. A record's diagOut is either the shell's buffer (lent by the
// continuous cycle's start-up, never written, never freed by the runtime)
// or a buffer the record owns. Every text is written into a buffer the
// record owns alone, by bounded appends that grow it as needed: names are
// always arguments, never formats, and no text is ever cut. The record
// hands its own buffer to the host (vesk_sendDiagnosis), which only reads
// it. A copy of a record holds its origin's text without copying it (a
// text grows with the candidates it lists, and a diagnosis copies its
// record for every explanation): the holders share the buffer until one of
// them writes, which first takes a buffer of its own, and the last holder
// frees it.
#pragma once

#include "tirva_globals.h"
#include "vesk-runt.h"

// Write position in the text being written: its length so far. One text is
// written at a time.
extern long runt_count;

// Whether rt's diagnosis buffer is its own (given up with the record):
// set and not the shell's.
inline bool vk_ownsDiagBuf(const s_runtime* rt) {
  return rt->diagOut != nullptr && rt->diagOut != ::diagOut;
}

// The text a copy of rt holds: rt's own buffer, shared, or a new copy of
// the shell's text; null when rt has none.
char* vk_shareDiagText(const s_runtime* rt);
// Gives up one holder's share of a buffer a record owned: the last holder
// frees it.
void vk_releaseDiagText(char* text);

// A fresh empty text: runt_count = 0; the record's previous buffer is given
// up when it owns it; diagOut = a new buffer of 4096 bytes holding "".
void vk_razDiagBuf(s_runtime* rt);
// vk_razDiagBuf, then one cycle of the misbehaviour window: with a window of
// w = cumTime cycles (w > 0), each measure's histoMisb moves one place, takes
// its current misb in entry 0, and misb becomes 1 when any entry is set. So
// a measure counts as misbehaving for w cycles after its last misbehaviour.
void vk_prepareDiag(s_runtime* rt);

// Appends the candidates of rt's hitting-set tree to its text and rebuilds
// its bridgeConflicts groups from their conditions.
void printHSTree(s_runtime* rt);
// Appends "{name,time,(condition)}" ("()" for an influence without
// condition); a null conflict prints "Unable to print conflict (NULL
// Pointer)\n" on the standard error stream instead.
void printConflict(s_runtime* rt, Conflict* k);
// "(" condition ")": (true), (x < 20), (((c1)) | ((c2))), (! ...), ...
void vk_printDiagCond(s_runtime* rt, s_Condition* c);
// A constant, a variable's name, (l)op(r) or -(e).
void vk_printDiagExpr(s_runtime* rt, s_Expr* e);
void vk_printDiagVarNom(s_runtime* rt, s_Variable* v);  // "%s"
void vk_printDiagReal(s_runtime* rt, double x);         // "%g"
void vk_printDiagRange(s_runtime* rt, range r);         // "%g %g"

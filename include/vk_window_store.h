// The history windows of copied runtime records. A copy keeps each
// variable's value window (histo) in one store and its measure window
// (histoMes with histoLowAlrm and histoHighAlrm) in another. A copy shares
// its origin's stores: every record that points at a store reads the same
// windows, and a record takes a store of its own before it writes one
// (copy on write). Every write to a window goes through the functions of
// history_windows.cpp, runtime_init.cpp and moveHistory, which take the
// store first.
//
// A store taken from a shared one keeps its cells packed. Entries at the
// end of a window that hold the same bytes as the last entry share one
// cell, and the rest of the store's room for cells stays untouched until a
// window move needs it: a move gives the new entry 0 a cell of its own
// when it would share one. So a copy of a copy costs no window at all,
// taking a store costs the cells that hold distinct values, and readers
// index the windows as ever.
#pragma once

#include "vesk-runt.h"

struct s_WindowStore {
  long refs;         // variables (one per record) whose windows lie here
  long n;            // entries of the window
  long used;         // cells of room handed out
  long rooms;        // cells the room holds (at most n)
  s_Objet** window;  // the window's n cell pointers; null when it has none
  long* low;         // the alarm windows of a measure store, else null
  long* high;
  s_Objet* room;
};

// Points c's windows at the stores of v's windows: v's stores, shared, or,
// when v owns its windows part by part, new stores in which every entry has
// a cell of its own, as in v. c is a copy of v with the same histoLn.
void vk_shareWindows(s_Variable* c, const s_Variable* v);

// Before writing v's value window (histo), or its measure window with the
// alarm windows: a store shared with other records is replaced by a store
// of v's own. Nothing for a variable that owns its windows part by part.
void vk_ownHisto(s_Variable* v);
void vk_ownHistoMes(s_Variable* v);

// After a window of v's value or measure store rotated: entry 0 gets a
// cell of its own, holding what its shared cell held, when it shares one.
// The store may move: v's window fields follow it.
void vk_separateFirstHisto(s_Variable* v);
void vk_separateFirstHistoMes(s_Variable* v);

// Takes v's stores (as vk_own*) and gives every entry a cell of its own,
// for writes that change entries one by one. The stores may move.
void vk_spreadWindows(s_Variable* v);

// Moves v's value window d steps back (0 < d < histoLn), and its measure
// window with the alarm windows too when withMes: entry k takes what entry
// k + d held, the last d entries hold *zero (alarms 0). The windows go to
// packed stores of v's own, built at once. False, with nothing changed,
// when v has no value store or a window entry has no cell: the caller
// moves the entries one by one instead (vk_spreadWindows).
bool vk_shiftWindows(s_Variable* v, long d, bool withMes, const s_Objet* zero);

// Gives up v's stores: a store goes when no record points at it any more.
// The windows' fields are left as they are.
void vk_dropWindows(s_Variable* v);

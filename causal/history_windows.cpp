// Windows of past values: filling them with the current value and moving
// them one step. Every window keeps its newest entry at index 0. A move of
// a window of value cells rotates its array of cell pointers by one (the
// oldest cell becomes entry 0 and receives the new value), so every entry
// k then holds what entry k - 1 held; a window of plain numbers moves its
// numbers. A window of length 0 is never touched. A copied record's windows
// lie in stores it may share: each write takes the store first, and a move
// gives entry 0 a cell of its own when the store's packing shares it
// (vk_window_store.h); only then, and only when the store's room is full,
// does a move allocate.
#include <cstring>

#include "vk_condition.h"
#include "vk_init.h"
#include "vk_interval.h"
#include "vk_window_store.h"

void vk_fillHisto(s_Variable* v) {
  if (v->histo == nullptr) return;
  vk_ownHisto(v);
  for (long k = 0; k < v->histoLn; ++k) vk_putObjet(v->oldVal, v->histo[k]);
}

void vk_fillHistoMes(s_Variable* v) {
  vk_ownHistoMes(v);
  for (long k = 0; k < v->histoLn; ++k) {
    if (v->mesVal != nullptr && v->histoMes != nullptr) vk_putObjet(v->mesVal, v->histoMes[k]);
    if (v->histoLowAlrm != nullptr) v->histoLowAlrm[k] = 0;
    if (v->histoHighAlrm != nullptr) v->histoHighAlrm[k] = 0;
  }
}

void vk_fillAllHistos(s_runtime* rt) {
  for (long i = 0; i < rt->nvar; ++i)
    if (rt->dico[i]->cst == 0) vk_fillHisto(rt->dico[i]);
}

void vk_fillAllHistosMes(s_runtime* rt) {
  for (long i = 0; i < rt->nmes; ++i) vk_fillHistoMes(rt->mes[i]);
}

namespace {

// Entry k of the window takes the cell of entry k - 1 and entry 0 the
// oldest cell, whose contents the caller then replaces.
void rotateCells(s_Objet** window, long n) {
  if (n < 2) return;
  s_Objet* oldest = window[n - 1];
  std::memmove(window + 1, window, static_cast<size_t>(n - 1) * sizeof(s_Objet*));
  window[0] = oldest;
}

}  // namespace

void vk_pushHisto(s_Variable* v) {
  if (v->histoLn == 0 || v->histo == nullptr) return;
  vk_ownHisto(v);
  rotateCells(v->histo, v->histoLn);
  vk_separateFirstHisto(v);
  vk_putObjet(v->oldVal, v->histo[0]);
}

void vk_pushHistoMes(s_Variable* v) {
  if (v->histoLn == 0 || v->histoMes == nullptr) return;
  vk_ownHistoMes(v);
  rotateCells(v->histoMes, v->histoLn);
  vk_separateFirstHistoMes(v);
  long* low = v->histoLowAlrm;
  long* high = v->histoHighAlrm;
  // Entry k takes the alarms of entry k - 1 as 0 or 1, at most one of the
  // two set: low wins.
  if (v->histoLn > 1) {
    size_t moved = static_cast<size_t>(v->histoLn - 1) * sizeof(long);
    std::memmove(low + 1, low, moved);
    std::memmove(high + 1, high, moved);
    for (long k = 1; k < v->histoLn; ++k) {
      long l = low[k] != 0 ? 1 : 0;
      high[k] = l == 0 && high[k] != 0 ? 1 : 0;
      low[k] = l;
    }
  }
  if (v->mesVal != nullptr)
    vk_putObjet(v->mesVal, v->histoMes[0]);
  else if (v->histoLn > 1)
    *v->histoMes[0] = *v->histoMes[1];  // no measure: entry 0 keeps what it held
  low[0] = 0;
  high[0] = 0;
  if (v->lowalarm != 0)
    low[0] = 1;
  else if (v->highalarm != 0)
    high[0] = 1;
}

namespace {

// Moves the history one entry and records the new truth at entry 0 (and in
// the condition). A history of length 0 records only in the condition.
void pushTruth(s_Influence* infl, long truth) {
  boolVal b = truth != 0 ? BV_TRUE : BV_FALSE;
  long n = infl->length_act_cond_hist;
  if (n > 0 && infl->act_cond_array != nullptr) {
    if (n > 1)
      std::memmove(infl->act_cond_array + 1, infl->act_cond_array, static_cast<size_t>(n - 1) * sizeof(boolVal));
    infl->act_cond_array[0] = b;
  }
  if (infl->cd != nullptr) infl->cd->val = b;
}

}  // namespace

long vk_pushCond(s_Influence* infl, s_runtime* rt) {
  long truth = infl->cd == nullptr ? 1 : (vk_evalCond(infl->cd, rt) != 0 ? 1 : 0);
  pushTruth(infl, truth);
  return truth;
}

void vk_pushExternCond(s_Influence* infl, boolVal value) { pushTruth(infl, value); }

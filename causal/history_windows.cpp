// Windows of past values: filling them with the current value and moving
// them one step. Every window keeps its newest entry at index 0; a move
// copies contents from cell k - 1 into cell k, oldest first, so the cells
// keep their identity and nothing is allocated. A window of length 0 is
// never touched.
#include "vk_condition.h"
#include "vk_init.h"
#include "vk_interval.h"

void vk_fillHisto(s_Variable* v) {
  if (v->histo == nullptr) return;
  for (long k = 0; k < v->histoLn; ++k) vk_putObjet(v->oldVal, v->histo[k]);
}

void vk_fillHistoMes(s_Variable* v) {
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

void vk_pushHisto(s_Variable* v) {
  if (v->histoLn == 0 || v->histo == nullptr) return;
  for (long k = v->histoLn - 1; k >= 1; --k) vk_putObjet(v->histo[k - 1], v->histo[k]);
  vk_putObjet(v->oldVal, v->histo[0]);
}

void vk_pushHistoMes(s_Variable* v) {
  if (v->histoLn == 0 || v->histoMes == nullptr) return;
  long* low = v->histoLowAlrm;
  long* high = v->histoHighAlrm;
  // At most one of the two alarm entries of a cell is set: low wins.
  for (long k = v->histoLn - 1; k >= 1; --k) {
    vk_putObjet(v->histoMes[k - 1], v->histoMes[k]);
    low[k] = 0;
    high[k] = 0;
    if (low[k - 1] != 0)
      low[k] = 1;
    else if (high[k - 1] != 0)
      high[k] = 1;
  }
  if (v->mesVal != nullptr) vk_putObjet(v->mesVal, v->histoMes[0]);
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
    for (long k = n - 1; k >= 1; --k) infl->act_cond_array[k] = infl->act_cond_array[k - 1];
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

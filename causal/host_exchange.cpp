// Exchanges of a continuous record with its host: the inputs and measures of
// a step come in from the hybrid cycle's arrays, conditions and alarms go out
// through the host's callbacks, and conditions and misbehaviours given by
// hand come back in. The host's arrays are read, never owned.
#include <cstdio>

#include "tirva_globals.h"
#include "vk_condition.h"
#include "vk_exchange.h"
#include "vk_init.h"
#include "vk_interval.h"
#include "vk_step.h"

namespace {

void setReal(s_Objet* o, double x) {
  o->type = OBJ_REAL;
  o->val = x;
}

// The measures of the step into mesVal (or oldVal), each measured window
// moved first so that it keeps the measures before this one.
long enterMeasuresInto(s_runtime* rt, bool intoOld) {
  if (rt->nmes == 0) return 1;
  if (meas == nullptr) {
    std::fprintf(stderr, "No measure values for %s: the measures were not read.\n", rt->appli);
    return 0;
  }
  rt->mesval = meas;
  for (long i = 0; i < rt->nmes; ++i) {
    s_Variable* v = rt->mes[i];
    vk_pushHistoMes(v);
    s_Objet* into = intoOld ? v->oldVal : v->mesVal;
    if (into != nullptr) setReal(into, meas[i]);
  }
  return 1;
}

// condout of one record; true when some influence of it is active.
bool fillCondout(s_runtime* r) {
  bool anyActive = false;
  for (long i = 0; i < r->nifl; ++i) {
    s_Condition* c = r->infl[i]->cd;
    r->condout[i] = c == nullptr ? 1 : c->val;
    if (r->condout[i] != 0) anyActive = true;
  }
  return anyActive;
}

}  // namespace

long vk_enterInputs(s_runtime* rt) {
  if (rt->nin == 0) return 1;
  if (inps == nullptr) {
    std::fprintf(stderr, "No input values for %s: the inputs were not read.\n", rt->appli);
    return 0;
  }
  rt->inval = inps;
  for (long i = 0; i < rt->nin; ++i) {
    setReal(rt->in[i]->newVal, inps[i]);
    rt->in[i]->deter = 1;
  }
  return 1;
}

long vk_moveInputs(s_runtime* rt) {
  for (long i = 0; i < rt->nin; ++i) vk_new2OldValue(rt, rt->in[i]);
  return rt->nin;
}

long vk_enterMeasures(s_runtime* rt) { return enterMeasuresInto(rt, false); }

long vk_enterMeasuresOld(s_runtime* rt) { return enterMeasuresInto(rt, true); }

long vk_yieldConds(s_runtime* rt) { return fillCondout(rt) ? 1 : 2; }

long vk_yieldMRTConds(s_runtime* rt) {
  vk_splitValiditySpc(rt);
  if (nrt == nullptr) return 1;
  bool anyActive = false;
  for (const auto& entry : *nrt) {
    if (fillCondout(entry.second)) anyActive = true;
    if (!anyActive) return 2;
  }
  return 1;
}

long vk_enterConds(s_runtime* rt) {
  if (rt->nifl == 0) return 2;
  long r = vesk_getConds(rt->appli, rt->nifl, rt->condin);
  if (r == 0) return 0;
  bool allFalse = true;
  for (long i = 0; i < rt->nifl; ++i) {
    s_Influence* f = rt->infl[i];
    if (f->cd == nullptr) {
      allFalse = false;
      continue;
    }
    boolVal value = rt->condin[i] != 0 ? BV_TRUE : BV_FALSE;
    vk_pushExternCond(f, value);
    if (value == BV_TRUE) allFalse = false;
  }
  return allFalse ? 2 : r;
}

long vk_yieldAlarms(s_runtime* rt) {
  if (rt->nmes == 0) return 1;
  for (long i = 0; i < rt->nmes; ++i) {
    s_Variable* v = rt->mes[i];
    rt->lowalarm[i] = v->lowalarm;
    rt->highalarm[i] = v->highalarm;
    rt->lowmisb[i] = v->lowmisb;
    rt->highmisb[i] = v->highmisb;
    rt->misb[i] = v->misb;
  }
  return vesk_setAlarms(rt->appli, rt->nmes, rt->lowalarm, rt->highalarm, rt->lowmisb,
                        rt->highmisb);
}

long vk_yieldDiags(s_runtime* rt) {
  return vesk_sendDiagnosis(rt->appli, rt->diagOut != nullptr ? rt->diagOut : "");
}

long vk_enterMisbs(s_runtime* rt) {
  if (rt->nmes == 0) return 1;
  long r = vesk_getMisbs(rt->appli, rt->nmes, rt->misb);
  for (long i = 0; i < rt->nmes; ++i) rt->mes[i]->misb = rt->misb[i] != 0 ? 1 : 0;
  return r;
}

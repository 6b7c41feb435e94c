// A copy of a record moved back in time to a fault, for the replay of a
// diagnosis and the look-back of mapping functions. The move only reads
// history cells that exist: a fault outside the discrete window, the
// continuous window or some variable's history ends the program instead.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "vk_copy.h"
#include "vk_roles.h"

namespace {

// Value objects are plain data: a move copies every byte of the cell.
void put(s_Objet* dst, const s_Objet* src) {
  if (dst != nullptr && src != nullptr) *dst = *src;
}

void putRealZero(s_Objet* dst) {
  if (dst == nullptr) return;
  s_Objet zero{};
  zero.type = OBJ_REAL;
  zero.val = 0.0;
  *dst = zero;
}

// Steps back from the current time to the fault, as moveHistory counts them.
long depthOf(double contFaultTime, double stime) {
  return static_cast<long>(stime) - static_cast<long>(contFaultTime);
}

// A variable can be moved back d steps when d is 0, when it is a parameter
// or has no history, or when its history reaches d + 1 steps back:
// oldVal takes histo[d], so 1 <= d <= histoLn - 1.
bool depthFits(const s_Variable* v, long d) {
  if (d == 0 || v->cst != 0 || v->histoLn == 0) return true;
  return d >= 1 && d <= v->histoLn - 1;
}

[[noreturn]] void refuseDepth(const s_Variable* v, long d) {
  std::cout << "The fault isn't in the history of " << (v->nom != nullptr ? v->nom : "?") << " ("
            << d << " steps back, " << v->histoLn << " kept) !\n";
  std::exit(1);
}

}  // namespace

void moveHistory(s_runtime* rt, s_Variable* v, double contFaultTime, double stime) {
  if (rt == nullptr || v == nullptr) return;
  long d = depthOf(contFaultTime, stime);
  if (!depthFits(v, d)) refuseDepth(v, d);
  if (d == 0 || v->cst != 0 || v->histoLn == 0) return;
  long n = v->histoLn;

  // The variable stands one step before the fault.
  put(v->newVal, v->histo[d - 1]);
  put(v->oldVal, v->histo[d]);
  for (long i = 0; i < n; ++i) {
    if (i + d + 1 < n)
      put(v->histo[i], v->histo[i + d + 1]);
    else
      putRealZero(v->histo[i]);
  }

  if (!vk_isMeasure(rt, v)) return;
  if (v->histoMes != nullptr) {
    put(v->mesVal, v->histoMes[d - 1]);
    for (long i = 0; i < n; ++i) {
      if (i + d < n)
        put(v->histoMes[i], v->histoMes[i + d]);
      else
        putRealZero(v->histoMes[i]);
    }
  }
  for (long* alarms : {v->histoLowAlrm, v->histoHighAlrm}) {
    if (alarms == nullptr) continue;
    for (long i = 0; i < n; ++i) alarms[i] = i + d < n ? alarms[i + d] : 0;
  }
  if (v->histoMisb != nullptr)
    for (long i = 0; i < rt->cumTime; ++i) v->histoMisb[i] = i + d < rt->cumTime ? v->histoMisb[i + d] : 0;
}

s_runtime* vk_copyPartialFaultyRt(s_runtime* rt, int discreteFaultTime, double contFaultTime,
                                  double stime, int discreteWindow) {
  if (rt == nullptr) return nullptr;
  // The trajectory keeps the States of the last discreteWindow steps; the
  // current step is the current time counted in time steps.
  double currentStep = rt->ts > 0.0 ? std::floor(stime / rt->ts + 1e-9) : stime;
  if (currentStep - static_cast<double>(discreteWindow) > static_cast<double>(discreteFaultTime)) {
    std::cout << "The fault isn't in the discrete temporal window !\n";
    std::exit(1);
  }
  if (stime - static_cast<double>(rt->twc) > contFaultTime) {
    std::cerr << "discrete fault time: " << discreteFaultTime << "\n";
    std::cerr << "cont_fault_time: " << contFaultTime << " -- stime: " << stime << "-- twc: " << rt->twc
              << "\n";
    std::cout << "The fault isn't in the continuous temporal window !\n";
    std::exit(1);
  }
  long d = depthOf(contFaultTime, stime);
  for (long i = 0; rt->dico != nullptr && i < rt->nvar; ++i)
    if (rt->dico[i] != nullptr && !depthFits(rt->dico[i], d)) refuseDepth(rt->dico[i], d);

  s_runtime* copy = vk_copyRuntime(rt);
  for (long i = 0; copy->dico != nullptr && i < copy->nvar; ++i) moveHistory(copy, copy->dico[i], contFaultTime, stime);
  return copy;
}

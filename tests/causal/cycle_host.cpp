/*
 * Defines the globals and C callbacks that the continuous runtime links to, all backed by one log,
 * host. A test calls resetHost first, sets inputs, measures and prepared answers, runs the
 * runtime, then reads what the callbacks recorded.
 */
#include "cycle_host.h"

#include <cstring>
#include <map>

#include "tirva_globals.h"

// The globals of the shell, the hybrid cycle and the generated unit.
long rt_num = 0;
std::multimap<long, s_runtime*>* nrt = nullptr;
char diagOut[DIAG_OUT_SIZE];
double* inps = nullptr;
double* meas = nullptr;
bool env_opti = false;

HostLog host;
std::vector<double> hostInputs;
std::vector<double> hostMeasures;

void setInputs(std::vector<double> values) {
  // The move can replace the vector's storage, so inps is taken again afterwards; setMeasures does
  // the same for meas.
  hostInputs = std::move(values);
  inps = hostInputs.data();
}

void setMeasures(std::vector<double> values) {
  hostMeasures = std::move(values);
  meas = hostMeasures.data();
}

void resetHost() {
  host = HostLog{};
  hostInputs.clear();
  hostMeasures.clear();
  inps = nullptr;
  meas = nullptr;
  // The map is created on the first reset and then reused. Clearing it drops the runtime pointers
  // without deleting the runtimes.
  if (nrt == nullptr) nrt = new std::multimap<long, s_runtime*>();
  nrt->clear();
  rt_num = 0;
  env_opti = false;
  std::memset(diagOut, 0, sizeof diagOut);
}

extern "C" {

int vesk_setAlarms(const char* appli, long nmes, long* lowalarm, long* highalarm, long* lowmisb,
                   long* highmisb) {
  AlarmReport r;
  r.appli = appli;
  r.low.assign(lowalarm, lowalarm + nmes);
  r.high.assign(highalarm, highalarm + nmes);
  r.lowmisb.assign(lowmisb, lowmisb + nmes);
  r.highmisb.assign(highmisb, highmisb + nmes);
  host.alarms.push_back(r);
  return host.setAlarmsResult;
}

int vesk_sendDiagnosis(const char*, const char* text) {
  host.diagnoses.push_back(text);
  return 1;
}

int vesk_getMisbs(const char*, long nmes, long* flags) {
  // Entries beyond the prepared answers read 0: misbs {1} with nmes 3 gives 1, 0, 0. In
  // vesk_getConds they read 1.
  for (long i = 0; i < nmes; ++i)
    flags[i] = i < static_cast<long>(host.misbs.size()) ? host.misbs[i] : 0;
  return host.misbsResult;
}

int vesk_getConds(const char*, long nifl, long* values) {
  for (long i = 0; i < nifl; ++i)
    values[i] = i < static_cast<long>(host.conds.size()) ? host.conds[i] : 1;
  return host.condsResult;
}
}

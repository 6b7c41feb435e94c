// Stand-ins for what the executive shell and the hybrid cycle give the
// continuous runtime: their globals (inps, meas, diagOut, nrt, rt_num,
// env_opti) and the vesk_* callbacks, which record what they receive and
// answer what a test prepared.
#pragma once

#include <string>
#include <vector>

struct AlarmReport {
  std::string appli;
  std::vector<long> low, high, lowmisb, highmisb;
};

struct HostLog {
  std::vector<AlarmReport> alarms;      // every vesk_setAlarms call
  std::vector<std::string> diagnoses;   // every vesk_sendDiagnosis text
  // Answers of vesk_getMisbs / vesk_getConds: the values written and the
  // result returned.
  std::vector<long> misbs;
  int misbsResult = 1;
  std::vector<long> conds;
  int condsResult = 1;
  int setAlarmsResult = 1;
};

extern HostLog host;

// Fresh log and answers; inps and meas point at the vectors below, nrt is
// empty, env_opti off, the shell's diagOut holds "".
void resetHost();
// The step's input and measure values (inps and meas point into them).
extern std::vector<double> hostInputs;
extern std::vector<double> hostMeasures;
void setInputs(std::vector<double> values);
void setMeasures(std::vector<double> values);

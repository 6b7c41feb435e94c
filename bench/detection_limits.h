// The limits of a diagnosis that a user meets: a detection run of a
// generated application on a model of up to 25 components, from its start
// to its quit, takes at most kLimitSeconds of processor time and
// kLimitMegabytes of peak resident memory. The run is a process of its own,
// and both figures are its rusage as its parent waits for it: what the
// whole run cost, start-up, init and every step included.
#pragma once

#include <string>
#include <vector>

const double kLimitSeconds = 2.0;
const double kLimitMegabytes = 500.0;

// What a detection run cost, and how it ended.
struct DetectionRunCost {
  double seconds = -1;    // processor time, user and system
  double megabytes = -1;  // peak resident size, in 10^6 bytes
  int status = -1;        // its exit status; -1 when it did not exit
  bool explained = false;  // its trace keeps an explanation
};

// The application and its words args run in dir, its commands read from
// the file session, its standard output and error written to the file
// trace.
DetectionRunCost detectionRunCost(const std::vector<std::string>& args, const std::string& dir,
                                  const std::string& session, const std::string& trace);

// The line of a run's figures, and its two checks recorded (bound_checks.h)
// under the name `run`: its processor time and its peak each beside its
// limit. A run that did not end with status 0 or kept no explanation fails
// both, whatever it cost.
void recordDetectionLimits(const std::string& run, const DetectionRunCost& cost);

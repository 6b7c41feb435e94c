// The console reporter of a bench program whose benchmarks record checks: a
// benchmark that ended with an error is a figure not measured, which makes
// the program's status 1 as a figure over its bound does.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "bound_checks.h"

class CheckingReporter : public benchmark::ConsoleReporter {
 public:
  CheckingReporter() : benchmark::ConsoleReporter(benchmark::ConsoleReporter::OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) recordFailure(run.benchmark_name() + ": " + run.error_message);
    benchmark::ConsoleReporter::ReportRuns(runs);
  }
};

// The start of a run of a generated application, timed: the scale benchmark
// compiles this file with the application's generated start-up code and
// classes, then runs it. Arguments: the measure file, the file that
// receives the processor time of init in seconds. The model is built as the
// executive's start-up builds it; only init is timed and, under callgrind,
// counted in a dump of its own. As at start-up, an application of several
// independent parts is run part by part; with a third argument "whole" it
// is run as one part, which shows how init grows inside one part. The
// application's traces go to /dev/null.
// Status 0 when init succeeded and the time was written, 1 otherwise.
#include <ctime>
#include <cstdio>
#include <string>

#include "callgrind_marks.h"

#include "Scheduler.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_parts.h"
#include "vk_exec.h"

namespace {

double processSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  bool whole = argc == 4 && std::string(argv[3]) == "whole";
  if (argc != 3 && !whole) {
    std::fprintf(stderr, "usage: %s measure-file time-file [whole]\n", argv[0]);
    return 1;
  }
  FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr ||
      std::freopen("/dev/null", "w", stderr) == nullptr)
    return 1;
  sMM = new Scheduler(model_name);
  startinit(sMM);
  sMM->rtInit();
  localInit(tirva_rt, sMM);
  if (!whole) tirva_findParts(tirva_rt);
  measureFile = argv[1];
  char noArguments[] = "";
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_ZERO_STATS;
  double start = processSeconds();
  int done = vkInit(noArguments);
  double seconds = processSeconds() - start;
  CALLGRIND_DUMP_STATS_AT("init");
  if (done != 1 || (hybNT == nullptr && !tirva_partsInited())) return 1;
  std::fprintf(out, "%.6f\n", seconds);
  return std::fclose(out) == 0 ? 0 : 1;
}

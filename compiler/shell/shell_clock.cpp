// The stopwatch of the compile and link timings: the clock of times(2),
// counted in the system's own clock ticks and turned into seconds with the
// tick rate the system reports.
#include <sys/times.h>
#include <unistd.h>

#include "tirva_shell.h"

namespace {
clock_t timeZero = 0;
}

void timeInit() {
  tms t;
  timeZero = times(&t);
}

double spentTime() {
  tms t;
  clock_t now = times(&t);
  long rate = sysconf(_SC_CLK_TCK);
  if (rate <= 0) rate = 100;  // POSIX systems that do not say use 100
  return static_cast<double>(now - timeZero) / static_cast<double>(rate);
}

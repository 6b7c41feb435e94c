// The compiler shell's small helpers: the leading digits of an application
// name, and the stopwatch of the compile and link timings, which must count
// seconds at the system's own tick rate.
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tirva_shell.h"

namespace {

TEST(StripNumbers, RemovesOnlyLeadingDigits) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"12pump", "pump"}, {"pump", "pump"}, {"pump12", "pump12"}, {"1a2", "a2"},
      {"007", ""},        {"", ""},         {" 12a", " 12a"},      {"-3x", "-3x"},
  };
  for (const auto& c : cases) {
    char buf[32];
    std::strcpy(buf, c.in);
    stripNumbers(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  stripNumbers(nullptr);
}

TEST(Stopwatch, CountsSecondsAtTheSystemsTickRate) {
  timeInit();
  // One second of wall time; a clock that assumed 60 ticks a second on a
  // system of 100 would say 1.67.
  sleep(1);
  double s = spentTime();
  EXPECT_GE(s, 0.98);
  EXPECT_LT(s, 1.4);
  // A new time zero starts the count again.
  timeInit();
  EXPECT_LT(spentTime(), 0.2);
}

}  // namespace

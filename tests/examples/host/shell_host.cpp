// TEST DOUBLE: the executive shell's globals that the example's start-up test
// links against, defined as the shell defines them: the runtime copies' and
// releases' counters and buffer, and the scheduler with its scenario path,
// which the scheduler's own objects refer to. Only what the link needs is here.
#include <string>

#include "tirva_globals.h"

long rt_num = 0;
char diagOut[DIAG_OUT_SIZE];
Scheduler* sMM = nullptr;
std::string scenarFile;

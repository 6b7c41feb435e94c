// The shell's scenario path, which the scheduler's scenario reader uses,
// and its scheduler, with which a tracked trajectory's groups are searched,
// defined here as the shell defines them for the diagnoser's test program.
#include <string>

#include "tirva_globals.h"

std::string scenarFile;
Scheduler* sMM = nullptr;

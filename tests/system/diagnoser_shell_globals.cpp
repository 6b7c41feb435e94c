// The shell's scenario path, which the scheduler's scenario reader uses,
// defined here as the shell defines it for the diagnoser's test program.
#include <string>

#include "tirva_globals.h"

std::string scenarFile;

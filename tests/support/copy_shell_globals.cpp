// The executive shell's globals that runtime copies and releases use,
// defined here as the shell defines them, for test programs without the shell.
#include "tirva_globals.h"

long rt_num = 0;
char diagOut[DIAG_OUT_SIZE];

// The executive shell's globals that runtime copies, releases and resets
// use, defined here as the shell defines them, for test programs without
// the shell.
#include "tirva_globals.h"

long rt_num = 0;
std::multimap<long, s_runtime*>* nrt = nullptr;
char diagOut[DIAG_OUT_SIZE];

// The executive shell's globals that the continuous runtime uses; the shell
// defines them in a real application.
#include "tirva_globals.h"

long rt_num = 0;
std::multimap<long, s_runtime*>* nrt = nullptr;
char diagOut[DIAG_OUT_SIZE];

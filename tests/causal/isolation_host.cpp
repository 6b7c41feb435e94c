// The globals that the executive shell and the generated unit give the
// continuous runtime, defined here as they define them, for the isolation,
// diagnosis text and estimation tests.
#include "tirva_globals.h"

long rt_num = 0;
std::multimap<long, s_runtime*>* nrt = nullptr;
char diagOut[DIAG_OUT_SIZE];
bool env_opti = false;

// TEST DOUBLE: the executive shell's callbacks and the generated unit's
// record globals that the diagnosis of misbehaving trajectories links
// against. The callbacks accept everything; the display history is neither
// kept nor written.
#include <cstdlib>

#include "tirva_globals.h"

s_runtime* tirva_rt = nullptr;
bool env_opti = false;

void tirva_setRTDisplays(long, s_runtime*, double) {}
void tirva_writeRunDisplays() {}
void tirva_endRunAtBound() { std::exit(255); }

extern "C" {
int vesk_setAlarms(const char*, long, long*, long*, long*, long*) { return 1; }
int vesk_sendDiagnosis(const char*, const char*) { return 1; }
int vesk_getMisbs(const char*, long, long*) { return 1; }
int vesk_getConds(const char*, long, long*) { return 1; }
}

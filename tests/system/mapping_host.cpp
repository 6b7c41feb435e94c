// TEST DOUBLE: the executive shell's globals and callbacks that the test
// programs of the mapping functions and of the misbehaving trajectories link
// against, with the generated unit's globals. The callbacks accept
// everything; the display history is neither kept nor written.
#include <map>
#include <string>

#include "Trajectory.h"
#include "tirva_globals.h"

long rt_num = 0;
char diagOut[DIAG_OUT_SIZE];
std::multimap<long, s_runtime*>* nrt = nullptr;
Scheduler* sMM = nullptr;
std::string scenarFile;

// The generated unit's globals.
s_runtime* tirva_rt = nullptr;
std::string model_name = "tank";
bool env_opti = false;
long guards_int = 0;
int Trajectory::twd = 5;

void tirva_setRTDisplays(long, s_runtime*, double) {}
void tirva_writeRunDisplays() {}

extern "C" {
int vesk_setAlarms(const char*, long, long*, long*, long*, long*) { return 1; }
int vesk_sendDiagnosis(const char*, const char*) { return 1; }
int vesk_getMisbs(const char*, long, long*) { return 1; }
int vesk_getConds(const char*, long, long*) { return 1; }
}

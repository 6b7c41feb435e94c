// TEST DOUBLE: the executive shell's globals that the test programs of the
// mapping functions and of the misbehaving trajectories link against, with
// the generated unit's globals; its callbacks are in
// shell_callbacks_host.cpp.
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
std::string model_name = "tank";
long guards_int = 0;
int Trajectory::twd = 5;

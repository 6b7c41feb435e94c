// TEST DOUBLE, for the example's start-up test only: a stand-in for the
// executable's scheduler until include/Scheduler.h exists. The generated
// start-up unit uses its Scheduler argument only to reach the registry's
// statics (addComp, cls), so the registry alone stands in for it here.
// Only tests/examples puts this directory on its include path, ahead of
// include/; delete this file when the real scheduler lands.
#pragma once

#include "DataManager.h"
#include "Trajectory.h"
#include "tirva_globals.h"

class Scheduler : public DataManager {};

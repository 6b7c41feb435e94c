// The example's model and nominal run start for the benchmarks.
#include "example_run.h"

#include "Scheduler.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "vk_exec.h"

const std::string NOMINAL = std::string(TIRVA_EXAMPLE_OBS) + "/nominal.dat";

void buildModelOnce() {
  // A non-null tirva_rt marks the model as built, so later calls leave sMM and its runtime
  // untouched.
  if (tirva_rt != nullptr) return;
  sMM = new Scheduler(model_name);
  startinit(sMM);
  sMM->rtInit();
  localInit(tirva_rt, sMM);
}

bool beginNominalRun(long steps) {
  buildModelOnce();
  measureFile = NOMINAL;
  char noArguments[] = "";
  // hybNT can be null even when vkInit returns 1; both are tested before hybNT->rt is dereferenced
  // below.
  if (vkInit(noArguments) != 1 || hybNT == nullptr) return false;
  clearNrt();
  initDispAll(hybNT->rt, steps);
  return true;
}

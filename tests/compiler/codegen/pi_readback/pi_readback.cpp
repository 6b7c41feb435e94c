// Built against a generated application's start-up and the runtime
// libraries: sets the model up as the application does, reads
// "<model>.pi" with the reasoner's reader and writes the table it got back
// to "<argv[1]>.pi". Exit status 0 only when both succeed.
#include <cstdio>

#include "PiTable.h"
#include "Scheduler.h"
#include "tirva_globals.h"
#include "vk_exec.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pi_readback <base of the copy>\n");
    return 2;
  }
  sMM = new Scheduler(model_name);
  startinit(sMM);
  sMM->rtInit();
  if (sMM->readPI() != 1) return 1;
  return sMM->piTable->writePI(argv[1]) == 1 ? 0 : 1;
}

// The reasoner's life: construction, release of its variable list, the one
// global instance, and the message that closes the implicant step.
#include <iostream>

#include "itms.h"

itms* reasoner = nullptr;

itms::itms() : mdlChk(), stateVars(nullptr), itmsMode(false), piTable(nullptr) {}

// The variables belong to their components; only the list goes.
itms::~itms() {
  delete stateVars;
  stateVars = nullptr;
}

void itms::compilePI() { std::cout << "transitions compilation successful.\n"; }

// What the continuous runtime yields to its host after a step.
#pragma once

#include "vesk-runt.h"

// Current bounds of every displayed variable into dispinfval/dispsupval (a
// real gives the same value twice). The second argument is not used.
// Returns 1.
long vk_yieldDisplays(s_runtime* rt, long unused);

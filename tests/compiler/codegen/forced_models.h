// Random fault models (random_models.h) whose Fail transitions a command
// orders: the replay campaign forces brk (a feeder's worn) through an
// input fz and a Nominal transition on its band brkc, and a simulation of
// this variant, built from the same generator output, tells whether that
// is the model's Fail transition at the step forced.
#pragma once

#include "random_models.h"

// The model with each Fail transition into brk or worn turned into a move
// that the command kick=fail orders (the breakable type's kick gains the
// value fail, a type without it takes it as its command input), every
// other move and stay out of its mode excluding that command, the push's
// move too: a scenario that gives kick=fail to an instance at a step, in
// place of its push there, strikes that Fail transition at that step.
RandomModel failingByCommand(const RandomModel& m);

// Load: the components' influences, constraint variables, global
// constraints, conditions as constraints and initialisations, copied in the
// registry's order into the application-wide lists of vk_cgraph.h (which
// start empty).
#pragma once

void mergeLists();

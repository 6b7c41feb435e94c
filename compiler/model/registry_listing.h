// The print command's listings of the registry: its components (all, or one
// by name), its atoms, and every variable, discrete then continuous.
#pragma once

void printComps();
// False when no component has that name (reported on standard error).
bool printComp(const char* name);
void printAtoms();
void printAllVars();

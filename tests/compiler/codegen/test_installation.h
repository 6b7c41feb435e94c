// The installation directory that the compiler's whole-program tests run
// from: laid out once per test program by `cmake --install` of this build
// (it is slow) and removed when the program ends.
#pragma once

#include <string>

// The installation's path; name tells the programs' directories apart.
std::string testInstallation(const std::string& name);

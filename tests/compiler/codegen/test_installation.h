// The installation directory that the compiler's whole-program tests run
// from: under CTest the one that the run's fixture test laid out for every
// test (TIRVA_TEST_SHARED); otherwise laid out once per test program by
// `cmake --install` of this build (it is slow) and removed when it ends.
#pragma once

#include <string>

// The installation's path; name tells the programs' directories apart.
std::string testInstallation(const std::string& name);

// The directory of the run's cache of built applications; empty outside
// CTest, where every application is built where it is needed.
std::string sharedApplicationCache();

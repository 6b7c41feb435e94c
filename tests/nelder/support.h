// Helpers of the optimiser tests: file access, golden files and the standard
// 44-line form of "nelder.dat". Every test case starts in a fresh empty
// working directory (the shared test environment makes it), where the
// optimiser reads and writes its files.
#pragma once

#include <map>
#include <string>

void writeFile(const std::string& name, const std::string& text);
std::string readFile(const std::string& name);
std::string golden(const std::string& name);

// "nelder.dat" in its 44-line form, every value at its default except the
// given lines (1-based line number -> whole line text).
std::string optionsText(const std::map<int, std::string>& lines = {});

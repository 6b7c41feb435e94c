// The macros that the C++ compiler of the application's build predefines
// (unix, linux, ...): a model name equal to one of them would be replaced
// by the preprocessor in the generated code.
#pragma once

#include <string>
#include <vector>

// Asks the compiler that builds applications (compilerPrefix) for its
// predefined macros: their names, in its order. False when it cannot be
// run, is killed or exits non-zero; what it printed on standard error is
// left on the compiler's standard error.
bool askCompilerMacros(std::vector<std::string>& names);
// The names of the installation's file (one a line), which its build
// asked the compiler for; false when it cannot be read.
bool readInstalledMacros(const std::string& file, std::vector<std::string>& names);
// That file: cxx_macros.txt in the installation directory.
std::string installedMacrosFile();
// Once per program, hands the names to the name checks of the parsers:
// those the installation keeps, else those the compiler tells when asked;
// when it cannot tell them either, says so on standard output and the
// checks keep the names known when tirva was built.
void learnCompilerMacros();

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
// Asks once and hands the names to the name checks of the parsers; when
// the compiler cannot tell them, says so on standard output and the checks
// keep the names known when tirva was built.
void learnCompilerMacros();

// The compile command in its steps, so that tests can run the generation
// without the C++ build.
#pragma once

#include <string>
#include <vector>

// The time step of "compile [word]": 1, with a message, without a word; 0
// after a message naming the word when it is not wholly a decimal number,
// not finite or not above 0.
double compileTimeStep(const char* rest);
// Clause compilation, causal graph and code generation of the loaded model
// into C/ and the runtime files, with the runtime file's tail and, for a
// model with clause files, the units that group them. False, after
// a report, when the graph is refused, when a history would exceed its
// bound at the step (nothing is written then), or when a file cannot be
// written.
bool compileGenerate(double step);
// The compiler's words that open every compilation: c++, the optimisation
// or debug flag that the options code_opti and code_debug choose, and
// -Wno-deprecated.
std::vector<std::string> compilerPrefix();
// The installation's directories that the build lines name.
std::string vkIncDir();
std::string behDir();
std::string itmsDir();
std::string sysDir();
std::string vkLibDir();
// The command lines of the build: one per class, then the archive.
std::vector<std::vector<std::string> > classBuildCommands();
std::vector<std::string> archiveCommand();
// The classes compiled side by side, archived into lib<appli>.a, and the
// objects this built removed; false after the report of each class that
// failed, or of the archive.
bool buildClassLibrary();
// The text of the build script <appli>.build.
std::string buildScriptText();

// The application parser: reads an .mdl file (a uses list, then
// declarations and bindings of instances, each ended by ';'), drives the
// two passes over the definition files and writes the head of the runtime
// files. Every failure ends the program with status 1 after its message.
#pragma once

#include <string>
#include <vector>

#include "instances.h"

// The type names of the uses list, in order; null until it is read.
extern std::vector<std::string>* declarations;
// The number of conditions of the application, taken at the end of the file.
extern long numConditions;
// Display name of the instance being bound.
extern std::string comp_name_mdl;
// "<type>.def" of the definition being read.
extern std::string defname;

// Parses ModelHybridParserin (opened by the caller, line counter at 1), then
// warns about unbound instances and writes the runtime files (appliPath and
// appliName set). 0 when the file was accepted and the files written; a
// file without a bound instance ends the program.
int parseModelFile(const char* path);
// The parser itself; 0 on acceptance. A syntax error never returns.
int ModelHybridParserparse();
// "<file>: Line <n>: <msg> in main .mdl parser.\n" on standard output, then
// the end.
[[noreturn]] void ModelHybridParsererror(const char* msg);

// The file opens for reading; otherwise "Error => file not found : <name>",
// after where (the file and line that name it).
bool findDefFile(const char* name, const std::string& where = "");
bool knownType(const char* type);
// The first declared instance of that variable name; none is fatal 67.
s_component* searchCompVN(const std::string& name);
// Warning 75 for every declared instance that no binding completed.
void verifyInstances();

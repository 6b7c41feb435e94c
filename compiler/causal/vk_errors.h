// Reporting of model errors through the numbered message table (semError)
// and of faults a correct compiler never meets (implError). Severities 0 and
// 1 are fatal and end the program with status 1; 2 and 3 are warnings.
#pragma once

#include <string>

// 1 once a fatal model error was reported; the load command sets it to 0.
extern int loadError;
// Line counter of the file being parsed, kept by the scanners.
extern long nligne;
// Path of the model file being parsed: reports with a line name it first
// ("room.def: Line 23: ..."). Set by the parsers, empty outside a load.
extern std::string semFile;

// Severity 0: fatal with the line; 1: fatal without; 2: warning with the
// line; 3: warning without. Any other severity prints nothing. The report
// goes to standard error; code is 1 to 87.
void semError(long severity, long line, long code, const char* detail);
void semError(long severity, long line, long code);
// The same about a place of the given file rather than semFile's.
void semErrorAt(const char* file, long severity, long line, long code, const char* detail);
// A copy of a file name that lives as long as the program, for the records
// that name the file where they are written.
const char* semKeepFile(const std::string& path);
// The same for a finding that no numbered message names: text stands in
// the place of the message; then the report of any of them.
void semErrorText(long severity, long line, const char* text, const char* detail);
void semReport(const char* file, long severity, long line, const char* text, const char* detail);
// A model file that the grammar refuses for a known reason (what, such as a
// missing ';'): "<file>: Line <line>: syntax error." and the reason; then
// the end of the program with status 1.
[[noreturn]] void syntaxError(const char* file, long line, const char* what);

// Reports implementation error code (1 to 9) on standard output and returns.
void implError(long code);

// Fatal report of code without a line (severity 1) whose subject is a
// variable: after the report, two blanks, nom and a newline; then the end.
[[noreturn]] void semErrorNaming(long code, const char* nom);
// The same for a limit of the compiler's tables, which no numbered message
// names: text stands in the place of the message.
[[noreturn]] void limitErrorNaming(const char* text, const char* nom);

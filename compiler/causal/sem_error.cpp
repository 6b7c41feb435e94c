// The two message tables of the continuous model compiler and their
// reporters. Codes index the tables directly (text N for code N); texts
// that nothing reports keep their places so that the numbering holds.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "vk_errors.h"

// Set to 1 by the fatal reporters just before they end the program; warnings and implementation
// errors leave it as it is.
int loadError = 0;
long nligne = 0;
// The model file named by the reporters that take no file argument. While it is empty, their
// messages carry no file prefix.
std::string semFile;

namespace {

// Entry 0 is a filler so that codes start at 1. Some entries, such as 41 and 79, are two adjacent
// literals that the language joins into one text. A comma added between them, or one lost between
// two entries, would shift every later code.
const char* const semMessages[88] = {
    "",
    "multiple definition of symbolic constant.",
    "model already defined.",
    "undefined model.",
    "not enough actual parameters in instance.",
    "too many actual parameters in instance.",
    "contradicting type declarations.",
    "constant influence should have a parameter as cause.",
    "invalid operator in influence coefficient.",
    "initialization should be done with a parameter.",
    "parameter should be initialized.",  // 10
    "range: left bound is greater than right one.",
    "invalid relation operator before range.",
    "variable already defined.",
    "undefined variable in domain definition.",
    "undefined variable in interface listvesk.",
    "undefined variable in influence.",
    "undefined variable in condition.",
    "undefined variable in expression.",
    "undefined variable in initialization.",
    "unmatching types of parameters.",  // 20
    "invalid operator in variable declaration.",
    "static influence should have no response time.",
    "dynamic influence shouldn't have null response time.",
    "default value 1 assumed for gain.",
    "default value 0 assumed for delay.",
    "default value 0 assumed for response time.",
    "invalid operator in initialization.",
    "invalid object beside IN operator.",
    "no display variable.",
    "parameter in Input or Measure declaration.",  // 30
    "parameter in Display declaration.",
    "integral influence should have no response time.",
    "constant influence should have no coefficients.",
    "double definition of gain (first assumed).",
    "double definition of delay (first assumed).",
    "double definition of response time (first assumed).",
    "lower bound of delay shouldn't be null.",
    "delay shouldn't be negative.",
    "parameter shouldn't be effect in an influence.",
    "incompatible types in influences to the same variable:",  // 40
    "unequal response times to the same variable: please\n"
    "          explicitly introduce marginal variables.",
    "missing '=' in equation .",
    "gain range has not a unique sign.",
    "invalid left hand side in equation.",
    "invalid argument in exponentiation.",
    "variable should be initialized or measured.",
    "variable in condition should better be input or measure.",
    "component name or rule name already defined.",
    "block of rules not allowed inside a model.",
    "imbrication of models not allowed.",  // 50
    "instanciation not allowed inside a model.",
    "variable can't be both Input and Measure.",
    "closed loop in causal graph around variable:",
    "Input variable shouldn't be effect in an influence.",
    ".",
    ".",
    ".",
    ".",
    ".",
    "double definition of xi (first assumed).",  // 60
    "double definition of pulse (first assumed).",
    "double definition of zeros (first assumed).",
    "condition defined over different variables.",
    "conditions must be declared in a condition variable (CondVar).",
    "assume identity mapping function.",
    "equalities are not recommended in conditions unless you really know what you're doing !",
    "component not declared.",
    "unknown component type.",
    "wrong number of arguments to component.",
    "wrong type for component importation.",  // 70
    "header file not found.",
    "unknown error during variables parsing.",
    "variable not found.",
    "unknown atom.",
    "unused component variable.",
    "command in undefined.",
    "type not found in use declaration.",
    "unknown error during component parsing.",
    "undefined or imported variable in expression. \n"
    "Conditions variables must not be defined on imported variables.",
    "no component of this type has been instanciated in the model.",  // 80
    "no unknown mode found.",
    "double definition of n1 (first assumed).",
    "double definition of n2 (first assumed).",
    "double definition of a0 (first assumed).",
    "double definition of a1 (first assumed).",
    "double definition of a2 (first assumed).",
    "incorrect second-order influences parameters: should be broken into two first-order influences.",
};

// Numbered separately from semMessages: the same code means different things in the two tables, so
// 3 is "undefined model." there and a too deep graph here. Entries 0 and 10 are empty.
const char* const implMessages[11] = {
    "",
    "too many model definitions.",
    "wrong booleean constant.",
    "too deep causal graph.",
    "file error.",
    "booleean object in code generation.",
    "invalid condition type.",
    "parameter defined from another parameter",
    "wrong relation operator in condition",
    "constant as global constraint",
    "",
};

// An out-of-table code is a fault of the caller; it still gets a report
// rather than a read past the table.
const char* semText(long code) {
  // The bounds follow the size of the table: 1 to 87 are looked up, while 0 and 88 both give the
  // fallback text. Adding a message means raising the array size and this limit together.
  return code >= 1 && code <= 87 ? semMessages[code] : "unknown message code.";
}

// Flushes all open output streams, then exits with status 1. Being noreturn, it lets the fatal
// cases of semReport end without a break.
[[noreturn]] void endProgram() {
  std::fflush(nullptr);
  std::exit(1);
}

}  // namespace

// For a caller that knows which file the fault is in, which need not be the one in semFile.
void semErrorAt(const char* file, long severity, long line, long code, const char* detail) {
  semReport(file, severity, line, semText(code), detail);
}

// For texts that have no code in the table; the caller supplies the whole message.
void semErrorText(long severity, long line, const char* text, const char* detail) {
  semReport(semFile.c_str(), severity, line, text, detail);
}

void semReport(const char* file, long severity, long line, const char* text, const char* detail) {
  // Passing null to "%s" is undefined, so a missing detail becomes an empty text.
  if (detail == nullptr) detail = "";
  // A report with a line names the model file it is about first.
  const char* where = file != nullptr && *file != '\0' ? file : nullptr;
  switch (severity) {
    case 0:
      if (where != nullptr) std::fprintf(stderr, "%s: ", where);
      std::fprintf(stderr, "Line %ld: semantics error.\n  ...%s: %s\n", line, text, detail);
      loadError = 1;
      // Control does not come back from here, so case 0 does not run on into case 1.
      endProgram();
    case 1:
      std::fprintf(stderr, "Semantics error.\n  ...%s: %s\n", text, detail);
      loadError = 1;
      endProgram();
    case 2:
      if (where != nullptr) std::fprintf(stderr, "%s: ", where);
      std::fprintf(stderr, "Line %ld: warning.\n  ...%s: %s\n", line, text, detail);
      return;
    case 3:
      std::fprintf(stderr, "Warning.\n  ...%s: %s\n", text, detail);
      return;
    default:
      return;
  }
}

void semError(long severity, long line, long code, const char* detail) {
  semErrorAt(semFile.c_str(), severity, line, code, detail);
}

void semError(long severity, long line, long code) { semError(severity, line, code, ""); }

// Gives a path a C string that stays valid until the program ends, so records can hold the bare
// pointer. Set elements do not move when others are inserted, and the set is never deleted, so the
// pointers hold even during exit. Equal paths yield the same pointer.
const char* semKeepFile(const std::string& path) {
  static std::set<std::string>* kept = new std::set<std::string>();
  return kept->insert(path).first->c_str();
}

// Always fatal, unlike semReport, whose severity decides. The file prefix is left out when the
// name is null or empty.
void syntaxError(const char* file, long line, const char* what) {
  if (file != nullptr && *file != '\0') std::fprintf(stderr, "%s: ", file);
  std::fprintf(stderr, "Line %ld: syntax error.\n  ...%s\n", line, what);
  loadError = 1;
  endProgram();
}

// Fatal report without file or line, with the offending name on a line of its own. A null name
// prints as an empty one.
void limitErrorNaming(const char* text, const char* nom) {
  std::fprintf(stderr, "Semantics error.\n  ...%s: \n  %s\n", text, nom != nullptr ? nom : "");
  loadError = 1;
  endProgram();
}

void semErrorNaming(long code, const char* nom) { limitErrorNaming(semText(code), nom); }

// Unlike the fatal reporters, this one writes to standard output and returns, without touching
// loadError. The caller must therefore deal with the failure itself, as compileCausalGraph does by
// returning 0 after code 3.
void implError(long code) {
  // Code 10 passes the range test but its entry is empty, so just the heading and the dots appear;
  // 0 and 11 give the fallback text.
  const char* text = code >= 1 && code <= 10 ? implMessages[code] : "unknown error code.";
  std::fprintf(stdout, "Implementation error.\n ...%s\n", text);
}

// Model messages: both tables word for word, the four severities with their
// layouts, fatal reports that end the program with status 1 after writing
// to standard error, and implementation errors on standard output.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "child_run.h"
#include "vk_errors.h"

namespace {

// The index is the message code. Codes start at 1, so entry 0 is a null filler, and the 88 entries
// serve codes 1 to 87. Inserting or dropping a text shifts all later codes; the five "." entries
// hold the places of codes 55 to 59.
const char* const semTexts[88] = {
    nullptr,
    "multiple definition of symbolic constant.",
    "model already defined.",
    "undefined model.",
    "not enough actual parameters in instance.",
    "too many actual parameters in instance.",
    "contradicting type declarations.",
    "constant influence should have a parameter as cause.",
    "invalid operator in influence coefficient.",
    "initialization should be done with a parameter.",
    "parameter should be initialized.",
    "range: left bound is greater than right one.",
    "invalid relation operator before range.",
    "variable already defined.",
    "undefined variable in domain definition.",
    "undefined variable in interface listvesk.",
    "undefined variable in influence.",
    "undefined variable in condition.",
    "undefined variable in expression.",
    "undefined variable in initialization.",
    "unmatching types of parameters.",
    "invalid operator in variable declaration.",
    "static influence should have no response time.",
    "dynamic influence shouldn't have null response time.",
    "default value 1 assumed for gain.",
    "default value 0 assumed for delay.",
    "default value 0 assumed for response time.",
    "invalid operator in initialization.",
    "invalid object beside IN operator.",
    "no display variable.",
    "parameter in Input or Measure declaration.",
    "parameter in Display declaration.",
    "integral influence should have no response time.",
    "constant influence should have no coefficients.",
    "double definition of gain (first assumed).",
    "double definition of delay (first assumed).",
    "double definition of response time (first assumed).",
    "lower bound of delay shouldn't be null.",
    "delay shouldn't be negative.",
    "parameter shouldn't be effect in an influence.",
    "incompatible types in influences to the same variable:",
    "unequal response times to the same variable: please\n          explicitly introduce marginal variables.",
    "missing '=' in equation .",
    "gain range has not a unique sign.",
    "invalid left hand side in equation.",
    "invalid argument in exponentiation.",
    "variable should be initialized or measured.",
    "variable in condition should better be input or measure.",
    "component name or rule name already defined.",
    "block of rules not allowed inside a model.",
    "imbrication of models not allowed.",
    "instanciation not allowed inside a model.",
    "variable can't be both Input and Measure.",
    "closed loop in causal graph around variable:",
    "Input variable shouldn't be effect in an influence.",
    ".", ".", ".", ".", ".",
    "double definition of xi (first assumed).",
    "double definition of pulse (first assumed).",
    "double definition of zeros (first assumed).",
    "condition defined over different variables.",
    "conditions must be declared in a condition variable (CondVar).",
    "assume identity mapping function.",
    "equalities are not recommended in conditions unless you really know what you're doing !",
    "component not declared.",
    "unknown component type.",
    "wrong number of arguments to component.",
    "wrong type for component importation.",
    "header file not found.",
    "unknown error during variables parsing.",
    "variable not found.",
    "unknown atom.",
    "unused component variable.",
    "command in undefined.",
    "type not found in use declaration.",
    "unknown error during component parsing.",
    "undefined or imported variable in expression. \nConditions variables must not be defined on imported variables.",
    "no component of this type has been instanciated in the model.",
    "no unknown mode found.",
    "double definition of n1 (first assumed).",
    "double definition of n2 (first assumed).",
    "double definition of a0 (first assumed).",
    "double definition of a1 (first assumed).",
    "double definition of a2 (first assumed).",
    "incorrect second-order influences parameters: should be broken into two first-order influences.",
};

// Indexed by code in the same way: entry 0 is unused and codes 1 to 9 follow.
const char* const implTexts[10] = {
    nullptr,
    "too many model definitions.",
    "wrong booleean constant.",
    "too deep causal graph.",
    "file error.",
    "booleean object in code generation.",
    "invalid condition type.",
    "parameter defined from another parameter",
    "wrong relation operator in condition",
    "constant as global constraint",
};

TEST(Messages, EverySemanticCodeHasItsText) {
  for (long code = 1; code <= 87; ++code) {
    SCOPED_TRACE(code);
    // Severity 3 suits the sweep because it returns to the caller and prints no line number, so
    // the 0 passed as line never shows. With no detail given, the text is still followed by a
    // colon and a space before the newline.
    std::string err = captureStderr([&] { semError(3, 0, code); });
    EXPECT_EQ(err, std::string("Warning.\n  ...") + semTexts[code] + ": \n");
  }
}

TEST(Messages, EveryImplementationCodeHasItsTextOnStandardOutput) {
  for (long code = 1; code <= 9; ++code) {
    SCOPED_TRACE(code);
    std::string err;
    // The captures are nested so that one call is observed on both streams: the outer one collects
    // the report, and the inner one shows that nothing reached standard error.
    std::string out = captureStdout([&] { err = captureStderr([&] { implError(code); }); });
    EXPECT_EQ(out, std::string("Implementation error.\n ...") + implTexts[code] + "\n");
    EXPECT_EQ(err, "");
  }
}

TEST(Messages, WarningsCarryTheirLineAndDetailAndLetTheProgramGoOn) {
  const struct {
    long severity, line, code;
    const char* detail;
    const char* expect;
  } cases[] = {
      {2, 7, 24, "R1.i1", "Line 7: warning.\n  ...default value 1 assumed for gain.: R1.i1\n"},
      {2, 12, 66, nullptr,
       "Line 12: warning.\n  ...equalities are not recommended in conditions unless you really "
       "know what you're doing !: \n"},
      {3, 12, 46, nullptr, "Warning.\n  ...variable should be initialized or measured.: \n"},
      {3, 40, 31, "p", "Warning.\n  ...parameter in Display declaration.: p\n"},
      {4, 12, 46, "x", ""},
      {-1, 12, 46, "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    // Cleared before each run so that the child's exit code depends on this report alone and not
    // on a flag left by another test.
    loadError = 0;
    ChildRun run = runInChild([&] {
      // The detail is an optional argument. A null in the table means the call leaves it out, so
      // the default is exercised instead of an explicit null pointer.
      if (c.detail == nullptr)
        semError(c.severity, c.line, c.code);
      else
        semError(c.severity, c.line, c.code, c.detail);
      // This line reaches the output only if semError returned. It is part of the expected text of
      // every case, including those that print no message.
      std::fputs("went on\n", stderr);
      // Status 3 would mean that a warning had set loadError. It differs from 1, the status of a
      // fatal report, so a failure shows which of the two happened.
      std::exit(loadError == 0 ? 0 : 3);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, std::string(c.expect) + "went on\n");
  }
}

TEST(Messages, FatalReportsEndTheProgramWithStatusOne) {
  // Severity 0 names the line and severity 1 omits it, so the 12 passed with code 53 is not
  // printed. The text of code 53 ends in a colon of its own, and the separator before the detail
  // adds another, which explains the double colon in the expected output.
  const struct {
    long severity, line, code;
    const char* detail;
    const char* expect;
  } cases[] = {
      {0, 12, 73, "x", "Line 12: semantics error.\n  ...variable not found.: x\n"},
      {0, 3, 52, nullptr, "Line 3: semantics error.\n  ...variable can't be both Input and Measure.: \n"},
      {1, 12, 53, "T1.x",
       "Semantics error.\n  ...closed loop in causal graph around variable:: T1.x\n"},
      {1, 9, 41, "R1.t",
       "Semantics error.\n  ...unequal response times to the same variable: please\n"
       "          explicitly introduce marginal variables.: R1.t\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    // A fatal report ends the process it runs in, so each case needs a child; called directly, it
    // would end the test program and the remaining tests with it.
    ChildRun run = runInChild([&] {
      if (c.detail == nullptr)
        semError(c.severity, c.line, c.code);
      else
        semError(c.severity, c.line, c.code, c.detail);
      // This must not be reached. If semError returned, the text would follow the message and the
      // exact comparison below would fail.
      std::fputs("went on\n", stderr);
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.expect);
  }
}

TEST(Messages, FatalReportSetsLoadErrorBeforeTheProgramEnds) {
  loadError = 0;
  ChildRun run = runInChild([] {
    // The handler has to be registered before the report. It runs during normal process exit, so
    // its output comes after the message and shows the value loadError had by then. The lambda
    // captures nothing, which lets it convert to the plain function pointer std::atexit takes;
    // loadError is global and needs no capture.
    std::atexit([] { std::fprintf(stderr, "loadError=%d\n", loadError); });
    semError(0, 1, 6);
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Line 1: semantics error.\n  ...contradicting type declarations.: \nloadError=1\n");
}

}  // namespace

// Reading "nelder.dat": defaults, the full form, shifted lines, names that do
// not fit, and values that do not convert or name no known kind.
#include "nelder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "capture.h"
#include "support.h"

namespace {

// The comparison goes field by field because readOptions fills the record with garbage: padding
// and the bytes after a name's terminator may differ between two equal records. Reals are compared
// exactly, since the same decimal text converts to the same double.
void expectSameOptions(const NelderOptions& got, const NelderOptions& want) {
  EXPECT_EQ(got.trace, want.trace);
  EXPECT_EQ(got.traceToFile, want.traceToFile);
  EXPECT_STREQ(got.traceFile, want.traceFile);
  EXPECT_EQ(got.report, want.report);
  EXPECT_EQ(got.reportToFile, want.reportToFile);
  EXPECT_STREQ(got.reportFile, want.reportFile);
  EXPECT_EQ(got.stats, want.stats);
  EXPECT_EQ(got.statsToFile, want.statsToFile);
  EXPECT_STREQ(got.statsFile, want.statsFile);
  EXPECT_EQ(got.reflexion, want.reflexion);
  EXPECT_EQ(got.contraction, want.contraction);
  EXPECT_EQ(got.expansion, want.expansion);
  EXPECT_EQ(got.reduction, want.reduction);
  EXPECT_EQ(got.initialKind, want.initialKind);
  EXPECT_EQ(got.initialStep, want.initialStep);
  EXPECT_EQ(got.pivotKind, want.pivotKind);
  EXPECT_EQ(got.stopKind, want.stopKind);
  EXPECT_EQ(got.costTol, want.costTol);
  EXPECT_EQ(got.pointTol, want.pointTol);
  EXPECT_EQ(got.maxEvalPerParam, want.maxEvalPerParam);
}

// Most expectations in these tests start from this record, so a wrong default could cancel out on
// both sides. DefaultsAreTheDocumentedValues guards against that by comparing with literal values.
NelderOptions defaults() {
  NelderOptions d;
  Nelder_options_def(&d);
  return d;
}

// Reads the options from the current directory, first filling the record
// with garbage so that a field the reading forgets shows up.
NelderOptions readOptions() {
  NelderOptions o;
  std::memset(&o, 0x5a, sizeof o);
  // A name that the reading leaves untouched then compares as 79 'Z' characters (0x5a) instead of
  // running on past its terminatorless array.
  o.traceFile[79] = o.reportFile[79] = o.statsFile[79] = '\0';
  Nelder_init_options(&o);
  return o;
}

TEST(OptionsFile, DefaultsAreTheDocumentedValues) {
  NelderOptions d = defaults();
  EXPECT_EQ(d.trace, 0);
  EXPECT_EQ(d.traceToFile, 0);
  EXPECT_STREQ(d.traceFile, "nelder.out");
  EXPECT_EQ(d.report, 1);
  EXPECT_EQ(d.reportToFile, 0);
  EXPECT_STREQ(d.reportFile, "nelder.opt");
  EXPECT_EQ(d.stats, 1);
  EXPECT_EQ(d.statsToFile, 0);
  EXPECT_STREQ(d.statsFile, "nelder.stat");
  EXPECT_EQ(d.reflexion, 1.0);
  EXPECT_EQ(d.contraction, 0.5);
  EXPECT_EQ(d.expansion, 2.0);
  EXPECT_EQ(d.reduction, 2.0);
  EXPECT_EQ(d.initialKind, 1);
  EXPECT_EQ(d.initialStep, 0.1);
  EXPECT_EQ(d.pivotKind, 1);
  EXPECT_EQ(d.stopKind, 1);
  EXPECT_EQ(d.costTol, 1e-6);
  EXPECT_EQ(d.pointTol, 1e-6);
  EXPECT_EQ(d.maxEvalPerParam, 1000);
}

TEST(OptionsFile, AbsentFileGivesTheDefaultsSilently) {
  NelderOptions o;
  // The working directory is fresh and holds no "nelder.dat". The reading must happen inside the
  // captured body, or a warning would escape the check on out.
  std::string out = captureStdout([&] { o = readOptions(); });
  EXPECT_EQ(out, "");
  expectSameOptions(o, defaults());
}

TEST(OptionsFile, FullFormSetsEveryField) {
  writeFile("nelder.dat", optionsText({
                              {7, "1  trace"},
                              {8, "  1"},
                              {9, "trace.txt   fichier"},
                              {13, "0"},
                              {14, "1"},
                              {15, "rapport.txt"},
                              {16, "free text after the report name 99"},
                              {19, "0"},
                              {20, "1"},
                              {21, "stats.txt"},
                              {25, "1.5"},
                              {26, "0.25"},
                              {27, "3"},
                              {28, "4.0"},
                              {32, "2"},
                              {33, "0.05"},
                              {37, "3"},
                              {41, "3"},
                              {42, "1e-9"},
                              {43, "2.5e-4"},
                              {44, "77"},
                          }) + "lines after the 44th are not read\n5\n");
  NelderOptions want = defaults();
  want.trace = 1;
  want.traceToFile = 1;
  std::strcpy(want.traceFile, "trace.txt");
  want.report = 0;
  want.reportToFile = 1;
  std::strcpy(want.reportFile, "rapport.txt");
  want.stats = 0;
  want.statsToFile = 1;
  std::strcpy(want.statsFile, "stats.txt");
  want.reflexion = 1.5;
  want.contraction = 0.25;
  want.expansion = 3.0;
  want.reduction = 4.0;
  want.initialKind = 2;
  want.initialStep = 0.05;
  want.pivotKind = 3;
  want.stopKind = 3;
  want.costTol = 1e-9;
  want.pointTol = 2.5e-4;
  want.maxEvalPerParam = 77;
  expectSameOptions(readOptions(), want);
}

TEST(OptionsFile, DefaultFormReadsAsTheDefaults) {
  // Ties the standard form of optionsText to Nelder_options_def: changing a default in only one of
  // them fails here.
  writeFile("nelder.dat", optionsText());
  expectSameOptions(readOptions(), defaults());
}

// An empty value line lets the next line's value take its place, and every
// later field reads the line below its own.
TEST(OptionsFile, EmptyValueLineShiftsEveryLaterValue) {
  writeFile("nelder.dat", optionsText({{7, ""}, {8, "1"}, {10, "journal de bord"},
                                       {43, "3e-3"}, {44, "250"}}));
  NelderOptions o = readOptions();
  EXPECT_EQ(o.trace, 1);                  // line 8
  EXPECT_EQ(o.traceToFile, 0);            // line 9 holds a name: no number, default
  EXPECT_STREQ(o.traceFile, "journal");   // first word of line 10
  EXPECT_EQ(o.report, 0);                 // line 14
  EXPECT_EQ(o.stopKind, 1);               // line 42 "1e-6" read as an integer
  EXPECT_EQ(o.costTol, 3e-3);             // line 43
  EXPECT_EQ(o.pointTol, 250.0);           // line 44
  EXPECT_EQ(o.maxEvalPerParam, 1000);     // nothing left to read: default
}

TEST(OptionsFile, FileNameIsTheFirstWordWhenItFits) {
  // The longest name that fits has 79 characters, which with the terminator reach index 79 of the
  // array. One character more and the whole name is refused, not cut short.
  const std::string fits(79, 'a');
  const std::string tooLong(80, 'b');
  writeFile("nelder.dat", optionsText({{9, "run.trace and some comment"},
                                       {15, fits},
                                       {21, tooLong + " stats"}}));
  NelderOptions o;
  std::string out = captureStdout([&] { o = readOptions(); });
  EXPECT_STREQ(o.traceFile, "run.trace");
  EXPECT_EQ(std::string(o.reportFile), fits);
  EXPECT_STREQ(o.statsFile, "nelder.stat");  // refused, default kept
  EXPECT_EQ(out, "\n!!! ATTENTION: nom de fichier trop long (79 caracteres au plus), ignore: " +
                     tooLong + " !!!\n");
  EXPECT_EQ(o.stats, 1);  // the lines around it are read as usual
  EXPECT_EQ(o.reflexion, 1.0);
}

TEST(OptionsFile, ValuesThatDoNotConvertOrNameNoKindKeepTheDefaults) {
  // Exactly one of the two member pointers is set in each case, and it selects the field to check.
  // The expected value is a double for both sorts; the small integers used here are held exactly
  // and cast back before the comparison.
  struct Case {
    int line;
    const char* text;
    int NelderOptions::*intField;
    double NelderOptions::*realField;
    double expected;
  };
  // The number at the start of the text counts, so "12abc" gives 12, while "oui" and "abc" have
  // none. The twenty-digit count exceeds even a 64-bit integer. "nan" and "inf" are forms strtod
  // accepts, yet the defaults must stay. Kinds are limited to 1 to 4 for the first simplex and 1
  // to 3 for the pivot, hence the cases on both sides of 4.
  const Case cases[] = {
      {7, "oui", &NelderOptions::trace, nullptr, 0},
      {44, "99999999999999999999", &NelderOptions::maxEvalPerParam, nullptr, 1000},
      {25, "abc", nullptr, &NelderOptions::reflexion, 1.0},
      {28, "nan", nullptr, &NelderOptions::reduction, 2.0},
      {42, "inf", nullptr, &NelderOptions::costTol, 1e-6},
      {32, "0", &NelderOptions::initialKind, nullptr, 1},
      {32, "5", &NelderOptions::initialKind, nullptr, 1},
      {32, "4", &NelderOptions::initialKind, nullptr, 4},
      {37, "-2", &NelderOptions::pivotKind, nullptr, 1},
      {37, "4", &NelderOptions::pivotKind, nullptr, 1},
      {41, "7", &NelderOptions::stopKind, nullptr, 7},  // any other stop kind: limit only
      {44, "12abc", &NelderOptions::maxEvalPerParam, nullptr, 12},
  };
  for (const Case& c : cases) {
    // Writing replaces the whole file, so a case sees only its own changed line and the defaults
    // elsewhere.
    writeFile("nelder.dat", optionsText({{c.line, c.text}}));
    NelderOptions o = readOptions();
    if (c.intField != nullptr)
      EXPECT_EQ(o.*c.intField, static_cast<int>(c.expected)) << "line " << c.line << ": " << c.text;
    else
      EXPECT_EQ(o.*c.realField, c.expected) << "line " << c.line << ": " << c.text;
  }
}

TEST(OptionsFile, ShortFileLeavesTheRestAtTheDefaults) {
  std::string text = optionsText({{7, "1"}, {25, "1.25"}, {41, "2"}});
  std::size_t end = 0;
  for (int line = 0; line < 31; ++line) end = text.find('\n', end) + 1;
  writeFile("nelder.dat", text.substr(0, end));  // lines 1-31 only
  NelderOptions want = defaults();
  want.trace = 1;
  want.reflexion = 1.25;
  expectSameOptions(readOptions(), want);
}

}  // namespace

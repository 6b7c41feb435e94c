// What the words of init, simul and detect ask for, as tables of command
// lines: the values read, the refusals with their messages, a total time
// of 0 or less that does nothing and says nothing, keywords found in the
// word that contains them, and words left over that are reported.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "vk_command_words.h"

namespace {

// Splits at any run of white space, so an empty line gives an empty vector. That is how the tables
// ask for the case where the first parameter is missing.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The list that closes two refusals of the detect words: a missing isolation mode and an unknown
// one. It is compared byte for byte, so the spacing and the empty line at its end count.
const char* const MODES =
    "\t nofault\n"
    "\t fault1 ---> NO One-Fault-Exoneration AND    Multiple-Fault-Compensation\n"
    "\t fault2 --->    One-fault-Exoneration AND    Multiple-Fault-Compensation\n"
    "\t fault3 --->    One-fault-Exoneration AND NO Multiple-Fault-Compensation\n\n";

// The first word may be the keyword or already the accumulation time: "2" keeps glob at 1 and
// reads 2. A first word that begins with a digit is judged as a number, so "5abc" gets the message
// about the accumulation time, while "glob" gets the one about the keyword. The time keeps its
// integer part, 2.7 giving 2, and a precision not given is 0.01.
TEST(InitWords, TableOfCases) {
  struct Case {
    std::string line;
    vkWordsRead read;
    long glob, accu;
    double precision;
    // Words left over are counted and reported one by one, but they do not stop the run: the row
    // with "extra more" still expects Run, with a count of 2.
    int unexpected;
    std::string err;
  } cases[] = {
      {"", vkWordsRead::Run, 1, 0, 0.01, 0, ""},
      {"noglob", vkWordsRead::Run, 0, 0, 0.01, 0, ""},
      // The first word counts when it contains "noglob".
      {"xnoglobx", vkWordsRead::Run, 0, 0, 0.01, 0, ""},
      {"noglobal 3", vkWordsRead::Run, 0, 3, 0.01, 0, ""},
      {"noglob 2 0.05", vkWordsRead::Run, 0, 2, 0.05, 0, ""},
      {"2", vkWordsRead::Run, 1, 2, 0.01, 0, ""},
      {"2.7 0.5", vkWordsRead::Run, 1, 2, 0.5, 0, ""},
      {"noglob 0 0.01 extra more", vkWordsRead::Run, 0, 0, 0.01, 2,
       "Unexpected parameter extra\nUnexpected parameter more\n"},
      {"glob", vkWordsRead::Refused, 0, 0, 0, 0, "Unknown parameter glob (expecting noglob) !\n"},
      {"nglob", vkWordsRead::Refused, 0, 0, 0, 0, "Unknown parameter nglob (expecting noglob) !\n"},
      {"noglob x", vkWordsRead::Refused, 0, 0, 0, 0, "Accumulation time should be a number !\n"},
      {"5abc", vkWordsRead::Refused, 0, 0, 0, 0, "Accumulation time should be a number !\n"},
      {"0x5", vkWordsRead::Refused, 0, 0, 0, 0, "Accumulation time should be a number !\n"},
      {"1000001", vkWordsRead::Refused, 0, 0, 0, 0, "Accumulation time should be at most 1000000 !\n"},
      {"0 x", vkWordsRead::Refused, 0, 0, 0, 0, "Precision should be a number !\n"},
      {"0 -1", vkWordsRead::Refused, 0, 0, 0, 0, "Precision should be a number !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    vkInitWords got;
    // Starts at a value that no row of this table expects, so a result can only match when the
    // reader has returned it.
    vkWordsRead read = vkWordsRead::Nothing;
    std::string err = captureStderr([&] { read = vkReadInitWords(words(c.line), &got); });
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(err, c.err);
    // The values have a meaning only for a run. In the other rows the zeros just fill the columns
    // and are not compared.
    if (c.read != vkWordsRead::Run) continue;
    EXPECT_EQ(got.glob, c.glob);
    EXPECT_EQ(got.accuTime, c.accu);
    EXPECT_EQ(got.precision, c.precision);
    EXPECT_EQ(got.unexpected, c.unexpected);
  }
}

// The number of steps is the total time divided by the time step, cut to an integer: 1 / 0.3 =
// 3.33 gives 3. A total of 0 or less is settled before that, so "-0.5" quietly does nothing while
// "0.5" with a step of 1 is refused as shorter than one step. The bound is on steps: 1000001 with
// a step of 1 is one too many.
TEST(SimulWords, TableOfCases) {
  struct Case {
    std::string line;
    double ts;
    // Whether a measure file is there to reset from. Without one a reset time is refused, even
    // when it is a good number, as in "10 5".
    bool measures;
    vkWordsRead read;
    // The mode is 1 when a reset time was given and 0 otherwise; "10 5 multi" gives mode 1 and
    // time 5.
    long steps, resetMode;
    double resetTime;
    // Unlike noglob, this keyword must be the whole word: "multiple" is left over and reported.
    bool multi;
    int unexpected;
    std::string err;
  } cases[] = {
      {"10", 1, true, vkWordsRead::Run, 10, 0, 0, false, 0, ""},
      {"1", 0.3, true, vkWordsRead::Run, 3, 0, 0, false, 0, ""},
      {"10 multi", 1, true, vkWordsRead::Run, 10, 0, 0, true, 0, ""},
      {"10 5 multi", 1, true, vkWordsRead::Run, 10, 1, 5, true, 0, ""},
      // After multi the 5 is not taken.
      {"10 multi 5", 1, true, vkWordsRead::Run, 10, 0, 0, true, 1, "Unexpected parameter 5\n"},
      {"10 multiple", 1, true, vkWordsRead::Run, 10, 0, 0, false, 1, "Unexpected parameter multiple\n"},
      // Nothing to do, nothing said.
      {"0", 1, true, vkWordsRead::Nothing, 0, 0, 0, false, 0, ""},
      {"-5 multi", 1, true, vkWordsRead::Nothing, 0, 0, 0, false, 0, ""},
      {"-0.5", 1, true, vkWordsRead::Nothing, 0, 0, 0, false, 0, ""},
      {"", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Missing parameter ! (expecting total time)\n"},
      {"x", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Total time should be a number !\n"},
      {"-x", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Total time should be a number !\n"},
      {"0,5", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Total time should be a number !\n"},
      // strtod reads hexadecimal too: a number here is decimal digits.
      {"0x10", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Total time should be a number !\n"},
      {"0X1p4", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Total time should be a number !\n"},
      // A sign in front is a minus only (0 or less does nothing).
      {"+5", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Total time should be a number !\n"},
      {"10 0x2", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Reset time should be a number !\n"},
      {"0.5", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0,
       "Total time 0.5 is shorter than the time step 1: nothing to run !\n"},
      {"1000001", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0,
       "Total time 1e+06 is too long: a run holds at most 1000000 steps of 1 !\n"},
      {"10 5", 1, false, vkWordsRead::Refused, 0, 0, 0, false, 0, "Resetting impossible (no measure file) !\n"},
      {"10 3abc", 1, true, vkWordsRead::Refused, 0, 0, 0, false, 0, "Reset time should be a number !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    vkSimulWords got;
    vkWordsRead read = vkWordsRead::Refused;
    std::string err = captureStderr([&] { read = vkReadSimulWords(words(c.line), c.ts, c.measures, &got); });
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(err, c.err);
    if (c.read != vkWordsRead::Run) continue;
    EXPECT_EQ(got.steps, c.steps);
    EXPECT_EQ(got.resetMode, c.resetMode);
    EXPECT_EQ(got.resetTime, c.resetTime);
    EXPECT_EQ(got.multi, c.multi);
    EXPECT_EQ(got.unexpected, c.unexpected);
  }
}

// The words are judged from left to right and the first bad one decides the message. A total time
// of 0 or less ends the reading before the others matter. The threshold is held to its bound while
// still a double, because turning a value such as 1e300 into a long is undefined in C++.
TEST(DetectWords, TableOfCases) {
  struct Case {
    std::string line;
    vkWordsRead read;
    // As the rows show, isolation is 2 for nofault, 3 for fault1, 4 for fault2 and 5 for fault3.
    // Tracking is 3 when merged, which is also the value without a fourth word, and 4 with
    // nomerge. A changed number here means a changed contract with whoever uses these words.
    long steps, isolation, threshold, tracking;
    int unexpected;
    std::string err;
  } cases[] = {
      {"10 fault2 3", vkWordsRead::Run, 10, 4, 3, 3, 0, ""},
      {"10 nofault 2", vkWordsRead::Run, 10, 2, 2, 3, 0, ""},
      {"10 fault1 3", vkWordsRead::Run, 10, 3, 3, 3, 0, ""},
      {"10 fault3 3", vkWordsRead::Run, 10, 5, 3, 3, 0, ""},
      // The integer part of the threshold.
      {"10 fault2 3.9", vkWordsRead::Run, 10, 4, 3, 3, 0, ""},
      // The mode is found by containment, "nofault" first.
      {"10 nofault2 3", vkWordsRead::Run, 10, 2, 3, 3, 0, ""},
      {"10 xfault2y 3", vkWordsRead::Run, 10, 4, 3, 3, 0, ""},
      {"10 fault1fault3 3", vkWordsRead::Run, 10, 3, 3, 3, 0, ""},
      // A fourth word that contains "nomerge" tracks without merging.
      {"10 fault1 2 nomerge", vkWordsRead::Run, 10, 3, 2, 4, 0, ""},
      {"10 fault1 2 xnomergey", vkWordsRead::Run, 10, 3, 2, 4, 0, ""},
      {"10 fault1 2 nomerge x y", vkWordsRead::Run, 10, 3, 2, 4, 2,
       "Unexpected parameter x\nUnexpected parameter y\n"},
      {"0 fault1 3", vkWordsRead::Nothing, 0, 0, 0, 0, 0, ""},
      {"-5 nofault 1", vkWordsRead::Nothing, 0, 0, 0, 0, 0, ""},
      {"", vkWordsRead::Refused, 0, 0, 0, 0, 0, "\nMissing parameter (expecting total time) !\n"},
      {"10abc fault1 3", vkWordsRead::Refused, 0, 0, 0, 0, 0, "Total time should be a number !\n"},
      {"5", vkWordsRead::Refused, 0, 0, 0, 0, 0, std::string("\nExpecting fault isolation parameter:\n\n") + MODES},
      {"5 other 1", vkWordsRead::Refused, 0, 0, 0, 0, 0,
       std::string("Unknown parameter other. Expecting one of\n") + MODES},
      {"5 fault4 1", vkWordsRead::Refused, 0, 0, 0, 0, 0,
       std::string("Unknown parameter fault4. Expecting one of\n") + MODES},
      {"5 nofault", vkWordsRead::Refused, 0, 0, 0, 0, 0, "\nExpecting alarm threshold parameter:\n"},
      {"5 fault2 x", vkWordsRead::Refused, 0, 0, 0, 0, 0, "Alarm threshold should be a number !\n"},
      {"5 fault2 3abc", vkWordsRead::Refused, 0, 0, 0, 0, 0, "Alarm threshold should be a number !\n"},
      {"5 fault2 0x3", vkWordsRead::Refused, 0, 0, 0, 0, 0, "Alarm threshold should be a number !\n"},
      {"0x10 fault2 3", vkWordsRead::Refused, 0, 0, 0, 0, 0, "Total time should be a number !\n"},
      {"+40 fault1 3", vkWordsRead::Refused, 0, 0, 0, 0, 0, "Total time should be a number !\n"},
      {"5 fault1 1e300", vkWordsRead::Refused, 0, 0, 0, 0, 0, "Alarm threshold should be at most 1000000 !\n"},
      // A fourth word without "nomerge" tracks merged, as without it.
      {"5 fault1 2 merge", vkWordsRead::Run, 5, 3, 2, 3, 0, ""},
      {"5 fault1 2 merge x", vkWordsRead::Run, 5, 3, 2, 3, 1, "Unexpected parameter x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    vkDetectWords got;
    vkWordsRead read = vkWordsRead::Refused;
    // With a time step of 1 the expected steps equal the total time typed, so the rows can look at
    // the other words.
    std::string err = captureStderr([&] { read = vkReadDetectWords(words(c.line), 1.0, &got); });
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(err, c.err);
    if (c.read != vkWordsRead::Run) continue;
    EXPECT_EQ(got.steps, c.steps);
    EXPECT_EQ(got.isolation, c.isolation);
    EXPECT_EQ(got.threshold, c.threshold);
    EXPECT_EQ(got.tracking, c.tracking);
    EXPECT_EQ(got.unexpected, c.unexpected);
  }
}

}  // namespace

// The option store: the lines of an option file, the values it refuses,
// the home file shadowing the installation's, the eleven defaults and their
// cached copies, and the accessors on keys that are not stored. Every file
// is written in the test's own directory; no test reads a real home
// directory.
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "qor_conf.h"

namespace {

void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// Loads text as the home option file, with no installation file.
int loadText(const std::string& text) {
  write("home.qorconf", text);
  return load_conf_files("home.qorconf", "");
}

struct LineCase {
  const char* text;
  const char* key;
  int value;
  const int* cached;  // the option's cached global, or null
};

TEST(OptionFile, LinesAreReadAsKeyAndValue) {
  const LineCase cases[] = {
      {"prime_implicants=1\n", "prime_implicants", 1, &pi},
      {"prime_implicants=4\nprime_implicants = 3\n", "prime_implicants", 3, &pi},
      {"code_opti 0\ncode_opti 1\n", "code_opti", 1, &qor_code_opti},
      {"code_debug = = 1\n", "code_debug", 1, &qor_code_debug},
      // A tab is a blank between words, as a carriage return before the line end is.
      {"discrete_window\t7\n", "discrete_window", 7, &twd},
      {"prime_implicants\t=\t2\r\n", "prime_implicants", 2, &pi},
      {"continuous_window=300", "continuous_window", 300, &twc},
      {"continuous_window +100000\r\n", "continuous_window", 100000, &twc},
      {"continuous_window 1", "continuous_window", 1, &twc},
      {"discrete_window 2", "discrete_window", 2, &twd},
      {"discrete_window 100", "discrete_window", 100, &twd},
      {"evlps_opti 1\n", "evlps_opti", 1, &qor_evlps_opti},
      {"#code_opti 1\n", "code_opti", 0, &qor_code_opti},
      // A blank in front: not a comment, but an option named #code_opti.
      {" #code_opti 1\n", "#code_opti", 1, nullptr},
      {" #code_opti 1\n", "code_opti", 0, &qor_code_opti},
      {"colour 4\n", "colour", 4, nullptr},
      {"\n\ndiag_exo 1\n\n", "diag_exo", 1, nullptr},
      // A line of blanks changes nothing.
      {"continuous_window 20\n \t \n", "continuous_window", 20, &twc},
      {"colour -99999\n", "colour", -99999, nullptr},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(loadText(c.text), 1);
    std::string err = captureStderr([&] { EXPECT_EQ(conf_get(c.key), c.value); });
    EXPECT_EQ(err, "");
    if (c.cached != nullptr) {
      EXPECT_EQ(*c.cached, c.value);
    }
  }
}

// A value that is not a whole number within its option's range is refused
// with the file, the line and the key; the option keeps its default and
// the loading reports the refusal.
TEST(OptionFile, ValuesOutsideTheirRangeAreRefusedWithTheirKey) {
  struct Bad {
    const char* line;
    const char* key;
    const char* expected;  // the range the message gives
    int kept;
    const int* cached;
  } bad[] = {
      {"continuous_window -5", "continuous_window", "from 1 to 100000", 10, &twc},
      {"continuous_window 0", "continuous_window", "from 1 to 100000", 10, &twc},
      {"continuous_window 100001", "continuous_window", "from 1 to 100000", 10, &twc},
      {"continuous_window 1000000", "continuous_window", "from 1 to 100000", 10, &twc},
      {"continuous_window 99999999999", "continuous_window", "from 1 to 100000", 10, &twc},
      {"continuous_window 3.5", "continuous_window", "from 1 to 100000", 10, &twc},
      {"continuous_window ten", "continuous_window", "from 1 to 100000", 10, &twc},
      {"discrete_window 0", "discrete_window", "from 2 to 100", 5, &twd},
      {"discrete_window -1", "discrete_window", "from 2 to 100", 5, &twd},
      // One State cannot hold a transition: nominal data would raise alarms.
      {"discrete_window 1", "discrete_window", "from 2 to 100", 5, &twd},
      {"discrete_window 101", "discrete_window", "from 2 to 100", 5, &twd},
      {"discrete_window 1000000", "discrete_window", "from 2 to 100", 5, &twd},
      {"prime_implicants = yes", "prime_implicants", "from 0 to 4", 0, &pi},
      {"prime_implicants 5", "prime_implicants", "from 0 to 4", 0, &pi},
      {"prime_implicants -1", "prime_implicants", "from 0 to 4", 0, &pi},
      {"code_opti 3", "code_opti", "from 0 to 1", 0, &qor_code_opti},
      {"code_debug -1", "code_debug", "from 0 to 1", 0, &qor_code_debug},
      {"evlps_opti -2", "evlps_opti", "from 0 to 1", 0, &qor_evlps_opti},
      {"discrete 1x", "discrete", "from 0 to 1", 0, nullptr},
      {"hybrid 2", "hybrid", "from 0 to 1", 1, nullptr},
      {"colour 99999999999", "colour", "from -2147483648 to 2147483647", -1, nullptr},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    std::string err = captureStderr([&] { EXPECT_EQ(loadText(std::string("log 1\n") + b.line + "\n"), -1); });
    const std::string value = std::string(b.line).substr(std::strlen(b.key) + 1);
    const std::string shown = value.substr(value.find_first_not_of(" ="));
    // A key that nothing reads is named first.
    const std::string unread = std::strcmp(b.key, "colour") == 0
                                   ? "home.qorconf: Line 2: option colour is not one that tirva reads (misspelt?): "
                                     "it changes nothing.\n"
                                   : "";
    EXPECT_EQ(err, unread + "home.qorconf: Line 2: option " + std::string(b.key) + ": \"" + shown +
                       "\" refused, a whole number " + b.expected + " expected.\n");
    // The other lines are read; the refused key keeps its value.
    EXPECT_EQ(conf_get("log"), 1);
    captureStderr([&] { EXPECT_EQ(conf_get(b.key), b.kept); });
    if (b.cached != nullptr) {
      EXPECT_EQ(*b.cached, b.kept);
    }
  }
}

// A line that is not one key and its value is refused with the file and the
// line, as a value out of its range is: a key without a value, words after
// the value, a line whose first word is not printable (binary bytes). The
// line stores nothing, the other lines are read and the loading reports the
// refusal.
TEST(OptionFile, LinesThatAreNotAKeyAndItsValueAreRefused) {
  struct Bad {
    std::string line;
    std::string message;  // after "home.qorconf: Line 2: "
  } bad[] = {
      {"discrete_window", "option discrete_window has no value: refused, a whole number from 2 to 100 expected.\n"},
      {"discrete_window =\t", "option discrete_window has no value: refused, a whole number from 2 to 100 expected.\n"},
      {"discrete_window 7 9",
       "option discrete_window: \"9\" after its value 7 refused, a line holds one key and one value.\n"},
      {"discrete_window\t8\textra 9",
       "option discrete_window: \"extra 9\" after its value 8 refused, a line holds one key and one value.\n"},
      {"code_opti 1 \x01", "option code_opti: \"\\x01\" after its value 1 refused, a line holds one key and one value.\n"},
      {"prime_implicants 2\x7f", "option prime_implicants: \"2\\x7f\" refused, a whole number from 0 to 4 expected.\n"},
      {std::string("\x89PNG\0\x1a 3", 8),
       "\"\\x89PNG\\x00\\x1a 3\" holds no option key (a key is a word of printable characters): refused.\n"},
      {"\xff\xfe", "\"\\xff\\xfe\" holds no option key (a key is a word of printable characters): refused.\n"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    std::string err = captureStderr([&] { EXPECT_EQ(loadText("log 1\n" + b.line + "\ncode_debug 1\n"), -1); });
    EXPECT_EQ(err, "home.qorconf: Line 2: " + b.message);
    EXPECT_EQ(conf_get("log"), 1);
    EXPECT_EQ(qor_code_debug, 1);
    EXPECT_EQ(twd, 5);
    EXPECT_EQ(pi, 0);
    EXPECT_EQ(qor_code_opti, 0);
  }
  // A key that nothing reads is named before the refusal of its line.
  std::string err = captureStderr([&] { EXPECT_EQ(loadText("colour\n"), -1); });
  EXPECT_EQ(err,
            "home.qorconf: Line 1: option colour is not one that tirva reads (misspelt?): it changes nothing.\n"
            "home.qorconf: Line 1: option colour has no value: refused, a whole number from -2147483648 to "
            "2147483647 expected.\n");
}

// A key that nothing reads (a misspelt one) is named with the file and the
// line; the option it was meant for keeps its value, the other lines are
// read.
TEST(OptionFile, KeysThatNothingReadsAreNamed) {
  struct Case {
    const char* text;
    const char* key;
    long line;
  } cases[] = {
      {"discret_window 8\n", "discret_window", 1},
      {"log 1\nDiscrete_window 8\n", "Discrete_window", 2},
      {"log 1\n\ncontinous_window = 300\n", "continous_window", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err = captureStderr([&] { EXPECT_EQ(loadText(c.text), 1); });
    EXPECT_EQ(err, "home.qorconf: Line " + std::to_string(c.line) + ": option " + c.key +
                       " is not one that tirva reads (misspelt?): it changes nothing.\n");
    EXPECT_EQ(twd, 5);
    EXPECT_EQ(twc, 10);
  }
  // Every key of the eleven is read without a word.
  std::string all;
  for (const char* key : {"hybrid", "discrete", "continuous", "log", "evlps_opti", "code_opti", "code_debug",
                          "diag_exo", "continuous_window", "discrete_window", "prime_implicants"})
    all += std::string(key) + " " + (std::strcmp(key, "discrete_window") == 0 ? "2" : "1") + "\n";
  EXPECT_EQ(captureStderr([&] { EXPECT_EQ(loadText(all), 1); }), "");
}

TEST(OptionFile, CommentKeepsTheKeyOutOfTheStore) {
  loadText("#code_opti 1\n");
  std::string err = captureStderr([] { EXPECT_EQ(conf_get("#code_opti"), -1); });
  EXPECT_EQ(err, "option #code_opti doesn't exist\n");
  EXPECT_EQ(config_pairs->size(), 11u);
}

TEST(OptionFile, HomeFileShadowsTheInstallationsFile) {
  write("home", "prime_implicants 1\n");
  write("install", "prime_implicants 0\ncode_opti 1\ndiscrete_window 9\n");
  EXPECT_EQ(load_conf_files("home", "install"), 1);
  // Keys the home file lacks keep their defaults: the second file is not read.
  EXPECT_EQ(pi, 1);
  EXPECT_EQ(qor_code_opti, 0);
  EXPECT_EQ(twd, 5);

  // Without a home file, or for a user without a password entry (no home
  // file name), the installation's file is read.
  for (const char* home : {"missing", ""}) {
    SCOPED_TRACE(home);
    EXPECT_EQ(load_conf_files(home, "install"), 1);
    EXPECT_EQ(pi, 0);
    EXPECT_EQ(qor_code_opti, 1);
    EXPECT_EQ(twd, 9);
  }
}

TEST(OptionStore, ElevenDefaultsWhenNoFileOpens) {
  write("home", "code_opti 1\ncontinuous_window 3\n");
  load_conf_files("home", "");
  EXPECT_EQ(load_conf_files("missing", "missing too"), 0);
  std::string listing = captureStdout(print_conf);
  std::multiset<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  const std::multiset<std::string> expected = {
      "hybrid -- 1",     "discrete -- 0",  "continuous -- 0",       "log -- 0",
      "evlps_opti -- 0", "code_opti -- 0", "code_debug -- 0",       "diag_exo -- 0",
      "continuous_window -- 10", "discrete_window -- 5", "prime_implicants -- 0"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(qor_evlps_opti, 0);
  EXPECT_EQ(qor_code_opti, 0);
  EXPECT_EQ(qor_code_debug, 0);
  EXPECT_EQ(twc, 10);
  EXPECT_EQ(twd, 5);
  EXPECT_EQ(pi, 0);
}

TEST(OptionStore, SetAndGetReportKeysThatAreNotStored) {
  load_conf_files("", "");
  std::string err = captureStderr([] {
    EXPECT_EQ(conf_get("colour"), -1);
    conf_set("colour", 3);
    conf_set("Discrete", 1);
  });
  EXPECT_EQ(err,
            "option colour doesn't exist\n"
            "option colour doesn't exist\n"
            "option Discrete doesn't exist\n");
  EXPECT_EQ(config_pairs->size(), 11u);
  EXPECT_EQ(conf_get("discrete"), 0);

  // A stored key changes, and so does its cached copy.
  conf_set("discrete_window", 7);
  conf_set("discrete", 1);
  EXPECT_EQ(twd, 7);
  EXPECT_EQ(conf_get("discrete_window"), 7);
  EXPECT_EQ(conf_get("discrete"), 1);
}

}  // namespace

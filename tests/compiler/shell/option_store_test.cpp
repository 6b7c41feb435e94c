// The option store: the lines of an option file, the home file shadowing
// the installation's, the eleven defaults and their cached copies, and the
// accessors on keys that are not stored. Every file is written in the
// test's own directory; no test reads a real home directory.
#include <climits>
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
      // The value is the leading integer of the text: "yes" gives 0.
      {"prime_implicants=1\nprime_implicants = yes\n", "prime_implicants", 0, &pi},
      {"code_opti 3\ncode_opti 7\n", "code_opti", 7, &qor_code_opti},
      {"code_debug = = 4\n", "code_debug", 4, &qor_code_debug},
      {"discrete_window 8 extra 9\n", "discrete_window", 8, &twd},
      {"continuous_window=300", "continuous_window", 300, &twc},
      {"evlps_opti -2\n", "evlps_opti", -2, &qor_evlps_opti},
      {"#code_opti 1\n", "code_opti", 0, &qor_code_opti},
      // A blank in front: not a comment, but an option named #code_opti.
      {" #code_opti 1\n", "#code_opti", 1, nullptr},
      {" #code_opti 1\n", "code_opti", 0, &qor_code_opti},
      {"colour 4\n", "colour", 4, nullptr},
      {"\n\ndiag_exo 1\n\n", "diag_exo", 1, nullptr},
      // A key without a value, and a line of blanks, change nothing.
      {"continuous_window 20\ncontinuous_window\n   \n", "continuous_window", 20, &twc},
      {"code_opti 99999999999\n", "code_opti", INT_MAX, &qor_code_opti},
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

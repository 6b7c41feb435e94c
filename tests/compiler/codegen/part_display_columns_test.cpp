// The display file of an application of two independent parts holds every
// part's displays in turn, and print dis lists them in that order, before
// init as after it; print inp and print mea list the input and measure
// files' columns in their order, before init as after it. A heater, a
// bath that imports it and a stirrer linked to neither: each display is a
// constant or a gain of one, so each column of the file tells which
// display it holds. The application's record
// lists the stirrer's displays between the heater's and the bath's; the
// file holds the part of the heater and the bath first.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "output_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int STEPS = 4;

const char* const MIX_MDL =
    "uses heater, bath, stirrer;\n<heater> H1;\n<bath> B1;\n<stirrer> S1;\n"
    "H1(heater, NULL, NULL);\nB1(bath, NULL, NULL, H1);\nS1(stirrer, NULL, NULL);\n";

const char* const HEATER_DEF =
    "uses heater;\nComponent \"heater\"\n{\n}\nvardef\n{\n  ModeVar m(on, unknown);\n  variable hp, ih;\n"
    "  variable hu;\n  parameter p = 3, q = 7;\n  input hu;\n  display hp, ih;\n  measure hp;\n}\nconstraints\n{\n  c1 : p -C-> hp;\n  c2 : q -C-> ih;\n}\n"
    "transitions\n{\n  Idle (m = \"on\") Next (m = \"on\") 1.0;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  lose : { Fail (m = \"on\") Next (m = \"unknown\") 0.01; }\n}\n";

// The bath's T is twice the heater's hp.
const char* const BATH_DEF =
    "uses bath, heater;\nComponent \"bath\"\n{\n  others: heater hh;\n}\nvardef\n{\n  ModeVar m(ok, unknown);\n"
    "  variable T, bu;\n  input bu;\n  display T;\n  measure T;\n}\nconstraints\n{\n  c1 : hh.hp -S-> T : gain = 2, delay = 0;\n}\n"
    "transitions\n{\n  Idle (m = \"ok\") Next (m = \"ok\") 1.0;\n  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
    "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.01; }\n}\n";

const char* const STIRRER_DEF =
    "uses stirrer;\nComponent \"stirrer\"\n{\n}\nvardef\n{\n  ModeVar m(run, unknown);\n  variable dr, sp;\n"
    "  variable su;\n  parameter a = 11, b = 13;\n  input su;\n  display dr, sp;\n  measure sp;\n}\nconstraints\n{\n  c1 : a -C-> dr;\n  c2 : b -C-> sp;\n}\n"
    "transitions\n{\n  Idle (m = \"run\") Next (m = \"run\") 1.0;\n"
    "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n  lose : { Fail (m = \"run\") Next (m = \"unknown\") 0.01; }\n}\n";

// The value of every display at every step.
const std::map<std::string, double> VALUES = {
    {"heater.hp", 3}, {"heater.ih", 7}, {"bath.T", 6}, {"stirrer.dr", 11}, {"stirrer.sp", 13}};

// The names and values of every listing under `heading` (a line of its
// own) in `text`, one after the other: a part's listing follows the one
// before. A listed line reads "  <name> =<value>".
std::vector<std::pair<std::string, std::string>> listed(const std::string& text, const std::string& heading) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::istringstream in(text);
  std::string line;
  bool listing = false;
  while (std::getline(in, line)) {
    if (line == heading) {
      listing = true;
      continue;
    }
    listing = listing && line.rfind("  ", 0) == 0;
    if (!listing) continue;
    const std::string::size_type blank = line.find(' ', 2);
    const std::string::size_type eq = line.find('=', 2);
    entries.emplace_back(line.substr(2, blank - 2), eq == std::string::npos ? "" : line.substr(eq + 1));
  }
  return entries;
}

std::vector<std::string> namesOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.first);
  return names;
}

using PartDisplayColumns = CompileCommand;

// The display file holds every part's displays in turn, as print dis lists
// them before and after init; the input and measure files' columns are in
// the order that print inp and print mea list them before init, and after
// init too, each input with the value of its own column.
TEST_F(PartDisplayColumns, PrintListsTheDataFilesColumnsBeforeAndAfterInit) {
  fs::create_directories("mix");
  InDirectory in("mix");
  buildWrittenModel("mix", {{"mix.mdl", MIX_MDL},
                            {"heater.def", HEATER_DEF},
                            {"bath.def", BATH_DEF},
                            {"stirrer.def", STIRRER_DEF}});
  if (HasFatalFailure()) return;
  std::string zeros;
  for (int k = 0; k <= STEPS; ++k) zeros += "0 0 0\n";
  writeFile("inp/u.dat", zeros);
  writeFile("obs/m.dat", zeros);
  ProgramRun names = runProgram("bin/mix_xe", {"u.dat", "m.dat", "n.dsp"}, "print inp\nprint mea\nquit\n");
  const std::vector<std::string> inputs = namesOf(listed(names.err, "Inputs:"));
  const std::vector<std::string> measures = namesOf(listed(names.err, "Measure:"));
  ASSERT_EQ(inputs.size(), 3u) << tail(names.err);
  ASSERT_EQ(measures.size(), 3u) << tail(names.err);
  // Column j of the input file holds 100 + j at every step; the measures
  // are the values of the displays they measure.
  std::string columns, measured;
  for (int k = 0; k <= STEPS; ++k) {
    columns += "100 101 102\n";
    for (const std::string& m : measures) measured += std::to_string(VALUES.at(m)) + " ";
    measured += "\n";
  }
  writeFile("inp/u.dat", columns);
  writeFile("obs/m.dat", measured);

  ProgramRun r = runProgram("bin/mix_xe", {"u.dat", "m.dat", "d.dsp"},
                            "print dis\nprint inp\nprint mea\ninit\nprint dis\nprint inp\nprint mea\nsimul " +
                                std::to_string(STEPS) + "\nquit\n");
  ASSERT_EQ(r.status, 0) << tail(r.err);
  ASSERT_TRUE(contains(r.out, "2 independent parts")) << r.out;
  const std::string::size_type init = r.err.find("\ninit\n");
  ASSERT_NE(init, std::string::npos) << tail(r.err);
  const std::string before = r.err.substr(0, init), after = r.err.substr(init);
  const std::vector<std::string> parts = {"heater.hp", "heater.ih", "bath.T", "stirrer.dr", "stirrer.sp"};
  EXPECT_EQ(namesOf(listed(before, "Displays:")), parts);
  EXPECT_EQ(namesOf(listed(after, "Displays:")), parts);
  EXPECT_EQ(namesOf(listed(before, "Inputs:")), inputs);
  EXPECT_EQ(namesOf(listed(before, "Measure:")), measures);
  EXPECT_EQ(namesOf(listed(after, "Measure:")), measures);
  const std::vector<std::pair<std::string, std::string>> read = listed(after, "Inputs:");
  ASSERT_EQ(namesOf(read), inputs);
  for (size_t j = 0; j < read.size(); ++j) EXPECT_EQ(std::stod(read[j].second), 100.0 + j) << read[j].first;

  // Every row: the initial bounds, then one a step; each column pair holds
  // the value of the display listed at its place.
  std::istringstream file(readFile("disp/d.dsp"));
  std::string line;
  int rows = 0;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    SCOPED_TRACE("row " + std::to_string(rows) + ": " + line);
    std::istringstream row(line);
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 2 * parts.size());
    for (size_t j = 0; j < parts.size(); ++j) {
      EXPECT_EQ(v[2 * j], VALUES.at(parts[j])) << parts[j];
      EXPECT_EQ(v[2 * j + 1], VALUES.at(parts[j])) << parts[j];
    }
    ++rows;
  }
  EXPECT_EQ(rows, STEPS + 1);
}

}  // namespace

// The data-file arguments of the start-up, for every shape of model: which
// argument becomes which file, what is reported, and the refusal (status 1)
// when a required file is missing or a word would name a file outside its
// folder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "vk_exec.h"

namespace {

struct Case {
  const char* what;
  vkModelShape model;
  std::vector<std::string> args;
  int status;
  std::string input, measure, display, scenario, modes;
  std::string out, err;
  std::vector<std::string> taken;
};

const vkModelShape DISCRETE = {true, 0, 0, 0};

TEST(TakeArgs, EveryShapeOfModel) {
  const Case cases[] = {
      {"discrete, nothing", DISCRETE, {}, 1, "", "", "", "", "", "",
       "Not enough parameters (expecting scenario file) !\n", {}},
      {"discrete, scenario", DISCRETE, {"sc.txt"}, 0, "inp/sc.txt", "", "", "", "",
       "inputFile: inp/sc.txt\nno mode files\n", "scenario file: sc.txt\n", {"sc.txt"}},
      {"discrete, scenario and modes", DISCRETE, {"sc.txt", "m.txt", "extra"}, 0, "inp/sc.txt", "", "",
       "", "disp/m.txt", "inputFile: inp/sc.txt\nmode file: disp/m.txt\n",
       "scenario file: sc.txt\nUnexpected parameter extra\n",
       {"sc.txt", "m.txt"}},
      {"displays only", {false, 0, 0, 1}, {"d.dat"}, 0, "", "", "disp/d.dat", "", "",
       "d.dat\nno mode files\n", "inputs: 0\n", {"d.dat"}},
      {"inputs and measures, four", {false, 1, 1, 0}, {"i", "m", "s", "mo"}, 0, "inp/i", "obs/m", "",
       "inp/s", "disp/mo", "m\nmode file: disp/mo\n", "inputs: 1\nscenario file: inp/s\n",
       {"i", "m", "s", "mo"}},
      {"inputs, measures, displays, four", {false, 1, 1, 1}, {"i", "m", "d", "s"}, 0, "inp/i", "obs/m",
       "disp/d", "inp/s", "", "m\nd\nno mode files\n", "inputs: 1\nscenario file: inp/s\n",
       {"i", "m", "d", "s"}},
      {"the example's shape", {false, 0, 1, 2}, {"m.dat", "d.dat"}, 0, "", "obs/m.dat", "disp/d.dat",
       "", "", "m.dat\nd.dat\nno mode files\n", "inputs: 0\n", {"m.dat", "d.dat"}},
      {"nothing to take", {false, 0, 0, 0}, {"s", "mo"}, 0, "", "", "", "inp/s", "disp/mo",
       "mode file: disp/mo\n", "inputs: 0\nscenario file: inp/s\n", {"s", "mo"}},
      {"input missing", {false, 1, 0, 0}, {}, 1, "", "", "", "", "", "",
       "inputs: 1\nNot enough parameters (expecting input file) !\n", {}},
      {"measure missing", {false, 1, 1, 1}, {"i"}, 1, "inp/i", "", "", "", "", "",
       "inputs: 1\nNot enough parameters (expecting measure file) !\n", {"i"}},
      {"display missing", {false, 1, 1, 1}, {"i", "m"}, 1, "inp/i", "obs/m", "", "", "", "m\n",
       "inputs: 1\nNot enough parameters (expecting display file) !\n", {"i", "m"}},
      // A data file is named inside its folder: a word that holds '/' or
      // ".." is refused before anything is opened.
      {"input leaving inp/", {false, 1, 1, 1}, {"sub/i", "m", "d"}, 1, "", "", "", "", "", "",
       "inputs: 1\nInput file name sub/i refused: a data file is named inside inp/ (no '/', no '..') !\n", {}},
      {"measure onto the scenario", {false, 0, 1, 2}, {"../inp/room.scn", "d"}, 1, "", "", "", "", "", "",
       "inputs: 0\nMeasure file name ../inp/room.scn refused: a data file is named inside obs/ (no '/', no '..') !\n",
       {}},
      {"display onto a generated class", {false, 0, 1, 2}, {"m", "../C/room.cpp"}, 1, "", "", "", "", "", "m\n",
       "inputs: 0\nDisplay file name ../C/room.cpp refused: a data file is named inside disp/ (no '/', no '..') !\n",
       {"m"}},
      {"display by an absolute path", {false, 0, 1, 2}, {"m", "/tmp/d"}, 1, "", "", "", "", "", "m\n",
       "inputs: 0\nDisplay file name /tmp/d refused: a data file is named inside disp/ (no '/', no '..') !\n", {"m"}},
      {"scenario holding ..", {false, 0, 1, 2}, {"m", "d", "a..b"}, 1, "", "", "", "", "", "m\nd\n",
       "inputs: 0\nScenario file name a..b refused: a data file is named inside inp/ (no '/', no '..') !\n",
       {"m", "d"}},
      {"mode file leaving disp/", {false, 0, 1, 2}, {"m", "d", "s", "../victim.txt"}, 1, "", "", "", "", "",
       "m\nd\n",
       "inputs: 0\nscenario file: inp/s\nMode file name ../victim.txt refused: a data file is named inside disp/ "
       "(no '/', no '..') !\n",
       {"m", "d", "s"}},
      {"discrete scenario leaving inp/", DISCRETE, {"../sc.txt"}, 1, "", "", "", "", "", "",
       "Scenario file name ../sc.txt refused: a data file is named inside inp/ (no '/', no '..') !\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv_s = {"bin/appli_xe"};
    argv_s.insert(argv_s.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : argv_s) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    // Left-overs of an earlier start are cleared.
    inputFile = measureFile = displayFile = scenarFile = modesFile = "stale";
    std::vector<std::string> taken;
    int status = -1;
    std::string err;
    std::string out = captureStdout([&] {
      err = captureStderr([&] {
        status = vkTakeArgs(static_cast<int>(argv_s.size()), argv.data(), c.model, taken);
      });
    });
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(taken, c.taken) << c.what;
    if (c.status != 0) continue;
    EXPECT_EQ(inputFile, c.input) << c.what;
    EXPECT_EQ(measureFile, c.measure) << c.what;
    EXPECT_EQ(displayFile, c.display) << c.what;
    EXPECT_EQ(scenarFile, c.scenario) << c.what;
    EXPECT_EQ(modesFile, c.modes) << c.what;
  }
}

TEST(TakeArgs, LongNamesAreKeptWhole) {
  std::string longName(300, 'x');
  std::vector<std::string> argv_s = {"thermrun", longName, longName + "d", longName + "s"};
  std::vector<char*> argv;
  for (std::string& s : argv_s) argv.push_back(&s[0]);
  std::vector<std::string> taken;
  captureStdout([&] {
    captureStderr([&] { EXPECT_EQ(vkTakeArgs(4, argv.data(), {false, 0, 1, 2}, taken), 0); });
  });
  EXPECT_EQ(measureFile, "obs/" + longName);
  EXPECT_EQ(displayFile, "disp/" + longName + "d");
  EXPECT_EQ(scenarFile, "inp/" + longName + "s");
}

TEST(ProgramName, LastPieceOfThePath) {
  EXPECT_EQ(vkProgramName("/work/bin/thermrun"), "thermrun");
  EXPECT_EQ(vkProgramName("thermrun"), "thermrun");
  EXPECT_EQ(vkProgramName("./bin/therm_xe"), "therm_xe");
  EXPECT_EQ(vkProgramName(""), "");
}

}  // namespace

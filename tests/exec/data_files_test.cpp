// The data files of a run: the openers with their messages, and the line
// readers, which take exactly one line per call and refuse a short one.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "text_lines.h"
#include "vk_exec.h"

namespace {

void writeFile(const std::string& name, const std::string& text) {
  mkdir("inp", 0755);
  mkdir("obs", 0755);
  mkdir("disp", 0755);
  std::ofstream(name) << text;
}

std::string readFile(const std::string& name) {
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void closeAll() {
  for (FILE** f : {&dataIn, &measIn, &dataOut, &modesOut}) {
    if (*f != nullptr && *f != stdout) std::fclose(*f);
    *f = nullptr;
  }
}

class DataFiles : public testing::Test {
 protected:
  void SetUp() override {
    inputFile.clear();
    measureFile.clear();
    displayFile.clear();
    modesFile.clear();
    scenarFile.clear();
  }
  void TearDown() override { closeAll(); }
};

TEST_F(DataFiles, OpenersReportAndOpenTheGivenFiles) {
  writeFile("inp/in.dat", "1\n");
  writeFile("obs/mes.dat", "2\n");
  inputFile = "inp/in.dat";
  measureFile = "obs/mes.dat";
  displayFile = "disp/out.dat";
  modesFile = "modes.dat";
  writeFile("disp/out.dat", "old contents\n");
  std::string out = captureStdout([] {
    EXPECT_EQ(prepareEI(), 1);
    EXPECT_EQ(prepareMS(), 1);
    EXPECT_EQ(prepareDO(), 1);
    EXPECT_EQ(prepareMO(), 1);
  });
  EXPECT_EQ(out,
            "inputfile : inp/in.dat\ninput file is ok\nmeasure file is ok\n"
            "display file is ok\nmodes file is ok\n");
  EXPECT_NE(dataIn, nullptr);
  EXPECT_NE(measIn, nullptr);
  ASSERT_NE(dataOut, nullptr);
  EXPECT_NE(dataOut, stdout);
  EXPECT_NE(modesOut, nullptr);
  closeAll();
  EXPECT_EQ(readFile("disp/out.dat"), "");  // truncated
  EXPECT_EQ(readFile("modes.dat"), "");     // created empty
}

TEST_F(DataFiles, WithoutNamesNothingIsOpenedAndDisplaysGoToStandardOutput) {
  std::string out = captureStdout([] {
    EXPECT_EQ(prepareEI(), 1);
    EXPECT_EQ(prepareMS(), 1);
    EXPECT_EQ(prepareDO(), 1);
    EXPECT_EQ(prepareMO(), 1);
  });
  EXPECT_EQ(out, "inputfile : \n");
  EXPECT_EQ(dataIn, nullptr);
  EXPECT_EQ(measIn, nullptr);
  EXPECT_EQ(dataOut, stdout);
  EXPECT_EQ(modesOut, nullptr);
}

TEST_F(DataFiles, AFileThatCannotBeOpenedFailsItsOpener) {
  struct Case {
    int (*opener)();
    std::string* name;
    const char* value;
  } cases[] = {
      {prepareEI, &inputFile, "inp/missing.dat"},
      {prepareMS, &measureFile, "obs/missing.dat"},
      {prepareDO, &displayFile, "no_such_dir/out.dat"},
      {prepareMO, &modesFile, "no_such_dir/modes.dat"},
      {scenarioReadable, &scenarFile, "inp/missing.scn"},
  };
  for (const Case& c : cases) {
    *c.name = c.value;
    int result = -1;
    std::string err = captureStderr([&] { captureStdout([&] { result = c.opener(); }); });
    EXPECT_EQ(result, 0) << c.value;
    EXPECT_EQ(err, std::string("Can't open file ") + c.value + "\n");
    c.name->clear();
  }
}

TEST_F(DataFiles, ASecondOpeningStartsTheFileAgain) {
  writeFile("inp/in.dat", "1\n2\n");
  inputFile = "inp/in.dat";
  double v[1] = {0};
  captureStdout([&] {
    ASSERT_EQ(prepareEI(), 1);
    ASSERT_EQ(tirva_getInputs("appli", 1, v), 1);
    ASSERT_EQ(prepareEI(), 1);
    ASSERT_EQ(tirva_getInputs("appli", 1, v), 1);
  });
  EXPECT_EQ(v[0], 1.0);
}

TEST_F(DataFiles, ReadersTakeOneLineEach) {
  const std::string notEnough = "Not enough values in file obs/m.dat, line 1 (expecting ";
  const std::string wrong = "Wrong value ";
  const std::string finite = " in file obs/m.dat, line 1 (expecting a finite number of magnitude at most 1e+150) !\n";
  struct Case {
    const char* line;  // the line, without its newline
    long n;
    int result;
    std::vector<double> values;  // after the call; the array held 9s before
    const char* out;
    std::string err;
  } cases[] = {
      {"2.5 3 # a comment", 2, 1, {2.5, 3}, "measures: 2.5 3 \n", ""},
      {"1 2 3", 2, 1, {1, 2}, "measures: 1 2 \n", ""},
      {"  -4\t1e-3  ", 2, 1, {-4, 0.001}, "measures: -4 0.001 \n", ""},
      {"1 2abc", 1, 1, {1}, "measures: 1 \n", ""},  // words after the values are not looked at
      {"7", 2, 0, {9, 9}, "", notEnough + "2, found 1) !\n"},
      {"", 1, 0, {9}, "", notEnough + "1, found 0) !\n"},
      // A value is a whole word and a finite number.
      {"1 abc 2", 2, 0, {9, 9}, "", wrong + "abc" + finite},
      {"1.5abc", 1, 0, {9}, "", wrong + "1.5abc" + finite},
      {"0,5", 1, 0, {9}, "", wrong + "0,5" + finite},
      {"1 nan", 2, 0, {9, 9}, "", wrong + "nan" + finite},
      {"NAN", 1, 0, {9}, "", wrong + "NAN" + finite},
      {"inf", 1, 0, {9}, "", wrong + "inf" + finite},
      {"-Infinity", 1, 0, {9}, "", wrong + "-Infinity" + finite},
      {"1e999", 1, 0, {9}, "", wrong + "1e999" + finite},
      {"-1e309", 1, 0, {9}, "", wrong + "-1e309" + finite},
  };
  for (const Case& c : cases) {
    writeFile("obs/m.dat", std::string(c.line) + "\n");
    measureFile = "obs/m.dat";
    captureStdout([] { prepareMS(); });
    std::vector<double> values(c.n, 9.0);
    int result = -1;
    std::string err;
    std::string out = captureStdout([&] {
      err = captureStderr([&] { result = tirva_getMeasures("therm", c.n, values.data()); });
    });
    EXPECT_EQ(result, c.result) << c.line;
    EXPECT_EQ(values, c.values) << c.line;
    EXPECT_EQ(out, c.out) << c.line;
    EXPECT_EQ(err, c.err) << c.line;
  }
}

TEST_F(DataFiles, ARefusedValueIsNamedWithItsLineCountedFromTheOpening) {
  writeFile("inp/in.dat", "1\n\n2\n3 4\n1e400\n");
  inputFile = "inp/in.dat";
  double v[1] = {0};
  std::string err = captureStderr([&] {
    captureStdout([&] {
      ASSERT_EQ(prepareEI(), 1);
      EXPECT_EQ(tirva_getInputs("therm", 1, v), 1);
      EXPECT_EQ(tirva_getInputs("therm", 1, v), 0);  // the empty line 2
      EXPECT_EQ(tirva_getInputs("therm", 1, v), 1);
      EXPECT_EQ(tirva_getInputs("therm", 1, v), 1);
      EXPECT_EQ(tirva_getInputs("therm", 1, v), 0);
      ASSERT_EQ(prepareEI(), 1);  // a new init counts from line 1 again
      EXPECT_EQ(tirva_getInputs("therm", 1, v), 1);
    });
  });
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(err,
            "Not enough values in file inp/in.dat, line 2 (expecting 1, found 0) !\n"
            "Wrong value 1e400 in file inp/in.dat, line 5 (expecting a finite number of magnitude at most 1e+150) !\n");
}

TEST_F(DataFiles, ALineLongerThanTheBoundIsRefusedWithoutReadingItAll) {
  const std::string tooLong = "Line 2 of file obs/m.dat is too long (more than " +
                              std::to_string(MAX_TEXT_LINE) + " characters) !\n";
  // The longest line read whole holds the bound's count of characters.
  std::string longest = "5" + std::string(MAX_TEXT_LINE - 1, ' ');
  struct Case {
    std::string second;  // the second line of the file
    int result;
    std::string err;
  } cases[] = {
      {longest, 1, ""},
      {longest + " ", 0, tooLong},
      {std::string(3 * MAX_TEXT_LINE, '1'), 0, tooLong},
  };
  for (const Case& c : cases) {
    writeFile("obs/m.dat", "1\n" + c.second + "\n");
    measureFile = "obs/m.dat";
    double v[1] = {0};
    std::string err = captureStderr([&] {
      captureStdout([&] {
        ASSERT_EQ(prepareMS(), 1);
        ASSERT_EQ(tirva_getMeasures("therm", 1, v), 1);
        EXPECT_EQ(tirva_getMeasures("therm", 1, v), c.result) << c.second.size();
      });
    });
    EXPECT_EQ(err, c.err) << c.second.size();
    EXPECT_EQ(v[0], c.result == 1 ? 5.0 : 1.0);
  }
}

TEST_F(DataFiles, ADeviceWithoutLineEndsIsRefusedAtItsFirstLine) {
  measureFile = "/dev/zero";
  double v[1] = {3};
  std::string err = captureStderr([&] {
    captureStdout([&] {
      ASSERT_EQ(prepareMS(), 1);
      EXPECT_EQ(tirva_getMeasures("therm", 1, v), 0);
    });
  });
  EXPECT_EQ(err, "Line 1 of file /dev/zero is too long (more than " + std::to_string(MAX_TEXT_LINE) +
                     " characters) !\n");
  EXPECT_EQ(v[0], 3.0);
}

TEST_F(DataFiles, AShortLineBorrowsNothingFromTheNextAndTheEndOfFileStops) {
  writeFile("inp/in.dat", "1\n2 3\n");
  inputFile = "inp/in.dat";
  captureStdout([] { prepareEI(); });
  double v[2] = {5, 6};
  std::string out, err;
  out = captureStdout([&] {
    err = captureStderr([&] {
      EXPECT_EQ(tirva_getInputs("therm", 2, v), 0);
      EXPECT_EQ(tirva_getInputs("therm", 2, v), 1);
      EXPECT_EQ(tirva_getInputs("therm", 2, v), 0);  // end of file
    });
  });
  EXPECT_EQ(v[0], 2.0);
  EXPECT_EQ(v[1], 3.0);
  EXPECT_EQ(out, "inputs: 2 3 \n");
  EXPECT_EQ(err,
            "Not enough values in file inp/in.dat, line 1 (expecting 2, found 1) !\n"
            "Not enough values in file inp/in.dat, line 3: the file ends (expecting 2) !\n");
}

TEST_F(DataFiles, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  writeFile("obs/m.dat", "1\n");
  writeFile("inp/in.dat", "2\n");
  writeFile("inp/sc.txt", "3 Command a=b\n");
  writeFile("disp/old.dat", "kept\n");
  ASSERT_EQ(link("obs/m.dat", "disp/hard.dat"), 0);
  ASSERT_EQ(symlink("../inp/in.dat", "disp/soft.dat"), 0);
  struct Case {
    const char* display;
    const char* mode;
    const char* err;  // "" when both outputs are accepted
  } cases[] = {
      {"disp/../obs/m.dat", "", "Display file disp/../obs/m.dat is the same file as obs/m.dat: refused !\n"},
      {"disp/hard.dat", "", "Display file disp/hard.dat is the same file as obs/m.dat: refused !\n"},
      {"disp/soft.dat", "", "Display file disp/soft.dat is the same file as inp/in.dat: refused !\n"},
      {"disp/old.dat", "./inp/sc.txt", "Mode file ./inp/sc.txt is the same file as inp/sc.txt: refused !\n"},
      {"disp/old.dat", "obs//m.dat", "Mode file obs//m.dat is the same file as obs/m.dat: refused !\n"},
      {"disp/new.dat", "modes.dat", ""},
  };
  for (const Case& c : cases) {
    measureFile = "obs/m.dat";
    inputFile = "inp/in.dat";
    scenarFile = "inp/sc.txt";
    displayFile = c.display;
    modesFile = c.mode;
    int check = -1, display = -1;
    std::string err = captureStderr([&] {
      check = vkCheckOutputs();
      captureStdout([&] { display = prepareDO(); });
    });
    bool refused = *c.err != '\0';
    EXPECT_EQ(check, refused ? 0 : 1) << c.display << " " << c.mode;
    EXPECT_EQ(display, refused ? 0 : 1) << c.display << " " << c.mode;
    // Both calls report the same refusal.
    EXPECT_EQ(err, std::string(c.err) + c.err) << c.display << " " << c.mode;
    EXPECT_EQ(dataOut == nullptr, refused);
    closeAll();
    EXPECT_EQ(readFile("obs/m.dat"), "1\n");
    EXPECT_EQ(readFile("inp/in.dat"), "2\n");
    EXPECT_EQ(readFile("inp/sc.txt"), "3 Command a=b\n");
    if (refused) {
      EXPECT_EQ(readFile("disp/old.dat"), "kept\n");
    }
  }
  // The mode file's own opener refuses too.
  modesFile = "obs/m.dat";
  std::string err = captureStderr([] { EXPECT_EQ(prepareMO(), 0); });
  EXPECT_EQ(err, "Mode file obs/m.dat is the same file as obs/m.dat: refused !\n");
  EXPECT_EQ(modesOut, nullptr);
  EXPECT_EQ(readFile("obs/m.dat"), "1\n");
}

TEST_F(DataFiles, AFailedWriteOfTheDisplayFileIsReportedWhenItCloses) {
  struct Case {
    const char* display;
    bool fails;
  } cases[] = {{"/dev/full", true}, {"disp/out.dat", false}};
  for (const Case& c : cases) {
    displayWriteFailed = false;
    displayFile = c.display;
    mkdir("disp", 0755);
    captureStdout([] { ASSERT_EQ(prepareDO(), 1); });
    double low[1] = {1.5}, high[1] = {2.5};
    tirva_setDisplays("therm", 1, low, high, 0);
    std::string err = captureStderr([] { closeRunStreams(); });
    EXPECT_EQ(displayWriteFailed, c.fails) << c.display;
    EXPECT_EQ(dataOut, nullptr);
    EXPECT_EQ(err, c.fails ? "Can't write display file /dev/full: No space left on device !\n" : "");
  }
  EXPECT_EQ(readFile("disp/out.dat"), "1.5 2.5 ");
  displayWriteFailed = false;
}

TEST_F(DataFiles, AReaderWithoutItsFileRefuses) {
  double v[1] = {4};
  std::string err = captureStderr([&] { EXPECT_EQ(tirva_getMeasures("therm", 1, v), 0); });
  EXPECT_EQ(err, "No measure file is open !\n");
  EXPECT_EQ(v[0], 4.0);
}

}  // namespace

// The data files of a run: the openers with their messages, and the line
// readers, which take exactly one line per call and refuse a short one.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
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
  struct Case {
    const char* line;  // the line, without its newline
    long n;
    int result;
    std::vector<double> values;  // after the call; the array held 9s before
    const char* out;
  } cases[] = {
      {"2.5 3 # a comment", 2, 1, {2.5, 3}, "measures: 2.5 3 \n"},
      {"1 2 3", 2, 1, {1, 2}, "measures: 1 2 \n"},
      {"  -4\t1e-3  ", 2, 1, {-4, 0.001}, "measures: -4 0.001 \n"},
      {"7", 2, 0, {9, 9}, ""},
      {"1 abc 2", 2, 0, {9, 9}, ""},
      {"", 1, 0, {9}, ""},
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
    if (c.result == 0) {
      EXPECT_EQ(err, "Not enough values in file obs/m.dat (expecting " + std::to_string(c.n) + ") !\n");
    }
  }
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
            "Not enough values in file inp/in.dat (expecting 2) !\n"
            "Not enough values in file inp/in.dat (expecting 2) !\n");
}

TEST_F(DataFiles, AReaderWithoutItsFileRefuses) {
  double v[1] = {4};
  std::string err = captureStderr([&] { EXPECT_EQ(tirva_getMeasures("therm", 1, v), 0); });
  EXPECT_EQ(err, "No measure file is open !\n");
  EXPECT_EQ(v[0], 4.0);
}

}  // namespace

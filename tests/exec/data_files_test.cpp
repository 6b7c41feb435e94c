// The data files of a run: the openers with their messages and the files
// they refuse to open, and the line readers, which take exactly one line
// per call and refuse a short one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "text_lines.h"
#include "vk_exec.h"

namespace {

// Makes the three data folders in the working directory first; a mkdir that fails because the
// folder exists is ignored, so repeated calls are fine. The temporary stream is closed at the end
// of its statement, so the file is complete on return. Zero bytes inside the text are written too,
// as the string knows its length.
void writeFile(const std::string& name, const std::string& text) {
  mkdir("inp", 0755);
  mkdir("obs", 0755);
  mkdir("disp", 0755);
  std::ofstream(name) << text;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& name) {
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Standard output is left open, because dataOut is stdout itself when no display file is named and
// the later captures still need it. Setting the pointers to null makes a second call harmless.
void closeAll() {
  for (FILE** f : {&dataIn, &measIn, &dataOut, &modesOut}) {
    if (*f != nullptr && *f != stdout) std::fclose(*f);
    *f = nullptr;
  }
}

// The file names and streams are globals that outlive a test, so names are emptied before each
// test and streams closed after it. vkModelFiles is not among them: a test that fills it must
// clear it again.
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
  // Old text is put in the display file first, so that the empty file read back below shows that
  // the opening truncated it.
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

// A missing name is no error: the four openers still return 1. Just prepareEI prints something,
// its line with the empty name, and dataOut falls back to stdout while the other streams stay
// null.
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

// The inputs fail because the file is missing, the outputs because their folder is: an output file
// would be created, but not a folder for it.
TEST_F(DataFiles, AFileThatCannotBeOpenedFailsItsOpener) {
  struct Case {
    // A function pointer and the address of the global name it reads let one loop drive openers
    // that take no argument.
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
    // The inner capture swallows what an opener prints before it fails, such as the name line of
    // prepareEI, so that just the error text is compared.
    std::string err = captureStderr([&] { captureStdout([&] { result = c.opener(); }); });
    EXPECT_EQ(result, 0) << c.value;
    EXPECT_EQ(err, std::string("Can't open file ") + c.value + "\n");
    // The name is emptied so that the next opener runs with its own file name alone.
    c.name->clear();
  }
}

// Each opening is followed by one read. If the second opening kept the old position, the last read
// would give 2 instead of 1.
TEST_F(DataFiles, ASecondOpeningStartsTheFileAgain) {
  writeFile("inp/in.dat", "1\n2\n");
  inputFile = "inp/in.dat";
  double v[1] = {0};
  captureStdout([&] {
    // A failed ASSERT returns from the lambda it stands in, not from the test, so the checks after
    // the capture still run.
    ASSERT_EQ(prepareEI(), 1);
    ASSERT_EQ(tirva_getInputs("appli", 1, v), 1);
    ASSERT_EQ(prepareEI(), 1);
    ASSERT_EQ(tirva_getInputs("appli", 1, v), 1);
  });
  EXPECT_EQ(v[0], 1.0);
}

TEST_F(DataFiles, ReadersTakeOneLineEach) {
  // Ends inside the parenthesis, so that each row adds its own counts, such as "2, found 1) !".
  const std::string notEnough = "Not enough values in file obs/m.dat, line 1 (expecting ";
  const std::string wrong = "Wrong value ";
  const std::string finite = " in file obs/m.dat, line 1 (expecting a finite number of magnitude at most 1e+150) !\n";
  const std::string returns =
      "Line 1 of file obs/m.dat holds a carriage return before its end (its lines end with a carriage return alone, "
      "which ends no line: a line ends with a line feed, alone or after a carriage return) !\n";
  struct Case {
    // Rows with a zero byte pass the length, as a string built from a plain literal would stop
    // there. In the 7 bytes of the second one, \000 takes three octal digits, so the 3 after it is
    // a character of its own.
    std::string line;  // the line, without its newline
    long n;
    int result;
    // A line is stored whole or not at all: "1 abc 2" leaves {9, 9} although its first word is a
    // good number.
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
      // What stops a number is shown, also a byte that prints nothing.
      {std::string("0.891437\0", 9), 1, 0, {9}, "", wrong + "0.891437\\x00" + finite},
      {std::string("1 2\0003\x7f\xff", 7), 2, 0, {9, 9}, "", wrong + "2\\x003\\x7f\\xff" + finite},
      // A line end written for Windows is a line end; a carriage return
      // alone is none.
      {"4 5\r", 2, 1, {4, 5}, "measures: 4 5 \n", ""},
      {"4\r5\r6", 1, 0, {9}, "", returns},
      {"4 5\r\r", 2, 0, {9, 9}, "", returns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The added line feed turns the row "4 5\r" into a line that ends with carriage return and
    // line feed, which is accepted.
    writeFile("obs/m.dat", c.line + "\n");
    measureFile = "obs/m.dat";
    // The opener runs in a capture of its own, so its messages do not mix with the output of the
    // reader compared below.
    captureStdout([] { prepareMS(); });
    std::vector<double> values(c.n, 9.0);
    int result = -1;
    std::string err;
    // Standard error is captured inside the capture of standard output, so one call of the reader
    // yields both texts.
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
  // Built from MAX_TEXT_LINE, so the test follows the bound when it changes.
  const std::string tooLong = "Line 2 of file obs/m.dat is too long (more than " +
                              std::to_string(MAX_TEXT_LINE) + " characters) !\n";
  // The longest line read whole holds the bound's count of characters.
  std::string longest = "5" + std::string(MAX_TEXT_LINE - 1, ' ');
  struct Case {
    // The longest accepted line is a 5 padded with spaces to exactly the bound. One space more is
    // refused although the value has not changed: the length alone decides.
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
    // An accepted second line stores its 5; a refused one leaves the 1 of the first line in place.
    EXPECT_EQ(v[0], c.result == 1 ? 5.0 : 1.0);
  }
}

// A file that never ends a line is refused at its first line, after the
// bound, however long it is; one whose lines end with a carriage return
// alone is told so.
TEST_F(DataFiles, AFileWithoutLineEndsIsRefusedAtItsFirstLine) {
  // The sentence is left open at its parenthesis, because each row closes it in its own way, the
  // second with a remark about the line ends.
  const std::string tooLong = "Line 1 of file obs/m.dat is too long (more than " + std::to_string(MAX_TEXT_LINE) +
                              " characters";
  struct Case {
    std::string text;
    std::string err;
  } cases[] = {
      {std::string(2 * MAX_TEXT_LINE, '\0'), tooLong + ") !\n"},
      {[] {
         // Adds 6 characters at a time until the text is longer than the bound, so the limit is
         // reached with carriage returns in it and without one line feed.
         std::string lines;
         while (lines.size() <= MAX_TEXT_LINE) lines += "1.5 2\r";
         return lines;
       }(),
       tooLong + "; its lines end with a carriage return alone, which ends no line: a line ends with a line feed, "
                 "alone or after a carriage return) !\n"},
  };
  for (const Case& c : cases) {
    // The text is written as it is; a line feed added here would end the first line and spoil the
    // second row.
    writeFile("obs/m.dat", c.text);
    measureFile = "obs/m.dat";
    double v[1] = {3};
    std::string err = captureStderr([&] {
      captureStdout([&] {
        ASSERT_EQ(prepareMS(), 1);
        EXPECT_EQ(tirva_getMeasures("therm", 1, v), 0);
      });
    });
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(v[0], 3.0);
    closeAll();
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
            "Not enough values in file inp/in.dat, line 1 (expecting 2, found 1) !\n"
            "Not enough values in file inp/in.dat, line 3: the file ends (expecting 2) !\n");
}

// Being the same file cannot be judged by name: a path may be spelled with ".." or a double slash,
// or reach the file through a hard or symbolic link. In two rows just the mode file clashes, and
// the display opener refuses there too, before it truncates disp/old.dat.
TEST_F(DataFiles, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  writeFile("obs/m.dat", "1\n");
  writeFile("inp/in.dat", "2\n");
  writeFile("inp/sc.txt", "3 Command a=b\n");
  writeFile("disp/old.dat", "kept\n");
  // link and symlink fail when the new name exists, so the test needs a working directory without
  // leftovers of an earlier run.
  ASSERT_EQ(link("obs/m.dat", "disp/hard.dat"), 0);
  // The target of a symbolic link is resolved from the folder that holds the link, here disp/,
  // hence the leading "..".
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
    // After a refusal dataOut stays null; it does not fall back to stdout.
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
  // measureFile still names obs/m.dat from the last row, since closeAll closes streams but keeps
  // names. That is what the mode file clashes with.
  std::string err = captureStderr([] { EXPECT_EQ(prepareMO(), 0); });
  EXPECT_EQ(err, "Mode file obs/m.dat is the same file as obs/m.dat: refused !\n");
  EXPECT_EQ(modesOut, nullptr);
  EXPECT_EQ(readFile("obs/m.dat"), "1\n");
}

// The same steps run once with a failing stream and once with a working one, so the second pass
// also shows that a good close reports nothing.
TEST_F(DataFiles, AFailedWriteOfTheDisplayFileIsReportedWhenItCloses) {
  for (bool fails : {true, false}) {
    SCOPED_TRACE(fails);
    // The flag is a global, so it is reset before each pass and once more after the loop.
    displayWriteFailed = false;
    displayFile = "disp/out.dat";
    mkdir("disp", 0755);
    captureStdout([] { ASSERT_EQ(prepareDO(), 1); });
    if (fails) {
      // The stream's descriptor now takes no write: its rows are lost when
      // they are flushed.
      int readOnly = open("disp/out.dat", O_RDONLY);
      ASSERT_GE(readOnly, 0);
      // dup2 puts the read-only descriptor under the open stream, so a later write fails with "Bad
      // file descriptor". The first descriptor can then be closed, as the stream holds its own
      // copy.
      ASSERT_EQ(dup2(readOnly, fileno(dataOut)), fileno(dataOut));
      close(readOnly);
    }
    double low[1] = {1.5}, high[1] = {2.5};
    // Two short numbers stay in the buffer of the stream, so the failure shows when
    // closeRunStreams flushes it.
    tirva_setDisplays("therm", 1, low, high, 0);
    std::string err = captureStderr([] { closeRunStreams(); });
    EXPECT_EQ(displayWriteFailed, fails);
    EXPECT_EQ(dataOut, nullptr);
    EXPECT_EQ(err, fails ? "Can't write display file disp/out.dat: Bad file descriptor !\n" : "");
    // prepareDO had already truncated the file, so a lost row leaves it empty.
    EXPECT_EQ(readFile("disp/out.dat"), fails ? "" : "1.5 2.5 ");
  }
  displayWriteFailed = false;
}

// A data file that is not a regular file is refused with what it is, and
// nothing waits on it: a FIFO without a process at its other end would
// block an open for reading or writing. An alarm ends the program if one
// does.
TEST_F(DataFiles, ADataFileThatIsNotARegularFileIsRefusedWithoutWaitingOnIt) {
  for (const char* dir : {"inp", "obs", "disp"}) {
    mkdir(dir, 0755);
    // mkfifo fails on a name that exists, so this too expects a fresh working directory.
    ASSERT_EQ(mkfifo((std::string(dir) + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((std::string(dir) + "/folder").c_str(), 0755), 0);
  }
  struct Case {
    int (*opener)();
    std::string* name;
    const char* value;
    const char* err;
  } cases[] = {
      {prepareEI, &inputFile, "inp/fifo", "Input file inp/fifo is not a regular file (a FIFO): refused !\n"},
      {prepareMS, &measureFile, "obs/fifo", "Measure file obs/fifo is not a regular file (a FIFO): refused !\n"},
      {prepareMS, &measureFile, "obs/folder", "Measure file obs/folder is not a regular file (a folder): refused !\n"},
      {prepareMS, &measureFile, "/dev/zero",
       "Measure file /dev/zero is not a regular file (a character device): refused !\n"},
      {scenarioReadable, &scenarFile, "inp/fifo", "Scenario file inp/fifo is not a regular file (a FIFO): refused !\n"},
      {scenarioReadable, &scenarFile, "inp/folder",
       "Scenario file inp/folder is not a regular file (a folder): refused !\n"},
      {discreteScenarioReadable, &inputFile, "inp/fifo",
       "Scenario file inp/fifo is not a regular file (a FIFO): refused !\n"},
      {prepareDO, &displayFile, "disp/fifo", "Display file disp/fifo is not a regular file (a FIFO): refused !\n"},
      {prepareDO, &displayFile, "disp/folder",
       "Display file disp/folder is not a regular file (a folder): refused !\n"},
      {prepareDO, &displayFile, "/dev/full",
       "Display file /dev/full is not a regular file (a character device): refused !\n"},
      {prepareMO, &modesFile, "disp/fifo", "Mode file disp/fifo is not a regular file (a FIFO): refused !\n"},
      {prepareMO, &modesFile, "disp/folder", "Mode file disp/folder is not a regular file (a folder): refused !\n"},
  };
  alarm(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    *c.name = c.value;
    int result = -1;
    std::string err = captureStderr([&] { captureStdout([&] { result = c.opener(); }); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(dataIn == nullptr && measIn == nullptr && modesOut == nullptr);
    // Whether an opener leaves dataOut null or at stdout is left free here; what counts is that no
    // refused file is open.
    EXPECT_TRUE(dataOut == nullptr || dataOut == stdout);
    c.name->clear();
    closeAll();
  }
  // Cancels the pending alarm, which would otherwise end the program during a later test.
  alarm(0);
}

// An output is not written through a symbolic link that leads out of its
// folder (to an outside file, to the model, or nowhere: the open would
// create the file out there), nor onto one of the model's files; a link
// that stays inside the folder is followed.
TEST_F(DataFiles, AnOutputIsWrittenNeitherOutOfItsFolderNorOntoTheModel) {
  // Given a null buffer, realpath allocates the result, so it must be freed. The absolute path is
  // needed because the messages name the target of a link in full.
  char* real = realpath(".", nullptr);
  ASSERT_NE(real, nullptr);
  const std::string here = real;
  std::free(real);
  mkdir("outside", 0755);
  writeFile("outside/notes.txt", "notes\n");
  writeFile("therm.mdl", "model\n");
  writeFile("room.def", "type\n");
  vkModelFiles = {"therm.mdl", "room.def"};
  ASSERT_EQ(symlink("../outside/notes.txt", "disp/notes.dsp"), 0);
  ASSERT_EQ(symlink("../therm.mdl", "disp/model.dsp"), 0);
  // The target does not exist. Opening such a link for writing would create it, and the access
  // check in the loop shows that this did not happen.
  ASSERT_EQ(symlink("../outside/created.txt", "disp/dangling.dsp"), 0);
  // Two links in a row: chain.dsp leads to hop.dsp, which leads out by an absolute path. Looking
  // at the first link alone would find a target inside disp/.
  ASSERT_EQ(symlink("hop.dsp", "disp/chain.dsp"), 0);
  ASSERT_EQ(symlink((here + "/outside/notes.txt").c_str(), "disp/hop.dsp"), 0);
  // Leads to itself, so following it has to stop at a limit, which the message gives as 40.
  ASSERT_EQ(symlink("loop.dsp", "disp/loop.dsp"), 0);
  ASSERT_EQ(symlink("kept.dsp", "disp/inside.dsp"), 0);
  // A hard link has no target to follow, so it is recognized as being the same file as room.def.
  ASSERT_EQ(link("room.def", "disp/hard.dsp"), 0);
  const std::string out = " leads out of disp/ to " + here;
  struct Case {
    const char* display;
    const char* mode;
    std::string err;  // "" when both outputs are accepted
  } cases[] = {
      {"disp/notes.dsp", "", "Display file disp/notes.dsp" + out + "/outside/notes.txt: refused !\n"},
      {"disp/model.dsp", "", "Display file disp/model.dsp" + out + "/therm.mdl: refused !\n"},
      {"disp/dangling.dsp", "",
       "Display file disp/dangling.dsp" + out + "/outside/created.txt, which is not there: refused !\n"},
      {"disp/chain.dsp", "", "Display file disp/chain.dsp" + out + "/outside/notes.txt: refused !\n"},
      {"disp/hard.dsp", "", "Display file disp/hard.dsp is the same file as room.def: refused !\n"},
      {"disp/loop.dsp", "",
       "Display file disp/loop.dsp is a symbolic link that cannot be followed (more than 40 symbolic links in a "
       "row): refused !\n"},
      {"disp/d.dsp", "disp/dangling.dsp",
       "Mode file disp/dangling.dsp" + out + "/outside/created.txt, which is not there: refused !\n"},
      {"disp/d.dsp", "disp/hard.dsp", "Mode file disp/hard.dsp is the same file as room.def: refused !\n"},
      {"disp/inside.dsp", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display + std::string(" ") + c.mode);
    displayFile = c.display;
    modesFile = c.mode;
    int check = -1, display = -1;
    std::string err = captureStderr([&] {
      check = vkCheckOutputs();
      captureStdout([&] { display = prepareDO(); });
    });
    bool refused = !c.err.empty();
    EXPECT_EQ(check, refused ? 0 : 1);
    EXPECT_EQ(display, refused ? 0 : 1);
    EXPECT_EQ(err, c.err + c.err);
    // Written for the accepted row alone; closeAll then flushes it, and the check after the loop
    // finds it in the file behind the link.
    if (!refused) std::fprintf(dataOut, "row\n");
    closeAll();
    EXPECT_EQ(readFile("outside/notes.txt"), "notes\n");
    EXPECT_EQ(readFile("therm.mdl"), "model\n");
    EXPECT_EQ(readFile("room.def"), "type\n");
    EXPECT_NE(access("outside/created.txt", F_OK), 0);
  }
  // The link inside the folder was written through.
  EXPECT_EQ(readFile("disp/kept.dsp"), "row\n");
  // SetUp does not reset this list, so model files left in it would reach the tests that follow.
  vkModelFiles.clear();
}

// A data file is read only inside its folder, as it is written: an input,
// measure or scenario file that leads out of its folder through a link,
// or is one of the model's files, is refused before it is read; a link that
// stays inside the folder is followed.
TEST_F(DataFiles, AnInputIsReadNeitherFromOutOfItsFolderNorFromTheModel) {
  mkdir("outside", 0755);
  writeFile("outside/data.txt", "1 2\n");
  writeFile("therm.mdl", "model\n");
  writeFile("inp/kept.dat", "1 2\n");
  vkModelFiles = {"therm.mdl"};
  ASSERT_EQ(symlink("../outside/data.txt", "inp/out.dat"), 0);
  ASSERT_EQ(symlink("../outside/data.txt", "obs/out.dat"), 0);
  ASSERT_EQ(symlink("../therm.mdl", "inp/model.scn"), 0);
  ASSERT_EQ(symlink("kept.dat", "inp/inside.dat"), 0);
  // The name lies inside obs/ and leads nowhere else, so the folder rule lets it pass and the
  // comparison with the model files has to catch it.
  ASSERT_EQ(link("therm.mdl", "obs/hard.dat"), 0);
  struct Case {
    int (*opener)();
    std::string* name;
    const char* value;
    const char* err;  // what the refusal says; "" when the file is read
  } cases[] = {
      {prepareEI, &inputFile, "inp/out.dat", "Input file inp/out.dat leads out of inp/ to "},
      {prepareMS, &measureFile, "obs/out.dat", "Measure file obs/out.dat leads out of obs/ to "},
      {scenarioReadable, &scenarFile, "inp/model.scn", "Scenario file inp/model.scn leads out of inp/ to "},
      {prepareMS, &measureFile, "obs/hard.dat", "Measure file obs/hard.dat is the same file as therm.mdl: refused !\n"},
      {prepareEI, &inputFile, "inp/inside.dat", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    *c.name = c.value;
    int result = -1;
    std::string err = captureStderr([&] { captureStdout([&] { result = c.opener(); }); });
    const bool refused = *c.err != '\0';
    EXPECT_EQ(result, refused ? 0 : 1);
    // For a refusal, rfind from position 0 asks whether the text begins with the expected words,
    // since messages about links go on with an absolute path that depends on the working
    // directory.
    if (refused)
      EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    else
      EXPECT_EQ(err, "");
    c.name->clear();
    closeAll();
  }
  vkModelFiles.clear();
}

// No opener is called, so measIn is null. The reader reports that and leaves the array as it was.
TEST_F(DataFiles, AReaderWithoutItsFileRefuses) {
  double v[1] = {4};
  std::string err = captureStderr([&] { EXPECT_EQ(tirva_getMeasures("therm", 1, v), 0); });
  EXPECT_EQ(err, "No measure file is open !\n");
  EXPECT_EQ(v[0], 4.0);
}

}  // namespace

// The data files of a run: the openers that init calls and the readers of
// one line of inputs or measures per time step.
//
// A reader takes one whole line (at most MAX_TEXT_LINE characters) and
// parses the values from it, so a short line never borrows values from the
// next one. Each value must be a whole word that is a finite number:
// "1.5abc", "0,5", "nan", "inf" and "1e999" are refused. When a line is too
// long, holds a refused value or fewer values than asked (the end of the
// file included), the reader reports the file (and the line), leaves the
// values as they were and returns 0: the run stops there instead of going
// on with stale or unusable values.
//
// A line that holds a carriage return before its end comes from a file
// whose lines end with a carriage return alone: it is refused as such,
// rather than read as one long line. A word that is refused is shown with
// its unprintable bytes escaped (a NUL ends no word but stops the number).
//
// Every data file must be a regular file: one that is not (a FIFO, whose
// open would wait for a writer; a folder, which reads as an empty file) is
// refused with its kind before anything is read. No output is opened for
// writing onto an input: the display and mode files are compared with the
// input, measure and scenario files by device and inode. Nor is one written
// through a symbolic link that leads out of its folder, or onto one of the
// model's files (vkModelFiles). The mode file is written empty, so a file
// that holds anything, is not a regular file or is the display file is no
// mode file the application wrote, and is never emptied. A write error on
// the display file (the first, when an earlier flush failed) is reported
// when the file is closed and remembered in displayWriteFailed.
//
// Values are finite numbers of magnitude at most VK_MAX_DATA_VALUE, so
// that the model's sums and products of two values stay finite.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Scheduler.h"
#include "text_lines.h"
#include "vk_data_paths.h"
#include "vk_exec.h"

FILE* dataIn = nullptr;
FILE* measIn = nullptr;
FILE* dataOut = nullptr;
FILE* modesOut = nullptr;
bool displayWriteFailed = false;

namespace {

// Number of the last line read from dataIn and from measIn (0 after opening).
long inputLine = 0;
long measureLine = 0;

void closeStream(FILE*& f) {
  if (f != nullptr && f != stdout) std::fclose(f);
  f = nullptr;
}

// The first error of a flush of the display file before its close (0:
// none): a stream whose write failed may not say why again.
int displayError = 0;

// Flushes and closes the display file; a failure to write it is reported.
void closeDisplay() {
  if (dataOut == nullptr) return;
  if (dataOut == stdout) {
    std::fflush(stdout);
    dataOut = nullptr;
    return;
  }
  bool failed = std::fflush(dataOut) != 0 || std::ferror(dataOut) != 0;
  int error = displayError != 0 ? displayError : errno;
  if (std::fclose(dataOut) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  dataOut = nullptr;
  displayError = 0;
  if (failed) {
    std::fprintf(stderr, "Can't write display file %s: %s !\n", displayFile.c_str(), std::strerror(error));
    displayWriteFailed = true;
  }
}

// Reports why the data file name (of the given kind) was not opened: the
// kind of file it is when it is no regular file, else the open's failure.
bool notOpened(const char* kind, const std::string& name, const char* notRegular) {
  if (notRegular != nullptr)
    std::fprintf(stderr, "%s file %s is not a regular file (%s): refused !\n", kind, name.c_str(), notRegular);
  else
    std::fprintf(stderr, "Can't open file %s\n", name.c_str());
  return false;
}

// Opens name (a data file of the given kind) for reading into f, closing
// what f held; reports a failure. A data file is read only inside its
// folder, as it is written: one that leads out of it through a link, or is
// one of the model's files, is refused, as `execute` refuses it.
bool openInput(FILE*& f, const char* kind, const std::string& name) {
  closeStream(f);
  const std::string refusal = vkOutputRefusal(kind, name, vkModelFiles);
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return false;
  }
  const char* notRegular = nullptr;
  f = vkOpenForReading(name, &notRegular);
  return f != nullptr || notOpened(kind, name, notRegular);
}

// Opens the output name (of the given kind) for writing, emptied, into f.
bool openOutput(FILE*& f, const char* kind, const std::string& name) {
  closeStream(f);
  const char* notRegular = nullptr;
  f = vkOpenForWriting(name, &notRegular);
  return f != nullptr || notOpened(kind, name, notRegular);
}

// Refuses to write the output file name (of the given kind) when it is one
// of the inputs, leads out of its folder through a link, is one of the
// model's files or is not a regular file.
bool writableOutput(const char* kind, const std::string& name) {
  std::string input = vkInputFileAt(name);
  if (!input.empty()) {
    std::fprintf(stderr, "%s file %s is the same file as %s: refused !\n", kind, name.c_str(), input.c_str());
    return false;
  }
  std::string refusal = vkOutputRefusal(kind, name, vkModelFiles);
  if (refusal.empty()) return true;
  std::fprintf(stderr, "%s\n", refusal.c_str());
  return false;
}

// The words of line, separated by white space.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t begin = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > begin) out.push_back(line.substr(begin, i - begin));
  }
  return out;
}

// True when the whole word is a finite number, stored into v.
bool finiteNumber(const std::string& word, double& v) {
  const char* text = word.c_str();
  char* end = nullptr;
  v = std::strtod(text, &end);
  return end == text + word.size() && std::isfinite(v);
}

// True when the whole word is a number of magnitude at most
// VK_MAX_DATA_VALUE, stored into v.
bool dataValue(const std::string& word, double& v) {
  return finiteNumber(word, v) && std::fabs(v) <= VK_MAX_DATA_VALUE;
}

// What a file whose lines end with a carriage return alone is told.
const char* const carriageReturns =
    "its lines end with a carriage return alone, which ends no line: a line ends with a line feed, alone or "
    "after a carriage return";

// Reads n values of the next line of f into values; anything after them on
// the line is skipped. lineNo counts the lines of f. Prints "<label>" and
// the values on success.
int readValues(FILE* f, const char* what, const std::string& file, const char* label, long n,
               double* values, long& lineNo) {
  if (f == nullptr) {
    std::fprintf(stderr, "No %s file is open !\n", what);
    return 0;
  }
  std::string line;
  TextLine got = tirva_readTextLine(f, line);
  if (got == TextLine::TooLong) {
    const bool returns = line.find('\r') != std::string::npos;
    std::fprintf(stderr, "Line %ld of file %s is too long (more than %zu characters%s%s) !\n", lineNo + 1,
                 file.c_str(), MAX_TEXT_LINE, returns ? "; " : "", returns ? carriageReturns : "");
    return 0;
  }
  std::vector<std::string> w;
  if (got == TextLine::Read) {
    ++lineNo;
    std::string::size_type cr = line.find('\r');
    if (cr != std::string::npos && cr + 1 < line.size()) {
      std::fprintf(stderr, "Line %ld of file %s holds a carriage return before its end (%s) !\n", lineNo,
                   file.c_str(), carriageReturns);
      return 0;
    }
    w = words(line);
  }
  if (got != TextLine::Read) {
    std::fprintf(stderr, "Not enough values in file %s, line %ld: the file ends (expecting %ld) !\n",
                 file.c_str(), lineNo + 1, n);
    return 0;
  }
  if (static_cast<long>(w.size()) < n) {
    std::fprintf(stderr, "Not enough values in file %s, line %ld (expecting %ld, found %zu) !\n", file.c_str(),
                 lineNo, n, w.size());
    return 0;
  }
  std::vector<double> read(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    if (!dataValue(w[i], read[i])) {
      std::fprintf(stderr,
                   "Wrong value %s in file %s, line %ld (expecting a finite number of magnitude at most %g) !\n",
                   vkShownText(w[i]).c_str(), file.c_str(), lineNo, VK_MAX_DATA_VALUE);
      return 0;
    }
  }
  std::cout << label;
  for (long i = 0; i < n; ++i) {
    values[i] = read[i];
    std::cout << values[i] << " ";
  }
  std::cout << std::endl;
  return 1;
}

}  // namespace

std::string vkInputFileAt(const std::string& output) {
  struct stat out;
  if (output.empty() || stat(output.c_str(), &out) != 0) return "";
  for (const std::string* input : {&inputFile, &measureFile, &scenarFile}) {
    struct stat in;
    if (!input->empty() && stat(input->c_str(), &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
      return *input;
  }
  return "";
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The mode file may be written (emptied): it is not there yet, or it is an
// empty regular file that is not the display file.
bool modeFileWritable() {
  if (modesFile.empty()) return true;
  if (!writableOutput("Mode", modesFile)) return false;
  struct stat mode, shown;
  bool there = stat(modesFile.c_str(), &mode) == 0;
  if (modesFile == displayFile ||
      (there && !displayFile.empty() && stat(displayFile.c_str(), &shown) == 0 && sameFile(mode, shown))) {
    std::fprintf(stderr, "Mode file %s is the display file: refused !\n", modesFile.c_str());
    return false;
  }
  if (!there) return true;
  if (mode.st_size > 0) {
    std::fprintf(stderr,
                 "Mode file %s holds %lld bytes: the application writes its mode file empty and empties no "
                 "other file: refused !\n",
                 modesFile.c_str(), static_cast<long long>(mode.st_size));
    return false;
  }
  return true;
}

}  // namespace

int vkCheckOutputs() {
  return (displayFile.empty() || writableOutput("Display", displayFile)) && modeFileWritable() ? 1 : 0;
}

void flushDisplay() {
  if (dataOut == nullptr) return;
  if (std::fflush(dataOut) != 0 && dataOut != stdout && displayError == 0) displayError = errno;
}

void closeRunStreams() {
  closeDisplay();
  closeStream(dataIn);
  closeStream(measIn);
  closeStream(modesOut);
}

int prepareEI() {
  std::printf("inputfile : %s\n", inputFile.c_str());
  if (inputFile.empty()) return 1;
  if (!openInput(dataIn, "Input", inputFile)) return 0;
  inputLine = 0;
  std::printf("input file is ok\n");
  return 1;
}

// The hybrid scenario file is read whole after the initialisation; one that
// cannot be opened, or holds a line that cannot be applied, fails the init
// before any other file is opened, as a missing input does: a run without
// its events would be another run.
int scenarioReadable() {
  if (scenarFile.empty()) return 1;
  FILE* f = nullptr;
  if (!openInput(f, "Scenario", scenarFile)) return 0;
  closeStream(f);
  return sMM->checkHybridScenario(scenarFile) ? 1 : 0;
}

// The discrete-only model's scenario, checked whole before its run.
int discreteScenarioReadable() {
  FILE* f = nullptr;
  if (!openInput(f, "Scenario", inputFile)) return 0;
  closeStream(f);
  return sMM->checkScenario(inputFile) ? 1 : 0;
}

int prepareMS() {
  if (measureFile.empty()) return 1;
  if (!openInput(measIn, "Measure", measureFile)) return 0;
  measureLine = 0;
  std::printf("measure file is ok\n");
  return 1;
}

// Both outputs are checked before the display file is opened, so that a
// refused mode file leaves the display file as it was too.
int prepareDO() {
  if (vkCheckOutputs() != 1) return 0;
  closeDisplay();
  if (displayFile.empty()) {
    dataOut = stdout;
    return 1;
  }
  if (!openOutput(dataOut, "Display", displayFile)) return 0;
  std::printf("display file is ok\n");
  return 1;
}

int prepareMO() {
  if (modesFile.empty()) return 1;
  if (!modeFileWritable()) return 0;
  if (!openOutput(modesOut, "Mode", modesFile)) return 0;
  std::printf("modes file is ok\n");
  return 1;
}

int tirva_getInputs(const char*, long n, double* values) {
  return readValues(dataIn, "input", inputFile, "inputs: ", n, values, inputLine);
}

int tirva_getMeasures(const char*, long n, double* values) {
  return readValues(measIn, "measure", measureFile, "measures: ", n, values, measureLine);
}

// The data files of a run: the openers that init calls and the readers of
// one line of inputs or measures per time step.
//
// A reader takes one whole line and parses the values from it, so a short
// line never borrows values from the next one. When a line holds fewer
// values than asked (the end of the file included), the reader reports the
// file by name, leaves the values as they were and returns 0: the run stops
// there instead of going on with stale values.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "vk_exec.h"

FILE* dataIn = nullptr;
FILE* measIn = nullptr;
FILE* dataOut = nullptr;
FILE* modesOut = nullptr;

namespace {

void closeStream(FILE*& f) {
  if (f != nullptr && f != stdout) std::fclose(f);
  f = nullptr;
}

// Opens name into f (closing what f held); reports a failure.
bool openStream(FILE*& f, const std::string& name, const char* mode) {
  closeStream(f);
  f = std::fopen(name.c_str(), mode);
  if (f == nullptr) {
    std::fprintf(stderr, "Can't open file %s\n", name.c_str());
    return false;
  }
  return true;
}

// One line of f without its newline; false at the end of the file.
bool readLine(FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

// Reads n values of the next line of f into values; anything after them on
// the line is skipped. Prints "<label>" and the values on success.
int readValues(FILE* f, const char* what, const std::string& file, const char* label, long n,
               double* values) {
  if (f == nullptr) {
    std::fprintf(stderr, "No %s file is open !\n", what);
    return 0;
  }
  std::string line;
  std::vector<double> read;
  if (readLine(f, line)) {
    const char* p = line.c_str();
    while (static_cast<long>(read.size()) < n) {
      char* end = nullptr;
      double v = std::strtod(p, &end);
      if (end == p) break;
      read.push_back(v);
      p = end;
    }
  }
  if (static_cast<long>(read.size()) < n) {
    std::fprintf(stderr, "Not enough values in file %s (expecting %ld) !\n", file.c_str(), n);
    return 0;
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

void closeRunStreams() {
  if (dataOut != nullptr) std::fflush(dataOut);
  closeStream(dataOut);
  closeStream(dataIn);
  closeStream(measIn);
  closeStream(modesOut);
}

int prepareEI() {
  std::printf("inputfile : %s\n", inputFile.c_str());
  if (inputFile.empty()) return 1;
  if (!openStream(dataIn, inputFile, "r")) return 0;
  std::printf("input file is ok\n");
  return 1;
}

int prepareMS() {
  if (measureFile.empty()) return 1;
  if (!openStream(measIn, measureFile, "r")) return 0;
  std::printf("measure file is ok\n");
  return 1;
}

int prepareDO() {
  if (displayFile.empty()) {
    closeStream(dataOut);
    dataOut = stdout;
    return 1;
  }
  if (!openStream(dataOut, displayFile, "w")) return 0;
  std::printf("display file is ok\n");
  return 1;
}

int prepareMO() {
  if (modesFile.empty()) return 1;
  if (!openStream(modesOut, modesFile, "w")) return 0;
  std::printf("modes file is ok\n");
  return 1;
}

int tirva_getInputs(const char*, long n, double* values) {
  return readValues(dataIn, "input", inputFile, "inputs: ", n, values);
}

int tirva_getMeasures(const char*, long n, double* values) {
  return readValues(measIn, "measure", measureFile, "measures: ", n, values);
}

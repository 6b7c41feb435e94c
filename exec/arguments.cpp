// The data-file arguments of an application executable. Which arguments it
// takes depends on the model: a discrete-only model takes a scenario file;
// a model with a continuous part takes an input file when it has inputs, a
// measure file when it has measures and a display file when it has
// displays, in that order, then an optional hybrid scenario file. Both may
// end with a mode file, which the application writes in disp/ beside its
// display files. Names are kept whole, with their directory prefix; a data
// file is named inside its folder, so a word that holds '/' or ".." is
// refused before anything is opened. Words after the mode file are
// reported and left.
#include <cstdio>

#include "vk_exec.h"

std::string vkProgramName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int vkTakeArgs(int argc, char** argv, const vkModelShape& model, std::vector<std::string>& taken) {
  inputFile.clear();
  measureFile.clear();
  displayFile.clear();
  scenarFile.clear();
  modesFile.clear();
  int next = 1;
  // The next argument, or null after the message naming what was expected
  // or why the word is refused.
  auto required = [&](const char* what, const char* kind, const char* folder) -> const char* {
    if (next >= argc) {
      std::fprintf(stderr, "Not enough parameters (expecting %s) !\n", what);
      return nullptr;
    }
    if (!vkDataFileWord(stderr, kind, folder, argv[next])) return nullptr;
    taken.push_back(argv[next]);
    return argv[next++];
  };

  if (model.discrete) {
    const char* scenario = required("scenario file", "Scenario", "inp/");
    if (scenario == nullptr) return 1;
    std::fprintf(stderr, "scenario file: %s\n", scenario);
    inputFile = std::string("inp/") + scenario;
    std::printf("inputFile: %s\n", inputFile.c_str());
  } else {
    std::fprintf(stderr, "inputs: %ld\n", model.nin);
    if (model.nin > 0) {
      const char* arg = required("input file", "Input", "inp/");
      if (arg == nullptr) return 1;
      inputFile = std::string("inp/") + arg;
    }
    if (model.nmes > 0) {
      const char* arg = required("measure file", "Measure", "obs/");
      if (arg == nullptr) return 1;
      measureFile = std::string("obs/") + arg;
      std::printf("%s\n", arg);
    }
    if (model.ndisp > 0) {
      const char* arg = required("display file", "Display", "disp/");
      if (arg == nullptr) return 1;
      displayFile = std::string("disp/") + arg;
      std::printf("%s\n", arg);
    }
    if (next < argc) {
      if (!vkDataFileWord(stderr, "Scenario", "inp/", argv[next])) return 1;
      taken.push_back(argv[next]);
      scenarFile = std::string("inp/") + argv[next++];
      std::fprintf(stderr, "scenario file: %s\n", scenarFile.c_str());
    }
  }
  if (next < argc) {
    if (!vkDataFileWord(stderr, "Mode", "disp/", argv[next])) return 1;
    taken.push_back(argv[next]);
    modesFile = std::string("disp/") + argv[next++];
    std::printf("mode file: %s\n", modesFile.c_str());
  } else {
    std::printf("no mode files\n");
  }
  for (; next < argc; ++next) std::fprintf(stderr, "Unexpected parameter %s\n", argv[next]);
  return 0;
}

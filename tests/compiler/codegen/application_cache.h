// The cache of built applications that the whole-program tests of one CTest
// run share: a build script's outputs kept under a key of everything its
// commands read from the application's directory, so that an application
// built from identical files is linked once a run and copied thereafter;
// likewise the compile of a test model, kept with the files it wrote.
#pragma once

#include <string>
#include <vector>

#include "run_program.h"

// A build of the application in the current directory, under the cache
// directory `cache`. While it lives, no other test builds the same key.
class CachedBuild {
 public:
  // `commands` are the build script's commands as they will run (program
  // words included), each writing the file after its "-o".
  CachedBuild(const std::string& cache, const std::vector<std::vector<std::string>>& commands);
  ~CachedBuild();
  CachedBuild(const CachedBuild&) = delete;
  CachedBuild& operator=(const CachedBuild&) = delete;

  // Copies the outputs of an earlier build of the same key into place;
  // false when there is none yet.
  bool restore() const;
  // Keeps the outputs that the commands just wrote.
  void store() const;

 private:
  std::string entry_;                 // the key's directory in the cache
  std::vector<std::string> outputs_;  // the files the commands write
  int lock_ = -1;
};

// The compile of a test model in the current directory by one installation,
// under the cache directory `cache`: the key covers the installation's path
// and option file, tirva's arguments and every model file read. While it
// lives, no other test compiles the same key.
class CachedCompile {
 public:
  CachedCompile(const std::string& cache, const std::string& installation, const std::vector<std::string>& args,
                const std::vector<std::string>& modelFiles);
  ~CachedCompile();
  CachedCompile(const CachedCompile&) = delete;
  CachedCompile& operator=(const CachedCompile&) = delete;

  // Puts back the files and the run of an earlier compile of the same key;
  // false when there is none yet.
  bool restore(ProgramRun& run) const;
  // Keeps the run and every file of the directory that it wrote or changed
  // since the snapshot taken at construction.
  void store(const ProgramRun& run) const;

 private:
  std::string entry_;
  std::vector<std::pair<std::string, long long>> before_;  // files and their times before the compile
  int lock_ = -1;
};

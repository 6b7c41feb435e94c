// The cache of built applications that the whole-program tests of one CTest
// run share: a build script's outputs kept under a key of everything its
// commands read from the application's directory, so that an application
// built from identical files is linked once a run and copied thereafter.
#pragma once

#include <string>
#include <vector>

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

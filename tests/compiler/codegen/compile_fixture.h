// The fixture of the compiler's whole-program tests: the installation laid
// out by `cmake --install`, the example's model files copied into the
// test's directory, and the steps that turn model files into a running
// application (compile through tirva, then the build script's lines).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

class CompileCommand : public testing::Test {
 protected:
  // The installed option file holds the options the example is generated
  // with: the conformance test compiles with it as it is.
  void SetUp() override;
  // tirva on therm.mdl with the given standard input.
  ProgramRun tirva(const std::string& input);
  // An installation of links to the shared one with an option file of its
  // own; its path.
  std::string installationWithOptions(const std::string& options);
  // Copies an application's model files (the .mdl file first) from `from`
  // and compiles it with the installation `dir`; words go before the .mdl
  // file on tirva's command line.
  static ProgramRun compileModel(const std::string& dir, const std::string& from,
                                 const std::vector<std::string>& files,
                                 const std::vector<std::string>& words = {});
  // Runs the start-up unit's compilation (with the script's flags) and the
  // link of a build script (with the sanitizer flags of this build's
  // runtime libraries). Given `from`, only the lines holding it run, with
  // it replaced by `to`.
  static void buildFromScript(const std::string& file, const std::string& from = "",
                              const std::string& to = "");
  // Compiles the model of the test models' folder `folder` (files, the
  // .mdl file first) with the installation as it is and builds its
  // application bin/<name>_xe in the test's directory, beside the data
  // directories it reads and writes (inp, obs, disp).
  void buildModel(const std::string& folder, const std::vector<std::string>& files,
                  const std::vector<std::string>& words = {});
  // Writes the model files the test made (name.mdl among them, each a
  // name and its text) into the test's directory, compiles name.mdl with
  // the installation and builds bin/<name>_xe beside its data directories.
  void buildWrittenModel(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& files);
  // The installed tirva of the installation dir, with args and input.
  static ProgramRun tirvaOn(const std::string& dir, const std::vector<std::string>& args, const std::string& input);
  // The diagnostics of the generated sources of appli in the test's
  // directory (its start-up unit and every class) compiled at -O2 with
  // -Wall -Wextra against the installation dir; empty when there are none.
  static std::string generatedWarnings(const std::string& dir, const std::string& appli);
  std::string tirvadir_;
};

// The host type of this build's installation.
extern const std::string HOST;

// Back to the test's directory when a build in a subdirectory ends, even
// on a failed assertion.
struct InDirectory {
  std::filesystem::path back = std::filesystem::current_path();
  explicit InDirectory(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
  ~InDirectory() { std::filesystem::current_path(back); }
};

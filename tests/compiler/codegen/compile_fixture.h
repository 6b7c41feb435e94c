// The fixture of the compiler's whole-program tests: the installation laid
// out by `cmake --install`, the example's model files copied into the
// test's directory, and the steps that turn model files into a running
// application (compile through tirva, then the build script's lines).
#pragma once

#include <gtest/gtest.h>

#include <string>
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
  // Runs the start-up unit's compilation and the link of a build script,
  // with the flags of this build's runtime libraries. Given `from`, only the
  // lines holding it run, with it replaced by `to`.
  static void buildFromScript(const std::string& file, const std::string& from = "",
                              const std::string& to = "");
  // Compiles the model of the test models' folder `folder` (files, the
  // .mdl file first) with the installation as it is and builds its
  // application bin/<name>_xe in the test's directory, beside the data
  // directories it reads and writes (inp, obs, disp).
  void buildModel(const std::string& folder, const std::vector<std::string>& files,
                  const std::vector<std::string>& words = {});
  std::string tirvadir_;
};

// The host type of this build's installation.
extern const std::string HOST;

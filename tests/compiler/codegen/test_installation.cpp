// One installation per test program, with its option file as installed.
#include "test_installation.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

struct Installation {
  std::string prefix;
  ~Installation() {
    std::error_code ec;
    if (!prefix.empty()) fs::remove_all(prefix, ec);
  }
} installed;

}  // namespace

std::string testInstallation(const std::string& name) {
  std::string& prefix = installed.prefix;
  if (prefix.empty()) {
    std::string p = fs::temp_directory_path().string() + "/tirva-" + name + "-" + std::to_string(getpid());
    ProgramRun r = runProgram(TIRVA_CMAKE, {"--install", TIRVA_BUILD_DIR, "--prefix", p}, "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    prefix = p;
  }
  return prefix;
}

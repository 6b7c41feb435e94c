// One installation per CTest run, shared by every test, or one per test
// program run by hand; its option file is as installed, and no test
// writes into it.
#include "test_installation.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

struct Installation {
  std::string prefix;  // an installation of this program's own, removed at exit
  ~Installation() {
    std::error_code ec;
    if (!prefix.empty()) fs::remove_all(prefix, ec);
  }
} installed;

std::string sharedDirectory() {
  const char* shared = std::getenv("TIRVA_TEST_SHARED");
  return shared != nullptr ? shared : "";
}

}  // namespace

std::string testInstallation(const std::string& name) {
  const std::string shared = sharedDirectory();
  if (!shared.empty()) {
    const std::string p = shared + "/installation";
    EXPECT_TRUE(fs::is_directory(p)) << "the run's installation " << p
                                     << " is missing: the test tirva_test_installation lays it out";
    // The run's compiler of classes goes first on the path of every program
    // the test starts; a test's own compiler, given before the path, still
    // comes first.
    const std::string cxx = shared + "/cxx";
    const char* path = std::getenv("PATH");
    const std::string now = path != nullptr ? path : "";
    if (fs::exists(cxx + "/c++") && now.rfind(cxx + ":", 0) != 0) setenv("PATH", (cxx + ":" + now).c_str(), 1);
    return p;
  }
  std::string& prefix = installed.prefix;
  if (prefix.empty()) {
    std::string p = fs::temp_directory_path().string() + "/tirva-" + name + "-" + std::to_string(getpid());
    ProgramRun r = runProgram(TIRVA_CMAKE, {"--install", TIRVA_BUILD_DIR, "--prefix", p}, "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    prefix = p;
  }
  return prefix;
}

std::string sharedApplicationCache() {
  const std::string shared = sharedDirectory();
  return shared.empty() ? "" : shared + "/apps";
}

// Linked into every test executable: sanitizer defaults, and a fresh empty
// working directory for every test case, so that tests which write files
// (bench files, option files, traces) never see each other's files, even
// when CTest runs them in parallel. With TIRVA_TEST_KEEP set, the
// directories stay, each named on the standard error, for a look at what
// a test's runs wrote.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// Model objects live until the program ends by design, so leak reports at
// exit would only list them.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

class FreshDirectory : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    char buf[4096];
    if (getcwd(buf, sizeof buf) == nullptr) std::abort();
    home_ = buf;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tirva-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
      std::perror("test working directory");
      std::abort();
    }
    dir_ = pattern;
  }
  void OnTestEnd(const testing::TestInfo&) override {
    if (chdir(home_.c_str()) != 0) std::abort();
    const char* keep = std::getenv("TIRVA_TEST_KEEP");
    if (keep != nullptr && *keep != '\0') {
      std::fprintf(stderr, "test directory kept: %s\n", dir_.c_str());
      return;
    }
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
  }
  std::string home_, dir_;
};

const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshDirectory);
  return true;
}();

}  // namespace

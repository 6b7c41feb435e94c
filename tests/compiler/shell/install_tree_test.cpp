// The installation directory that `cmake --install` lays out, installed
// into the test's own directory: the files the compiler reads, its program,
// and every library, header directory and object that the build lines of a
// generated application name. The example's generated code is compiled and
// linked against the tree alone, as the compiler's build lines do it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string HOST = TIRVA_HOST_TYPE;

class InstallTree : public testing::Test {
 protected:
  void SetUp() override {
    prefix_ = fs::current_path().string() + "/tirvadir";
    ProgramRun r = runProgram(TIRVA_CMAKE, {"--install", TIRVA_BUILD_DIR, "--prefix", prefix_}, "");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  std::string prefix_;
};

TEST_F(InstallTree, HoldsTheCompilerTheLibrariesTheHeadersAndTheObjects) {
  EXPECT_FALSE(HOST.empty());
  EXPECT_EQ(HOST.find_first_of(" /\n"), std::string::npos) << HOST;
  EXPECT_EQ(readFile(prefix_ + "/config.txt"), HOST + "\n");
  EXPECT_EQ(readFile(prefix_ + "/tirva.art"), readFile(TIRVA_LOGO));
  EXPECT_EQ(access((prefix_ + "/bin/" + HOST + "/tirva").c_str(), X_OK), 0);

  for (const char* lib : {"tirvaexec", "vkrunt", "tirvasysrt", "itmsrt", "tirvabehrt", "tirva"}) {
    fs::path a = prefix_ + "/lib/" + HOST + "/lib" + lib + ".a";
    EXPECT_TRUE(fs::is_regular_file(a)) << a;
    EXPECT_EQ(readFile(a.string()).compare(0, 8, "!<arch>\n"), 0) << a;
  }
  for (const char* obj : {"nelder.o", "optim.o"}) {
    fs::path o = prefix_ + "/nelder/" + obj;
    EXPECT_TRUE(fs::is_regular_file(o)) << o;
    EXPECT_EQ(readFile(o.string()).compare(0, 4, "\x7f" "ELF"), 0) << o;
  }
  for (const char* dir : {"include", "behav", "itms", "system"})
    EXPECT_TRUE(fs::is_directory(prefix_ + "/" + dir)) << dir;

  // Every runtime header, unchanged.
  int headers = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(TIRVA_INCLUDE_DIR)) {
    if (e.path().extension() != ".h") continue;
    ++headers;
    std::string installed = prefix_ + "/include/" + e.path().filename().string();
    EXPECT_EQ(readFile(installed), readFile(e.path().string())) << installed;
  }
  EXPECT_GT(headers, 0);
}

TEST_F(InstallTree, InstalledCompilerStartsFromTheTree) {
  setenv("TIRVADIR", prefix_.c_str(), 1);
  ProgramRun r = runProgram(prefix_ + "/bin/" + HOST + "/tirva", {}, "quit\n");
  unsetenv("TIRVADIR");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(HOST + "\n" + prefix_ + "/tirva.art\n" + readFile(TIRVA_LOGO), 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("Leaving Tirva.\n"), std::string::npos);
}

// Runs one build line; the test fails with its output when it fails.
void build(const std::string& program, std::vector<std::string> args) {
  ProgramRun r = runProgram(program, args, "");
  ASSERT_EQ(r.status, 0) << program << "\n" << r.out << r.err;
}

TEST_F(InstallTree, ExampleApplicationBuildsAgainstTheTreeAlone) {
  fs::copy(std::string(THERM_EXAMPLE_DIR) + "/C", "C");
  fs::copy(std::string(THERM_EXAMPLE_DIR) + "/runtime", "runtime");
  fs::create_directory("bin");
  const std::string cxx = TIRVA_CXX;
  const std::string inc = "-I" + prefix_ + "/include";
  const std::string sys = "-I" + prefix_ + "/system";
  const std::string itms = "-I" + prefix_ + "/itms";
  const std::string beh = "-I" + prefix_ + "/behav";

  // The component classes and their library, as compile writes them.
  for (const char* type : {"room", "therm"})
    build(cxx, {"-Wno-deprecated", inc, beh, "-c", std::string("C/") + type + ".cpp", "-o",
                std::string(type) + ".o"});
  build(TIRVA_AR, {"cr", "libtherm.a", "room.o", "therm.o"});
  // The start-up unit and the link, as execute runs them.
  build(cxx, {"-Wno-deprecated", inc, sys, itms, beh, "-c", "runtime/therm_rt.cpp", "-o",
              "runtime/therm_rt.o"});
  std::vector<std::string> link = {
      "-g", "-Wno-deprecated", inc, sys, itms, beh, "-L" + prefix_ + "/lib/" + HOST, "-L.",
      "-o", "bin/therm_xe", "runtime/therm_rt.o", "-ltherm", "-ltirvaexec",
      prefix_ + "/nelder/nelder.o", prefix_ + "/nelder/optim.o", "-lvkrunt", "-ltirvasysrt",
      "-litmsrt", "-ltirvabehrt", "-ltirva", "-lreadline", "-ltermcap"};
  // Libraries built with the sanitizers need their run-time on the link.
  const std::string sanitize = TIRVA_LINK_FLAGS;
  if (!sanitize.empty()) link.insert(link.begin(), sanitize);
  build(cxx, link);

  ProgramRun r = runProgram("bin/therm_xe", {"m.dat", "d.dat"}, "quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("appliName: therm\nmodel successfully loaded.\n", 0), 0u) << r.out;
}

}  // namespace

// The compile command of the real program, from an installation laid out by
// `cmake --install`: the example loaded and compiled in a copy of its
// directory reproduces the committed generated files byte for byte, builds
// its component library and build script; and compile's refusals.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string HOST = TIRVA_HOST_TYPE;
const std::string EXAMPLE = THERM_EXAMPLE_DIR;

// One installation for the whole program, laid out on first use (it is
// slow) and removed when the program ends.
struct Installation {
  std::string prefix;
  ~Installation() {
    std::error_code ec;
    if (!prefix.empty()) fs::remove_all(prefix, ec);
  }
} installed;

std::string installation() {
  std::string& prefix = installed.prefix;
  if (prefix.empty()) {
    std::string p = fs::temp_directory_path().string() + "/tirva-codegen-" + std::to_string(getpid());
    ProgramRun r = runProgram(TIRVA_CMAKE, {"--install", TIRVA_BUILD_DIR, "--prefix", p}, "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The options the example was generated with.
    writeFile(p + "/.qorconf", "continuous_window 300\nevlps_opti 1\n");
    prefix = p;
  }
  return prefix;
}

class CompileCommand : public testing::Test {
 protected:
  void SetUp() override {
    tirvadir_ = installation();
    for (const char* f : {"therm.mdl", "room.def", "therm.def"})
      fs::copy_file(EXAMPLE + "/" + f, f, fs::copy_options::overwrite_existing);
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig"}) fs::create_directory(d);
  }
  ProgramRun tirva(const std::string& input) {
    setenv("TIRVADIR", tirvadir_.c_str(), 1);
    ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {"therm.mdl"}, input);
    unsetenv("TIRVADIR");
    return r;
  }
  std::string tirvadir_;
};

TEST_F(CompileCommand, ExampleReproducesTheCommittedFilesAndBuildsItsLibrary) {
  ProgramRun r = tirva("compile\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Missing time step parameter: 1 assumed.\n"), std::string::npos);
  EXPECT_NE(r.out.find("Application \"therm\" compiled.\n"), std::string::npos) << r.out;
  for (const char* f : {"C/therm.h", "C/therm.cpp", "C/room.h", "C/room.cpp", "runtime/therm_rt.cpp",
                        "runtime/therm_rt.h"})
    EXPECT_TRUE(readFile(f) == readFile(EXAMPLE + "/" + f)) << f << " differs from the committed file";
  const std::string inc = tirvadir_ + "/include", beh = tirvadir_ + "/behav";
  EXPECT_NE(r.out.find("c++ -Wno-deprecated -I" + inc + " -I" + beh + " -c C/therm.cpp\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("ar cr libtherm.a therm.o room.o\n            components library completed.\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists("libtherm.a"));
  EXPECT_FALSE(fs::exists("therm.o"));
  EXPECT_FALSE(fs::exists("room.o"));
  std::string script = readFile("therm.build");
  EXPECT_EQ(script.rfind("#!/bin/csh\nc++ -Wno-deprecated -I" + inc, 0), 0u) << script;
  EXPECT_NE(script.find(" -o bin/therm_xe runtime/therm_rt.o  -ltherm -ltirvaexec " + tirvadir_ +
                        "/nelder/nelder.o " + tirvadir_ + "/nelder/optim.o -lvkrunt"),
            std::string::npos)
      << script;
  struct stat st;
  ASSERT_EQ(stat("therm.build", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0744u);
}

// An object of the user's that compile did not build stays.
TEST_F(CompileCommand, RemovesOnlyTheObjectsItBuilt) {
  writeFile("mine.o", "kept");
  ProgramRun r = tirva("compile\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(readFile("mine.o"), "kept");
}

TEST_F(CompileCommand, TimeStepWords) {
  struct Case {
    std::string input;
    std::string message;
    std::string ts;  // the record's time step, "" when nothing is generated
  } cases[] = {
      {"compile .5\n", "Time step parameter should be a number ! 1 assumed.\n", "therm_rt->ts = 1;"},
      {"compile 0.5\n", "", "therm_rt->ts = 0.5;"},
      {"compile 0\n", "Time step parameter should be positive !\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    fs::remove_all("runtime");
    fs::create_directory("runtime");
    ProgramRun r = tirva(c.input + "quit\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    if (!c.message.empty()) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    std::string rt = readFile("runtime/therm_rt.cpp");
    if (c.ts.empty()) {  // refused: no tail written
      EXPECT_EQ(rt.find("therm_rt->ts"), std::string::npos);
      EXPECT_EQ(r.out.find("compiled."), std::string::npos);
    } else {
      EXPECT_NE(rt.find(c.ts), std::string::npos);
    }
  }
}

TEST_F(CompileCommand, SecondCompileOfOneLoadIsRefused) {
  ProgramRun r = tirva("compile\ncompile\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Application \"therm\" already compiled: reload first.\n"), std::string::npos)
      << r.out;
  // One tail only.
  std::string rt = readFile("runtime/therm_rt.cpp");
  EXPECT_EQ(rt.find("string model_name"), rt.rfind("string model_name"));
}

TEST_F(CompileCommand, ClassFileThatCannotBeCreatedFailsTheCompile) {
  fs::remove_all("C");
  ProgramRun r = tirva("compile\nquit\n");
  EXPECT_NE(r.out.find("[Error]:Can't create component header file: C/therm.h."), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Unable to compile \"therm.mdl\"\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists("libtherm.a"));
}

TEST_F(CompileCommand, FailedClassBuildLeavesTheApplicationUncompiled) {
  // A compiler that fails: a "c++" first on the path that exits 1.
  fs::create_directory("fakebin");
  writeFile("fakebin/c++", "#!/bin/sh\nexit 1\n");
  chmod("fakebin/c++", 0755);
  setenv("TIRVADIR", tirvadir_.c_str(), 1);
  std::string path = fs::current_path().string() + "/fakebin";
  ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {"therm.mdl"}, "compile\nquit\n", path);
  unsetenv("TIRVADIR");
  EXPECT_NE(r.out.find("... component therm compilation failed.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Unable to compile \"therm.mdl\"\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists("libtherm.a"));
}

// -disc: the discrete part only, and the discrete-only tail.
TEST_F(CompileCommand, DiscreteModeGeneratesTheDiscretePartAndItsTail) {
  setenv("TIRVADIR", tirvadir_.c_str(), 1);
  ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {"-disc", "therm.mdl"},
                            "compile\nquit\n");
  unsetenv("TIRVADIR");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Application \"therm\" compiled.\n"), std::string::npos) << r.out;
  std::string rt = readFile("runtime/therm_rt.cpp");
  const std::string tail =
      "R1->imported_comps->push_back (T1);\n\ttherm_rt = NULL;\ntirva_rt = therm_rt;\n}\n"
      "long guards_int = 1;\n\tint Trajectory::twd = 5;\n\tlong h_pi = 0;\n\t\n"
      "bool env_opti = 1;\nstring model_name = \"therm\";\n\t";
  ASSERT_GE(rt.size(), tail.size());
  EXPECT_EQ(rt.substr(rt.size() - tail.size()), tail);
  EXPECT_EQ(rt.find("dico"), std::string::npos);
  std::string h = readFile("runtime/therm_rt.h");
  EXPECT_EQ(h.substr(h.size() - 36), "runtime therm_rt;\nruntime tirva_rt;\n");
  for (const char* f : {"C/therm.cpp", "C/room.cpp"}) {
    std::string body = readFile(f);
    EXPECT_EQ(body.find("objet"), std::string::npos) << f;
    EXPECT_EQ(body.find("mkCond"), std::string::npos) << f;
    EXPECT_NE(body.find("new Transition("), std::string::npos) << f;
  }
}

TEST_F(CompileCommand, NothingLoaded) {
  setenv("TIRVADIR", tirvadir_.c_str(), 1);
  ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {}, "compile\nquit\n");
  unsetenv("TIRVADIR");
  EXPECT_NE(r.out.find("Please load application first !\n"), std::string::npos) << r.out;
}

}  // namespace

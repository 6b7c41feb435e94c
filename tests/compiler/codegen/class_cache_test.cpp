// The compiler that a CTest run's whole-program tests find first on their
// path: a compile of the same arguments, source and generated headers is
// copied from the run's cache, and what a compiler must be asked again
// reaches it.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// A compiler that notes each call in `calls`, prints the file `say` on its
// standard error, fails while the file `fail` exists, and writes the source
// as the object (a.o for C/a.cpp when none is named); given no source, it
// prints a macro.
const char* const kCompiler =
    "#!/bin/sh\necho called >> calls\n[ -f say ] && cat say >&2\n[ -f fail ] && exit 1\n"
    "src= obj= prev=\nfor a; do case $prev in -c) src=$a;; -o) obj=$a;; esac; prev=$a; done\n"
    "if [ -z \"$src\" ]; then echo '#define unix 1'; exit 0; fi\n"
    "[ -n \"$obj\" ] || obj=$(basename \"$src\" .cpp).o\ncp \"$src\" \"$obj\"\n";

int calls() {
  const std::string text = readFile("calls");
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

TEST(ClassCache, EachClassIsCompiledOnceAndAnythingElseReachesTheCompiler) {
  writeFile("compiler", kCompiler);
  chmod("compiler", 0755);
  std::string script = readFile(std::string(MODELS_DIR) + "/class_cache.sh.in");
  const std::string::size_type at = script.find("@CXX@");
  ASSERT_NE(at, std::string::npos);
  script.replace(at, 5, (fs::current_path() / "compiler").string());
  fs::create_directories("cxx/objects");
  writeFile("cxx/c++", script);
  chmod("cxx/c++", 0755);
  fs::create_directories("C");
  writeFile("C/a.cpp", "#include \"a.h\"\nint a() { return A; }\n");
  writeFile("C/a.h", "#define A 1\n");
  const std::vector<std::string> compile = {"-Wno-deprecated", "-c", "C/a.cpp", "-o", "a.o"};

  const struct {
    const char* what;
    const char* header;  // C/a.h before the call
    const char* say;     // what the compiler prints; null: nothing
    bool fail;
    std::vector<std::string> args;
    int status, calls;  // the call's status and the compiler's calls so far
    const char* err;
  } steps[] = {
      {"a first compile", "#define A 1\n", nullptr, false, compile, 0, 1, ""},
      {"the same compile, copied", "#define A 1\n", nullptr, false, compile, 0, 1, ""},
      {"another generated header", "#define A 2\n", nullptr, false, compile, 0, 2, ""},
      {"other arguments", "#define A 2\n", nullptr, false, {"-O2", "-c", "C/a.cpp", "-o", "a.o"}, 0, 3, ""},
      {"a compile that warns", "#define A 3\n", "a.cpp: warning\n", false, compile, 0, 4, "a.cpp: warning\n"},
      {"is not kept: it warns again", "#define A 3\n", "a.cpp: warning\n", false, compile, 0, 5, "a.cpp: warning\n"},
      {"a failed compile", "#define A 4\n", "a.cpp: error\n", true, compile, 1, 6, "a.cpp: error\n"},
      {"is not kept: it fails again", "#define A 4\n", "a.cpp: error\n", true, compile, 1, 7, "a.cpp: error\n"},
      {"no compile of a source", "#define A 4\n", nullptr, false, {"-dM", "-E", "-x", "c++", "/dev/null"}, 0, 8,
       ""},
      {"the first compile's header again", "#define A 1\n", nullptr, false, compile, 0, 8, ""},
      {"no object named: a.o here", "#define A 1\n", nullptr, false, {"-Wno-deprecated", "-c", "C/a.cpp"}, 0, 9, ""},
      {"copied to a.o", "#define A 1\n", nullptr, false, {"-Wno-deprecated", "-c", "C/a.cpp"}, 0, 9, ""},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    writeFile("C/a.h", s.header);
    if (s.say != nullptr) writeFile("say", s.say);
    else fs::remove("say");
    if (s.fail) writeFile("fail", "");
    else fs::remove("fail");
    fs::remove("a.o");
    const ProgramRun r = runProgram("cxx/c++", s.args, "");
    EXPECT_EQ(r.status, s.status) << r.err;
    EXPECT_EQ(calls(), s.calls);
    EXPECT_EQ(r.err, s.err);
    if (s.status == 0 && s.args[0] == "-Wno-deprecated") {
      EXPECT_EQ(readFile("a.o"), readFile("C/a.cpp"));
    }
    if (s.args[0] == "-dM") {
      EXPECT_EQ(r.out, "#define unix 1\n");
    }
  }
  EXPECT_FALSE(fs::is_empty("cxx/objects"));
  for (const auto& e : fs::directory_iterator("cxx/objects"))
    EXPECT_EQ(e.path().extension(), ".o") << "a file left in the cache: " << e.path();
}

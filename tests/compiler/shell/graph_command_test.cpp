// The graph command and the print keys of a compiled model, on the loaded
// example. The compile command is not in this compiler yet: the test runs
// the causal-graph step of compile itself and sets the compiled flag, then
// drives the commands. Each run is a child process, since load runs once
// per program and a fatal model error ends it.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "qor_conf.h"
#include "shell_state.h"
#include "tirva_shell.h"
#include "vk_cgraph.h"
#include "vk_objet.h"
#include "vk_variable.h"

namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

struct ChildOutput {
  int status;
  std::string out;
  std::string err;
};

// In a child: loads the example, compiles its causal graph with the time
// step 1, then runs each command line with PATH set to path.
ChildOutput loadCompileAndRun(const std::string& path, const std::vector<std::string>& lines) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen("child.out", "w", stdout) == nullptr) _exit(99);
    if (std::freopen("child.err", "w", stderr) == nullptr) _exit(99);
    objInit();
    config_init();
    char load[] = "therm.mdl";
    if (vkLoad(load) != 0) _exit(98);
    if (compileCausalGraph(dictionary, 1.0) != 1) _exit(97);
    compiled = 1;
    setenv("PATH", path.c_str(), 1);
    std::printf("--\n");
    for (const std::string& l : lines) {
      std::string rest = l.substr(l.find(' ') + 1);
      std::vector<char> buf(rest.begin(), rest.end());
      buf.push_back('\0');
      (l.rfind("graph", 0) == 0 ? vkGraph : vkPrint)(buf.data());
    }
    std::fflush(nullptr);
    _exit(0);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  std::string out = slurp("child.out");
  // Only what the commands printed.
  std::size_t mark = out.find("--\n");
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1,
          mark == std::string::npos ? out : out.substr(mark + 3), slurp("child.err")};
}

class CompiledExample : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"therm.mdl", "room.def", "therm.def"})
      put(f, slurp(std::string(THERM_EXAMPLE_DIR) + "/" + f));
    for (const char* d : {"tmp", "bin", "runtime", "fig", "fakebin", "empty"}) mkdir(d, 0755);
    char buf[4096];
    cwd_ = getcwd(buf, sizeof buf);
  }
  std::string cwd_;
};

const std::string DOT_HEAD =
    "digraph therm {\n\trankdir=LR;\n\tsize=\"8,5\";\n\tnode [shape = plaintext];\n\t";

TEST_F(CompiledExample, PrintKeysOfTheCompiledModel) {
  ChildOutput r = loadCompileAndRun(cwd_ + "/empty", {"print upd", "print gra", "print toms"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("Updating sequence:\n Temporal listvesk: R1.x:0;\n"
                        " Untemporal listvesk: R1.xdq:1, R1.xd:2;\nCausal graph:\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("  R1.xd:\n    causes (static): R1.xdq; R1.xdq; R1.un; \n"
                       "    effects: R1.x; \n    depth: 2;\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Boolean propositions:\n"), std::string::npos);
}

TEST_F(CompiledExample, GraphWritesTheDotFileAndRunsDot) {
  // A stand-in for dot that records its arguments and makes the output.
  put("fakebin/dot", "#!/bin/sh\necho \"$@\" > dot.args\n: > \"$4\"\n");
  chmod("fakebin/dot", 0755);
  ChildOutput r = loadCompileAndRun(cwd_ + "/fakebin", {"graph cg"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string dot = slurp("fig/therm.dot");
  EXPECT_EQ(dot.rfind(DOT_HEAD, 0), 0u) << dot;
  EXPECT_NE(dot.find("R1_xdq -> R1_xd [label = \"R1.i4\",color=orange ];\n"), std::string::npos)
      << dot;
  EXPECT_NE(dot.find("R1_xd -> R1_x [label = \"R1.i2\",color=violetred ];\n"), std::string::npos);
  EXPECT_EQ(dot.substr(dot.size() - 1), "}");
  EXPECT_EQ(slurp("dot.args"), "-Tps fig/therm.dot -o fig/therm.ps\n");
  struct stat st;
  EXPECT_EQ(stat("fig/therm.ps", &st), 0);
  // The viewer is not installed in the stand-in PATH: said so.
  EXPECT_EQ(r.err.substr(r.err.find("Can't run gv")),
            "Can't run gv: No such file or directory\nFail to view ps file.\n");
}

TEST_F(CompiledExample, GraphWithoutDotReportsItAndKeepsTheDotFile) {
  ChildOutput r = loadCompileAndRun(cwd_ + "/empty", {"graph cg"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.substr(r.err.find("Can't run dot")),
            "Can't run dot: No such file or directory\nFail to convert dot file to ps.\n");
  EXPECT_EQ(slurp("fig/therm.dot").rfind(DOT_HEAD, 0), 0u);

  // A dot that fails is a failure too.
  put("fakebin/dot", "#!/bin/sh\nexit 3\n");
  chmod("fakebin/dot", 0755);
  r = loadCompileAndRun(cwd_ + "/fakebin", {"graph cg"});
  EXPECT_EQ(r.err.substr(r.err.find("dot exited")),
            "dot exited with status 3\nFail to convert dot file to ps.\n");
}

}  // namespace

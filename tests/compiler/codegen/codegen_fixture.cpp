// The compile steps that come before code generation, run on the model the
// test has declared and bound, then the generator over every component.
#include "codegen_fixture.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "DataManager.h"
#include "capture.h"
#include "comp_relations.h"
#include "gen_state.h"
#include "itms.h"
#include "mdl_parser.h"
#include "merge_lists.h"
#include "qor_conf.h"
#include "runtime_head.h"
#include "tirva_shell.h"
#include "vk_cgraph.h"
#include "vk_influences.h"

// Drives the generator in-process on globals: SetUp clears the counters and lists that an earlier
// model left, generate fills them again from the declared components and writes the code to disk,
// and slurp and firstDifference let a test check the text. SetUp must therefore run before each
// generate, also when one test loops over several models.
void CodegenTest::SetUp() {
  DefPassTest::SetUp();
  config_init();
  numClauses = numTransitions = numStf = 0;
  influListvesk = nullptr;
  gVarListvesk = nullptr;
  globCListvesk = condCListvesk = nullptr;
  initListvesk = nullptr;
  temporalListvesk = untemporalListvesk = nullptr;
  cl_files = new std::vector<std::string>();
}

void CodegenTest::generate(double step, int window, int evlps,
                           const std::function<void()>& beforeCode) {
  // Built at the first call and shared by later ones, so the reasoner outlives SetUp.
  static itms* r = new itms();
  reasoner = r;
  conf_set("continuous_window", window);
  conf_set("evlps_opti", evlps);
  captureStdout([] { reasoner->clauseCompilation(); });
  if (beforeCode) beforeCode();
  mergeLists();
  buildGlobCOfGv(gVarListvesk);
  buildCondCOfGv(gVarListvesk);
  captureStderr([&] { ASSERT_EQ(compileCausalGraph(dictionary, step), 1); });
  mkdir("C", 0755);
  mkdir("runtime", 0755);
  timeStep = step;
  appliPath = "";
  appliName = "app";
  runTDir = "runtime";
  generated_types = new std::vector<std::string>();
  genResetCompile();
  numCond = 0;
  numInflu = 0;
  // Taken after beforeCode, which may add clauses and raise the count.
  genClauseCount = reasoner->clauseCount;
  runT = std::fopen("rt.cpp", "w");
  runH = std::fopen("rt.h", "w");
  for (auto& entry : *DataManager::active_comps) {
    Comp* c = entry.second;
    ASSERT_TRUE(qorGenerateDef(c));
    // Added only after its first component is generated, so that one writes the class and later
    // instances of the type do not.
    if (!inVector(c->type, generated_types)) generated_types->push_back(c->type);
  }
  numConditions = static_cast<long>(conditions->size());
  qorGenerateRunT();
}

// A file that cannot be opened reads as "".
std::string CodegenTest::slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string CodegenTest::firstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::istringstream g(got), w(want);
  std::string gl, wl;
  for (long line = 1;; ++line) {
    bool gm = static_cast<bool>(std::getline(g, gl));
    bool wm = static_cast<bool>(std::getline(w, wl));
    if (!gm && !wm) return "differ only in the last line end";
    // Comparing the text is not enough: for "a\n" against "a\n\n" both second lines are empty and
    // only gm and wm differ.
    if (gl != wl || gm != wm)
      return "line " + std::to_string(line) + ":\n got: [" + (gm ? gl : "<end>") + "]\nwant: [" +
             (wm ? wl : "<end>") + "]";
  }
}

// Rules of the generator that the example does not reach, on small models
// read by the definition passes: delays and history windows in time steps,
// the bound on histories, clause files, numbers that read back exactly, and
// a type with two instances.
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "StateVar.h"
#include "codegen_fixture.h"
#include "gen_state.h"
#include "comp_relations.h"
#include "itms.h"
#include "merge_lists.h"
#include "qor_conf.h"
#include "runtime_head.h"
#include "vk_cgraph.h"
#include "capture.h"
#include "child_run.h"
#include "clause_units.h"
#include "tirva_shell.h"

namespace {

long count(const std::string& text, const std::string& what) {
  long n = 0;
  for (std::string::size_type p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class GeneratorRules : public CodegenTest {
 protected:
  // One pump P1: a mode, a parameter k feeding x with the given delay
  // coefficient, x feeding y.
  void onePump(const std::string& delay, const std::string& transitions = "") {
    writeDef("pump", "", "ModeVar m(on, off, unknown);\nvariable x, y;\nparameter k = 2;\ndisplay y;",
             "i1 : k -S-> x" + delay + ";\ni2 : x -S-> y : gain = 1;", transitions);
    ASSERT_NE(declare("pump", "P1"), nullptr);
    bind("P1", {"pump1", "0", "0"});
  }
};

TEST_F(GeneratorRules, DelaysAndWindowsCountInTimeSteps) {
  struct Case {
    std::string delay;
    double step;
    int window;
    std::string expected;  // what the class body holds
  } cases[] = {
      {" : delay = 1.2", 0.5, 10, "i_i1->delinf = 3;\n\ti_i1->delsup = 3;"},
      {" : delay = 1.2", 0.5, 10, "k->histoLn = 13;"},
      {" : delay in [1, 2]", 0.5, 10, "i_i1->delinf = 2;\n\ti_i1->delsup = 4;"},
      {" : delay in [1, 2]", 0.5, 10, "k->histoLn = 14;"},
      {" : delay = 2.5", 1.0, 10, "k->histoLn = 13;"},
      {" : delay = 2.5", 1.0, 10, "objet* m_3 = (objet*) new_malloc (13*sizeof (objet));"},
      {" : delay = 2.5", 1.0, 10, "long* u_3 = (long*) new_calloc (13, sizeof (long));"},
      {"", 1.0, 10, "x->histoLn = 10;"},
      {"", 1.0, 0, "resetVarHisto (k);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay + " step " + std::to_string(c.step) + " window " + std::to_string(c.window));
    SetUp();
    onePump(c.delay);
    generate(c.step, c.window);
    std::string body = slurp("C/pump.cpp");
    EXPECT_TRUE(has(body, c.expected)) << c.expected;
  }
}

TEST_F(GeneratorRules, ZeroWindowWritesNoHistoryCells) {
  onePump("");
  generate(1.0, 0);
  std::string body = slurp("C/pump.cpp");
  EXPECT_FALSE(has(body, "m_1[0]"));
  EXPECT_FALSE(has(body, "->histoLn"));
  EXPECT_EQ(count(body, "resetVarHisto ("), 3);
}

// A negated atom condition: the atom's condition first, then the negation
// naming it as its one operand.
TEST_F(GeneratorRules, NegationComesAfterItsOperand) {
  writeDef("pump", "", "ModeVar m(on, off, unknown);\nvariable x;\nparameter k = 2;\ndisplay x;",
           "i1 : (m != \"on\") k -S-> x;", "");
  ASSERT_NE(declare("pump", "P1"), nullptr);
  bind("P1", {"pump1", "0", "0"});
  generate();
  std::string body = slurp("C/pump.cpp");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(body, m, std::regex("c_([0-9]+) = mkCond \\(\\);\n\tsetCondType \\(c_\\1, 5\\);\n\t"
                                                    "c_\\1->op1 = c_([0-9]+);\n\tc_\\1->op2 = NULL;")))
      << body;
  std::string operand = "c_" + m[2].str();
  EXPECT_LT(body.find(operand + " = mkCond ();\n\tsetCondType (" + operand + ", 6);"), body.find(m[0].str()));
  EXPECT_TRUE(has(body, "i_i1->cd = c_" + m[1].str() + ";"));
}

// The activation history outlives init(): allocated, one cell per
// statement, every cell true.
TEST_F(GeneratorRules, ActivationHistoryIsAllocated) {
  onePump("");
  generate();
  std::string body = slurp("C/pump.cpp");
  EXPECT_FALSE(has(body, "enum boolVal t_"));
  EXPECT_TRUE(has(body, "boolVal* t_1 = (boolVal*) new_malloc ("));
  EXPECT_TRUE(has(body, "i_i1->act_cond_array = t_1;"));
}

// Every number written into the generated code reads back as the double
// the compiler computed: transition probabilities, parameter values,
// domain, gain and condition bounds and the time step, over values that
// "%g" would round (0.1234567, 2/3 written with 17 digits, 123456789012) or
// that lie near the ends of the double range. Every literal of the classes
// and of the start-up is read back; each must be one of the model's values
// (or 0, 1, DBL_MAX), and each of the model's values must be found.
TEST_F(GeneratorRules, NumbersReadBackAsTheCompilersDoubles) {
  const std::vector<std::string> texts = {"0.1234567", "0.8765433",       "1e-7",
                                          "0.66666666666666663", "1e300", "2.5e-300",
                                          "123456789012",  "0.1",       "1.7976931348623157e308"};
  writeDef("pump", "",
           "ModeVar m(on, off, unknown);\nvariable x, y;\nvariable v in [2.5e-300, 123456789012];\n"
           "parameter k = 0.1234567, big = 1e300, top = 1.7976931348623157e308;\ndisplay y, v;\n"
           "CondVar c(x < 0.66666666666666663, x >= 0.66666666666666663);",
           "i1 : k -S-> x : gain = 0.8765433;\ni2 : (c = \"c0\") x -S-> y : gain in [1e-7, 0.1];\n"
           "i3 : big -S-> v : gain = 1e-7;\ni4 : top -S-> y : gain = 0.1;",
           "a : { Nominal (m = \"on\") Next (m = \"off\") 0.1234567 0.8765433; }\n"
           "b : { Fail (m = \"on\") Next (m = \"unknown\") 1e-7; }\n"
           "Idle (m = \"off\") Next (m = \"off\") 0.66666666666666663;");
  ASSERT_NE(declare("pump", "P1"), nullptr);
  bind("P1", {"pump1", "0", "0"});
  generate(std::strtod("0.1234567", nullptr));
  std::set<double> model = {0.0, 1.0, DBL_MAX, -DBL_MAX};
  for (const std::string& t : texts) model.insert(std::strtod(t.c_str(), nullptr));
  const std::string code = slurp("C/pump.cpp") + slurp("rt.cpp");
  const std::regex literals[] = {
      std::regex("new Transition\\([^,]+, [^,]+, \"[A-Za-z]+\", ([^,]+), ([^,]+), [01]\\);"),
      std::regex("range r_\\w+ = \\{\\s*([^,]+),\\s*([^,]+),\\s*[01],\\s*[01]\\};"),
      std::regex("_rt->ts = ([^;]+);"),
  };
  std::set<double> found;
  long count = 0;
  for (const std::regex& r : literals)
    for (auto it = std::sregex_iterator(code.begin(), code.end(), r); it != std::sregex_iterator(); ++it)
      for (size_t g = 1; g < it->size(); ++g) {
        const std::string text = (*it)[g].str();
        double v = 0.0;
        if (text == "DBL_MAX" || text == "-DBL_MAX") {
          v = text[0] == '-' ? -DBL_MAX : DBL_MAX;
        } else {
          char* end = nullptr;
          v = std::strtod(text.c_str(), &end);
          EXPECT_EQ(*end, '\0') << text;
        }
        EXPECT_EQ(model.count(v), 1u) << text << " reads back as no value of the model";
        found.insert(v);
        ++count;
      }
  EXPECT_GT(count, 20);
  for (const std::string& t : texts)
    EXPECT_EQ(found.count(std::strtod(t.c_str(), nullptr)), 1u) << t << " was not written";
  // The shortest text that reads back: "%g"'s own where it does.
  EXPECT_TRUE(has(code, "\"Nominal\", 0.1234567, 0.8765433, 0);"));
  EXPECT_TRUE(has(code, "\"Fail\", 1e-07, 0, 0);"));
  EXPECT_TRUE(has(code, "\"Nominal\", 0.6666666666666666, 0, 1);"));
  EXPECT_TRUE(has(code, "app_rt->ts = 0.1234567;"));
}

// The histories that a time step would make longer than 1,000,000 cells are
// refused by name before anything is written: a delay (naming the
// influence and the variable whose history it lengthens), a window (the
// delay's steps plus the continuous window) and an activation history
// (the delays between the influence and the measure). The same model at a
// coarser step fits.
TEST_F(GeneratorRules, HistoriesBeyondTheBoundAreRefusedByName) {
  struct Case {
    std::string rules;
    double step;
    std::string message;  // "" when every history fits
  } cases[] = {
      {"i1 : a -S-> b : delay = 1e10;\ni2 : b -S-> c;\ni3 : c -S-> y;", 1.0,
       "[Error]:At time step 1 the delay 1e+10 of influence P1.i1 is more than 1000000 steps: the "
       "history of P1.a cannot hold it.\n"},
      {"i1 : a -S-> b : delay = 0.999995;\ni2 : b -S-> c;\ni3 : c -S-> y;", 1e-6,
       "[Error]:At time step 1e-06 the history window of P1.a would need 1000005 cells, more than "
       "1000000.\n"},
      {"i1 : a -S-> b : delay = 0.6;\ni2 : b -S-> c : delay = 0.6;\ni3 : c -S-> y : delay = 0.6;", 1e-6,
       "[Error]:At time step 1e-06 the activation history of influence P1.i1 would need 1200001 cells, "
       "more than 1000000.\n"},
      {"i1 : a -S-> b : delay = 0.6;\ni2 : b -S-> c : delay = 0.6;\ni3 : c -S-> y : delay = 0.6;", 1e-5,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules + " at " + std::to_string(c.step));
    SetUp();
    writeDef("pump", "", "variable a, b, c, y;\nmeasure y;", c.rules + "\ninit a = 1;", "");
    ASSERT_NE(declare("pump", "P1"), nullptr);
    bind("P1", {"pump1", "0", "0"});
    conf_set("continuous_window", 10);
    mergeLists();
    buildGlobCOfGv(gVarListvesk);
    buildCondCOfGv(gVarListvesk);
    captureStderr([&] { ASSERT_EQ(compileCausalGraph(dictionary, c.step), 1); });
    timeStep = c.step;
    bool fit = true;
    std::string out = captureStdout([&] { fit = genHistoriesFit(c.step); });
    EXPECT_EQ(out, c.message);
    EXPECT_EQ(fit, c.message.empty());
  }
}

class ClauseFiles : public CodegenTest {
 protected:
  // Two pumps (4 domain clauses each); P1 gets extra clauses of its own,
  // the last of them on P2's atom when lastOnP2 is set.
  void twoPumps(long extra, bool lastOnP2 = false) {
    writeDef("pump", "", "ModeVar m(on, off, unknown);", "", "");
    ASSERT_NE(declare("pump", "P1"), nullptr);
    ASSERT_NE(declare("pump", "P2"), nullptr);
    bind("P1", {"pump1", "0", "0"});
    bind("P2", {"pump2", "0", "0"});
    generate(1.0, 10, 0, [extra, lastOnP2] {
      Comp* p1 = findComp("P1");
      Atom* a = p1->stateVariables->at(0)->getAtomLinks()->at(0);
      Atom* b = findComp("P2")->stateVariables->at(0)->getAtomLinks()->at(0);
      for (long i = 0; i < extra; ++i) {
        Clause* cl = new Clause(p1);
        cl->addAtom(lastOnP2 && i + 1 == extra ? b : a, false);
        p1->clauses->push_back(cl);
      }
      reasoner->clauseCount += static_cast<int>(extra);
    });
  }
};

TEST_F(ClauseFiles, UpToAThousandClausesStayInTheStartUp) {
  twoPumps(1000 - 8);
  EXPECT_EQ(count(slurp("rt.cpp"), "= new Clause ("), 1000);
  EXPECT_TRUE(cl_files->empty());
}

TEST_F(ClauseFiles, PastAThousandEveryComponentGetsFilesNamedApartFromTheirNumber) {
  twoPumps(2500 - 4);  // P1 holds 2500 clauses
  std::string rt = slurp("rt.cpp");
  EXPECT_EQ(count(rt, "= new Clause ("), 0);
  // The registry's order decides which instance comes first; each opens
  // its files in order and the start-up calls them in that order.
  std::vector<std::string> p1 = {"runtime/cl_P1_0", "runtime/cl_P1_1", "runtime/cl_P1_2"};
  std::vector<long> sizes = {1000, 1001, 499};
  for (size_t i = 0; i < p1.size(); ++i) {
    SCOPED_TRACE(p1[i]);
    std::string body = slurp(p1[i] + ".cpp");
    EXPECT_EQ(count(body, "= new Clause ("), sizes[i]);
    std::string fn = p1[i].substr(std::string("runtime/cl_").size());
    EXPECT_TRUE(has(body, "void init_cl_" + fn + " (Scheduler* sMM) {")) << body.substr(0, 200);
    EXPECT_EQ(body.substr(body.size() - 2), "}\n");
    EXPECT_TRUE(has(rt, "init_cl_" + fn + " (sMM);"));
    EXPECT_TRUE(has(slurp("rt.h"), "extern void init_cl_" + fn + " (Scheduler* sMM);"));
  }
  EXPECT_EQ(count(slurp("runtime/cl_P2_0.cpp"), "= new Clause ("), 4);
  EXPECT_EQ(cl_files->size(), 4u);
}

// A clause header holds the lines every clause file needs, and of the
// instances only those its own clauses name, each with its class header,
// in the order of the application's head.
TEST_F(ClauseFiles, AHeaderDeclaresOnlyTheInstancesItsClausesName) {
  const std::string pumpH = "#include \"../C/pump.h\"\n", valveH = "#include \"../C/valve.h\"\n",
                    fixed = "#include \"Scheduler.h\"\n#include \"Clause.h\"\n\n";
  cl_header = {{"pump", "", pumpH},
               {"valve", "", valveH},
               {"", "", fixed},
               {"pump", "P1", "\n\textern pump* P1;"},
               {"valve", "V1", "\n\textern valve* V1;"},
               {"pump", "P2", "\n\textern pump* P2;"}};
  twoPumps(2500 - 4, true);
  const struct {
    std::string file, head;
  } cases[] = {
      {"cl_P1_0", pumpH + fixed + "\n\textern pump* P1;"},
      {"cl_P1_2", pumpH + fixed + "\n\textern pump* P1;\n\textern pump* P2;"},
      {"cl_P2_0", pumpH + fixed + "\n\textern pump* P2;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(slurp("runtime/" + c.file + ".h"),
              c.head + "\n\textern void init_cl_" + c.file.substr(3) + " (Scheduler* sMM);\n\t");
  }
  cl_header.clear();
}

// The clause files are built in units of kClauseFilesPerUnit, each file in
// exactly one unit, in order; a unit that cannot be written is reported.
TEST_F(ClauseFiles, UnitsGroupTheClauseFilesInOrder) {
  appliPath = "";
  appliName = "app";
  mkdir("runtime", 0755);
  genClauseCount = kClausesInRuntimeFile + 1;
  const size_t n = 2 * kClauseFilesPerUnit + 1;
  for (size_t i = 0; i < n; ++i) cl_files->push_back("runtime/cl_P" + std::to_string(i) + "_0");
  ASSERT_TRUE(writeClauseUnits());
  std::vector<std::string> units = clauseUnits();
  ASSERT_EQ(units, (std::vector<std::string>{"runtime/app_cl0", "runtime/app_cl1", "runtime/app_cl2"}));
  std::string all;
  for (const std::string& u : units) all += slurp(u + ".cpp");
  std::string want;
  for (size_t i = 0; i < n; ++i) want += "#include \"cl_P" + std::to_string(i) + "_0.cpp\"\n";
  EXPECT_EQ(all, want);
  EXPECT_EQ(count(slurp("runtime/app_cl2.cpp"), "#include"), 1);
  appliPath = "nowhere/";
  std::string out = captureStdout([] { EXPECT_FALSE(writeClauseUnits()); });
  EXPECT_EQ(out, "[Error]: Can't write nowhere/runtime/app_cl0.cpp: No such file or directory\n");
  appliPath = "";
  genClauseCount = 0;
  EXPECT_TRUE(clauseUnits().empty());
}

// The clause files and their units are made anew at their names: a link
// there is replaced and the file it led to stays as it was; a FIFO is
// refused with the reason and never opened.
TEST_F(ClauseFiles, LinksAtTheirNamesAreReplacedAndAFifoRefused) {
  mkdir("runtime", 0755);
  mkdir("outside", 0755);
  const std::vector<std::string> names = {"cl_P1_0.cpp", "cl_P1_1.h", "cl_P2_0.cpp", "app_cl0.cpp"};
  for (const std::string& n : names) {
    std::ofstream("outside/" + n) << "outside " << n << "\n";
    ASSERT_EQ(symlink(("../outside/" + n).c_str(), ("runtime/" + n).c_str()), 0);
  }
  twoPumps(2500 - 4);
  ASSERT_TRUE(writeClauseUnits());
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(slurp("outside/" + n) == "outside " + n + "\n") << "the file outside changed";
    struct stat st;
    ASSERT_EQ(lstat(("runtime/" + n).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
  }
  EXPECT_EQ(count(slurp("runtime/cl_P1_0.cpp"), "= new Clause ("), 1000);
  EXPECT_EQ(slurp("runtime/app_cl0.cpp"),
            "#include \"cl_P1_0.cpp\"\n#include \"cl_P1_1.cpp\"\n#include \"cl_P1_2.cpp\"\n#include \"cl_P2_0.cpp\"\n");
  ASSERT_EQ(unlink("runtime/app_cl0.cpp"), 0);
  ASSERT_EQ(mkfifo("runtime/app_cl0.cpp", 0644), 0);
  ChildRun run = runInChild([] {
    alarm(120);  // a unit opened as a file would wait here for a reader
    bool written = true;
    std::string out = captureStdout([&] { written = writeClauseUnits(); });
    std::fputs(out.c_str(), stderr);
    std::exit(written ? 3 : 0);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "[Error]: Can't write runtime/app_cl0.cpp: a file that is not a regular one stands at that name\n");
  genClauseCount = 0;
}

// Two instances of one type: the class is written once, every instance has
// its own clauses, table entries and numbers.
TEST_F(GeneratorRules, LaterInstanceAddsNoClassText) {
  writeDef("pump", "", "ModeVar m(on, off, unknown);\nvariable u, x, y;\ninput u;\ndisplay y;",
           "i1 : (m = \"on\") u -S-> x;\ni2 : x -S-> y : gain = 1;",
           "stop : { Nominal (m = \"on\") Next (m = \"off\") 0.5; }");
  ASSERT_NE(declare("pump", "P1"), nullptr);
  ASSERT_NE(declare("pump", "P2"), nullptr);
  bind("P1", {"pump1", "0", "0"});
  bind("P2", {"pump2", "0", "0"});
  generate();
  std::string h = slurp("C/pump.h"), body = slurp("C/pump.cpp"), rt = slurp("rt.cpp");
  EXPECT_EQ(count(h, "#pragma once"), 1);
  EXPECT_EQ(count(h, "class pump: public Comp"), 1);
  EXPECT_EQ(h.substr(h.size() - 4), "\n};\n");
  EXPECT_EQ(count(body, "void pump::init() {"), 1);
  EXPECT_EQ(count(body, "new Transition("), 1);
  for (const char* inst : {"P1", "P2"}) {
    SCOPED_TRACE(inst);
    std::string p = inst;
    EXPECT_TRUE(has(rt, "new Clause (" + p + ");"));
    EXPECT_TRUE(has(rt, "= " + p + "->pump_n_1;"));
    EXPECT_TRUE(has(rt, "= " + p + "->i_i1;"));
    EXPECT_TRUE(std::regex_search(rt, std::regex("condi\\[[0-9]+\\] = " + p + "->c_[0-9]+;")));
    EXPECT_TRUE(has(rt, "input[") && has(rt, "] = " + p + "->u;"));
  }
  EXPECT_TRUE(has(rt, "app_rt->nin = 2;"));
  EXPECT_EQ(numStf, 4);
  EXPECT_EQ(numTransitions, 1);
}

}  // namespace

namespace {

// A write of generated code that fails is reported once, with the file.
TEST(GeneratedCodeWrite, FailureNamesTheFile) {
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);  // the write itself fails
  defH = full;
  defHFile = "C/pump.h";
  genFileFailed = false;
  testing::internal::CaptureStdout();
  genPut(defH, "class pump;\n");
  genPut(defH, "again\n");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[Error]: Can't write generated code to C/pump.h.\n");
  EXPECT_TRUE(genFileFailed);
  std::fclose(full);
  defH = nullptr;
  genFileFailed = false;
}

// Two instances of a type with a condition variable over x (its conditions
// as constraints), an initialisation and two commands: the class carries
// the first generated instance's positions; the later one's own positions
// (in the conditions' and the constraint variable's arrays), its
// initialisation entry and its influences' names are set by the cross
// references; both commands are exported.
TEST_F(GeneratorRules, LaterInstanceGetsItsOwnTableData) {
  writeDef("pump", "cout: CommandVar go(none, on);\ncout: CommandVar halt(none, on);",
           "ModeVar m(on, off, unknown);\nvariable u, x;\ninput u;\ndisplay x;\nCondVar c(x < 1, x >= 1);",
           "i1 : u -I-> x;\ninit x = 2;", "");
  ASSERT_NE(declare("pump", "P1"), nullptr);
  ASSERT_NE(declare("pump", "P2"), nullptr);
  bind("P1", {"pump1", "0", "0"});
  bind("P2", {"pump2", "0", "0"});
  generate();
  const std::string body = slurp("C/pump.cpp"), rt = slurp("rt.cpp");
  std::smatch later;
  ASSERT_TRUE(std::regex_search(rt, later, std::regex("new_free \\((P[12])->i_i1->name, 0\\);\n\t\\1->i_i1->name = "
                                                      "mkString\\(\"\\1\\.i1\"\\);")))
      << rt;
  const std::string p = later[1].str(), first = p == "P1" ? "P2" : "P1";
  // Each instance has two conditions as constraints: the first's are 0 and
  // 1, the later's 2 and 3, in its conditions and in x's constraint variable.
  EXPECT_TRUE(has(rt, "aC[0] = " + first + "->s_")) << rt;
  EXPECT_TRUE(has(rt, "aC[2] = " + p + "->s_"));
  EXPECT_TRUE(has(body, "lc_0[1] = 0;\n\tlc_0[2] = 1;")) << body;
  EXPECT_TRUE(has(rt, p + "->f_0->cex[1] = 2;\n\t" + p + "->f_0->cex[2] = 3;\n\t")) << rt;
  EXPECT_TRUE(std::regex_search(rt, std::regex(p + "->c_[0-9]+->le\\[0\\] = 2;")));
  EXPECT_TRUE(std::regex_search(rt, std::regex(p + "->c_[0-9]+->le\\[0\\] = 3;")));
  EXPECT_TRUE(has(rt, "init[0] = " + first + "->h_1;\n\tinit[1] = " + p + "->h_1;"));
  EXPECT_TRUE(has(rt, "app_rt->nit = 2;"));
  EXPECT_EQ(count(body, "cmd_out = new vector<CommandVar*>();"), 1);
  EXPECT_TRUE(has(body, "cmd_out->push_back (pump_go);"));
  EXPECT_TRUE(has(body, "cmd_out->push_back (pump_halt);"));
}

}  // namespace

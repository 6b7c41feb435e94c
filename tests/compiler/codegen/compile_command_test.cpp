// The compile command of the real program, from an installation laid out by
// `cmake --install`: the example loaded and compiled in a copy of its
// directory reproduces the committed generated files byte for byte, builds
// its component library and build script; and compile's refusals.
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "detection_text.h"
#include "implicant_models.h"
#include "pi_lines.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string EXAMPLE = THERM_EXAMPLE_DIR;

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

// The time step words that are numbers, and every value of the generated
// code that the time step decides: the record's ts; room.x, the cause of R1.i6 (delay 1),
// has a window of 300 cells plus the delay in steps, the other variables 300;
// R1.i6's delay in steps; R1.i2, one step of i6's delay further back from the
// measure xd, keeps that many steps of its activation condition besides the
// current one. The tail's counts do not depend on the step.
TEST_F(CompileCommand, TimeStepWordsAndWhatTheStepDecides) {
  struct Case {
    std::string input;
    std::string message;
    std::string ts;  // the record's time step, "" when nothing is generated
    long delaySteps;  // of R1.i6's delay 1
  } cases[] = {
      {"compile\n", "Missing time step parameter: 1 assumed.\n", "1", 1},
      {"compile .5\n", "", "0.5", 2},
      {"compile 0.5\n", "", "0.5", 2},
      {"compile 0.25 more\n", "", "0.25", 4},
  };
  const std::vector<std::string> tail = {
      "therm_rt->twc = 300;",    "therm_rt->nvar = 10;",          "therm_rt->nin = 0;",
      "therm_rt->ndisp = 2;",    "therm_rt->nmes = 1;",           "therm_rt->ntemp = 1;",
      "therm_rt->nuntemp = 2;",  "therm_rt->nifl = 7;",           "therm_rt->ncg = 6;",
      "therm_rt->maxDepth = 2;", "therm_rt->ncondi = 16;",        "\nbool env_opti = 1;\n",
      "long guards_int = 1;",    "int Trajectory::twd = 5;",      "long h_pi = 0;",
      "string model_name = \"therm\";"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    for (const char* d : {"runtime", "C"}) {
      fs::remove_all(d);
      fs::create_directory(d);
    }
    ProgramRun r = tirva(c.input + "quit\n");
    // A refused time step fails the session.
    ASSERT_EQ(r.status, c.ts.empty() ? 1 : 0) << r.out << r.err;
    if (!c.message.empty()) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    std::string rt = readFile("runtime/therm_rt.cpp");
    EXPECT_NE(rt.find("therm_rt->ts = " + c.ts + ";"), std::string::npos);
    for (const std::string& value : tail) EXPECT_NE(rt.find(value), std::string::npos) << value;
    const std::string room = readFile("C/room.cpp"), therm = readFile("C/therm.cpp");
    const std::string xCells = std::to_string(300 + c.delaySteps);
    EXPECT_NE(room.find("\tx->histoLn = " + xCells + ";"), std::string::npos) << xCells;
    for (const char* w : {"m_2", "o_2"})
      EXPECT_NE(room.find(std::string("objet* ") + w + " = (objet*) new_malloc (" + xCells +
                          "*sizeof (objet));\n\tfor (long i = 0; i < " + xCells + "; ++i) {"),
                std::string::npos)
          << w;
    for (const char* w : {"u_2", "w_2"})
      EXPECT_NE(room.find(std::string("long* ") + w + " = (long*) new_calloc (" + xCells), std::string::npos)
          << w;
    for (const char* v : {"xd", "xdq", "xext", "Qc", "Qo", "m", "M", "un"})
      EXPECT_NE(room.find(std::string("\t") + v + "->histoLn = 300;"), std::string::npos) << v;
    EXPECT_NE(therm.find("\th->histoLn = 300;"), std::string::npos);
    const std::string d = std::to_string(c.delaySteps);
    EXPECT_NE(room.find("i_i6->delinf = " + d + ";\n\ti_i6->delsup = " + d + ";"), std::string::npos);
    const std::string h = std::to_string(c.delaySteps + 1);
    EXPECT_NE(room.find("boolVal* t_2 = (boolVal*) new_malloc (" + h + "*sizeof (boolVal));"),
              std::string::npos);
    EXPECT_NE(room.find("i_i2->length_act_cond_hist = " + h + ";"), std::string::npos) << h;
    EXPECT_NE(room.find("for (long i = 0; i < " + h + "; ++i) t_2[i] = (boolVal)1;"), std::string::npos);
    for (const char* one : {"i_i1", "i_i3", "i_i4", "i_i5", "i_i6"})
      EXPECT_NE(room.find(std::string(one) + "->length_act_cond_hist = 1;"), std::string::npos) << one;
  }
}

// A time step that is not wholly a number, not finite or not above 0, or
// that would make some history longer than 1,000,000 cells (the example's
// delay of 1 counts 1,000,000 steps at 1e-06 and more at 1e-320), is
// refused at once with a message naming it: no class, no start-up tail, no
// library or build script, nothing reported compiled.
TEST_F(CompileCommand, TimeStepsThatCannotBeCompiledAreRefusedAtOnce) {
  struct Case {
    std::string word;
    std::string message;
  } cases[] = {
      {"1e400", "Time step parameter should be a finite number: \"1e400\" refused.\n"},
      {"inf", "Time step parameter should be a number: \"inf\" refused.\n"},
      {"nan", "Time step parameter should be a number: \"nan\" refused.\n"},
      {"0", "Time step parameter should be positive: \"0\" refused.\n"},
      {"-1", "Time step parameter should be positive: \"-1\" refused.\n"},
      {"abc", "Time step parameter should be a number: \"abc\" refused.\n"},
      {"2abc", "Time step parameter should be a number: \"2abc\" refused.\n"},
      {"1e", "Time step parameter should be a number: \"1e\" refused.\n"},
      {"1e-320",
       "[Error]:At time step 1e-320 the delay 1 of influence R1.i6 is more than 1000000 steps: "
       "the history of R1.x cannot hold it.\n"},
      {"0.000001",
       "[Error]:At time step 1e-06 the history window of R1.x would need 1000300 cells, more than "
       "1000000.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    for (const char* d : {"runtime", "C"}) {
      fs::remove_all(d);
      fs::create_directory(d);
    }
    ProgramRun r = tirva("compile " + c.word + "\nquit\n");
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("compiled."), std::string::npos) << r.out;
    EXPECT_EQ(readFile("runtime/therm_rt.cpp").find("therm_rt->ts"), std::string::npos);
    EXPECT_TRUE(fs::is_empty("C"));
    EXPECT_FALSE(fs::exists("therm.build"));
    EXPECT_FALSE(fs::exists("libtherm.a"));
  }
}

// Activation histories are filled by a loop: at a time step of 1e-05 the
// example's R1.i2 keeps 100,001 steps of its condition, and its class is
// as long as at the step 1 but for the digits of the counts.
TEST_F(CompileCommand, ActivationHistoriesAreLoopsAtAnyStep) {
  ProgramRun r = tirva("compile 0.00001\nquit\n");
  ASSERT_NE(r.out.find("Application \"therm\" compiled.\n"), std::string::npos) << r.out;
  const std::string room = readFile("C/room.cpp");
  EXPECT_NE(room.find("boolVal* t_2 = (boolVal*) new_malloc (100001*sizeof (boolVal));\n\t"
                      "for (long i = 0; i < 100001; ++i) t_2[i] = (boolVal)1;"),
            std::string::npos);
  EXPECT_EQ(room.find("t_2[1]"), std::string::npos);
  EXPECT_LT(room.size(), readFile(EXAMPLE + "/C/room.cpp").size() + 100);
  EXPECT_NE(readFile("runtime/therm_rt.cpp").find("therm_rt->ts = 1e-05;"), std::string::npos);
}

// An option file with a value outside its option's range, or a line that is
// not one key and its value, stops the compiler's start-up with the file,
// the line and the key: nothing is loaded or written with other options
// than the file asks for.
TEST_F(CompileCommand, OptionValueOutsideItsRangeStopsTheStartUp) {
  struct Case {
    std::string options;
    std::string message;
  } cases[] = {
      {"continuous_window 300\ndiscrete_window 0\n",
       "Line 2: option discrete_window: \"0\" refused, a whole number from 2 to 100 expected.\n"},
      {"continuous_window -5\n",
       "Line 1: option continuous_window: \"-5\" refused, a whole number from 1 to 100000 expected.\n"},
      {"continuous_window 99999999999\n",
       "Line 1: option continuous_window: \"99999999999\" refused, a whole number from 1 to 100000 "
       "expected.\n"},
      {"prime_implicants yes\n",
       "Line 1: option prime_implicants: \"yes\" refused, a whole number from 0 to 4 expected.\n"},
      // Lines that are not one key and its value.
      {"continuous_window 300\ndiscrete_window\n",
       "Line 2: option discrete_window has no value: refused, a whole number from 2 to 100 expected.\n"},
      {"discrete_window\t7 9\n",
       "Line 1: option discrete_window: \"9\" after its value 7 refused, a line holds one key and one value.\n"},
      {std::string("\x7f" "ELF\x02\x01\0\n", 8),
       "Line 1: \"\\x7fELF\\x02\\x01\\x00\" holds no option key (a key is a word of printable characters): "
       "refused.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    fs::remove_all("optdir");
    fs::remove_all("runtime");
    fs::create_directory("runtime");
    const std::string dir = installationWithOptions(c.options);
    ProgramRun r = compileModel(dir, EXAMPLE, {"therm.mdl", "room.def", "therm.def"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir + "/.qorconf: " + c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("compiled"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists("runtime/therm_rt.cpp"));
  }
}

TEST_F(CompileCommand, SecondCompileOfOneLoadIsRefused) {
  ProgramRun r = tirva("compile\ncompile\nquit\n");
  ASSERT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Application \"therm\" already compiled: reload first.\n"), std::string::npos)
      << r.out;
  // One tail only.
  std::string rt = readFile("runtime/therm_rt.cpp");
  EXPECT_EQ(rt.find("string model_name"), rt.rfind("string model_name"));
}

TEST_F(CompileCommand, ClassFileThatCannotBeCreatedFailsTheCompile) {
  fs::create_directory("C/therm.h");  // in the way of the file
  ProgramRun r = tirva("compile\nquit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("C/therm.h: a folder stands at that name\n"
                       "[Error]:Can't create component header file: C/therm.h. Exiting.\n"),
            std::string::npos)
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

// The classes compile side by side: one that fails, with the compiler's
// own text, or whose compiler is killed, is reported by name; the other
// class's object is removed, no library is made, and the session ends
// with status 1.
TEST_F(CompileCommand, OneFailedClassAmongThoseBuiltSideBySide) {
  const struct {
    std::string name, failure, report;
  } cases[] = {
      {"exits 1", "echo 'C/room.cpp: broken' >&2; exit 1", ""},
      {"killed", "kill -9 $$", "c++ killed by signal 9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories("fakebin");
    writeFile("fakebin/c++", "#!/bin/sh\nfor a; do if [ \"$a\" = C/room.cpp ]; then " + c.failure +
                                 "; fi; done\ntouch therm.o\n");
    chmod("fakebin/c++", 0755);
    setenv("TIRVADIR", tirvadir_.c_str(), 1);
    std::string path = fs::current_path().string() + "/fakebin";
    ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {"therm.mdl"}, "compile\nquit\n", path);
    unsetenv("TIRVADIR");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.report + "... component room compilation failed.\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("... component therm compilation failed."), std::string::npos) << r.out;
    if (c.report.empty()) {
      EXPECT_NE(r.err.find("C/room.cpp: broken\n"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists("libtherm.a"));
    EXPECT_FALSE(fs::exists("therm.o"));
  }
}

// The classes compile side by side, no more at once than the processors
// the program may use: given one, a compiler that notes how many of its
// kind run beside it (each lingers a little, so that an unbounded build
// would start the second beside the first) never sees another.
TEST_F(CompileCommand, ClassesCompileNoMoreAtOnceThanTheProcessorsGiven) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &one);
      break;
    }
  const std::string running = (fs::current_path() / "running").string();
  const std::string counts = (fs::current_path() / "at_once").string();
  fs::create_directories("fakebin");
  fs::create_directories(running);
  writeFile("fakebin/c++", "#!/bin/sh\ntouch " + running + "/$$\nls " + running + " | wc -l >> " + counts +
                               "\nsleep 0.5\nrm " + running +
                               "/$$\nfor a; do case $a in *.cpp) b=${a##*/}; touch \"${b%.cpp}.o\";; esac; done\n");
  chmod("fakebin/c++", 0755);
  setenv("TIRVADIR", tirvadir_.c_str(), 1);
  std::string path = fs::current_path().string() + "/fakebin";
  // The program and its children run on the one processor.
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {"therm.mdl"}, "compile\nquit\n", path);
  sched_setaffinity(0, sizeof all, &all);
  unsetenv("TIRVADIR");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("components library completed.\n"), std::string::npos) << r.out;
  EXPECT_EQ(readFile(counts), "1\n1\n") << "compilers running at once, as each started";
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

std::vector<std::string> sortedLines(const std::string& text);

// Three sensors and two controllers, each controller importing two sensors
// (K2 shares S2 with K1), sensors with an input variable: the later
// instances' links all wait for the cross references, each instance gets
// its own table entries, and the application builds and runs.
TEST_F(CompileCommand, LaterInstancesOfATypeWithTwoImports) {
  for (const char* f : {"plant.mdl", "sensor.def", "ctl.def"})
    fs::copy_file(std::string(PLANT_DIR) + "/" + f, f, fs::copy_options::overwrite_existing);
  setenv("TIRVADIR", tirvadir_.c_str(), 1);
  ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {"plant.mdl"}, "compile\nquit\n");
  unsetenv("TIRVADIR");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_NE(r.out.find("Application \"plant\" compiled.\n"), std::string::npos) << r.out;
  std::string rt = readFile("runtime/plant_rt.cpp");
  // The controllers' class never reads through its import pointers: each
  // controller's links to its own two sensors are cross references. S2's
  // node has two effects where the class, written for S1, allocated one:
  // its side is rebuilt whole. The later instances' mode variables get
  // their own positions in condi (the class holds the first instance's).
  const int firstCond[] = {11, 14};  // of S2 and S3, after K1, K2 and S1
  for (int s = 2; s <= 3; ++s) {
    const std::string v = "S" + std::to_string(s) + "->sensor_m";
    const int first = firstCond[s - 2];
    EXPECT_NE(rt.find(v + "->conditions->clear();\n\t" + v +
                      "->conditions->insert(pair<const char*, int>(" + v + "_ok->getId(), " +
                      std::to_string(first) + "));\n\t" + v +
                      "->conditions->insert(pair<const char*, int>(" + v + "_bad->getId(), " +
                      std::to_string(first + 1) + "));\n\t" + v +
                      "->conditions->insert(pair<const char*, int>(" + v + "_unknown->getId(), " +
                      std::to_string(first + 2) + "));\n\t"),
              std::string::npos)
        << v << "\n" << rt;
    EXPECT_NE(rt.find("condi[" + std::to_string(first) + "] = S" + std::to_string(s) + "->c_1;"),
              std::string::npos);
  }
  for (const char* link : {"K1->i_i1->cause = S1->v;", "K1->i_i2->cause = S2->v;", "K2->i_i1->cause = S2->v;",
                           "K2->i_i2->cause = S3->v;", "K2->ctl_stf2->addAtom (S2->sensor_m_ok, 1);",
                           "S1->k_2[0] = K1->i_i1;"})
    EXPECT_NE(rt.find(link), std::string::npos) << link;
  EXPECT_NE(rt.find("free (S2->k_2);\n\tS2->k_2 = (influence*) new_malloc (2*sizeof (influence));\n\t"
                    "S2->sensor_n_2->neffet = 2;\n\tS2->sensor_n_2->veffet = S2->k_2;\n\t"
                    "S2->k_2[0] = K1->i_i2;\n\tS2->k_2[1] = K2->i_i1;\n\t"),
            std::string::npos)
      << rt;
  EXPECT_NE(rt.find("\tS3->k_2[0] = K2->i_i2;\n\t\n\tdico"), std::string::npos) << rt;
  for (const char* entry : {"input[0] = S1->u;", "input[1] = S2->u;", "input[2] = S3->u;",
                            "influ[2] = K2->i_i1;", "cG[1] = K2->ctl_n_1;", "condi[4] = K2->c_1;",
                            "plant_rt->nin = 3;", "plant_rt->nifl = 7;", "plant_rt->ncondi = 17;"})
    EXPECT_NE(rt.find(entry), std::string::npos) << entry;
  std::string h = readFile("C/ctl.h");
  EXPECT_EQ(h.find("#pragma once"), h.rfind("#pragma once"));
  EXPECT_EQ(h.substr(h.size() - 4), "\n};\n");

  buildFromScript("plant.build");
  fs::create_directory("inp");
  fs::create_directory("disp");
  writeFile("inp/u.dat", "1 1 1\n1 1 1\n1 1 1\n");
  ProgramRun run = runProgram("bin/plant_xe", {"u.dat", "plant.dsp"}, "init\nsimul 2\nquit\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("writing 1 trajectories"), std::string::npos) << run.out;
  // Every sensor is ok, so its v follows its u (1) and each controller's z
  // is a.v + 0.5 b.v: the later instances' conditions hold as the first's.
  std::vector<std::string> rows = sortedLines(readFile("disp/plant.dsp"));
  ASSERT_FALSE(rows.empty());
  for (const std::string& row : rows) EXPECT_EQ(row, "1.5 1.5 1.5 1.5 1 1 1 1 1 1 ");
}

// Two instances of one type, S1 written first; only S2's parameter k is
// the cause of an influence (K1's, with a delay of 3). The class, shared,
// allocates k's node and sizes its window for S2 (10 + 3 cells); S1's k
// points at no node, S2's is linked by the cross references, and only S2's
// enters cG. S2's mode variable gets its own positions in condi, so its
// conditions take its atoms' values: S2.y follows S2.u and K1.z follows it
// while S2.m is ok.
TEST_F(CompileCommand, LaterInstanceWithANodeTheFirstLacks) {
  const std::string dir = installationWithOptions("continuous_window 10\n");
  ProgramRun r = compileModel(dir, TWIN_DIR, {"twin.mdl", "src.def", "use.def"});
  ASSERT_NE(r.out.find("Application \"twin\" compiled.\n"), std::string::npos) << r.out;
  const std::string h = readFile("C/src.h"), body = readFile("C/src.cpp"),
                    rt = readFile("runtime/twin_rt.cpp");
  EXPECT_NE(h.find("\tcGraph src_n_3;"), std::string::npos) << h;
  EXPECT_NE(body.find("src_n_3 = (cGraph) new_malloc (sizeof (s_CGraph));\n\tk->node = NULL;\n\t"
                      "k->histoLn = 13;"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("src_n_3->ncause = 0;\n\tsrc_n_3->vcause = NULL;\n\tsrc_n_3->ti = (influType)0;\n\t"
                      "src_n_3->neffet = 0;\n\tsrc_n_3->veffet = NULL;"),
            std::string::npos);
  EXPECT_NE(rt.find("] = S2->src_n_3;"), std::string::npos);
  EXPECT_EQ(rt.find("S1->src_n_3"), std::string::npos);
  EXPECT_NE(rt.find("S2->k->node = S2->src_n_3;\n\t"
                    "S2->src_n_3->veffet = (influence*) new_malloc (1*sizeof (influence));\n\t"
                    "S2->src_n_3->neffet = 1;\n\tS2->src_n_3->veffet[0] = K1->i_i2;"),
            std::string::npos)
      << rt;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(rt, m, std::regex("condi\\[([0-9]+)\\] = S2->c_1;")));
  const int first = std::stoi(m[1].str());
  EXPECT_NE(rt.find("S2->src_m->conditions->clear();\n\t"
                    "S2->src_m->conditions->insert(pair<const char*, int>(S2->src_m_ok->getId(), " +
                    std::to_string(first) + "));\n\t"
                    "S2->src_m->conditions->insert(pair<const char*, int>(S2->src_m_bad->getId(), " +
                    std::to_string(first + 1) + "));"),
            std::string::npos)
      << rt;

  buildFromScript("twin.build");
  if (HasFatalFailure()) return;
  fs::create_directory("inp");
  fs::create_directory("disp");
  writeFile("inp/u.dat", "1 2\n1 2\n1 2\n1 2\n1 2\n");
  ProgramRun run = runProgram("bin/twin_xe", {"u.dat", "twin.dsp"}, "init\nsimul 3\nquit\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Two independent parts, K1 with S2, then S1 alone, each part's
  // displays in turn: K1.z, S2.y, S1.y, each as its two bounds.
  EXPECT_NE(run.out.find("2 independent parts, each tracked on its own:\n  part 1: k1 s2\n  part 2: s1\n"),
            std::string::npos)
      << run.out;
  std::vector<std::string> rows = sortedLines(readFile("disp/twin.dsp"));
  ASSERT_GE(rows.size(), 3u);
  for (const std::string& row : rows) EXPECT_EQ(row, "2 2 2 2 1 1 ");
}

// The tank application of the whole-program tests, written as model files
// (its valve's transition with a mapping function), generated with the
// options it was made with, built as the build script says, and run
// through the tank's own whole-program tests.
TEST_F(CompileCommand, GeneratedTankPassesTheTankProgramTests) {
  for (const char* f : {"tank.mdl", "tank.def"})
    fs::copy_file(std::string(TANK_DIR) + "/" + f, f, fs::copy_options::overwrite_existing);
  const std::string dir = installationWithOptions("continuous_window 300\n");
  setenv("TIRVADIR", dir.c_str(), 1);
  ProgramRun r = runProgram(dir + "/bin/" + HOST + "/tirva", {"tank.mdl"}, "compile\nquit\n");
  unsetenv("TIRVADIR");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_NE(r.out.find("Application \"tank\" compiled.\n"), std::string::npos) << r.out;
  EXPECT_NE(readFile("C/tank.cpp").find("(*tank_t0->mf)[0]->mvs->push_back (mkMapfVar (getVarName (h), 0));"),
            std::string::npos);
  buildFromScript("tank.build");
  setenv("TANKRUN_UNDER_TEST", (fs::current_path() / "bin/tank_xe").c_str(), 1);
  ProgramRun t = runProgram(TANKRUN_E2E_TESTS, {}, "");
  unsetenv("TANKRUN_UNDER_TEST");
  EXPECT_EQ(t.status, 0) << t.out << t.err;
  EXPECT_NE(t.out.find("[  PASSED  ] 3 tests."), std::string::npos) << t.out;
}

// With the option prime_implicants the implicant step runs before the code
// is generated and writes its file; the generated code is the same.
TEST_F(CompileCommand, ImplicantStepRunsWithItsOption) {
  const std::string dir =
      installationWithOptions("continuous_window 300\nevlps_opti 1\nprime_implicants 1\n");
  setenv("TIRVADIR", dir.c_str(), 1);
  ProgramRun r = runProgram(dir + "/bin/" + HOST + "/tirva", {"therm.mdl"}, "compile\nquit\n");
  unsetenv("TIRVADIR");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Application \"therm\" compiled.\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists("therm.pi"));
  EXPECT_TRUE(readFile("C/room.h") == readFile(EXAMPLE + "/C/room.h"));
}

// The lines of a text, sorted: the implicant file lists its atoms in the
// order of a table keyed by addresses, which differ from run to run.
std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string::size_type at = 0, nl; at < text.size(); at = nl + 1) {
    nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Back to the test's directory when a build in a subdirectory ends, even

// The example compiled with prime_implicants: the start-up records h_pi 1,
// and the application built from it detects and diagnoses the stuck-on
// thermostat exactly as the one built without the option. The example
// declares no dependent, observable or exogenous command variable, so its
// implicant file is empty.
TEST_F(CompileCommand, ImplicantBuildReadsItsFileBackAndDiagnosesAsThePlainBuild) {
  const std::string withPi =
      installationWithOptions("continuous_window 300\nevlps_opti 1\nprime_implicants 1\n");
  struct Build {
    std::string dir, installation, hPi;
    Detection detection;
  } builds[] = {{"plain", tirvadir_, "long h_pi = 0;", {}}, {"pi", withPi, "long h_pi = 1;", {}}};
  for (Build& b : builds) {
    SCOPED_TRACE(b.dir);
    fs::create_directory(b.dir);
    for (const char* f : {"therm.mdl", "room.def", "therm.def"}) fs::copy_file(f, b.dir + "/" + f);
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "disp"}) fs::create_directory(b.dir + "/" + d);
    for (const char* d : {"obs", "inp"})
      fs::copy(EXAMPLE + "/" + d, b.dir + "/" + d, fs::copy_options::recursive);
    InDirectory in(b.dir);
    setenv("TIRVADIR", b.installation.c_str(), 1);
    ProgramRun r = runProgram(b.installation + "/bin/" + HOST + "/tirva", {"therm.mdl"}, "compile\nquit\n");
    unsetenv("TIRVADIR");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("Application \"therm\" compiled.\n"), std::string::npos) << r.out;
    EXPECT_NE(readFile("runtime/therm_rt.cpp").find(b.hPi), std::string::npos);
    EXPECT_EQ(fs::exists("therm.pi"), b.dir == "pi");
    buildFromScript("therm.build");
    if (HasFatalFailure()) return;
    // Both streams in one, in the order written.
    ProgramRun run = runProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", "bin/therm_xe", "stuck_on.dat", "stuck_on.dat"},
        "init\ndetect 40 fault1 3\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    EXPECT_NE(run.out.find("Diagnosis completed\n"), std::string::npos);
    b.detection = detectionOf(run.out);
  }
  EXPECT_EQ(readFile("pi/therm.pi"), "");
  const Detection& plain = builds[0].detection;
  const Detection& pi = builds[1].detection;
  EXPECT_NE(plain.detectedAt, "");
  const std::string failure =
      "Fail (0.01) : (room.c1=c12 and thermostat.mode=on and ) =>O  and (thermostat.mode=stuck_on  )";
  EXPECT_NE(plain.diagnosis.find(failure), std::string::npos) << plain.diagnosis;
  EXPECT_NE(plain.replay.find("thermostat.mode=stuck_on"), std::string::npos) << plain.replay;
  EXPECT_EQ(pi.detectedAt, plain.detectedAt);
  EXPECT_EQ(pi.diagnosis, plain.diagnosis);
  EXPECT_EQ(pi.replay, plain.replay);
}

// A model with targets compiled with prime_implicants: its implicant file
// is the table worked out by hand, entries without implicants included. The
// application's reasoner, in a program built on the generated start-up,
// reads it (every id found) and writes it back line for line; the compiler
// then reads the file the application wrote (every id found) instead of
// searching, and leaves it as it is.
TEST_F(CompileCommand, ImplicantFileReadsBackInBothPrograms) {
  const ImplicantModel m = pumpTankModel();
  for (const auto& file : m.files) writeFile(file.first, file.second);
  const std::string dir = installationWithOptions("continuous_window 10\nprime_implicants 1\n");
  auto compile = [&] {
    setenv("TIRVADIR", dir.c_str(), 1);
    ProgramRun r = runProgram(dir + "/bin/" + HOST + "/tirva", {m.appli + ".mdl"}, "compile\nquit\n");
    unsetenv("TIRVADIR");
    return r;
  };
  ProgramRun r = compile();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_NE(r.out.find("Application \"works\" compiled.\n"), std::string::npos) << r.out;
  const std::string written = readFile("works.pi");
  EXPECT_EQ(canonicalLines(written), canonicalLines(m.table)) << written;
  EXPECT_NE(written.find("P1.cmd=start:\n"), std::string::npos) << written;

  buildFromScript("works.build");
  if (HasFatalFailure()) return;
  buildFromScript("works.build", "-o bin/works_xe runtime/works_rt.o",
                  std::string("-o pi_readback ") + PI_READBACK_SOURCE + " runtime/works_rt.o");
  if (HasFatalFailure()) return;
  ProgramRun back = runProgram("./pi_readback", {"back"}, "");
  ASSERT_EQ(back.status, 0) << back.out << back.err;
  EXPECT_EQ(back.out.find("not found"), std::string::npos) << back.out;
  EXPECT_EQ(back.err.find("not found"), std::string::npos) << back.err;
  const std::string application = readFile("back.pi");
  EXPECT_EQ(sortedLines(application), sortedLines(written));

  fs::copy_file("back.pi", "works.pi", fs::copy_options::overwrite_existing);
  ProgramRun again = compile();
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_NE(again.out.find("*** File works.pi found. Reading file...\n"), std::string::npos) << again.out;
  EXPECT_EQ(again.err.find("Atom not found"), std::string::npos) << again.err;
  EXPECT_EQ(again.out.find("error while reading prime implicants file"), std::string::npos);
  EXPECT_EQ(again.out.find("generating prime implicants"), std::string::npos);
  EXPECT_EQ(readFile("works.pi"), application);
}

// The generated classes and start-up units of the example, the tank and the
// plant build with -Wall -Wextra without a single diagnostic; at -O2, so
// that the warnings of the flow analysis show too.
TEST_F(CompileCommand, GeneratedCodeBuildsWithoutWarnings) {
  struct App {
    std::string name, from;
    std::vector<std::string> files;
  } apps[] = {{"therm", EXAMPLE, {"therm.mdl", "room.def", "therm.def"}},
              {"tank", TANK_DIR, {"tank.mdl", "tank.def"}},
              {"plant", PLANT_DIR, {"plant.mdl", "sensor.def", "ctl.def"}}};
  for (const App& a : apps) {
    SCOPED_TRACE(a.name);
    fs::create_directory(a.name);
    InDirectory in(a.name);
    ProgramRun r = compileModel(tirvadir_, a.from, a.files);
    ASSERT_NE(r.out.find("Application \"" + a.name + "\" compiled.\n"), std::string::npos) << r.out;
    EXPECT_EQ(generatedWarnings(tirvadir_, a.name), "");
  }
}

// Every variable with a window of 20000 cells: init() fills the windows by
// loops, so its frame does not grow with them, and the application built at
// -O0 starts and runs under a stack of 1 MB (a literal per cell on init()'s
// frame took several MB).
TEST_F(CompileCommand, LongWindowRunsUnderASmallStack) {
  const std::string dir = installationWithOptions("continuous_window 20000\n");
  ProgramRun r = compileModel(dir, LONGWIN_DIR, {"pipe.mdl", "pipe.def"});
  ASSERT_NE(r.out.find("Application \"pipe\" compiled.\n"), std::string::npos) << r.out;
  const std::string body = readFile("C/pipe.cpp");
  for (const char* v : {"u", "x", "y"})
    EXPECT_NE(body.find(std::string("\t") + v + "->histoLn = 20000;"), std::string::npos) << v;
  EXPECT_EQ(body.find("[19999]"), std::string::npos);
  // x's table of related conditions grows for c2 through the checked
  // allocator, keeping c1's entries.
  EXPECT_EQ(body.find("realloc"), std::string::npos);
  EXPECT_NE(body.find("->ncd += 2;\n\t{\n\t\tlong* grown = (long*) new_malloc ("), std::string::npos) << body;
  EXPECT_NE(body.find("->ncd - 2)*sizeof (long));"), std::string::npos);
  buildFromScript("pipe.build");
  if (HasFatalFailure()) return;
  fs::create_directory("inp");
  fs::create_directory("disp");
  writeFile("inp/u.dat", "1\n1\n1\n1\n1\n");
  ProgramRun run = runProgram("/bin/sh", {"-c", "ulimit -s 1024 && exec bin/pipe_xe u.dat pipe.dsp"},
                              "init\nsimul 3\nquit\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("writing 1 trajectories"), std::string::npos) << run.out;
  // y = 0.5 u with u = 1 at every step.
  std::vector<std::string> rows = sortedLines(readFile("disp/pipe.dsp"));
  ASSERT_GE(rows.size(), 3u);
  for (const std::string& row : rows) EXPECT_EQ(row, "0.5 0.5 ");
}

// A valve whose transition "start" schedules the command auto, which fires
// "finish" at the next cycle, compiled at the time steps 0.5, 1 and 2 and
// run on one hybrid scenario: open at 1.3, close at 7, open at 9.2. Each
// date fires at the first cycle at or after it (1.3 at 1.5, 2 and 2; 7 at
// 8 for the step 2; 9.2 at 9.5, 10 and 10), auto one cycle after the open,
// so the flow q (0 closed, 5 opening, 10 open; a cycle shows the mode the
// previous cycle left) is, worked out by hand, in runs of rows after the
// initial row:
TEST_F(CompileCommand, ScheduledCommandsFireAtTheCycleAfterTheirTransition) {
  struct Case {
    std::string step;
    std::vector<std::pair<int, std::string>> runs;  // (rows, q) from time step
  } cases[] = {
      // 0.5 .. 1.5 closed; 2 opening; 2.5 .. 7 open; 7.5 .. 9.5 closed;
      // 10 opening; 10.5 .. 14 open.
      {"0.5", {{3, "0"}, {1, "5"}, {10, "10"}, {5, "0"}, {1, "5"}, {8, "10"}}},
      // 1, 2 closed; 3 opening; 4 .. 7 open; 8 .. 10 closed; 11 opening;
      // 12 .. 14 open.
      {"1", {{2, "0"}, {1, "5"}, {4, "10"}, {3, "0"}, {1, "5"}, {3, "10"}}},
      // 2 closed; 4 opening; 6, 8 open; 10 closed; 12 opening; 14 open.
      {"2", {{1, "0"}, {1, "5"}, {2, "10"}, {1, "0"}, {1, "5"}, {1, "10"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("time step " + c.step);
    fs::create_directory("valve" + c.step);
    InDirectory in("valve" + c.step);
    for (const char* f : {"valve.mdl", "valve.def"})
      fs::copy_file(std::string(VALVE_DIR) + "/" + f, f, fs::copy_options::overwrite_existing);
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "disp"}) fs::create_directory(d);
    setenv("TIRVADIR", tirvadir_.c_str(), 1);
    ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {"valve.mdl"}, "compile " + c.step + "\nquit\n");
    unsetenv("TIRVADIR");
    ASSERT_NE(r.out.find("Application \"valve\" compiled.\n"), std::string::npos) << r.out;
    buildFromScript("valve.build");
    if (HasFatalFailure()) return;
    writeFile("inp/valve.scn",
              "1.3 Command valve.cmd=open\n7 Command valve.cmd=close\n9.2 Command valve.cmd=open\n");
    ProgramRun run = runProgram("bin/valve_xe", {"valve.dsp", "valve.scn"}, "init\nsimul 14\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> expected = {"0 0 "};
    for (const auto& runOf : c.runs)
      for (int i = 0; i < runOf.first; ++i) expected.push_back(runOf.second + " " + runOf.second + " ");
    std::vector<std::string> rows;
    const std::string disp = readFile("disp/valve.dsp");
    for (std::string::size_type at = 0, nl; (nl = disp.find('\n', at)) != std::string::npos; at = nl + 1)
      rows.push_back(disp.substr(at, nl - at));
    EXPECT_EQ(rows, expected) << disp;
  }
}

TEST_F(CompileCommand, NothingLoaded) {
  setenv("TIRVADIR", tirvadir_.c_str(), 1);
  ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {}, "compile\nquit\n");
  unsetenv("TIRVADIR");
  EXPECT_NE(r.out.find("Please load application first !\n"), std::string::npos) << r.out;
}

}  // namespace

// Lines of an application's session and what each says, on small models
// built through tirva: disc in an application with a continuous part says
// that it runs only discrete models, help at the debug prompt lists that
// prompt's commands and its way back, and a diagnosis that keeps a failure
// into `unknown` because no failure with predictions holds the measures
// (a fault the model lacks, two failures at different steps) says so on a
// line of its own, which a failure with predictions never brings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compile_fixture.h"
#include "output_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int STEPS = 30;

using Files = std::vector<std::pair<std::string, std::string>>;

// A valve whose flow q, and the measured v that follows it, are r when it
// leaks and nothing while closed. Without `leaks` its only failure is to
// `unknown`, under which nothing drives q.
Files valve(bool leaks) {
  return {{"valve.mdl", "uses valve;\n<valve> V1;\nV1(vlv, NULL, NULL);\n"},
          {"valve.def",
           "uses valve;\nComponent \"valve\"\n{\n}\nvardef\n{\n  ModeVar m(closed, leaking, unknown);\n"
           "  variable q, v;\n  parameter r = 2;\n  measure v;\n  display q, v;\n}\n"
           "constraints\n{\n  i1 : (m = \"leaking\") r -C-> q;\n  i2 : q -S-> v : gain = 1, delay = 0;\n"
           "  init q = 0, v = 0;\n}\ntransitions\n{\n"
           "  Idle (m = \"closed\") Next (m = \"closed\") 0.99;\n"
           "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n" +
               std::string(leaks ? "  leak : { Fail (m = \"closed\") Next (m = \"leaking\") 0.01; }\n" : "") +
               "  lose : { Fail (m = \"closed\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

// The valve's measures, leaking from step 10: v is r from step 11 on.
std::string valveMeasures() {
  std::ostringstream text;
  for (int k = 0; k <= STEPS; ++k) text << (k > 10 ? 2.0 : 0.0) << " \n";
  return text.str();
}

// A meter shows the flow q of a valve of its own type as its measured
// reading v: once while ok, twice once drifting, and not at all in
// `unknown`, under which nothing drives v. The valve lets r through once it
// leaks, nothing while closed; it has no failure into `unknown`.
Files gauge() {
  return {{"gauge.mdl", "uses meter, valve;\n<valve> V1;\n<meter> M1;\nM1(mtr, NULL, NULL, V1);\n"
                        "V1(vlv, NULL, NULL);\n"},
          {"valve.def",
           "uses meter, valve;\nComponent \"valve\"\n{\n}\nvardef\n{\n  ModeVar m(closed, leaking);\n"
           "  variable q;\n  parameter r = 2;\n  display q;\n}\n"
           "constraints\n{\n  i1 : (m = \"leaking\") r -C-> q;\n  init q = 0;\n}\ntransitions\n{\n"
           "  Idle (m = \"closed\") Next (m = \"closed\") 0.99;\n"
           "  Idle (m = \"leaking\") Next (m = \"leaking\") 1.0;\n"
           "  leak : { Fail (m = \"closed\") Next (m = \"leaking\") 0.01; }\n}\n"},
          {"meter.def",
           "uses meter, valve;\nComponent \"meter\"\n{\n  others: valve src;\n}\nvardef\n{\n"
           "  ModeVar m(ok, drifting, unknown);\n  variable v;\n  measure v;\n  display v;\n}\n"
           "constraints\n{\n  i1 : (m = \"ok\") src.q -S-> v : gain = 1, delay = 0;\n"
           "  i2 : (m = \"drifting\") src.q -S-> v : gain = 2, delay = 0;\n  init v = 0;\n}\n"
           "transitions\n{\n"
           "  Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n"
           "  Idle (m = \"drifting\") Next (m = \"drifting\") 1.0;\n"
           "  Idle (m = \"unknown\") Next (m = \"unknown\") 1.0;\n"
           "  drift : { Fail (m = \"ok\") Next (m = \"drifting\") 0.01; }\n"
           "  lose : { Fail (m = \"ok\") Next (m = \"unknown\") 0.001; }\n}\n"}};
}

// The meter's readings when the valve leaks from step `leak` and the
// meter drifts from step `drift` (a mode taken at step s acts from step
// s + 1).
std::string gaugeMeasures(int leak, int drift) {
  std::ostringstream text;
  for (int k = 0; k <= STEPS; ++k) text << (k > leak ? 2.0 : 0.0) * (k > drift ? 2.0 : 1.0) << " \n";
  return text.str();
}

// One application built in a folder of its own, with its measure file.
struct Application {
  const char* dir;
  std::function<Files()> model;
  std::function<std::string()> measures;
};

const Application APPLICATIONS[] = {
    {"lacking", [] { return valve(false); }, valveMeasures},
    {"leaking", [] { return valve(true); }, valveMeasures},
    {"twofold", gauge, [] { return gaugeMeasures(6, 8); }},
};

const char* const HYBRID_DISC = "disc runs only discrete models: this application is hybrid (use simul or detect)";
const char* const LAST_RESORT = "[placeFailures] --> no failure with predictions explains the measures: ";
const std::string DETECT = "init\ndetect " + std::to_string(STEPS) + " fault1 3\n";

using SessionLines = CompileCommand;

TEST_F(SessionLines, EachLineSaysWhatItDid) {
  for (const Application& a : APPLICATIONS) {
    fs::create_directories(a.dir);
    InDirectory in(a.dir);
    const Files files = a.model();
    buildWrittenModel(fs::path(files.front().first).stem().string(), files);
    if (HasFatalFailure()) return;
    writeFile("obs/m.dat", a.measures());
  }

  const struct {
    const char* what;
    const char* dir;      // the application's folder
    const char* app;      // its name
    std::string session;  // the lines typed, before quit
    std::string says;     // a whole line of the output
    int status;
    const char* notSaid;  // a text the output never holds; empty: none
  } rows[] = {
      {"disc before init in a hybrid application", "leaking", "valve", "disc\n", HYBRID_DISC, 1,
       "Should init first"},
      {"disc after init in a hybrid application", "leaking", "valve", "init\ndisc\n", HYBRID_DISC, 1,
       "Should init first"},
      {"help at the debug prompt names the way back", "leaking", "valve", "debug\nhelp\nx\n",
       "x           Shortcut to exit.", 0, ""},
      {"help at the debug prompt lists every command of the prompt", "leaking", "valve", "debug\nhelp\nx\n",
       "p           Shortcut to print.", 0, ""},
      {"help with a beginning at the debug prompt", "leaking", "valve", "debug\nhelp ex\nexit\n",
       "exit        Return to normal mode.", 0, "x           Shortcut to exit."},
      {"help with no match at the debug prompt", "leaking", "valve", "debug\nhelp z\nx\n",
       "exit        x           help        print       p           ", 0, "simul"},
      {"the debug prompt reads on after help until x", "leaking", "valve", "debug\nhelp\nx\nprint dis\n",
       "Displays:", 0, ""},
      {"a fault the model lacks keeps unknown as the last resort", "lacking", "valve", DETECT,
       std::string(LAST_RESORT) + "vlv.m=unknown at time 10 kept as the last resort", 0, ""},
      {"two failures at different steps keep unknown as the last resort", "twofold", "gauge", DETECT,
       std::string(LAST_RESORT) + "mtr.m=unknown at time 6 kept as the last resort", 0, ""},
      {"a failure with predictions that holds the measures brings no such line", "leaking", "valve", DETECT,
       "[placeFailures] --> explanation kept: Fail to vlv.m=leaking at time 10, rank 1, missed measures 0", 0,
       LAST_RESORT},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    InDirectory in(row.dir);
    const ProgramRun r = runMerged(std::string("bin/") + row.app + "_xe", {"m.dat", "m.dat"}, row.session + "quit\n");
    EXPECT_EQ(r.status, row.status) << tail(r.out);
    const std::vector<std::string> said = lines(r.out);
    EXPECT_NE(std::find(said.begin(), said.end(), row.says), said.end()) << row.says << "\n" << tail(r.out);
    if (*row.notSaid != '\0') {
      EXPECT_FALSE(contains(r.out, row.notSaid)) << tail(r.out);
    }
  }
}

}  // namespace

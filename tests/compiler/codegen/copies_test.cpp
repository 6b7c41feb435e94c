// N independent copies of a subsystem (N = 2 and 4) against the model of
// one copy, compiled, built and run: in simulation every copy's display
// columns are the one-copy model's; in detection, with copy 2's measures
// faulty and the others' nominal, copy 2 is detected at the one-copy
// model's step with the one-copy model's explanation (naming copy 2's
// components only), its columns and every other copy's are the one-copy
// model's faulty and nominal ones, each step tracks the trajectories of the
// copies side by side (the sum, not the product, of theirs), so that the
// detection's work grows no faster than linearly. The one-copy model is
// copy 2 alone, under the same names. Two subsystems: the example's room
// and thermostat, and a tank fed by a pump.
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const int FAULTY = 2;  // the copy whose measures show the fault

struct Subsystem {
  std::string from;                        // its definition files' directory
  std::vector<std::string> defs;
  std::vector<std::string> uses;           // type of each instance of a copy
  std::vector<std::string> vars, shown;    // instance variable and display stems
  std::vector<int> imports;                // the instance of the copy each imports
  std::function<double(int)> nominal, faulty;  // the measure at step k
  int steps;
  bool asks;  // its simulation asks for a confirmation
  // The copy's component that the explanation names, by copy.
  std::function<std::string(int)> blamed;
};

std::string modelText(const Subsystem& s, const std::vector<int>& copies) {
  std::ostringstream m;
  m << "uses ";
  for (size_t t = 0; t < s.uses.size(); ++t) m << (t > 0 ? ", " : "") << s.uses[t];
  m << ";\n";
  for (int c : copies)
    for (size_t t = 0; t < s.uses.size(); ++t) m << "<" << s.uses[t] << "> " << s.vars[t] << c << ";\n";
  for (int c : copies)
    for (size_t t = 0; t < s.uses.size(); ++t)
      m << s.vars[t] << c << "(" << s.shown[t] << c << ", NULL, NULL, " << s.vars[static_cast<size_t>(s.imports[t])] << c
        << ");\n";
  return m.str();
}

// One line of measures per step, a column per copy.
std::string measureText(const Subsystem& s, const std::vector<int>& copies, bool fault) {
  std::ostringstream m;
  for (int k = 0; k <= s.steps; ++k) {
    for (int c : copies) m << (fault && c == FAULTY ? s.faulty(k) : s.nominal(k)) << " ";
    m << "\n";
  }
  return m.str();
}

// A listing of trajectories without the transitions' numbers (" -- <n>").
std::string withoutNumbers(const std::string& text) { return std::regex_replace(text, std::regex(" -- [0-9]+\n"), "\n"); }

// The copy of each part, in the order the application lists its parts.
std::vector<int> partCopies(const std::string& out, const Subsystem& s) {
  std::vector<int> copies;
  for (const std::string& l : lines(out)) {
    if (l.rfind("  part ", 0) != 0) continue;
    std::string::size_type at = l.find(" " + s.shown[0]);
    copies.push_back(at == std::string::npos ? 0 : l[at + 1 + s.shown[0].size()] - '0');
  }
  return copies;
}

struct AppRun {
  ProgramRun program;
  std::vector<std::string> rows;     // the display file's lines
  std::vector<int> tracked;          // detection only: trajectories per step
  double seconds = 0.0;              // detection only: the cycles' time
  Detection detection;
};

AppRun runApp(const std::string& commands, bool detect) {
  AppRun r;
  // Both streams in one, in the order written.
  r.program = runProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", "bin/copies_xe", "m.dat", "copies.dsp"},
                         "init\n" + commands + "\nquit\n");
  r.rows = lines(readFile("disp/copies.dsp"));
  if (detect) {
    for (const std::string& l : lines(readFile("cycbench.bmk"))) {
      std::istringstream in(l);
      int n = 0;
      double t = 0.0;
      in >> n >> t;
      r.tracked.push_back(n);
      r.seconds += t;
    }
    r.detection = detectionOf(r.program.out);
  }
  return r;
}

class Copies : public CompileCommand {
 protected:

  // The model of the given copies, compiled and built in its directory.
  void build(const Subsystem& s, const std::vector<int>& copies, const fs::path& where) {
    for (const char* d : {"obs", "disp", "tmp", "bin", "C", "runtime", "fig"}) fs::create_directories(where / d);
    InDirectory in(where);
    writeFile("copies.mdl", modelText(s, copies));
    for (const std::string& f : s.defs) fs::copy_file(s.from + "/" + f, f, fs::copy_options::overwrite_existing);
    ProgramRun c = tirvaOn(tirvadir_, {"copies.mdl"}, "compile\nquit\n");
    ASSERT_NE(c.out.find("Application \"copies\" compiled.\n"), std::string::npos) << c.out << c.err;
    buildFromScript("copies.build");
  }

  AppRun run(const Subsystem& s, const std::vector<int>& copies, const fs::path& where, bool detect, bool fault) {
    InDirectory in(where);
    writeFile("obs/m.dat", measureText(s, copies, fault));
    // A model whose conditions test unmeasured values asks before a
    // simulation whether to go on.
    std::string cmd = detect ? "detect " + std::to_string(s.steps) + " fault1 3"
                             : "simul " + std::to_string(s.steps) + (s.asks ? "\ny" : "");
    AppRun r = runApp(cmd, detect);
    EXPECT_EQ(r.program.status, 0) << r.program.out.substr(r.program.out.size() > 3000 ? r.program.out.size() - 3000 : 0);
    return r;
  }

  void check(const Subsystem& s) {
    // The one-copy model: copy 2 alone.
    build(s, {FAULTY}, "one");
    if (HasFatalFailure()) return;
    const AppRun simul1 = run(s, {FAULTY}, "one", false, false);
    const AppRun nominal1 = run(s, {FAULTY}, "one", true, false);
    const AppRun faulty1 = run(s, {FAULTY}, "one", true, true);
    ASSERT_FALSE(faulty1.detection.detectedAt.empty()) << faulty1.program.out;
    EXPECT_NE(faulty1.detection.diagnosis.find(s.blamed(FAULTY)), std::string::npos) << faulty1.detection.diagnosis;
    ASSERT_FALSE(simul1.rows.empty());

    for (int n : {2, 4}) {
      SCOPED_TRACE(std::to_string(n) + " copies");
      std::vector<int> copies;
      for (int c = 1; c <= n; ++c) copies.push_back(c);
      const fs::path where = "copies" + std::to_string(n);
      build(s, copies, where);
      if (HasFatalFailure()) return;
      const AppRun simul = run(s, copies, where, false, false);
      const std::vector<int> parts = partCopies(simul.program.out, s);
      ASSERT_EQ(parts.size(), static_cast<size_t>(n)) << simul.program.out;
      // Each part's line in turn: a copy's own, as the one-copy model's.
      auto joined = [&](const std::vector<std::string>& faultyRows, const std::vector<std::string>& nominalRows,
                        size_t k) {
        std::string row;
        for (int c : parts) row += (c == FAULTY ? faultyRows : nominalRows)[k];
        return row;
      };
      ASSERT_EQ(simul.rows.size(), simul1.rows.size());
      for (size_t k = 0; k < simul.rows.size(); ++k)
        EXPECT_EQ(simul.rows[k], joined(simul1.rows, simul1.rows, k)) << "simulation step " << k;

      const AppRun detect = run(s, copies, where, true, true);
      EXPECT_EQ(detect.detection.detectedAt, faulty1.detection.detectedAt);
      // The same explanation; the transitions' numbers run over the whole
      // application.
      EXPECT_EQ(withoutNumbers(detect.detection.diagnosis), withoutNumbers(faulty1.detection.diagnosis));
      EXPECT_EQ(detect.detection.replay, faulty1.detection.replay);
      // The isolation's conflicts and the replayed explanations name copy
      // 2's components, no other copy's.
      std::string verdicts;
      const std::vector<std::string> out = lines(detect.program.out);
      for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == "Diagnostic Results:" && i + 1 < out.size()) verdicts += out[i + 1] + "\n";
        if (out[i].find("--> replaying ") != std::string::npos) verdicts += out[i] + "\n";
      }
      EXPECT_NE(verdicts.find(s.blamed(FAULTY)), std::string::npos) << verdicts;
      for (int c : copies) {
        if (c == FAULTY) continue;
        for (const std::vector<std::string>* stems : {&s.vars, &s.shown})
          for (const std::string& stem : *stems)
            EXPECT_EQ(verdicts.find(stem + std::to_string(c) + "."), std::string::npos) << verdicts;
      }
      ASSERT_EQ(detect.rows.size(), faulty1.rows.size());
      ASSERT_EQ(nominal1.rows.size(), faulty1.rows.size());
      for (size_t k = 0; k < detect.rows.size(); ++k)
        EXPECT_EQ(detect.rows[k], joined(faulty1.rows, nominal1.rows, k)) << "detection step " << k;
      ASSERT_EQ(detect.tracked.size(), faulty1.tracked.size());
      ASSERT_EQ(nominal1.tracked.size(), faulty1.tracked.size());
      for (size_t k = 0; k < detect.tracked.size(); ++k)
        EXPECT_EQ(detect.tracked[k], (n - 1) * nominal1.tracked[k] + faulty1.tracked[k]) << "step " << k + 1;
      std::printf("%d copies: detection cycles %.3f s (one copy: nominal %.3f s, faulty %.3f s)\n", n,
                  detect.seconds, nominal1.seconds, faulty1.seconds);
    }
  }

};

// The example's room and thermostat, the thermostat of copy 2 stuck on.
TEST_F(Copies, RoomsAndThermostats) {
  const std::string example = THERM_EXAMPLE_DIR;
  auto column = [](const std::string& file) {
    std::vector<double> v;
    for (const std::string& l : lines(readFile(file))) v.push_back(std::stod(l));
    return v;
  };
  const std::vector<double> nominal = column(example + "/obs/nominal.dat");
  const std::vector<double> stuck = column(example + "/obs/stuck_on.dat");
  Subsystem rooms{example,
                  {"room.def", "therm.def"},
                  {"room", "therm"},
                  {"R", "T"},
                  {"room", "thermostat"},
                  {1, 0},
                  [nominal](int k) { return nominal[static_cast<size_t>(k)]; },
                  [stuck](int k) { return stuck[static_cast<size_t>(k)]; },
                  40,
                  true,
                  [](int c) { return "thermostat" + std::to_string(c) + ".mode=stuck_on"; }};
  check(rooms);
}

// A tank fed by its pump; the tank of copy 2 leaks from step 10 on, so that
// its level rises by 0.5 a step instead of 1.
TEST_F(Copies, TanksAndPumps) {
  Subsystem tanks{COPIES_DIR,
                  {"tank.def", "pump.def"},
                  {"tank", "pump"},
                  {"T", "P"},
                  {"tank", "pump"},
                  {1, 0},
                  [](int k) { return static_cast<double>(k); },
                  [](int k) { return k <= 10 ? k : 10 + 0.5 * (k - 10); },
                  30,
                  false,
                  [](int c) { return "tank" + std::to_string(c) + ".m=leak"; }};
  check(tanks);
}

}  // namespace

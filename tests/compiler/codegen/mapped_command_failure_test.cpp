// A vent whose open command maps its opening `a` to 1, and which may stick
// closed against that command, cooling a zone by `a` (model in mappedvent/,
// as a user wrote it). The zone warms by half a degree a step and its
// measure carries a tolerance of a tenth. Opened at 5, the nominal vent
// turns the zone's rise into a fall; stuck closed, it leaves the rise as
// it was. Three variants of the vent change how the failure meets the
// command: its influence conditioned on the open mode, the stick without
// its command guard, and `a` held by an integral influence of 0. In every
// one the nominal data raise nothing, and on the stuck data the stick at
// 5 is the only explanation kept, with no miss, no `unknown`, status 0
// and the rows of the stuck vent from 5 on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "detection_text.h"
#include "explanation_sets.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace explanation_sets;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr int STEPS = 15, OPEN = 5;

const Failure STICK{"vent.mode=stuck_closed", 0.01};

// A text change of vent.def: `from` replaced by `to`.
struct Change {
  std::string from, to;
};

struct Variant {
  const char* name;
  std::vector<Change> changes;
  bool unguarded;  // the stick may fire at any step the vent is closed
};

const std::vector<Variant> VARIANTS = {
    {"as written", {}, false},
    {"its influence conditioned on the open mode", {{"v1 : a -S->", "v1 : (mode = \"open\") a -S->"}}, false},
    {"its stick unguarded by the command",
     {{"Fail (mode = \"closed\") & (cmdin = \"open\") Next (mode = \"stuck_closed\")",
       "Fail (mode = \"closed\") Next (mode = \"stuck_closed\")"}},
     true},
    {"its opening held by an integral influence of 0",
     {{"variable a;", "variable a;\n  parameter zero = 0;"},
      {"  init a = 0;", "  z1 : zero -I-> a : gain = 1, delay = 0;\n  init a = 0;"}},
     false}};

std::string modelText(const std::string& file) { return readFile(std::string(MODELS_DIR) + "/mappedvent/" + file); }

// The model's files (gv.mdl first) with the variant's changes made to
// vent.def; a change whose text vent.def lacks fails the test.
Files ventModel(const Variant& v) {
  std::string vent = modelText("vent.def");
  for (const Change& c : v.changes) {
    const std::string::size_type at = vent.find(c.from);
    EXPECT_NE(at, std::string::npos) << "vent.def has no " << c.from;
    if (at != std::string::npos) vent.replace(at, c.from.size(), c.to);
  }
  return {{"gv.mdl", modelText("gv.mdl")}, {"vent.def", vent}, {"zone.def", modelText("zone.def")}};
}

// The zone's temperature of each step is the one before plus 0.5 - a of
// the step before; the open move maps a to 1 in its own row. A stuck vent
// keeps a at 0. The stick fires where the vent is closed, at the open
// command's step unless `unguarded`.
Columns ventRun(const Failure* f, int step, bool unguarded) {
  enum { CLOSED, OPENED, STUCK } m = CLOSED;
  double T = 10.0, a = 0.0;
  Series t;
  for (int k = 0; k <= STEPS; ++k) {
    if (f != nullptr && k == step) {
      if (m != CLOSED || (!unguarded && k != OPEN)) return {};
      m = STUCK;
    } else if (k == OPEN && m == CLOSED) {
      m = OPENED;
      a = 1.0;
    }
    t.push_back(T);
    T += 0.5 - a;
  }
  return {{"zone.T", t}, {"zone.Tm", t}};
}

// The vent.def text `def` with its stick turned into a move that the
// command frc=go orders (forcedFailure). That command is declared after
// the vent's own input: `cmdin` names a type's first command input.
std::string forcedStick(const std::string& def) {
  std::string text = forcedFailure(def, "stick", "mode", "closed");
  const std::string forcing = "  cin: CommandVar frc(none, go);\n", own = "  cin: CommandVar cmdin(";
  const std::string::size_type at = text.find(forcing);
  EXPECT_NE(at, std::string::npos) << text;
  if (at == std::string::npos) return text;
  text.erase(at, forcing.size());
  const std::string::size_type line = text.find(own);
  EXPECT_NE(line, std::string::npos) << text;
  if (line == std::string::npos) return text;
  text.insert(text.find('\n', line) + 1, forcing);
  return text;
}

// The display row of step k: each column's point value, the measure's
// with its tolerance of a tenth either way from step 1 on (the row of
// step 0 holds the initial values).
std::string ventRow(const Columns& plant, const std::vector<std::string>& displayed, int k) {
  std::ostringstream row;
  for (const std::string& d : displayed) {
    const double v = plant.at(d)[static_cast<size_t>(k)];
    if (d == "zone.Tm" && k > 0)
      row << v - 0.1 << " " << v + 0.1 << " ";
    else
      row << v << " " << v << " ";
  }
  return row.str();
}

// The rows of the display file `file`, at every step, begin with those of
// `plant` (the first trajectory's columns come first).
void expectFirstRows(const std::string& file, const Columns& plant, const std::vector<std::string>& displayed) {
  const std::vector<std::string> rows = lines(readFile(file));
  ASSERT_EQ(rows.size(), static_cast<size_t>(STEPS + 1)) << file;
  for (int k = 0; k <= STEPS; ++k) {
    std::istringstream words(rows[static_cast<size_t>(k)]);
    std::string first;
    for (size_t i = 0; i < 2 * displayed.size(); ++i) {
      std::string w;
      if (words >> w) first += w + " ";
    }
    EXPECT_EQ(first, ventRow(plant, displayed, k)) << "the first trajectory's row of step " << k << " in " << file;
  }
}

// The measure file as the user wrote it: the temperature of steps 0 to
// STEPS, "%.4f".
std::string measures(const Columns& plant) {
  std::string text;
  for (int k = 0; k <= STEPS; ++k) {
    char line[32];
    std::snprintf(line, sizeof line, "%.4f\n", plant.at("zone.T")[static_cast<size_t>(k)]);
    text += line;
  }
  return text;
}

class MappedCommandFailure : public CompileCommand {
 protected:
  // The variant built in the directory `dir`, which becomes the current
  // one; the run's shape from the lists its application prints, none
  // measured where the build failed.
  RunShape build(const std::string& dir, const Files& files) {
    fs::create_directories(dir);
    fs::current_path(dir);
    buildWrittenModel("gv", files);
    RunShape shape{{}, {}, STEPS, 3, 1.0, {OPEN}};
    if (HasFatalFailure()) return shape;
    writeFile("inp/gv.scn", modelText("gv.scn"));
    const ProgramRun names = printLists("gv", {"m.dat", "d.dat"}, {"mea", "dis"});
    shape.measured = listed(names.out, "Measure:\n");
    shape.displayed = listed(names.out, "Displays:\n");
    EXPECT_FALSE(shape.measured.empty()) << tail(names.out);
    return shape;
  }
};

// The plain simulator is the model's: `simul` of each variant gives the
// nominal rows, and with the stick turned into a move that a command
// orders at the open command's step, the rows of the stuck vent.
TEST_F(MappedCommandFailure, PlainSimulatorGivesTheRowsOfSimulNominalAndWithTheStickForced) {
  int n = 0;
  for (const Variant& v : VARIANTS) {
    SCOPED_TRACE(v.name);
    for (const bool forced : {false, true}) {
      SCOPED_TRACE(forced ? "the stick forced at 5" : "nominal");
      Files files = ventModel(v);
      if (forced)
        for (auto& f : files)
          if (f.first == "vent.def") f.second = forcedStick(f.second);
      const fs::path home = fs::current_path();
      const RunShape shape = build("sim" + std::to_string(n++), files);
      if (!shape.measured.empty()) {
        const Columns plant = ventRun(forced ? &STICK : nullptr, OPEN, v.unguarded);
        writeFile("obs/m.dat", measures(plant));
        if (forced) writeFile("inp/gv.scn", modelText("gv.scn") + std::to_string(OPEN) + " Command vent.frc=go\n");
        ProgramRun r = runSteps("gv", {"m.dat", "m.dat", "gv.scn"}, "simul", STEPS);
        EXPECT_EQ(r.status, 0) << tail(r.out);
        expectDisplayRows("disp/m.dat", STEPS, [&](int k) { return ventRow(plant, shape.displayed, k); });
      }
      fs::current_path(home);
      if (HasFatalFailure()) return;
    }
  }
}

// Nominal data: nothing declared, the rows the nominal vent's. Stuck data:
// the stick at 5, the open command's step (for the unguarded stick the
// latest of the steps 0 to 5, which the measures cannot tell apart), is
// the one explanation kept.
TEST_F(MappedCommandFailure, AVentStuckClosedAgainstItsMappedOpenIsKeptAtTheCommandAlone) {
  int n = 0;
  for (const Variant& v : VARIANTS) {
    SCOPED_TRACE(v.name);
    const fs::path home = fs::current_path();
    const RunShape shape = build("run" + std::to_string(n++), ventModel(v));
    if (!shape.measured.empty()) {
      const bool unguarded = v.unguarded;
      const Simulator sim = [unguarded](const Failure* f, int s) { return ventRun(f, s, unguarded); };
      {
        SCOPED_TRACE("nominal data");
        const Columns plant = sim(nullptr, 0);
        writeFile("obs/nominal.dat", measures(plant));
        const ProgramRun r = runSteps("gv", {"nominal.dat", "nominal.dat", "gv.scn"}, "detect", STEPS, 3);
        EXPECT_EQ(r.status, 0) << tail(r.out);
        expectNoDiagnosis(r.out);
        expectTrackedToTheEnd(r.out);
        expectDisplayRows("disp/nominal.dat", STEPS, [&](int k) { return ventRow(plant, shape.displayed, k); });
      }
      {
        SCOPED_TRACE("stuck data");
        const Expectation e = expectationOf(sim, {STICK}, STICK, OPEN, shape);
        ASSERT_EQ(e.explaining.size(), 1u);
        EXPECT_EQ(e.explaining.front().steps.back(), OPEN);
        writeFile("obs/stuck.dat", measures(sim(&STICK, OPEN)));
        const ProgramRun r = runSteps("gv", {"stuck.dat", "stuck.dat", "gv.scn"}, "detect", STEPS, 3);
        EXPECT_EQ(r.status, 0) << tail(r.out);
        // The explanations' rows are checked on the temperature, which the
        // display file writes first, then whole on the stuck vent's.
        ASSERT_EQ(shape.displayed, (std::vector<std::string>{"zone.T", "zone.Tm"}));
        RunShape points = shape;
        points.displayed = {"zone.T"};
        expectEveryExplanationKept(r.out, "disp/stuck.dat", sim, e, STICK, OPEN, points, true);
        const Columns stuck = sim(&STICK, OPEN);
        expectFirstRows("disp/stuck.dat", stuck, shape.displayed);
        EXPECT_EQ(keptExplanations(r.out).size(), 1u) << tail(r.out);
        expectOnlyKept(r.out, "Fail to " + STICK.target, OPEN, KeptCheck::ofRank(1));
      }
    }
    fs::current_path(home);
    if (HasFatalFailure()) return;
  }
}

}  // namespace

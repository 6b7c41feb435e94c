// A failure seen only through a measured integral whose influence a band of
// an input has just closed: a mill (tests/compiler/codegen/mill) compiled
// through tirva and run in detection on measures of a plain simulator
// written here. Turning, the mill builds its flow x2; the gauge x1 gathers
// that flow a time unit late while the gate band u < 2 is open, and holds
// its value while it is closed. The mill seizes (x2 stops); the gate
// closes at the step before the detection, so at the detection the
// measure's only influence is inactive, and the deviation x1 holds was
// given while it was open. The mill's lamp is lit while it turns or is
// seized, so that a failure into `unknown` silences it. At time steps 1,
// 0.5 and 2 (the delay one step, two and one), the seizure is kept at its
// step (or the latest step the measures up to the detection cannot tell
// from it), with no missed measure, status 0, and from there on the rows
// of the simulation with the mill seized at that step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "detection_text.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

using Series = std::vector<double>;

constexpr int STEPS = 24;
constexpr int THRESHOLD = 3;
// A step past the run: the mill never seizes, the gate never closes.
constexpr int NEVER = STEPS + 1;

std::string timeText(double t) {
  std::ostringstream text;
  text << t;
  return text.str();
}

// What the mill did: its input, its displayed columns (x1, x2, lit) and
// which of them are measured (x1, lit).
struct Plant {
  Series u;
  std::vector<Series> displayed;
  std::vector<size_t> measured{0, 2};

  // Whether measure column c at step k is off other's by at least the
  // measure check's precision (1% of their sum).
  bool deviates(const Plant& other, size_t c, size_t k) const {
    const double a = displayed[c][k], b = other.displayed[c][k];
    return !(a == 0.0 && b == 0.0) && std::fabs(a - b) / (std::fabs(a) + std::fabs(b)) >= 0.01;
  }
  // The first step at which a measure is off nominal's; -1 when none is.
  int firstDeviation(const Plant& nominal) const {
    for (size_t k = 0; k < u.size(); ++k)
      for (size_t c : measured)
        if (deviates(nominal, c, k)) return static_cast<int>(k);
    return -1;
  }
  // The step at which the measures have been off nominal's for the alarm
  // threshold's steps in a row; -1 when they never are.
  int detection(const Plant& nominal) const {
    int run = 0;
    for (size_t k = 0; k < u.size(); ++k) {
      bool off = false;
      for (size_t c : measured) off = off || deviates(nominal, c, k);
      run = off ? run + 1 : 0;
      if (run >= THRESHOLD) return static_cast<int>(k);
    }
    return -1;
  }
  bool measuresAgree(const Plant& other, int last) const {
    for (size_t c : measured)
      for (int k = 0; k <= last; ++k)
        if (std::fabs(displayed[c][static_cast<size_t>(k)] - other.displayed[c][static_cast<size_t>(k)]) > 1e-9)
          return false;
    return true;
  }
};

// The mill over STEPS steps of ts, seized at step `seized` (its mode acts
// from the next step) and its gate closed by u = 3 at step `closed` (the
// band read at the next step); u is 1 elsewhere. The flow grows by ts a
// step while turning; the gauge adds ts times the flow of the step before
// its delay of ceil(1 / ts) steps (the initial flow before step 0) at each
// step whose band, read on the step before, is open; the lamp is 1.
Plant mill(double ts, int seized, int closed) {
  const int delay = static_cast<int>(std::ceil(1.0 / ts - 1e-9));
  Plant p;
  Series x1{0.0}, x2{0.0}, lit{1.0};
  for (int k = 0; k <= STEPS; ++k) p.u.push_back(k == closed ? 3.0 : 1.0);
  for (int k = 1; k <= STEPS; ++k) {
    x2.push_back(x2.back() + (k <= seized ? ts : 0.0));
    const double flow = x2[static_cast<size_t>(std::max(k - 1 - delay, 0))];
    x1.push_back(x1.back() + (p.u[static_cast<size_t>(k - 1)] < 2 ? ts * flow : 0.0));
    lit.push_back(1.0);
  }
  p.displayed = {x1, x2, lit};
  return p;
}

// The data files of a plant: its input, its measures (x1, lit).
void writeData(const Plant& p, const std::string& measures) {
  writeFile("inp/u.dat", dataLines({p.u}));
  writeFile("obs/" + measures, dataLines({p.displayed[0], p.displayed[2]}));
}

class HeldIntegralModels : public CompileCommand {
 protected:
  // The mill's files copied from its folder and compiled at time step ts,
  // its application built in the current directory.
  void build(double ts) {
    for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) fs::create_directories(d);
    for (const char* f : {"mill.mdl", "mill.def"})
      writeFile(f, readFile(std::string(MODELS_DIR) + "/mill/" + f));
    ProgramRun r = tirvaOn(tirvadir_, {"mill.mdl"}, "compile " + timeText(ts) + "\nquit\n");
    ASSERT_NE(r.out.find("Application \"mill\" compiled.\n"), std::string::npos) << tail(r.out) << r.err;
    buildFromScript("mill.build");
  }
};

TEST_F(HeldIntegralModels, AFailureHeldByAnIntegralWhoseBandHasClosedIsKeptAtItsStep) {
  const int seized = 6;
  int n = 0;
  for (double ts : {1.0, 0.5, 2.0}) {
    SCOPED_TRACE("time step " + timeText(ts));
    // The gate closes at the step before the detection that the open
    // gate gives; the gauge holds its deviation there.
    const int detection = mill(ts, seized, NEVER).firstDeviation(mill(ts, NEVER, NEVER)) + THRESHOLD - 1;
    const auto failingAt = [&](int s) { return mill(ts, s, detection - 1); };
    const Plant nominal = failingAt(NEVER), real = failingAt(seized);
    ASSERT_EQ(real.detection(nominal), detection);
    ASSERT_EQ(real.displayed[0][static_cast<size_t>(detection)], real.displayed[0][static_cast<size_t>(detection - 1)])
        << "the gauge's influence is inactive at the detection";
    int placed = seized;
    for (int s = seized + 1; s < detection; ++s)
      if (failingAt(s).measuresAgree(real, detection)) placed = s;

    const fs::path dir = "mill" + std::to_string(n++);
    fs::create_directories(dir);
    InDirectory in(dir);
    build(ts);
    if (HasFatalFailure()) return;
    const int time = static_cast<int>(std::lround(STEPS * ts));
    // The simulator is the model's.
    writeData(nominal, "nominal.dat");
    ProgramRun sim = runSteps("mill", {"u.dat", "nominal.dat", "nominal.dsp"}, "simul", time);
    ASSERT_EQ(sim.status, 0) << tail(sim.out);
    expectDisplayColumns("disp/nominal.dsp", STEPS, nominal.displayed);

    writeData(real, "m.dat");
    ProgramRun r = runSteps("mill", {"u.dat", "m.dat", "m.dsp"}, "detect", time, THRESHOLD);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    const std::string at = detectionOf(r.out).detectedAt;
    EXPECT_EQ(at.rfind("-- time = " + timeText(detection * ts) + " ", 0), 0u)
        << "wanted at step " << detection << ": " << at;
    const std::vector<std::string> kept = keptExplanations(r.out);
    ASSERT_FALSE(kept.empty()) << tail(r.out);
    for (const std::string& k : kept) {
      EXPECT_EQ(k.rfind("Fail to mill.m=seized", 0), 0u) << k;
      EXPECT_FALSE(contains(k, "=unknown")) << k;
      EXPECT_TRUE(contains(k, " at time " + timeText(placed * ts) + ", rank 1, missed measures 0")) << k;
    }
    expectTrackedToTheEnd(r.out);
    EXPECT_FALSE(contains(r.out, "No tracked trajectory")) << tail(r.out);
    EXPECT_FALSE(contains(r.out, "explanations kept miss")) << tail(r.out);
    expectDisplayColumns("disp/m.dsp", STEPS, failingAt(placed).displayed, placed);
  }
}

}  // namespace

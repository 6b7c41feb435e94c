// Failures that meet a command, on small models compiled through tirva and
// run in detection on the measures of a plain simulator written here: a
// burner that goes out before its own command is detected at that
// command's step, a tap and two valves sticking open against a close that
// maps their flow, a weigh bin whose gate jams against a dump the load
// cell shows at once, a gate sticking closed against an open command,
// a press jamming against the push that zeroes its counter, at a step that
// the discrete window no longer holds at the detection (a lamp's events
// fill every time step), a pump jamming against a stop that maps its
// counter while the mixers beside it turn busy before the detection, and
// a sorter that jams where a break guarded by an input band the runs never
// give would explain the measures as well.
// Each run keeps only the true failure of the true instance, placed at the
// step where it struck (a failure guarded by a command only at that
// command's step), every display row from there on is the simulation's
// with the failure at that step, and the run ends with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "application_runs.h"
#include "compile_fixture.h"
#include "detection_checks.h"
#include "output_text.h"
#include "plant_files.h"
#include "run_program.h"

namespace {

// What the plant did, by variable (display name) and step.
using PlantRun = std::map<std::string, std::vector<double>>;

// A value that gathers a flow: v(0) = 0, v(k) = v(k - 1) + f(k - 1).
std::vector<double> gathered(const std::vector<double>& f) {
  std::vector<double> v(f.size(), 0.0);
  for (size_t k = 1; k < f.size(); ++k) v[k] = v[k - 1] + f[k - 1];
  return v;
}

std::vector<double> series(int steps, const std::function<double(int)>& at) {
  std::vector<double> v;
  for (int k = 0; k <= steps; ++k) v.push_back(at(k));
  return v;
}

// The plain simulations. A mode set at step c, by a command or a failure,
// acts from step c + 1; a mapping acts in its own step c.

// The burner lit low at 5 and raised high at 25, gone out at `out`.
PlantRun burner(int steps, int out) {
  auto pw = series(steps, [&](int k) { return k <= 5 || k > out ? 0.0 : k > 25 ? 5.0 : 2.0; });
  return {{"brn.pw", pw}, {"brn.ht", gathered(pw)}};
}

// The tap closed at 10, stuck open there (stuck < 0: it closes).
PlantRun tap(int steps, int stuck) {
  auto q = series(steps, [&](int k) { return k < 10 || stuck >= 0 ? 3.0 : 0.0; });
  return {{"tp.q", q}, {"tp.v", gathered(q)}};
}

// Two valves closed by their board at 12; valve 2 sticks open there.
PlantRun valves(int steps, int stuck) {
  return {{"vlv1.q", series(steps, [](int k) { return k < 12 ? 4.0 : 0.0; })},
          {"vlv2.q", series(steps, [&](int k) { return k < 12 || stuck >= 0 ? 4.0 : 0.0; })}};
}

// The bin dumped at 15, its gate jammed against the dump.
PlantRun weigher(int steps, int jam) {
  auto f = series(steps, [](int) { return 2.0; });
  auto w = gathered(f);
  if (jam < 0)
    for (int k = 15; k <= steps; ++k) w[static_cast<size_t>(k)] = 0.0;
  return {{"fdr.f", f}, {"wb.ld", w}};
}

// The gate told to open at 35, stuck closed there.
PlantRun gate(int steps, int stuck) {
  auto q = series(steps, [&](int k) { return k > 35 && stuck < 0 ? 3.0 : 0.0; });
  return {{"gt.q", q}, {"gt.v", gathered(q)}};
}

// The press pushed at 12, jammed there against the push; the lamp beside
// it follows its input, which flips at every step.
PlantRun press(int steps, int jam) {
  auto q = series(steps, [&](int k) { return k > 12 && jam >= 0 ? 5.0 : 1.0; });
  auto v = gathered(q);
  if (jam < 0)
    for (size_t k = 12; k < v.size(); ++k) v[k] = k == 12 ? 0.0 : v[k - 1] + q[k - 1];
  auto s = series(steps, [](int k) { return static_cast<double>(k % 2); });
  return {{"pr.q", q}, {"pr.v", v}, {"bl.s", s}, {"bl.b", series(steps, [](int k) { return k > 0 ? (k - 1) % 2 : 0.0; })}};
}

// Feeds that cross the bands of the models they feed at most steps: the
// mixers', and the sorter's and its beacon's.
const std::vector<double> MIXER_FEED = {2,   3,   3,   3,   1,   1.5, 2, 1,   2,   3, 2, 3, 0.5, 1, 0.5, 2,
                                        1.5, 0.5, 0.5, 0.5, 0.5, 0.5, 2, 1.5, 0.5, 3, 1, 3, 3,   2, 0.5, 2};
const std::vector<double> SORTER_FEED = {1.5, 3,   2, 1.5, 1.5, 1, 1,   0.5, 3,   1, 2, 1, 0.5, 1.5, 1.5, 0.5,
                                         3,   1,   2, 0.5, 1.5, 2, 2,   2,   1.5, 1, 2, 0.5, 3, 1.5, 2,   3};

// Value k of a feed, its last one past its end.
double fed(const std::vector<double>& feed, int k) { return feed[std::min(static_cast<size_t>(k), feed.size() - 1)]; }

// The pump run by a push at 5 and stopped at 10, where it jams against
// the stop (jam < 0: it stops, zeroing its counter). Each mixer's level r
// gathers 1.5, or 3 while the feed is high (f >= 1); v gathers 1.5 r and,
// while the mixer is calm and the feed high, the feed. The first low
// feed, at 12, makes every mixer busy from the next step and sets v to 3
// in its own step.
PlantRun mixing(int steps, int jam) {
  auto f = series(steps, [](int k) { return fed(MIXER_FEED, k); });
  auto high = [&](int k) { return f[static_cast<size_t>(k)] >= 1.0; };
  auto q = series(steps, [&](int k) { return jam >= 0 && k > jam ? 6.0 : 2.0; });
  std::vector<double> c(f.size(), 0.0), r(f.size(), 1.0), v(f.size(), 3.0);
  bool calm = true;
  for (int k = 1; k <= steps; ++k) {
    const size_t i = static_cast<size_t>(k);
    c[i] = jam < 0 && k == 10 ? 0.0 : c[i - 1] + q[i - 1];
    r[i] = r[i - 1] + (high(k - 1) ? 3.0 : 1.5);
    v[i] = v[i - 1] + 1.5 * r[i - 1] + (calm && high(k - 1) ? f[i - 1] : 0.0);
    if (calm && !high(k - 1)) calm = false;
    if (calm && !high(k)) v[i] = 3.0;
  }
  PlantRun run = {{"ds.q", q}, {"ds.c", c}};
  for (const char* m : {"mx1", "mx2", "mx3"}) {
    run[std::string(m) + ".f"] = f;
    run[std::string(m) + ".r"] = r;
    run[std::string(m) + ".v"] = v;
  }
  return run;
}

// The sorter jammed at `jam`: it wears 1 a step, 3 from the step after the
// jam. Its belt y is 1.5 times the feed two steps before (the first feed
// before step 2); the beacon's glow is the feed. The input fz stays 0.
PlantRun sorting(int steps, int jam) {
  auto u = series(steps, [](int k) { return fed(SORTER_FEED, k); });
  return {{"srt.u", u},
          {"bcn.u", u},
          {"srt.fz", series(steps, [](int) { return 0.0; })},
          {"srt.y", series(steps, [&](int k) { return 1.5 * u[static_cast<size_t>(std::max(k - 2, 0))]; })},
          {"srt.wear", series(steps, [&](int k) { return k > jam ? 3.0 : 1.0; })},
          {"bcn.y", u}};
}

struct Case {
  const char* name;
  std::vector<std::string> files;  // the .mdl file first
  const char* scenario;
  int steps;
  std::function<PlantRun(int, int)> plant;  // its run with the failure at a step
  int faultStep, detection;
  const char* fault;  // every explanation kept is this failure, at faultStep
};

// The series of `names`, in that order.
std::vector<std::vector<double>> columns(const PlantRun& run, const std::vector<std::string>& names) {
  std::vector<std::vector<double>> chosen;
  for (const std::string& n : names) chosen.push_back(run.at(n));
  return chosen;
}

TEST_F(CompileCommand, FailuresAgainstCommandsAreTrajectoriesOfTheModel) {
  const Case cases[] = {
      {"out before its own commanded step", {"burner.mdl", "burner.def"},
       "5 Command brn.cmd=low\n25 Command brn.cmd=high\n", 32, burner, 21, 25, "Fail to brn.m=out"},
      {"stuck against a mapped close", {"tap.mdl", "tap.def"}, "10 Command tp.cmd=close\n", 30, tap, 10, 10,
       "Fail to tp.m=stuck_open"},
      {"stuck against a shared mapped close", {"valves.mdl", "board.def", "valve.def"},
       "12 Command brd.go=close\n", 30, valves, 12, 12, "Fail to vlv2.m=stuck_open"},
      {"jammed against a dump shown at once", {"weigher.mdl", "feeder.def", "bin.def"},
       "15 Command wb.cmd=dump\n", 30, weigher, 15, 15, "Fail to wb.m=jammed"},
      {"stuck against an open command", {"gate.mdl", "gate.def"}, "35 Command gt.cmd=open\n", 45, gate, 35, 38,
       "Fail to gt.m=stuck_closed"},
      // Two steps a time step: the push's step lies beyond the discrete
      // window at the detection, within the placements' reach.
      {"jammed against a mapped push, events at every step", {"press.mdl", "press.def", "blinker.def"},
       "12 Command pr.cmd=push\n", 24, press, 12, 15, "Fail to pr.m=jammed"},
      // The replay starts at the push's step, which holds the pump alone:
      // the mixers take the modes they had there, not those of the
      // detection (busy since 12), or v misses their feed at 10 and 11.
      {"jammed against a mapped stop while the mixers beside it turn busy", {"mixing.mdl", "doser.def", "mixer.def"},
       "5 Command ds.cmd=push\n10 Command ds.cmd=push\n", 24, mixing, 10, 12, "Fail to ds.m=jammed"},
      // No command at all. Where events fill the steps, the search reaches
      // far enough back to break the sorter by its nominal break (its fz
      // band, never given) and to lose the beacon at a step where it could
      // not leave dim: no trajectory of the model, kept beside the jam
      // with no missed measure until its transitions' guards were read on
      // the values at their steps.
      {"jammed, where a nominal break needs an input never given", {"sorting.mdl", "sorter.def", "beacon.def"}, "",
       30, sorting, 11, 14, "Fail to srt.m=brk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string app = c.files[0].substr(0, c.files[0].find('.'));
    std::filesystem::create_directory(app);
    InDirectory in(app);
    buildModel("commanded", c.files);
    if (HasFatalFailure()) return;
    const PlantRun truth = c.plant(c.steps, c.faultStep);
    writeFile("inp/s.scn", c.scenario);
    writeFile("obs/none.dat", std::string(static_cast<size_t>(c.steps + 5), '\n'));
    writeFile("inp/none.dat", std::string(static_cast<size_t>(c.steps + 5), '\n'));
    ProgramRun names = printLists(app, {"none.dat", "none.dat", "n.dsp"}, {"inp", "mea", "dis"});
    const std::vector<std::string> inputs = listed(names.out, "Inputs:\n");
    const std::vector<std::string> measured = listed(names.out, "Measure:\n");
    const std::vector<std::string> shown = listed(names.out, "Displays:\n");
    ASSERT_FALSE(measured.empty()) << tail(names.out);
    ASSERT_FALSE(shown.empty()) << tail(names.out);
    writeFile("obs/m.dat", dataLines(columns(truth, measured), 5));
    std::vector<std::string> args = {"m.dat", "m.dat", "s.scn"};
    if (!inputs.empty()) {
      writeFile("inp/i.dat", dataLines(columns(truth, inputs), 5));
      args = {"i.dat", "m.dat", "m.dat", "s.scn"};
    }
    ProgramRun r = runSteps(app, args, "detect", c.steps);
    ASSERT_EQ(r.status, 0) << tail(r.out);
    expectDetectedAt(r.out, c.detection);
    // Every explanation kept is the true failure at its true step: a
    // failure guarded by a command holds nowhere else.
    expectOnlyKept(r.out, c.fault, c.faultStep, KeptCheck::anyMissed());
    expectTrackedToTheEnd(r.out);
    expectDisplayColumns("disp/m.dat", c.steps, columns(truth, shown), c.faultStep);
  }
}

}  // namespace

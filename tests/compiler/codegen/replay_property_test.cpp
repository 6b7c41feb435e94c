// The replay property on random models that can break (random_models.h):
// instances are broken at a chosen step by their input fz (the model's
// Fail transition at that step: forced_failures_test.cpp), and the
// application's own simulation of that run gives the measures. A detection
// on those measures, with fz at 0, is checked against an exact oracle over
// the steps it kept, from its first replayed step (its line "single
// failures replayed from time <t0> ...") to the detection: every failure
// into a mode with predictions of every instance of the broken part (brk
// of a breakable instance, only at its pushes where a push guards it, and
// a feeder's worn) is struck at every kept step, simulated up to the
// detection and compared with the data over the kept steps within the
// display's digits (replay_oracle.h). The explanations kept are exactly
// the failures that hold, each once, alone, at the latest step at which it
// holds, missing no measure; no failure into unknown, the last resort, is
// kept beside them, nor anything else. A failure is simulated on the path
// `simul` takes, as the tracking followed it up to the failure. From
// the placed step of the first explanation kept on, every row written must
// be what a simulation gives when its failure is forced there; the run
// ends with status 0. Where a pair's second failure leaves the measures
// only after the detection, its first failure alone holds, and the run
// then ends with status 2 on the misbehaviour that follows, which must
// come after the detection; the rows are checked up to it. Where no single
// failure holds: a pair's explanation of rank 2 names both failures at the
// breakdown's step or at the latest step at which they hold together, and
// another kept beside it is of its rank and confirmed by a simulation; any
// other breakdown (one shown only while the input is high, whose first
// deviation lies before the kept steps) makes the run say that the failure
// may lie before its first step kept and end with status 2.
// Every way a model breaks is drawn: by a failure nothing guards; against
// a push of the type's own command, which the failure replaces (its
// mapping not applied), where the mapping alone may show it; before a push
// given at the step the breakdown is detected; through an influence that
// no nominal mode turns on; beside a feeder whose wear, through an active
// influence, explains alike (kept too) and whose unknown drops its share
// of a measure that stays predicted, the broken mode's influence sometimes
// conditioned on the feeder's mode too; two instances of one part at one
// step (rank 2), the instance and its feeder whose only measure is shared,
// or whose measures reach the alarm at different steps; shown only while
// the input is high, whose first deviation agreeing rows follow (where it
// lies before the steps the detection keeps, the run must say so with
// status 2, and the breakdown must lie before them). Every type can also
// fail into unknown. A model, once built, may be broken several times:
// other instances at other times, each run checked alike. A run that ends
// on the search's bound, or a breakdown whose simulation shows a range,
// gives no answer the property can check: it fails.
// The campaign is REPLAY_BATCHES batches of REPLAY_BATCH models from the
// seed REPLAY_SEED (12 of 4 from 1 by default, which draw every way of
// breaking; REPLAY_BATCHES=25 runs 100 models), drawn with every way of
// breaking (REPLAY_COMMANDS=0 leaves out those a push makes,
// REPLAY_INACTIVE=0 the inactive influence, REPLAY_PAIRS=0 the pairs,
// REPLAY_RIVALS=0 the feeders and the mapping a failure replaces) and
// compiled with the installation's discrete window (REPLAY_WINDOW=n: n
// states). REPLAY_PARTS models (4 by default) are joined as independent
// parts of one application, built once: each part is broken in its own
// runs, which the other parts follow as they would alone;
// REPLAY_BREAKDOWNS=n breaks each model n times. The models' inputs change
// at every step, so their runs take an event at nearly every step. The
// batches are compiled with time steps 1, 0.5 and 2 in turn
// (REPLAY_TIMESTEPS=0: all at 1), breakdowns shown only while the input is
// high are drawn too (REPLAY_HIDDEN=0 leaves them out), with delays on
// influences of every kind, the wear's too (REPLAY_DELAYS=0 leaves them
// out). Every breakable instance takes its command kick every 3 steps
// (REPLAY_PUSHES=n: every n steps; 0: never): the instances no measure
// constrains take every path their pushes allow. Each failure names its
// seed, its kind and its breakdown, and with RANDOM_KEEP set to a
// directory a failing model's files are copied there. The breakdowns of
// KNOWN_FAULTS fail on faults not mended yet: their verdicts
// are printed as known faults and fail no test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "detection_text.h"
#include "explanation_sets.h"
#include "forced_simulations.h"
#include "output_text.h"
#include "random_models.h"
#include "replay_explanations.h"
#include "replay_oracle.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const int STEPS = 30;

// How a campaign draws and runs its models.
struct Campaign {
  const char* name = "";  // the test's campaign, which its known faults name
  FaultDraw draw;
  long window = 0;    // the discrete window's states; the installation's for 0
  double timeStep = 1;
  int pushEvery = 0;  // every breakable instance's kick pushed every that many steps; never for 0
};

// Breakdowns the campaign draws that fail on faults not mended yet (of the
// engine, or of a shape the campaign draws): each is still run and its verdict printed, but fails no
// test; one that passes is printed too, to be taken off the list. A
// breakdown is named by its campaign, its seed, its kind, its time step
// and its step (the seed alone draws another model in another campaign).
struct KnownFault {
  const char* campaign;
  unsigned seed;
  Breakdown kind;
  double timeStep;
  int at;
  const char* fault;
};

const KnownFault KNOWN_FAULTS[] = {
    // The search ends on its bound ("holds more than the 1024
    // trajectories"): two pumps pushed every 3 steps wait for each other
    // and no measure tells their running modes apart, so the search of
    // one's failure lists some 2000 explanations of rank 1 that differ
    // only in the moves of the two over the window.
    {"ReplayProperty", 1, Breakdown::stepsPair, 1, 9, "search bound"},
};

// The known fault of a breakdown, null when it has none.
const KnownFault* knownFault(const char* campaign, unsigned seed, Breakdown kind, double timeStep, int at) {
  for (const KnownFault& f : KNOWN_FAULTS)
    if (std::string(f.campaign) == campaign && f.seed == seed && f.kind == kind && f.timeStep == timeStep && f.at == at)
      return &f;
  return nullptr;
}

// A time of the run as a data or command word.
std::string timeWord(double t) {
  std::ostringstream w;
  w << t;
  return w.str();
}

long fromEnvironment(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

// Names joined by "and".
std::string listOf(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : " and ") + n;
  return list;
}

// The names a print command listed after its heading, in order, over
// every record it printed (one per part of the application).
std::vector<std::string> listedInEveryPart(const std::string& out, const std::string& heading) {
  std::vector<std::string> names;
  for (std::string::size_type at = out.find(heading); at != std::string::npos; at = out.find(heading, at)) {
    at += heading.size();
    const std::vector<std::string> part = listedFrom(out, at);
    names.insert(names.end(), part.begin(), part.end());
  }
  return names;
}

// The number of names a print command listed after each of its headings
// (one per part of the application), in order.
std::vector<size_t> listedPerPart(const std::string& out, const std::string& heading) {
  std::vector<size_t> counts;
  for (std::string::size_type at = out.find(heading); at != std::string::npos; at = out.find(heading, at)) {
    at += heading.size();
    counts.push_back(listedFrom(out, at).size());
  }
  return counts;
}

// A detection row whose parts each write every trajectory they track, in
// turn, reduced to the first trajectory of each part: where one part
// tracks several (explanations kept beside each other), the first of the
// parts that can hold the extra columns, of those in `candidates`, is
// taken to. The row is left as it is where no part can.
std::vector<double> firstTrajectories(const std::vector<double>& row, const std::vector<size_t>& partDisplays,
                                      const std::vector<bool>& candidates) {
  size_t one = 0;
  for (size_t d : partDisplays) one += 2 * d;
  if (row.size() <= one) return row;
  const size_t extra = row.size() - one;
  for (size_t p = 0; p < partDisplays.size(); ++p) {
    if (!candidates[p] || partDisplays[p] == 0 || extra % (2 * partDisplays[p]) != 0) continue;
    std::vector<double> first;
    size_t at = 0;
    for (size_t q = 0; q < partDisplays.size(); ++q) {
      const size_t width = 2 * partDisplays[q];
      first.insert(first.end(), row.begin() + static_cast<long>(at), row.begin() + static_cast<long>(at + width));
      at += q == p ? width + extra : width;
    }
    return first;
  }
  return row;
}

// Equal within the display's six digits: the last one may differ by the
// rounding of the measures the detection reads.
bool sameShown(double a, double b) { return std::fabs(a - b) <= 2e-5 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

std::string rowText(const std::vector<double>& row) {
  std::ostringstream text;
  for (double v : row) text << v << " ";
  return text.str();
}

// A simulation of the whole run on the inputs `inputs` (a file of inp/),
// with the commands of the scenario file `scenario` when it is not empty:
// its display rows, read from disp/<name>.
std::string simulate(const std::string& name, const std::string& inputs, const std::string& measures,
                     const std::string& scenario, double timeStep, ProgramRun* run) {
  std::vector<std::string> args = {inputs, measures, name};
  if (!scenario.empty()) args.push_back(scenario);
  *run = runMerged("bin/rnd_xe", args, "init\nprint dis\nsimul " + timeWord(STEPS * timeStep) + "\n# y\nquit\n");
  return readFile("disp/" + name);
}

// What a detection answered: its placement and replay lines (not the
// placements tried) and the lines that end a run, then its last lines.
std::string answerOf(const std::string& out) {
  std::string answer;
  for (const std::string& line : lines(out))
    if ((line.find("[placeFailures] -->") != std::string::npos && line.find("failure placed at") == std::string::npos) ||
        line.find("[verifyAndUpdateTrajs] -->") != std::string::npos || line.find("behaves") != std::string::npos ||
        line.find("Can't find") != std::string::npos)
      answer += line + "\n";
  const std::string end = tail(out);
  return answer + "...\n" + end.substr(end.size() > 600 ? end.size() - 600 : 0);
}

// The steps at which the broken instance's own command is pushed, by the
// way `part` breaks at step `at`: at the breakdown and five steps before
// it, or at the step its breakdown is detected (three deviating steps on,
// the first one the row after the breakdown, or as many later as the
// wear's delay says).
std::vector<int> pushes(const RandomModel& part, int at) {
  if (againstPush(part.breakdown)) return {at - 5, at};
  if (part.breakdown == Breakdown::beforeCommand) return {at + 3 + part.wearDelay};
  return {};
}

// The step of a detection's first isolation, -1 when it has none.
int detectionStep(const std::string& out, double timeStep) {
  const std::string line = detectionOf(out).detectedAt;
  const std::string::size_type at = line.find("time = ");
  if (at == std::string::npos) return -1;
  return stepOfTime(std::strtod(line.c_str() + at + 7, nullptr), timeStep);
}

// The first step a detection kept, from which it replayed every single
// failure: the earliest its lines name ("single failures replayed from
// time <t>", or where none holds "... may lie before time <t>, the first
// step kept"); -1 where it names none.
int firstKeptStep(const std::string& out, double timeStep) {
  double t = explanation_sets::firstReplayedTime(out);
  const std::string mark = "no explanation holds every measure of the kept steps: the failure may lie before time ";
  const std::string::size_type said = out.find(mark);
  if (t < 0 && said != std::string::npos) t = std::strtod(out.c_str() + said + mark.size(), nullptr);
  return t < 0 ? -1 : stepOfTime(t, timeStep);
}

// The earliest step at which a detection placed a failure ("failure placed
// at time <t>"), `detected` where it placed none.
int earliestPlacement(const std::string& out, double timeStep, int detected) {
  int earliest = detected;
  const std::string mark = "failure placed at time ";
  for (std::string::size_type at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
    earliest = std::min(earliest, stepOfTime(std::strtod(out.c_str() + at + mark.size(), nullptr), timeStep));
  return earliest;
}

class ReplayProperty : public CompileCommand, public testing::WithParamInterface<int> {
 protected:
  // What a batch found.
  struct Tally {
    long tried = 0, detected = 0, later = 0, failed = 0;
    long pushedAtDetection = 0;  // breakdowns pushed at the step of their detection
    long rivals = 0;             // breakdowns that other failures explain alike, kept beside them
    long beyond = 0;             // hidden breakdowns said to lie before the steps kept
    long known = 0;              // breakdowns that fail on a known fault
    long secondAfterDiagnosis = 0;  // pairs whose second failure deviates after the diagnosis
    long refutedAfterDiagnosis = 0;  // failures held at a later step, refuted after the diagnosis
    long simulations = 0;        // the oracle's forced simulations
  };

  // What the oracle found: the single failures that hold every measure of
  // the kept steps; for a pair, the latest step at which its failures
  // struck together hold them (-1 for none).
  struct Oracle {
    std::vector<Holding> single;
    int pairLatest = -1;
    long simulations = 0;
  };

  // A model compiled with the installation `dir` and built in the current
  // directory, with the names of its inputs and measures in the order of
  // their files; what went wrong, empty when nothing did.
  std::string build(const RandomModel& m, const std::string& dir) {
    for (const char* d : {"inp", "obs", "disp", "tmp", "bin", "C", "runtime", "fig"}) fs::create_directories(d);
    writeFile("rnd.mdl", m.mdl);
    for (const auto& d : m.defs) writeFile(d.first, d.second);
    const std::string step = campaign_.timeStep == 1 ? "" : " " + timeWord(campaign_.timeStep);
    ProgramRun c = tirvaOn(dir, {"rnd.mdl"}, "compile" + step + "\nquit\n");
    if (c.out.find("Application \"rnd\" compiled.\n") == std::string::npos)
      return "not compiled (status " + std::to_string(c.status) + "):\n" + tail(c.out) + c.err;
    buildFromScript("rnd.build");
    if (HasFatalFailure()) return "not built";
    std::string zeros;
    for (int k = 0; k <= STEPS + 1; ++k) {
      for (long j = 0; j < m.measures; ++j) zeros += "0 ";
      zeros += "\n";
    }
    writeFile("obs/zero.dat", zeros);
    writeFile("inp/u.dat", m.inputLines);
    ProgramRun names = runMerged("bin/rnd_xe", {"u.dat", "zero.dat", "names.dsp"}, "print inp\nprint mea\nquit\n");
    inputs_ = listedInEveryPart(names.out, "Inputs:\n");
    measured_ = listedInEveryPart(names.out, "Measure:\n");
    if (inputs_.size() != static_cast<size_t>(m.inputs) || measured_.size() != static_cast<size_t>(m.measures))
      return "inputs or measures not listed:\n" + tail(names.out);
    return "";
  }

  // The steps at which `instance` is pushed: every `pushEvery` steps when
  // its part takes the command, and the steps `own`.
  std::vector<int> pushesOf(const std::string& instance, const std::vector<int>& own) const {
    std::vector<int> steps = own;
    for (const RandomModel& part : parts_)
      if (campaign_.pushEvery > 0 && part.kicked &&
          std::find(part.breakable.begin(), part.breakable.end(), instance) != part.breakable.end())
        for (int k = campaign_.pushEvery; k < STEPS; k += campaign_.pushEvery) steps.push_back(k);
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
  }

  // The scenario of a run in which `instance` is also pushed at the steps
  // `own`: every breakable instance's pushes, by time.
  std::string scenarioOf(const std::string& instance, const std::vector<int>& own) const {
    std::vector<std::pair<int, std::string>> events;
    for (const RandomModel& part : parts_)
      for (const std::string& b : part.breakable)
        for (int k : pushesOf(b, b == instance ? own : std::vector<int>{})) events.push_back({k, b});
    std::sort(events.begin(), events.end());
    std::string scenario;
    for (const auto& e : events)
      scenario += timeWord(e.first * campaign_.timeStep) + " Command " + e.second + ".kick=push\n";
    return scenario;
  }

  // The breakdown of the instances `broken` of `part` at step `at` on the
  // built application (part alone or joined with others): what went
  // wrong, empty when nothing did. A breakdown whose part's simulation
  // shows a range (a delay range, an undecided condition) is one the
  // property cannot check: a detection splits and merges its records where
  // a simulation keeps one, and its measures cannot be its simulation's
  // values; it fails too. Another part's ranges are left out of the rows
  // compared; its measures are their low bounds.
  std::string tryBreakdown(const RandomModel& part, const std::vector<std::string>& broken, int at, Tally& tally) {
    const Breakdown kind = part.breakdown;
    const double timeStep = campaign_.timeStep;
    writeFile("inp/truth.dat", inputsBreaking(parts_, inputs_, broken, at));
    writeFile("inp/u.dat", inputsBreaking(parts_, inputs_, {}, -1));
    const std::vector<int> own = pushes(part, at);
    const std::string scenario = scenarioOf(broken.front(), own);
    const std::string scn = scenario.empty() ? "" : "s.scn";
    if (!scenario.empty()) writeFile("inp/s.scn", scenario);
    ProgramRun truthRun;
    const Rows truth = numberRows(simulate("truth.dsp", "truth.dat", "zero.dat", scn, timeStep, &truthRun));
    if (truthRun.status != 0)
      return "simulation ended with status " + std::to_string(truthRun.status) + ":\n" + tail(truthRun.out);
    const std::vector<std::string> shown = listedInEveryPart(truthRun.out, "Displays:\n");
    const std::vector<size_t> partDisplays = listedPerPart(truthRun.out, "Displays:\n");
    if (truth.size() != static_cast<size_t>(STEPS) + 1) return "simulation rows: " + std::to_string(truth.size());
    // A row holds the low and the high bound of every display.
    for (const std::vector<double>& row : truth)
      if (row.size() != 2 * shown.size())
        return "a simulation row of " + std::to_string(row.size()) + " values for " + std::to_string(shown.size()) +
               " displays";
    std::vector<bool> ranged(shown.size(), false);
    for (const std::vector<double>& row : truth)
      for (size_t i = 0; i < shown.size(); ++i) ranged[i] = ranged[i] || row[2 * i] != row[2 * i + 1];
    for (size_t i = 0; i < shown.size(); ++i)
      if (ranged[i] && std::find(part.shownInstances.begin(), part.shownInstances.end(),
                                 shown[i].substr(0, shown[i].find('.'))) != part.shownInstances.end())
        return "its simulation shows a range on " + shown[i] + ", which the property cannot check";
    std::vector<size_t> measuredAt;  // the display of each measure
    for (const std::string& name : measured_) {
      size_t i = 0;
      while (i < shown.size() && shown[i] != name) ++i;
      if (i == shown.size()) return "measure " + name + " is not displayed";
      measuredAt.push_back(i);
    }
    std::ostringstream measures;
    for (const std::vector<double>& row : truth) {
      for (size_t i : measuredAt) measures << row[2 * i] << " ";
      measures << "\n";
    }
    writeFile("obs/y.dat", measures.str());

    std::vector<std::string> detArgs = {"u.dat", "y.dat", "det.dsp"};
    if (!scn.empty()) detArgs.push_back(scn);
    ProgramRun det = runMerged("bin/rnd_xe", detArgs,
                               "init\ndetect " + timeWord(STEPS * timeStep) + " fault1 3\nquit\n");
    const int detected = detectionStep(det.out, timeStep);
    if (detected < 0) {
      // Its wear triples: a breakdown is always seen.
      if (det.out.find("Diagnos") == std::string::npos) return "the breakdown was never detected:\n" + tail(det.out);
      return "no step of the detection (status " + std::to_string(det.status) + ") in:\n" + answerOf(det.out);
    }
    ++tally.detected;
    if (kind == Breakdown::beforeCommand && std::find(own.begin(), own.end(), detected) != own.end())
      ++tally.pushedAtDetection;
    // The first step the run kept, from which it replayed every single
    // failure. Where the run names none, the oracle is still worked out,
    // for the report, from the earliest step the run placed a failure at.
    std::string unnamed;
    int first = firstKeptStep(det.out, timeStep);
    if (first < 0) {
      first = earliestPlacement(det.out, timeStep, detected);
      unnamed = "the run names no first step kept (\"[placeFailures] --> single failures replayed from time ...\"): "
                "the oracle below strikes the failures from step " +
                std::to_string(first) + ", the earliest the run placed one at\n";
    }
    std::string why;
    const Oracle oracle = holdingFailures(part, broken, own, first, detected, truth, measuredAt, ranged, &why);
    if (!why.empty()) return "detected at step " + std::to_string(detected) + "; " + why + "\n" + answerOf(det.out);
    tally.simulations += oracle.simulations;
    const std::string verdict = "detected at step " + std::to_string(detected) + ", status " +
                                std::to_string(det.status) + ", first step kept " + std::to_string(first) +
                                "; the failures that hold: " + holdingText(oracle.single) + "; ";
    // A pair whose second failure's measures deviate only after the
    // detection, or a failure that the measures up to the detection hold at
    // a later step than its own (within the run's precision): the
    // diagnosis, made at the detection, keeps what the measures up to there
    // show, and the later deviation ends the run on a misbehaviour it has
    // not diagnosed, with status 2 (a run makes one diagnosis). The step
    // since which no trajectory behaves; -1 when the run does not end so.
    const bool paired = kind == Breakdown::pair || kind == Breakdown::sharedPair || kind == Breakdown::stepsPair;
    const bool truthHolds = std::any_of(oracle.single.begin(), oracle.single.end(), [&](const Holding& h) {
      return h.strike.instance == broken.front() && h.step == at;
    });
    int undiagnosedFrom = -1;
    const std::string since = "behaves since time ";
    const std::string::size_type sinceAt = det.out.find(since);
    if ((paired || !truthHolds) && !oracle.single.empty() && det.status == 2 && sinceAt != std::string::npos &&
        det.out.find("a misbehaviour that it has not diagnosed") != std::string::npos)
      undiagnosedFrom = stepOfTime(std::strtod(det.out.c_str() + sinceAt + since.size(), nullptr), timeStep);
    const std::vector<std::string> kept = keptExplanations(det.out);
    if (oracle.single.empty() && !paired) {
      // No failure struck within the steps kept gives the measures (a
      // breakdown shown only while the input is high may deviate once long
      // before the alarm): the run says that the failure may lie before
      // the first step kept, names the setting that keeps more, and ends
      // with status 2.
      const std::string mark = "may lie before time ";
      const std::string::size_type said = det.out.find(mark);
      const bool says = said != std::string::npos &&
                        contains(det.out, "[placeFailures] --> no explanation holds every measure of the kept steps") &&
                        stepOfTime(std::strtod(det.out.c_str() + said + mark.size(), nullptr), timeStep) == first &&
                        contains(det.out, "discrete_window");
      if (det.status == 2 && says && unnamed.empty()) {
        ++tally.beyond;
        return "";
      }
      return verdict + unnamed + "no single failure holds every measure of the kept steps: the run must say that " +
             "the failure may lie before time " + timeWord(first * timeStep) + " and end with status 2:\n" +
             answerOf(det.out);
    }
    if (det.status != 0 && undiagnosedFrom < 0)
      return verdict + unnamed + "detection ended with status " + std::to_string(det.status) + ":\n" + answerOf(det.out);
    if (kept.empty()) return verdict + unnamed + "a diagnosis without an explanation kept:\n" + answerOf(det.out);
    if (undiagnosedFrom >= 0) {
      // Only where no explanation kept names both failures, and every
      // trajectory misbehaves after the detection only.
      if (undiagnosedFrom <= detected)
        return verdict + unnamed + "no trajectory behaves since step " + std::to_string(undiagnosedFrom) + ":\n" +
               answerOf(det.out);
      if (paired)
        ++tally.secondAfterDiagnosis;
      else
        ++tally.refutedAfterDiagnosis;
    }

    // The failures kept and the simulations whose rows the display file
    // may hold: from the first one's step on, the most probable
    // explanation's; where the measures after the detection tell the
    // explanations kept apart, the rows are those of the one the tracking
    // followed to the end.
    struct Followed {
      std::vector<std::string> instances;  // the instances it fails
      int step;
    };
    std::vector<Followed> followed;
    if (!oracle.single.empty()) {
      why = wrongKeptSet(kept, oracle.single, timeStep);
      if (!why.empty())
        return verdict + unnamed + "the explanations kept are not exactly the single failures that hold:\n" + why +
               answerOf(det.out);
      if (oracle.single.size() > 1) ++tally.rivals;
      for (const Holding& h : oracle.single)
        if (h.strike.instance == broken.front() && h.step != at) ++tally.later;
      for (const std::string& line : kept)
        for (const Holding& h : oracle.single)
          if (readKeptLine(line).failed.front().rfind(h.strike.instance + ".", 0) == 0)
            followed.push_back({{h.strike.instance}, h.step});
    } else {
      // A pair that no single failure explains: its explanation of rank 2
      // names both failures at its step or at the latest step the measures
      // cannot tell from it; another kept beside it, of the same rank,
      // names failures that, forced at its step, give the measures of the
      // kept steps.
      BrokenRun run;
      run.broken = broken;
      run.at = at;
      run.latest = oracle.pairLatest >= 0 ? oracle.pairLatest : at;
      run.kind = kind;
      run.pushed = pushesOf(broken.front(), own);
      run.timeStep = timeStep;
      std::vector<std::string> others;
      bool pairKept = false;
      for (const std::string& line : kept) {
        if (namesBreakdown(line, run)) {
          why = wrongExplanation(line, run);
          if (!why.empty()) return verdict + unnamed + why + "\n" + answerOf(det.out);
          pairKept = true;
          continue;
        }
        std::vector<std::string> instances;
        why = wrongOtherExplanation(line, run, &instances);
        if (why.empty() && readKeptLine(line).rank < static_cast<long>(broken.size()))
          why = "an explanation of rank " + std::to_string(readKeptLine(line).rank) +
                " kept where no single failure holds every measure of the kept steps: " + line;
        if (!why.empty()) return verdict + unnamed + why + "\n" + answerOf(det.out);
        others.push_back(line);
      }
      if (!pairKept) return verdict + unnamed + "the breakdown of " + listOf(broken) + " is not kept:\n" + answerOf(det.out);
      std::vector<Simulation> confirming;
      for (const std::string& line : others) {
        std::vector<std::string> instances;
        wrongOtherExplanation(line, run, &instances);
        const int s = stepOfTime(readKeptLine(line).time, timeStep);
        confirming.push_back({inputsBreaking(parts_, inputs_, instances, s), scenarioOf(broken.front(), own)});
      }
      const std::vector<Rows> rows = simulateEach(confirming, detected, timeStep, "y.dat", &why);
      if (!why.empty()) return why;
      for (size_t k = 0; k < others.size(); ++k)
        if (measuresLeaveFrom(rows[k], truth, measuredAt, ranged, first, detected) >= 0)
          return verdict + unnamed + "kept " + others[k] + " beside the breakdown's explanation; its failures " +
                 "forced at its step leave the measures of the kept steps\n" + answerOf(det.out);
      Followed first{{}, stepOfTime(readKeptLine(kept.front()).time, timeStep)};
      for (const std::string& target : readKeptLine(kept.front()).failed)
        first.instances.push_back(target.substr(0, target.find('.')));
      followed.push_back(first);
    }
    if (!unnamed.empty()) return verdict + unnamed + answerOf(det.out);
    if (followed.empty()) return verdict + "no simulation of the explanations kept\n" + answerOf(det.out);

    // The simulation of each explanation the rows may follow: placed at the
    // true step, the truth's own (a simulation's rows do not read the
    // measures).
    std::vector<Rows> checks;
    std::vector<std::string> truthInstances = broken;
    std::sort(truthInstances.begin(), truthInstances.end());
    for (Followed& f : followed) {
      std::sort(f.instances.begin(), f.instances.end());
      if (f.instances == truthInstances && f.step == at) {
        checks.push_back(truth);
        continue;
      }
      const std::vector<Rows> rows =
          simulateEach({{inputsBreaking(parts_, inputs_, f.instances, f.step), scenarioOf(broken.front(), own)}},
                       STEPS, timeStep, "y.dat", &why);
      if (!why.empty()) return why;
      checks.push_back(rows.front());
    }
    // The parts that may track several explanations: those that display a
    // variable of an instance a kept explanation fails.
    std::vector<bool> explaining(partDisplays.size(), false);
    for (const std::string& line : kept)
      for (const std::string& target : readKeptLine(line).failed) {
        const std::string instance = target.substr(0, target.find('.')) + ".";
        for (size_t q = 0, at = 0; q < partDisplays.size(); at += partDisplays[q++])
          for (size_t i = at; i < at + partDisplays[q] && i < shown.size(); ++i)
            explaining[q] = explaining[q] || shown[i].rfind(instance, 0) == 0;
      }
    Rows rows = numberRows(readFile("disp/det.dsp"));
    for (std::vector<double>& row : rows) row = firstTrajectories(row, partDisplays, explaining);
    // Up to the misbehaviour the run has not diagnosed, if it ends on one;
    // up to the detection for a failure held at a later step than its own:
    // after the diagnosis its tracking reads measures it holds only within
    // the precision, which a simulation does not.
    const int checkedTo = undiagnosedFrom < 0 ? static_cast<int>(rows.size()) : paired ? undiagnosedFrom : detected + 1;
    const size_t rowsChecked = std::min(rows.size(), static_cast<size_t>(checkedTo));
    // The rows are one explanation's from its step on: the first that
    // gives them all, or the mismatches of the first one kept.
    for (size_t e = 0; e < followed.size(); ++e) {
      const Rows& check = checks[e];
      if (rows.size() != check.size()) return "detection rows: " + std::to_string(rows.size());
      std::string mismatches;
      for (size_t k = static_cast<size_t>(followed[e].step); k < rowsChecked; ++k) {
        const std::vector<double>& want = check[k];
        bool same = rows[k].size() == want.size();
        for (size_t j = 0; same && j < rows[k].size(); ++j) same = ranged[j / 2] || sameShown(rows[k][j], want[j]);
        if (!same)
          mismatches += "row " + std::to_string(k) + ": " + rowText(rows[k]) + "\n  simulation: " + rowText(want) + "\n";
      }
      if (mismatches.empty()) {
        why.clear();
        break;
      }
      if (e == 0) why = mismatches;
    }
    if (!why.empty()) {
      std::string names;
      for (const std::string& n : shown) names += " " + n;
      return "kept " + kept.front() + " (status " + std::to_string(det.status) + ")\ndisplays:" + names + "\n" + why;
    }
    return "";
  }

  // The single failures of `part` that hold every measure of the kept
  // steps, from `first` to the detection's step `detected`, for the
  // breakdown of `broken` (its first instance also pushed at the steps
  // `own`) whose simulation `truth` gave the measures: each failure
  // into brk of a breakable instance (only at its pushes where a push
  // guards it) and into worn of a feeder, struck at each kept step, is
  // simulated up to the detection and compared with the data over the
  // kept steps; the latest step at which it holds is kept. Every
  // simulation runs on the path the model takes in `simul`, the path the
  // tracking followed up to the failure. A step after the first one at
  // which the measures leave a run without failure is not simulated: the
  // rows before the failure are that run's. For the pairs, the broken
  // instances struck together too. `why` says what went wrong.
  Oracle holdingFailures(const RandomModel& part, const std::vector<std::string>& broken, const std::vector<int>& own,
                         int first, int detected, const Rows& truth, const std::vector<size_t>& measuredAt,
                         const std::vector<bool>& ranged, std::string* why) {
    Oracle oracle;
    const Breakdown kind = part.breakdown;
    const std::string scenario = scenarioOf(broken.front(), own);
    // The run without failure: the last step worth a failure.
    std::vector<Rows> rows =
        simulateEach({{inputsBreaking(parts_, inputs_, {}, -1), scenario}}, detected, campaign_.timeStep, "y.dat", why);
    if (!why->empty()) return oracle;
    ++oracle.simulations;
    const int leaves = measuresLeaveFrom(rows.front(), truth, measuredAt, ranged, first, detected);
    if (leaves < 0) {
      *why = "the run without failure gives every measure of the kept steps, from step " + std::to_string(first) +
             " to the detection at step " + std::to_string(detected) + ": no failure to diagnose";
      return oracle;
    }
    const int last = std::min(leaves, detected);
    struct Planned {
      std::vector<std::string> instances;
      int step;
    };
    std::vector<Planned> planned;
    std::vector<Strike> strikes;
    for (const std::string& b : part.breakable) strikes.push_back({b, "brk"});
    for (const std::string& f : part.feeders) strikes.push_back({f, "worn"});
    for (const Strike& strike : strikes) {
      const bool pushGuarded = againstPush(kind) && strike.mode == "brk";
      const std::vector<int> pushes =
          pushesOf(strike.instance, strike.instance == broken.front() ? own : std::vector<int>{});
      for (int s = std::max(first, 0); s <= last; ++s)
        if (!pushGuarded || std::find(pushes.begin(), pushes.end(), s) != pushes.end())
          planned.push_back({{strike.instance}, s});
    }
    if (broken.size() > 1)
      for (int s = std::max(first, 0); s <= last; ++s) planned.push_back({broken, s});
    std::vector<Simulation> sims;
    for (const Planned& q : planned) sims.push_back({inputsBreaking(parts_, inputs_, q.instances, q.step), scenario});
    rows = simulateEach(sims, detected, campaign_.timeStep, "y.dat", why);
    if (!why->empty()) return oracle;
    oracle.simulations += static_cast<long>(sims.size());
    for (const Strike& strike : strikes) {
      Holding latest{strike, -1};
      for (size_t k = 0; k < planned.size(); ++k)
        if (planned[k].instances == std::vector<std::string>{strike.instance} && planned[k].step > latest.step &&
            measuresLeaveFrom(rows[k], truth, measuredAt, ranged, first, detected) < 0)
          latest = {strike, planned[k].step};
      if (latest.step >= 0) oracle.single.push_back(latest);
    }
    for (size_t k = 0; k < planned.size(); ++k)
      if (planned[k].instances.size() > 1 && planned[k].step > oracle.pairLatest &&
          measuresLeaveFrom(rows[k], truth, measuredAt, ranged, first, detected) < 0)
        oracle.pairLatest = planned[k].step;
    return oracle;
  }

  // The feeder of a breakable instance of `part`.
  static std::string feederOf(const RandomModel& part, const std::string& instance) {
    const size_t k = static_cast<size_t>(
        std::find(part.breakable.begin(), part.breakable.end(), instance) - part.breakable.begin());
    return k < part.feeders.size() ? part.feeders[k] : std::string();
  }

  // Which of the parts joined in the built application show a range in
  // a run in which nothing breaks.
  std::vector<bool> rangedParts(const std::vector<RandomModel>& parts) {
    std::vector<bool> ranged(parts.size(), false);
    writeFile("inp/nominal.dat", inputsBreaking(parts_, inputs_, {}, -1));
    const std::string scenario = scenarioOf("", {});
    if (!scenario.empty()) writeFile("inp/nominal.scn", scenario);
    ProgramRun run;
    const Rows rows = numberRows(simulate("nominal.dsp", "nominal.dat", "zero.dat",
                                          scenario.empty() ? "" : "nominal.scn", campaign_.timeStep, &run));
    const std::vector<std::string> shown = listedInEveryPart(run.out, "Displays:\n");
    for (const std::vector<double>& row : rows)
      for (size_t i = 0; i < shown.size() && 2 * i + 1 < row.size(); ++i) {
        if (row[2 * i] == row[2 * i + 1]) continue;
        const std::string instance = shown[i].substr(0, shown[i].find('.'));
        for (size_t k = 0; k < parts.size(); ++k)
          if (std::find(parts[k].shownInstances.begin(), parts[k].shownInstances.end(), instance) !=
              parts[k].shownInstances.end())
            ranged[k] = true;
      }
    return ranged;
  }

  // The models of the seeds `first` to `first + count - 1` drawn and run as
  // `campaign` says, `parts` of them joined in one application, each model
  // broken `breakdowns` times; a failing model's failures name its seed.
  void trySeeds(unsigned first, long count, long parts, long breakdowns, const Campaign& campaign) {
    campaign_ = campaign;
    const std::string dir =
        campaign.window > 0 ? installationWithOptions(readFile(tirvadir_ + "/.qorconf") + "discrete_window " +
                                                      std::to_string(campaign.window) + "\n")
                            : tirvadir_;
    Tally tally;
    for (long i = 0; i < count; i += std::max(parts, 1L)) {
      std::vector<RandomModel> models;
      for (long k = 0; k < std::max(parts, 1L) && i + k < count; ++k)
        models.push_back(randomFaultModel(first + static_cast<unsigned>(i + k), STEPS, campaign.draw,
                                          k == 0 ? "" : "P" + std::to_string(k)));
      const RandomModel m = models.size() == 1 ? models.front() : jointModel(models);
      const unsigned firstSeed = first + static_cast<unsigned>(i);
      const fs::path work = "seed" + std::to_string(firstSeed);
      fs::create_directories(work);
      std::vector<std::string> failures(models.size());
      std::string unbuilt;
      // Other instances (or one again) at other times; a failing
      // breakdown's files stay as it left them. A pair breaks the next
      // instance too.
      auto breakEach = [&](const std::vector<size_t>& parts) {
        for (size_t k : parts) {
          const unsigned seed = firstSeed + static_cast<unsigned>(k);
          const RandomModel& part = models[k];
          for (long b = 0; failures[k].empty() && b < breakdowns; ++b) {
            const size_t first = (seed + static_cast<unsigned>(b)) % part.breakable.size();
            std::vector<std::string> broken = {part.breakable[first]};
            if (part.breakdown == Breakdown::pair) broken.push_back(part.breakable[(first + 1) % part.breakable.size()]);
            if (part.breakdown == Breakdown::sharedPair || part.breakdown == Breakdown::stepsPair)
              broken.push_back(feederOf(part, broken.front()));
            const int at = 8 + static_cast<int>((seed + 3 * static_cast<unsigned>(b)) % 7);
            ++tally.tried;
            const std::string wrong = tryBreakdown(part, broken, at, tally);
            const std::string names = listOf(broken);
            const std::string breakdown =
                std::string(breakdownName(part.breakdown)) + ": " + names + " broken at step " + std::to_string(at) +
                (campaign.timeStep != 1 ? " (time step " + timeWord(campaign.timeStep) + ")" : "");
            const KnownFault* known = knownFault(campaign.name, seed, part.breakdown, campaign.timeStep, at);
            if (known != nullptr && wrong.empty())
              std::printf("known fault of seed %u now passes: remove it from the list (%s; %s)\n", seed,
                          breakdown.c_str(), known->fault);
            if (wrong.empty()) continue;
            // The other parts' runs that follow overwrite its files.
            const std::string files =
                keepFailingModel(".", "seed" + std::to_string(seed) + "-" + broken.front() + "-at-" + std::to_string(at));
            if (known != nullptr) {
              ++tally.known;
              std::printf("known fault of seed %u (%s): %s%s: %s\n", seed, known->fault, breakdown.c_str(),
                          files.c_str(), wrong.c_str());
              continue;
            }
            failures[k] += "\n" + breakdown + files + ": " + wrong;
          }
        }
      };
      {
        InDirectory in(work);
        parts_ = models;
        unbuilt = build(m, dir);
        std::vector<size_t> steady;
        for (size_t k = 0; k < models.size(); ++k) steady.push_back(k);
        if (unbuilt.empty() && models.size() > 1) {
          // A part whose nominal run shows ranges has measures that are
          // no run's values, on which the detection may see a fault in
          // that part: the others are built again without it.
          const std::vector<bool> ranges = rangedParts(models);
          std::vector<RandomModel> kept;
          steady.clear();
          for (size_t k = 0; k < models.size(); ++k)
            if (ranges[k]) {
              tally.tried += breakdowns;
              failures[k] = "\nits nominal run shows ranges, which the property cannot check: left out";
            } else {
              steady.push_back(k);
              kept.push_back(models[k]);
            }
          if (!kept.empty() && kept.size() < models.size()) {
            const RandomModel apart = kept.size() == 1 ? kept.front() : jointModel(kept);
            fs::create_directories("apart");
            InDirectory again("apart");
            parts_ = kept;
            unbuilt = build(apart, dir);
            if (unbuilt.empty()) breakEach(steady);
            steady.clear();
          }
        }
        if (unbuilt.empty()) breakEach(steady);
      }
      bool failed = !unbuilt.empty();
      for (const std::string& f : failures) failed = failed || !f.empty();
      if (!failed) {
        fs::remove_all(work);
        continue;
      }
      const std::string kept = keepFailingModel(work.string());
      const std::string joined = models.size() > 1 ? " (joined with the models from seed " +
                                                         std::to_string(firstSeed) + " to " +
                                                         std::to_string(firstSeed + models.size() - 1) + ")"
                                                   : "";
      if (!unbuilt.empty()) {
        tally.failed += static_cast<long>(models.size());
        ADD_FAILURE() << "models from seed " << firstSeed << kept << ": " << unbuilt;
      }
      for (size_t k = 0; k < failures.size(); ++k)
        if (!failures[k].empty()) {
          ++tally.failed;
          ADD_FAILURE() << "model of seed " << firstSeed + k << joined << kept << failures[k];
        }
    }
    std::printf("%ld models that can break from seed %u (time step %g, pushes every %d steps), %ld breakdowns: "
                "%ld detected, %ld placed at a later step the measures allow, %ld pushed at their detection's step, "
                "%ld kept beside other failures that hold alike, %ld hidden ones before the steps kept, %ld pairs whose second "
                "failure deviates after the diagnosis, %ld held at a later step that the measures after the diagnosis "
                "refute, %ld failing on a known fault, %ld forced simulations; %ld models failed\n",
                count, first, campaign.timeStep, campaign.pushEvery, tally.tried, tally.detected, tally.later,
                tally.pushedAtDetection, tally.rivals, tally.beyond, tally.secondAfterDiagnosis, tally.refutedAfterDiagnosis, tally.known,
                tally.simulations, tally.failed);
  }

  Campaign campaign_;
  std::vector<std::string> inputs_, measured_;
  std::vector<RandomModel> parts_;  // the models the built application joins
};

// The time steps, which rotate over the batches.
const double TIME_STEPS[] = {1, 0.5, 2};

TEST_P(ReplayProperty, RowsAfterTheDiagnosisAreThoseOfTheFaultySystem) {
  Campaign c;
  c.name = "ReplayProperty";
  c.draw.commands = fromEnvironment("REPLAY_COMMANDS", 1) != 0;
  c.draw.inactive = fromEnvironment("REPLAY_INACTIVE", 1) != 0;
  c.draw.pairs = fromEnvironment("REPLAY_PAIRS", 1) != 0;
  c.draw.hidden = fromEnvironment("REPLAY_HIDDEN", 1) != 0;
  c.draw.delays = fromEnvironment("REPLAY_DELAYS", 1) != 0;
  c.draw.rivals = fromEnvironment("REPLAY_RIVALS", 1) != 0;
  c.pushEvery = static_cast<int>(fromEnvironment("REPLAY_PUSHES", 3));
  c.draw.pushed = c.pushEvery > 0;
  c.window = fromEnvironment("REPLAY_WINDOW", 0);
  if (fromEnvironment("REPLAY_TIMESTEPS", 1) != 0) c.timeStep = TIME_STEPS[GetParam() % 3];
  const long batch = fromEnvironment("REPLAY_BATCH", 4);
  trySeeds(static_cast<unsigned>(fromEnvironment("REPLAY_SEED", 1) + GetParam() * batch), batch,
           fromEnvironment("REPLAY_PARTS", 4), fromEnvironment("REPLAY_BREAKDOWNS", 1), c);
}

// Seeds whose models once broke the property, drawn with the kinds of
// their time (no pairs) and a window of 12 states, broken twice, each for
// the fault it showed: 63, a breakdown at a time whose steps held another
// component's event only, where the failure could not be placed.
class MendedSeed : public ReplayProperty {};

TEST_P(MendedSeed, RowsAfterTheDiagnosisAreThoseOfTheFaultySystem) {
  Campaign c;
  c.name = "MendedSeed";
  c.draw.commands = c.draw.inactive = true;
  c.window = 12;
  trySeeds(static_cast<unsigned>(GetParam()), 1, 1, 2, c);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MendedSeed, testing::Values(63));

// Batches that once broke the property under pushes every 3 steps, drawn
// and run as the campaign's batches are but pushed: 4 (seeds 17 to 20, time
// step 0.5), where the twins of seed 18 break at a push in place of their
// commanded moves and only the failures of both explain the measures.
class PushedBatch : public ReplayProperty {};

TEST_P(PushedBatch, RowsAfterTheDiagnosisAreThoseOfTheFaultySystem) {
  Campaign c;
  c.name = "PushedBatch";
  c.draw.commands = c.draw.inactive = c.draw.pairs = c.draw.hidden = c.draw.delays = true;
  c.pushEvery = 3;
  c.draw.pushed = true;
  c.timeStep = TIME_STEPS[GetParam() % 3];
  trySeeds(static_cast<unsigned>(1 + GetParam() * 4), 4, 4, 1, c);
}

INSTANTIATE_TEST_SUITE_P(Batches, PushedBatch, testing::Values(4));

INSTANTIATE_TEST_SUITE_P(Batches, ReplayProperty, testing::Range(0, static_cast<int>(fromEnvironment("REPLAY_BATCHES", 12))));

}  // namespace

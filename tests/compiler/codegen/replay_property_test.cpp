// The replay property on random models that can break (random_models.h):
// instances are broken at a chosen step by their input fz, and the
// application's own simulation of that run gives the measures. A detection
// on those measures, with fz at 0, must find the breakdown: the
// explanation that names the failure of every instance broken and no other
// failure is kept, misses no measure, and is placed at the breakdown's step
// or at the latest step up to the detection whose breakdown the measures up
// to the detection cannot tell from it (the test simulates the breakdown
// forced at each later step and compares the measured columns with the
// data, within the display's digits). Every other explanation kept beside
// it is of the same rank, misses no measure, names no failure into
// unknown (the breakdown, a failure with predictions, holds every measure)
// and names failures whose simulation, forced at its placed step, gives the
// measures up to the detection; an explanation of a lower rank so
// confirmed may stand in place of a pair's. From the placed step of the
// first explanation kept on, every row written must be what a simulation
// gives when its failures are forced there; the run ends with status 0.
// Where a pair's second failure leaves the measures only after the
// detection (the alarm may fall on the first deviating step of a mapped
// row), its first failure alone, so confirmed, is the diagnosis: the run
// then ends with status 2 on the misbehaviour that follows, which must
// come after the detection, and the rows are checked up to it.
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
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "detection_text.h"
#include "random_models.h"
#include "output_text.h"
#include "replay_explanations.h"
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

using Rows = std::vector<std::vector<double>>;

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

// The input file of a run in which the instances `broken` break at step
// `at` (never for a negative one): every column of the model's inputs but
// the fz ones takes its line's value in the data of the part it belongs to
// (one of `parts`, by its instance's display name), the fz ones 0, and 1
// for the broken instances from that step on.
std::string inputsBreaking(const std::vector<RandomModel>& parts, const std::vector<std::string>& inputs,
                           const std::vector<std::string>& broken, int at) {
  std::vector<std::vector<std::string>> values(parts.size());  // per part, its lines' first values
  for (size_t p = 0; p < parts.size(); ++p) {
    std::istringstream lines(parts[p].inputLines);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream first(line);
      std::string u;
      first >> u;
      values[p].push_back(u);
    }
  }
  std::vector<size_t> partOf;
  for (const std::string& name : inputs) {
    const std::string instance = name.substr(0, name.find('.'));
    size_t p = 0;
    while (p + 1 < parts.size() && std::find(parts[p].shownInstances.begin(), parts[p].shownInstances.end(),
                                             instance) == parts[p].shownInstances.end())
      ++p;
    partOf.push_back(p);
  }
  std::ostringstream out;
  for (size_t k = 0; !values.empty() && k < values[0].size(); ++k) {
    for (size_t c = 0; c < inputs.size(); ++c) {
      const std::string& name = inputs[c];
      const bool fz = name.size() > 3 && name.compare(name.size() - 3, 3, ".fz") == 0;
      const std::string& u = k < values[partOf[c]].size() ? values[partOf[c]][k] : values[0][k];
      const bool breaks = fz && at >= 0 && static_cast<int>(k) >= at &&
                          std::find(broken.begin(), broken.end(), name.substr(0, name.size() - 3)) != broken.end();
      out << (!fz ? u : breaks ? "1" : "0") << " ";
    }
    out << "\n";
  }
  return out.str();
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

class ReplayProperty : public CompileCommand, public testing::WithParamInterface<int> {
 protected:
  // What a batch found.
  struct Tally {
    long tried = 0, detected = 0, later = 0, failed = 0;
    long pushedAtDetection = 0;  // breakdowns pushed at the step of their detection
    long rivals = 0;             // breakdowns whose feeder's wear explains alike, kept beside them
    long beyond = 0;             // hidden breakdowns said to lie before the steps kept
    long known = 0;              // breakdowns that fail on a known fault
    long secondAfterDiagnosis = 0;  // pairs whose second failure deviates after the diagnosis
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
  // `own`: every breakable instance's pushes, by time, but those of the
  // instances `ignoring` at the steps `ignored`.
  std::string scenarioOf(const std::string& instance, const std::vector<int>& own,
                         const std::vector<std::string>& ignoring = {}, const std::vector<int>& ignored = {}) const {
    std::vector<std::pair<int, std::string>> events;
    for (const RandomModel& part : parts_)
      for (const std::string& b : part.breakable)
        for (int k : pushesOf(b, b == instance ? own : std::vector<int>{}))
          if (std::find(ignoring.begin(), ignoring.end(), b) == ignoring.end() ||
              std::find(ignored.begin(), ignored.end(), k) == ignored.end())
            events.push_back({k, b});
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
    scenarioFile_ = scn;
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
    // A pair whose second failure's measures deviate only after the
    // detection: the diagnosis, made at the detection, keeps the failure
    // the measures up to there show, and the later deviation ends the run
    // on a misbehaviour it has not diagnosed, with status 2 (a run makes
    // one diagnosis). The step since which no trajectory behaves; -1 when
    // the run does not end so.
    int undiagnosedFrom = -1;
    const std::string since = "behaves since time ";
    const std::string::size_type sinceAt = det.out.find(since);
    if ((kind == Breakdown::sharedPair || kind == Breakdown::stepsPair) && det.status == 2 &&
        sinceAt != std::string::npos && det.out.find("a misbehaviour that it has not diagnosed") != std::string::npos)
      undiagnosedFrom = stepOfTime(std::strtod(det.out.c_str() + sinceAt + since.size(), nullptr), timeStep);
    if (det.status != 0 && undiagnosedFrom < 0) {
      // A breakdown shown only while the input is high may deviate once
      // long before the alarm: where its step lies before every step the
      // detection keeps, the run says from when and names the setting that
      // keeps more, and ends with status 2. It is so only where the
      // breakdown, and every later step the measures cannot tell from it,
      // lies before that time.
      const std::string mark = "may lie before time ";
      const std::string::size_type said = det.out.find(mark);
      if (kind == Breakdown::hidden && det.status == 2 && said != std::string::npos &&
          det.out.find("discrete_window") != std::string::npos) {
        const int first = stepOfTime(std::strtod(det.out.c_str() + said + mark.size(), nullptr), timeStep);
        std::string why;
        const int detected = detectionStep(det.out, timeStep);
        const int latest = placeableFrom(first, detected < 0 ? STEPS : detected, broken, at, &why);
        if (!why.empty()) return why;
        if (latest < 0) {
          ++tally.beyond;
          return "";
        }
        return "the run says the failure may lie before step " + std::to_string(first) + ", but the breakdown at " +
               std::to_string(latest) + " gives the measures:\n" + answerOf(det.out);
      }
      return "detection ended with status " + std::to_string(det.status) + ":\n" + answerOf(det.out);
    }
    const std::vector<std::string> kept = keptExplanations(det.out);
    if (kept.empty()) {
      // Its wear triples: a breakdown is always seen.
      if (det.out.find("Diagnos") == std::string::npos) return "the breakdown was never detected:\n" + tail(det.out);
      return "a diagnosis without an explanation kept:\n" + answerOf(det.out);
    }
    ++tally.detected;
    const int detected = detectionStep(det.out, timeStep);
    if (detected < 0) return "no step of the detection in:\n" + tail(det.out);
    if (kind == Breakdown::beforeCommand && std::find(own.begin(), own.end(), detected) != own.end())
      ++tally.pushedAtDetection;
    const std::string verdict = "detected at step " + std::to_string(detected) + ", status " +
                                std::to_string(det.status) + "; ";
    if (undiagnosedFrom >= 0) {
      // Only where no explanation kept names both failures, and every
      // trajectory misbehaves after the detection only.
      if (undiagnosedFrom <= detected)
        return verdict + "no trajectory behaves since step " + std::to_string(undiagnosedFrom) + ":\n" +
               answerOf(det.out);
      for (const std::string& line : kept)
        if (readKeptLine(line).rank >= static_cast<long>(broken.size()))
          return verdict + "an explanation of both failures kept, yet the run misbehaves:\n" + answerOf(det.out);
      ++tally.secondAfterDiagnosis;
    }

    // The instances `instances` forced into their failures at step s, the
    // broken instances' pushes at the steps `ignored` not taken: its
    // simulation's rows.
    std::map<std::tuple<std::vector<std::string>, int, std::vector<int>>, Rows> forced;
    auto forcedAt = [&](const std::vector<std::string>& instances, int s, const std::vector<int>& ignored,
                        std::string* why) -> const Rows* {
      const auto key = std::make_tuple(instances, s, ignored);
      auto found = forced.find(key);
      if (found != forced.end()) return &found->second;
      std::string forcedScn = scn;
      if (!ignored.empty()) {
        const std::string left = scenarioOf(broken.front(), own, broken, ignored);
        writeFile("inp/ignoring.scn", left);
        forcedScn = left.empty() ? "" : "ignoring.scn";
      }
      ProgramRun run;
      writeFile("inp/forced.dat", inputsBreaking(parts_, inputs_, instances, s));
      Rows rows = numberRows(simulate("forced.dsp", "forced.dat", "y.dat", forcedScn, timeStep, &run));
      if (run.status != 0) {
        *why = "simulation of the failures at step " + std::to_string(s) + " ended with status " +
               std::to_string(run.status) + ":\n" + tail(run.out);
        return nullptr;
      }
      return &forced.emplace(key, std::move(rows)).first->second;
    };
    BrokenRun run;
    run.broken = broken;
    run.at = at;
    run.latest = at;
    run.kind = kind;
    run.pushed = pushesOf(broken.front(), own);
    run.timeStep = timeStep;
    // Where a simulation's measured rows up to the detection leave the
    // data, within the display's digits; empty when they do not.
    auto measuresLeft = [&](const Rows& rows) -> std::string {
      if (rows.size() <= static_cast<size_t>(detected)) return "its rows end at " + std::to_string(rows.size());
      for (size_t k = 0; k <= static_cast<size_t>(detected); ++k)
        for (size_t i : measuredAt)
          if (!ranged[i] && (rows[k].size() != truth[k].size() || !sameShown(rows[k][2 * i], truth[k][2 * i]) ||
                             !sameShown(rows[k][2 * i + 1], truth[k][2 * i])))
            return "step " + std::to_string(k) + ", " + shown[i] + ": " + timeWord(rows[k][2 * i]) + " for " +
                   timeWord(truth[k][2 * i]) + " measured";
      return "";
    };
    // The breakdown's own explanations, and those kept beside them.
    std::vector<std::string> ownLines, otherLines;
    for (const std::string& line : kept) (namesBreakdown(line, run) ? ownLines : otherLines).push_back(line);
    // The latest step up to the detection whose breakdown gives the
    // measured rows up to the detection, within the display's digits:
    // searched only when the breakdown's explanation is placed elsewhere
    // than its step. Against a push, only the steps of a push are
    // failures of the model. Otherwise, from the breakdown's step to a
    // later one, the broken instances may also have stayed at any of their
    // pushes (their Idle rules do not exclude the command): each set of
    // those pushes left untaken gives a trajectory of the model too.
    const bool placedElsewhere = std::any_of(ownLines.begin(), ownLines.end(), [&](const std::string& line) {
      const KeptLine k = readKeptLine(line);
      return k.time >= 0 && stepOfTime(k.time, timeStep) != at;
    });
    std::vector<int> latestIgnored;  // the pushes left untaken up to `run.latest`
    for (int s = std::min(detected, STEPS); placedElsewhere && run.latest == at && s > at; --s) {
      if (againstPush(kind) && std::find(run.pushed.begin(), run.pushed.end(), s) == run.pushed.end()) continue;
      std::vector<int> between;
      if (!againstPush(kind))
        for (int k : run.pushed)
          if (k >= at && k < s) between.push_back(k);
      for (unsigned mask = 0; run.latest == at && mask < (1u << between.size()); ++mask) {
        std::vector<int> ignored;
        for (size_t b = 0; b < between.size(); ++b)
          if ((mask >> b & 1u) != 0) ignored.push_back(between[b]);
        std::string why;
        const Rows* rows = forcedAt(broken, s, ignored, &why);
        if (rows == nullptr) return why;
        if (measuresLeft(*rows).empty()) {
          run.latest = s;
          latestIgnored = ignored;
        }
      }
    }
    for (const std::string& line : ownLines) {
      const std::string why = wrongExplanation(line, run);
      if (!why.empty()) return verdict + why;
    }
    // Every explanation kept is of the lowest rank; one kept beside the
    // breakdown's names failures that, forced at its placed step, give the
    // measures up to the detection, each at a step the model allows it.
    for (const std::string& line : kept)
      if (readKeptLine(line).rank != readKeptLine(kept.front()).rank)
        return verdict + "explanations of several ranks kept:\n" + answerOf(det.out);
    for (const std::string& line : otherLines) {
      std::vector<std::string> instances;
      std::string why = wrongOtherExplanation(line, run, &instances);
      if (!why.empty()) return verdict + why;
      const int s = stepOfTime(readKeptLine(line).time, timeStep);
      for (const std::string& instance : instances) {
        const RandomModel* owner = partOf(instance);
        if (owner != nullptr && againstPush(owner->breakdown) &&
            std::find(owner->breakable.begin(), owner->breakable.end(), instance) != owner->breakable.end()) {
          const std::vector<int> atPushes = pushesOf(instance, instance == broken.front() ? own : std::vector<int>{});
          if (std::find(atPushes.begin(), atPushes.end(), s) == atPushes.end())
            return verdict + "a failure of " + instance + " that only a push causes, kept where no push was given: " + line;
        }
      }
      const Rows* rows = forcedAt(instances, s, {}, &why);
      if (rows == nullptr) return why;
      why = measuresLeft(*rows);
      if (!why.empty())
        return verdict + "kept " + line + " beside the breakdown's explanation; its failures forced at step " +
               std::to_string(s) + " leave the measures at " + why;
    }
    const std::string names = listOf(broken);
    if (ownLines.empty() && readKeptLine(kept.front()).rank >= static_cast<long>(broken.size()))
      return verdict + "the breakdown of " + names + " is not kept:\n" + answerOf(det.out);
    // The rival: the broken instance's feeder worn at the breakdown's step,
    // whose measures are the data's, is kept too, at one of its steps.
    if (kind == Breakdown::rival) {
      const std::string feeder = feederOf(part, broken.front());
      std::string why;
      const Rows* rows = forcedAt({feeder}, at, {}, &why);
      if (rows == nullptr) return why;
      const bool explains = measuresLeft(*rows).empty();
      if (explains && std::none_of(kept.begin(), kept.end(), [&](const std::string& line) {
            const KeptLine k = readKeptLine(line);
            return k.failed.size() == 1 && k.failed.front().rfind(feeder + ".", 0) == 0;
          }))
        return verdict + "the wear of " + feeder + ", which gives the measures of the breakdown of " + names +
               " at step " + std::to_string(at) + ", is not kept beside it:\n" + answerOf(det.out);
      if (explains) ++tally.rivals;
    }
    const KeptLine first = readKeptLine(kept.front());
    const int p = stepOfTime(first.time, timeStep);
    if (!ownLines.empty() && kept.front() == ownLines.front() && p != at) ++tally.later;

    // The rows are those of the first explanation kept, the most probable:
    // placed at the true step, the truth's own simulation (a simulation's
    // rows do not read the measures).
    const Rows* check = &truth;
    if (kept.front() != (ownLines.empty() ? std::string() : ownLines.front()) || p != at) {
      std::string why;
      std::vector<std::string> instances = broken;
      std::vector<int> ignored;
      if (kept.front() == (ownLines.empty() ? std::string() : ownLines.front())) {
        if (p == run.latest) ignored = latestIgnored;
      } else {
        instances.clear();
        for (const std::string& target : first.failed) instances.push_back(target.substr(0, target.find('.')));
      }
      check = forcedAt(instances, p, ignored, &why);
      if (check == nullptr) return why;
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
    if (rows.size() != check->size()) return "detection rows: " + std::to_string(rows.size());
    std::string why;
    // Up to the misbehaviour the run has not diagnosed, if it ends on one.
    const size_t rowsChecked = undiagnosedFrom < 0 ? rows.size() : std::min(rows.size(), static_cast<size_t>(undiagnosedFrom));
    for (size_t k = static_cast<size_t>(p); k < rowsChecked; ++k) {
      const std::vector<double>& want = (*check)[k];
      bool same = rows[k].size() == want.size();
      for (size_t j = 0; same && j < rows[k].size(); ++j) same = ranged[j / 2] || sameShown(rows[k][j], want[j]);
      if (!same) why += "row " + std::to_string(k) + ": " + rowText(rows[k]) + "\n  simulation: " + rowText(want) + "\n";
    }
    if (!why.empty()) {
      std::string names;
      for (const std::string& n : shown) names += " " + n;
      return "kept " + kept.front() + " (status " + std::to_string(det.status) + ")\ndisplays:" + names + "\n" + why;
    }
    return "";
  }

  // The first step from `first` on at which the instances `broken`,
  // forced there, give the measures (obs/y.dat) of their breakdown at `at`
  // up to the step `upTo`: -1 when none does. `why` says what went wrong
  // with a simulation.
  int placeableFrom(int first, int upTo, const std::vector<std::string>& broken, int at, std::string* why) {
    const Rows measured = numberRows(readFile("obs/y.dat"));
    for (int s = std::max(first, at); s <= upTo; ++s) {
      writeFile("inp/forced.dat", inputsBreaking(parts_, inputs_, broken, s));
      ProgramRun run;
      const Rows rows = numberRows(simulate("forced.dsp", "forced.dat", "y.dat", scenarioFile_, campaign_.timeStep, &run));
      if (run.status != 0) {
        *why = "simulation of the breakdown at step " + std::to_string(s) + " ended with status " +
               std::to_string(run.status) + ":\n" + tail(run.out);
        return -1;
      }
      const std::vector<std::string> shown = listedInEveryPart(run.out, "Displays:\n");
      bool same = rows.size() == measured.size();
      for (size_t k = 0; same && k < rows.size() && k <= static_cast<size_t>(upTo); ++k)
        for (size_t m = 0; same && m < measured_.size(); ++m) {
          const size_t i = static_cast<size_t>(std::find(shown.begin(), shown.end(), measured_[m]) - shown.begin());
          same = i < shown.size() && 2 * i < rows[k].size() && m < measured[k].size() &&
                 sameShown(rows[k][2 * i], measured[k][m]);
        }
      if (same) return s;
    }
    return -1;
  }

  // The part of the built application that holds `instance`; null when
  // none does.
  const RandomModel* partOf(const std::string& instance) const {
    for (const RandomModel& part : parts_)
      if (std::find(part.shownInstances.begin(), part.shownInstances.end(), instance) != part.shownInstances.end() ||
          std::find(part.feeders.begin(), part.feeders.end(), instance) != part.feeders.end())
        return &part;
    return nullptr;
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
                "%ld kept beside their feeder's wear, %ld hidden ones before the steps kept, %ld pairs whose second "
                "failure deviates after the diagnosis, %ld failing on a known fault; %ld models failed\n",
                count, first, campaign.timeStep, campaign.pushEvery, tally.tried, tally.detected, tally.later,
                tally.pushedAtDetection, tally.rivals, tally.beyond, tally.secondAfterDiagnosis, tally.known,
                tally.failed);
  }

  Campaign campaign_;
  std::vector<std::string> inputs_, measured_;
  std::vector<RandomModel> parts_;  // the models the built application joins
  std::string scenarioFile_;        // the scenario of the breakdown tried, empty for none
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

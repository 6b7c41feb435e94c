// The replay property on random models that can break (random_models.h):
// one instance is broken at a chosen time by its input fz, and the
// application's own simulation of that run gives the measures. A detection
// on those measures, with fz at 0, must find the breakdown, place it, and
// from the placed step on write, in every row, what a simulation gives when
// the breakdown is forced at the placed step, within the display's digits;
// the run ends with status 0. Every way a model breaks is drawn: by a
// failure nothing guards; against a push of the type's own command, which
// the failure replaces (its mapping not applied); before a push given at
// the step the breakdown is detected; through an influence that no nominal
// mode turns on. Every explanation kept must be the breakdown of the broken
// instance and a trajectory of the model (a breakdown that only a push
// causes, only at a push). A model, once built, may be broken several
// times: other instances at other times, each run checked alike.
// The campaign is REPLAY_BATCHES batches of REPLAY_BATCH models from the
// seed REPLAY_SEED (25 of 4 from 1 by default), drawn with every way of
// breaking (REPLAY_COMMANDS=0 leaves out those a push makes,
// REPLAY_INACTIVE=0 the inactive influence) and compiled with the
// installation's discrete window (REPLAY_WINDOW=n: n states). REPLAY_PARTS
// models (4 by default) are joined as independent parts of one
// application, built once: each part is broken in its own runs, which the
// other parts follow as they would alone (a part whose nominal run shows
// ranges is left out, and the others are built again without it);
// REPLAY_BREAKDOWNS=n breaks each
// model n times. The models' inputs change at every step, so their runs
// take an event at nearly every step. Each failure names its seed and
// breakdown, and with RANDOM_KEEP set to a directory a failing model's
// files are copied there.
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
#include "random_models.h"
#include "output_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const int STEPS = 30;

long fromEnvironment(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

using Rows = std::vector<std::vector<double>>;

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

// Equal within the display's six digits: the last one may differ by the
// rounding of the measures the detection reads.
bool sameShown(double a, double b) { return std::fabs(a - b) <= 2e-5 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

std::string rowText(const std::vector<double>& row) {
  std::ostringstream text;
  for (double v : row) text << v << " ";
  return text.str();
}

// The input file of a run in which `broken` breaks at step `at` (never
// for a negative one): every column of the model's inputs but the fz ones
// takes its line's value in the data of the part it belongs to (one of
// `parts`, by its instance's display name), the fz ones 0, and 1 for the
// broken instance from that step on.
std::string inputsBreaking(const std::vector<RandomModel>& parts, const std::vector<std::string>& inputs,
                           const std::string& broken, int at) {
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
      out << (!fz ? u : at >= 0 && static_cast<int>(k) >= at && name == broken + ".fz" ? "1" : "0") << " ";
    }
    out << "\n";
  }
  return out.str();
}

// A simulation of the whole run on the inputs `inputs` (a file of inp/),
// with the commands of the scenario file `scenario` when it is not empty:
// its display rows, read from disp/<name>.
std::string simulate(const std::string& name, const std::string& inputs, const std::string& measures,
                     const std::string& scenario, ProgramRun* run) {
  std::vector<std::string> args = {inputs, measures, name};
  if (!scenario.empty()) args.push_back(scenario);
  *run = runMerged("bin/rnd_xe", args, "init\nprint dis\nsimul " + std::to_string(STEPS) + "\n# y\nquit\n");
  return readFile("disp/" + name);
}

// The times at which the broken instance's own command is pushed, by the
// way it breaks at step `at`: at the breakdown and five steps before it,
// or at the step its breakdown is detected (three deviating steps on).
std::vector<int> pushes(Breakdown kind, int at) {
  if (kind == Breakdown::againstCommand) return {at - 5, at};
  if (kind == Breakdown::beforeCommand) return {at + 3};
  return {};
}

// Why an explanation kept is not the breakdown of `broken` or not a
// trajectory of the model: a breakdown against a push, which only a failure
// guarded by the push causes, holds only at a push. Empty when it is both.
std::string illegal(const std::string& line, const std::string& broken, Breakdown kind,
                    const std::vector<int>& pushed) {
  if (line.find(" to " + broken + ".") == std::string::npos || line.find("=brk") == std::string::npos)
    return "the explanation kept is not the breakdown of " + broken + ": " + line;
  if (kind != Breakdown::againstCommand) return "";
  const std::string::size_type t = line.find(" at time ");
  if (t == std::string::npos) return "no time in " + line;
  const long placed = std::lround(std::stod(line.substr(t + 9)));
  for (int p : pushed)
    if (p == placed) return "";
  return "a failure that only a push causes, kept where no push was given: " + line;
}

class ReplayProperty : public CompileCommand, public testing::WithParamInterface<int> {
 protected:
  // What a batch found.
  struct Tally {
    long tried = 0, ranged = 0, detected = 0, failed = 0;
  };

  // A model compiled with the installation `dir` and built in the current
  // directory, with the names of its inputs and measures in the order of
  // their files; what went wrong, empty when nothing did.
  std::string build(const RandomModel& m, const std::string& dir) {
    for (const char* d : {"inp", "obs", "disp", "tmp", "bin", "C", "runtime", "fig"}) fs::create_directories(d);
    writeFile("rnd.mdl", m.mdl);
    for (const auto& d : m.defs) writeFile(d.first, d.second);
    ProgramRun c = tirvaOn(dir, {"rnd.mdl"}, "compile\nquit\n");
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

  // The breakdown of `broken`, an instance of `part`, at step `at` on the
  // built application (part alone or joined with others): what went wrong,
  // empty when nothing did. Counts the breakdowns that the property does
  // not cover: one whose part's simulation shows a range (a delay range,
  // an undecided condition) splits and merges its records in a detection
  // where a simulation keeps one, and its measures cannot be its
  // simulation's values. Another part's ranges are left out of the rows
  // compared; its measures are their low bounds.
  std::string tryBreakdown(const RandomModel& part, const std::string& broken, int at, Tally& tally) {
    const Breakdown kind = part.breakdown;
    const std::vector<std::string>& inputs = inputs_;
    writeFile("inp/truth.dat", inputsBreaking(parts_, inputs, broken, at));
    writeFile("inp/u.dat", inputsBreaking(parts_, inputs, broken, -1));
    const std::vector<int> pushed = pushes(kind, at);
    std::string scenario;
    for (int p : pushed) scenario += std::to_string(p) + " Command " + broken + ".kick=push\n";
    const std::string scn = scenario.empty() ? "" : "s.scn";
    if (!scenario.empty()) writeFile("inp/s.scn", scenario);
    ProgramRun truthRun;
    const Rows truth = numberRows(simulate("truth.dsp", "truth.dat", "zero.dat", scn, &truthRun));
    if (truthRun.status != 0)
      return "simulation ended with status " + std::to_string(truthRun.status) + ":\n" + tail(truthRun.out);
    const std::vector<std::string> shown = listedInEveryPart(truthRun.out, "Displays:\n");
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
                                 shown[i].substr(0, shown[i].find('.'))) != part.shownInstances.end()) {
        ++tally.ranged;
        return "";
      }
    std::ostringstream measures;
    for (const std::vector<double>& row : truth) {
      for (const std::string& name : measured_) {
        size_t i = 0;
        while (i < shown.size() && shown[i] != name) ++i;
        if (i == shown.size()) return "measure " + name + " is not displayed";
        measures << row[2 * i] << " ";
      }
      measures << "\n";
    }
    writeFile("obs/y.dat", measures.str());

    std::vector<std::string> detArgs = {"u.dat", "y.dat", "det.dsp"};
    if (!scn.empty()) detArgs.push_back(scn);
    ProgramRun det = runMerged("bin/rnd_xe", detArgs, "init\ndetect " + std::to_string(STEPS) + " fault1 3\nquit\n");
    if (det.status != 0) return "detection ended with status " + std::to_string(det.status) + ":\n" + tail(det.out);
    const auto kept = keptExplanation(det.out);
    if (kept.first.empty()) {
      // Its wear triples: a breakdown is always seen.
      if (det.out.find("Diagnos") == std::string::npos) return "the breakdown was never detected:\n" + tail(det.out);
      return "a diagnosis without replay:\n" + tail(det.out);
    }
    ++tally.detected;
    const std::string& line = kept.first;
    const std::string mark = "[placeFailures] --> explanation kept: ";
    for (std::string::size_type at = det.out.find(mark); at != std::string::npos; at = det.out.find(mark, at + 1)) {
      const std::string why = illegal(det.out.substr(at, det.out.find('\n', at) - at), broken, kind, pushed);
      if (!why.empty()) return why;
    }
    if (line.find(mark) == std::string::npos) {
      const std::string why = illegal(line, broken, kind, pushed);
      if (!why.empty()) return why;
    }
    if (kept.second < 0) return "no time in " + line;
    const int p = static_cast<int>(std::lround(kept.second));

    // Placed at the true step, the check is the truth's own simulation
    // (a simulation's rows do not read the measures).
    Rows check = truth;
    if (p != at) {
      ProgramRun checkRun;
      writeFile("inp/check.dat", inputsBreaking(parts_, inputs, broken, p));
      check = numberRows(simulate("check.dsp", "check.dat", "y.dat", scn, &checkRun));
      if (checkRun.status != 0) return "check simulation ended with status " + std::to_string(checkRun.status);
    }
    const Rows rows = numberRows(readFile("disp/det.dsp"));
    if (rows.size() != check.size()) return "detection rows: " + std::to_string(rows.size());
    std::string why;
    for (size_t k = static_cast<size_t>(p); k < rows.size(); ++k) {
      bool same = rows[k].size() == check[k].size();
      for (size_t j = 0; same && j < rows[k].size(); ++j) same = ranged[j / 2] || sameShown(rows[k][j], check[k][j]);
      if (!same)
        why += "row " + std::to_string(k) + ": " + rowText(rows[k]) + "\n  simulation: " + rowText(check[k]) + "\n";
    }
    if (!why.empty())
      return line + "\ndisplays:" +
             [&] {
               std::string s;
               for (const std::string& n : shown) s += " " + n;
               return s;
             }() +
             "\n" + why;
    return "";
  }

  // Which of the parts joined in the built application show a range in
  // a run in which nothing breaks.
  std::vector<bool> rangedParts(const std::vector<RandomModel>& parts) {
    std::vector<bool> ranged(parts.size(), false);
    writeFile("inp/nominal.dat", inputsBreaking(parts_, inputs_, "", -1));
    ProgramRun run;
    const Rows rows = numberRows(simulate("nominal.dsp", "nominal.dat", "zero.dat", "", &run));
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

  // The models of the seeds `first` to `first + count - 1` that break in
  // the ways asked for, compiled with a discrete window of `window` states
  // (the installation's own for 0), `parts` of them joined in one
  // application, each model broken `breakdowns` times; a failing model's
  // failures name its seed.
  void trySeeds(unsigned first, long count, long parts, long breakdowns, bool commands, bool inactive,
                long window) {
    const std::string dir =
        window > 0 ? installationWithOptions(readFile(tirvadir_ + "/.qorconf") + "discrete_window " +
                                             std::to_string(window) + "\n")
                   : tirvadir_;
    Tally tally;
    for (long i = 0; i < count; i += std::max(parts, 1L)) {
      std::vector<RandomModel> models;
      for (long k = 0; k < std::max(parts, 1L) && i + k < count; ++k)
        models.push_back(randomFaultModel(first + static_cast<unsigned>(i + k), STEPS, commands, inactive,
                                          k == 0 ? "" : "P" + std::to_string(k)));
      const RandomModel m = models.size() == 1 ? models.front() : jointModel(models);
      const unsigned firstSeed = first + static_cast<unsigned>(i);
      const fs::path work = "seed" + std::to_string(firstSeed);
      fs::create_directories(work);
      std::vector<std::string> failures(models.size());
      std::string unbuilt;
      // Other instances (or one again) at other times; a failing
      // breakdown's files stay as it left them.
      auto breakEach = [&](const std::vector<size_t>& parts) {
        for (size_t k : parts) {
          const unsigned seed = firstSeed + static_cast<unsigned>(k);
          const RandomModel& part = models[k];
          for (long b = 0; failures[k].empty() && b < breakdowns; ++b) {
            const std::string broken = part.breakable[(seed + static_cast<unsigned>(b)) % part.breakable.size()];
            const int at = 8 + static_cast<int>((seed + 3 * static_cast<unsigned>(b)) % 7);
            ++tally.tried;
            const std::string wrong = tryBreakdown(part, broken, at, tally);
            if (!wrong.empty()) failures[k] += "\n" + broken + " broken at " + std::to_string(at) + ": " + wrong;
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
              tally.ranged += breakdowns;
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
    std::printf("%ld models that can break from seed %u, %ld breakdowns: %ld with ranges left out, %ld detected; "
                "%ld models failed\n",
                count, first, tally.tried, tally.ranged, tally.detected, tally.failed);
  }

  std::vector<std::string> inputs_, measured_;
  std::vector<RandomModel> parts_;  // the models the built application joins
};

TEST_P(ReplayProperty, RowsAfterTheDiagnosisAreThoseOfTheFaultySystem) {
  const long batch = fromEnvironment("REPLAY_BATCH", 4);
  trySeeds(static_cast<unsigned>(fromEnvironment("REPLAY_SEED", 1) + GetParam() * batch), batch,
           fromEnvironment("REPLAY_PARTS", 4), fromEnvironment("REPLAY_BREAKDOWNS", 1),
           fromEnvironment("REPLAY_COMMANDS", 1) != 0, fromEnvironment("REPLAY_INACTIVE", 1) != 0,
           fromEnvironment("REPLAY_WINDOW", 0));
}

// Seeds whose models once broke the property, drawn with every kind and a
// window of 12 states, broken twice, each for the fault it showed: 63, a
// breakdown at a time whose steps held another component's event only,
// where the failure could not be placed.
class MendedSeed : public ReplayProperty {};

TEST_P(MendedSeed, RowsAfterTheDiagnosisAreThoseOfTheFaultySystem) {
  trySeeds(static_cast<unsigned>(GetParam()), 1, 1, 2, true, true, 12);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MendedSeed, testing::Values(63));

INSTANTIATE_TEST_SUITE_P(Batches, ReplayProperty, testing::Range(0, static_cast<int>(fromEnvironment("REPLAY_BATCHES", 25))));

}  // namespace

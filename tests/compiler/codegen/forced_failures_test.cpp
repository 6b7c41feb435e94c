// The failures that the replay campaign forces are the models' Fail
// transitions: random fault models of every way of breaking, joined a few
// to an application compiled at time steps 1, 0.5 and 2, each instance
// that can break (into brk, or a feeder into worn) forced through its input
// fz from a step on, its kick pushed every 3 steps, gives row for row the
// simulation of the application whose Fail transitions the command
// kick=fail orders (forced_models.h) with that command given to that
// instance at that step, in place of its push there (the failure replaces
// the push's move, its mapping not applied); and it leaves the rows of the
// run in which nothing breaks.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "forced_models.h"
#include "forced_simulations.h"
#include "output_text.h"
#include "random_models.h"
#include "replay_explanations.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const int STEPS = 16;
const int PUSH_EVERY = 3;

// A seed of each way of breaking, drawn with every kind asked for, and
// the time step its application is compiled with.
const struct {
  unsigned seed;
  Breakdown kind;
  double ts;
} KINDS[] = {{6, Breakdown::plain, 1},        {32, Breakdown::againstCommand, 1}, {5, Breakdown::pair, 1},
             {2, Breakdown::rival, 1},        {24, Breakdown::beforeCommand, 0.5}, {4, Breakdown::replacedMove, 0.5},
             {7, Breakdown::hidden, 0.5},     {8, Breakdown::inactive, 2},        {11, Breakdown::sharedPair, 2},
             {1, Breakdown::stepsPair, 2}};

std::string timeWord(double t) {
  std::ostringstream w;
  w << t;
  return w.str();
}

bool sameShown(double a, double b) { return std::fabs(a - b) <= 2e-5 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

// The first row at which two simulations differ, -1 where none does.
int firstDifference(const Rows& a, const Rows& b) {
  for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    bool same = k < a.size() && k < b.size() && a[k].size() == b[k].size();
    for (size_t j = 0; same && j < a[k].size(); ++j) same = sameShown(a[k][j], b[k][j]);
    if (!same) return static_cast<int>(k);
  }
  return -1;
}

std::string rowText(const Rows& rows, int k) {
  std::string text;
  if (k >= 0 && static_cast<size_t>(k) < rows.size())
    for (double v : rows[static_cast<size_t>(k)]) text += timeWord(v) + " ";
  return text;
}

class ForcedFailures : public CompileCommand {
 protected:
  // The model built in the directory `dir` at the time step ts: the names
  // of its inputs in their file's order, none where it failed.
  std::vector<std::string> build(const std::string& dir, const RandomModel& m, double ts) {
    for (const char* d : {"inp", "obs", "disp", "tmp", "bin", "C", "runtime", "fig"}) fs::create_directories(fs::path(dir) / d);
    InDirectory in(dir);
    writeFile("rnd.mdl", m.mdl);
    for (const auto& d : m.defs) writeFile(d.first, d.second);
    const ProgramRun c = tirvaOn(tirvadir_, {"rnd.mdl"}, "compile " + timeWord(ts) + "\nquit\n");
    if (c.out.find("Application \"rnd\" compiled.\n") == std::string::npos) {
      ADD_FAILURE() << "not compiled:\n" << tail(c.out) << c.err;
      return {};
    }
    buildFromScript("rnd.build");
    if (HasFatalFailure()) return {};
    std::string zeros;
    for (int k = 0; k <= STEPS + 1; ++k) {
      for (long j = 0; j < m.measures; ++j) zeros += "0 ";
      zeros += "\n";
    }
    writeFile("obs/zero.dat", zeros);
    writeFile("inp/u.dat", m.inputLines);
    const ProgramRun names = runMerged("bin/rnd_xe", {"u.dat", "zero.dat", "names.dsp"}, "print inp\nquit\n");
    std::vector<std::string> inputs;
    for (std::string::size_type at = names.out.find("Inputs:\n"); at != std::string::npos;
         at = names.out.find("Inputs:\n", at)) {
      at += 8;
      const std::vector<std::string> part = listedFrom(names.out, at);
      inputs.insert(inputs.end(), part.begin(), part.end());
    }
    EXPECT_EQ(inputs.size(), static_cast<size_t>(m.inputs)) << tail(names.out);
    return inputs;
  }
};

// The scenario of pushes every PUSH_EVERY steps of each breakable instance
// of a part whose breakable type takes its kick, with `failing` told
// kick=fail at step `at` in place of its push there (none for an empty
// name).
std::string scenario(const std::vector<RandomModel>& parts, double ts, const std::string& failing, int at) {
  std::vector<std::pair<int, std::string>> events;
  for (const RandomModel& p : parts)
    for (const std::string& b : p.breakable)
      for (int k = PUSH_EVERY; p.kicked && k < STEPS; k += PUSH_EVERY)
        if (b != failing || k != at) events.push_back({k, b + ".kick=push"});
  if (!failing.empty()) events.push_back({at, failing + ".kick=fail"});
  std::sort(events.begin(), events.end());
  std::string text;
  for (const auto& e : events) text += timeWord(e.first * ts) + " Command " + e.second + "\n";
  return text;
}

TEST_F(ForcedFailures, InputForcedFailuresAreTheFailTransitionsAtTheirSteps) {
  FaultDraw draw;
  draw.commands = draw.inactive = draw.pairs = draw.hidden = draw.delays = draw.rivals = draw.pushed = true;
  for (const double ts : {1.0, 0.5, 2.0}) {
    SCOPED_TRACE("time step " + timeWord(ts));
    std::vector<RandomModel> parts;
    for (const auto& k : KINDS) {
      if (k.ts != ts) continue;
      parts.push_back(randomFaultModel(k.seed, STEPS, draw, parts.empty() ? "" : "P" + std::to_string(parts.size())));
      EXPECT_EQ(parts.back().breakdown, k.kind) << "seed " << k.seed << " draws " << breakdownName(parts.back().breakdown);
    }
    const RandomModel joint = jointModel(parts);
    const std::string dir = "ts" + std::to_string(static_cast<int>(ts * 10));
    const std::vector<std::string> inputs = build(dir + "/forced", joint, ts);
    const std::vector<std::string> commandedInputs = build(dir + "/commanded", failingByCommand(joint), ts);
    if (HasFatalFailure() || inputs.empty()) return;
    ASSERT_EQ(commandedInputs, inputs);
    // Each instance that can break, at a step between pushes and at two
    // pushes (at three pushes where only a push breaks it).
    struct Forced {
      std::string instance;
      int at;
    };
    std::vector<Forced> forced;
    std::vector<Simulation> byInput = {{inputsBreaking(parts, inputs, {}, -1), scenario(parts, ts, "", 0)}};
    std::vector<Simulation> byCommand;
    for (const RandomModel& p : parts) {
      std::vector<std::string> instances = p.breakable;
      instances.insert(instances.end(), p.feeders.begin(), p.feeders.end());
      for (const std::string& instance : instances) {
        const bool atPushes = againstPush(p.breakdown) &&
                              std::find(p.breakable.begin(), p.breakable.end(), instance) != p.breakable.end();
        for (int at : atPushes ? std::vector<int>{6, 9, 12} : std::vector<int>{4, 9, 12}) {
          forced.push_back({instance, at});
          byInput.push_back({inputsBreaking(parts, inputs, {instance}, at), scenario(parts, ts, "", 0)});
          byCommand.push_back({inputsBreaking(parts, inputs, {}, -1), scenario(parts, ts, instance, at)});
        }
      }
    }
    // The run without failure again, last: the process's earlier runs
    // leave nothing in it.
    byInput.push_back(byInput.front());
    std::string why;
    std::vector<Rows> input, command;
    {
      InDirectory in(dir + "/forced");
      input = simulateEach(byInput, STEPS, ts, "zero.dat", &why);
    }
    ASSERT_EQ(why, "");
    {
      InDirectory in(dir + "/commanded");
      command = simulateEach(byCommand, STEPS, ts, "zero.dat", &why);
    }
    ASSERT_EQ(why, "");
    const int again = firstDifference(input.back(), input.front());
    EXPECT_LT(again, 0) << "the run without failure after " << forced.size() << " others differs at row " << again
                        << ":\n  first: " << rowText(input.front(), again) << "\n  last:  " << rowText(input.back(), again);
    for (size_t k = 0; k < forced.size(); ++k) {
      const Forced& f = forced[k];
      const Rows& rows = input[k + 1];
      const int differs = firstDifference(rows, command[k]);
      EXPECT_LT(differs, 0) << f.instance << " forced at step " << f.at << ", row " << differs
                            << ":\n  by its input:   " << rowText(rows, differs)
                            << "\n  by its command: " << rowText(command[k], differs);
      const int shows = firstDifference(rows, input.front());
      EXPECT_GE(shows, f.at) << f.instance << " forced at step " << f.at << " leaves the nominal rows "
                             << (shows < 0 ? "nowhere" : "before it");
    }
  }
}

}  // namespace

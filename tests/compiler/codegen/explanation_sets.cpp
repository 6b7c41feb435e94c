// The explanations a detection run must keep, from a plain simulation of
// each failure of the model at each step, and the checks of a run's text
// and rows against them.
#include "explanation_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "detection_text.h"
#include "output_text.h"
#include "run_program.h"

namespace explanation_sets {

namespace {

// The measure check's relative precision: a prediction agrees with its
// measure when their difference is below this share of their sum.
constexpr double PRECISION = 0.01;

// A missing column is recorded as a test failure without stopping, since the function returns a
// value and can't use ASSERT. The shared empty series is static so that the returned reference
// stays valid after the call; valueAt then reads it as 0.
const Series& column(const Columns& plant, const std::string& name) {
  static const Series none;
  const auto at = plant.find(name);
  EXPECT_NE(at, plant.end()) << "the simulator has no column " << name;
  return at == plant.end() ? none : at->second;
}

// A step past the end reads the last value, so a series of 3 values asked for step 5 gives the one
// at index 2. An empty series gives 0, which also keeps size() - 1 from wrapping round.
double valueAt(const Series& s, int k) {
  if (s.empty()) return 0.0;
  return s[std::min(static_cast<size_t>(k), s.size() - 1)];
}

// Whether the measure `name` of `plant` at step k is off `other`'s as the
// measure check sees it.
bool deviates(const Columns& plant, const Columns& other, const std::string& name, int k) {
  // Two zeros are agreement and are tested first, because the quotient would be 0/0. With 100
  // against 102 the share is 2/202, about 0.0099, and the measure agrees; with 100 against 103 it
  // is 3/203, about 0.0148, and it deviates. A zero against anything else gives 1, a deviation.
  const double a = valueAt(column(plant, name), k), b = valueAt(column(other, name), k);
  return !(a == 0.0 && b == 0.0) && std::fabs(a - b) / (std::fabs(a) + std::fabs(b)) >= PRECISION;
}

// The measured columns of two plants are the same, to the display's
// digits and finer, at every step from `first` up to `last`.
bool measuresAgree(const Columns& a, const Columns& b, const RunShape& shape, int last, int first = 0) {
  for (const std::string& m : shape.measured)
    for (int k = first; k <= last; ++k) {
      const double x = valueAt(column(a, m), k), y = valueAt(column(b, m), k);
      // The tolerance is absolute for values up to 1 and relative above: at x = 200 it is 2e-5.
      // This is far tighter than deviates, so two plants can differ here while the measure check
      // still sees them as equal.
      if (std::fabs(x - y) > 1e-7 * std::max(1.0, std::fabs(x))) return false;
    }
  return true;
}

// An explanation kept, as its line names it.
struct KeptLine {
  std::string text;
  std::string target;  // what its first failure fails to
  double time = -1;    // its placed step's time
  int fails = 0;       // the failures it names
};

// Cuts the line at fixed marks: the target runs from the first "Fail to " (8 characters) to the
// next comma or to " at time " (9 characters), whichever comes first. "Fail to m=bad, rank 1 at
// time 12" gives target "m=bad", time 12 and one failure. A mark that is absent leaves its field
// at the default.
KeptLine readKept(const std::string& text) {
  KeptLine k{text, "", -1, 0};
  for (size_t p = text.find("Fail to "); p != std::string::npos; p = text.find("Fail to ", p + 1)) ++k.fails;
  const std::string::size_type f = text.find("Fail to ");
  const std::string::size_type at = text.find(" at time ");
  if (f != std::string::npos) {
    const std::string::size_type from = f + 8;
    const std::string::size_type end = std::min(text.find(',', from), at);
    k.target = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
  if (at != std::string::npos) k.time = std::stod(text.substr(at + 9));
  return k;
}

// Rounds instead of truncating, because a time divided by the time step may fall just under the
// whole number: 0.3 / 0.1 is slightly less than 3 in doubles and would be cut to 2.
int stepOfTime(double t, double ts) { return static_cast<int>(std::lround(t / ts)); }

std::string stepsText(const std::vector<int>& steps, double ts) {
  std::string s;
  for (int k : steps) s += (s.empty() ? "" : ", ") + timeText(k * ts);
  return s;
}

}  // namespace

// Uses the stream's default format, six significant digits without trailing zeros, so 20.0 becomes
// "20" and 0.5 stays "0.5". The checks search the run's output for this exact text.
std::string timeText(double t) {
  std::ostringstream text;
  text << t;
  return text.str();
}

// Writes 17 significant digits so that reading a value back gives the same double. The first
// measured column sets the number of rows, so shape.measured must not be empty; a shorter column
// repeats its last value through valueAt.
std::string measureLines(const Columns& plant, const RunShape& shape) {
  std::ostringstream text;
  text.precision(17);
  const size_t n = column(plant, shape.measured.front()).size();
  for (size_t k = 0; k < n; ++k) {
    for (const std::string& m : shape.measured) text << valueAt(column(plant, m), static_cast<int>(k)) << " ";
    text << "\n";
  }
  return text.str();
}

// Finds the detection step by comparing the true failure's run with the nominal one, then strikes
// every candidate failure at every step from `first` to the detection and keeps those whose
// measures equal the true ones. A run the simulator returns empty is a failure the model can't
// take at that step.
Expectation expectationOf(const Simulator& sim, const std::vector<Failure>& failures, const Failure& truth,
                          int truthStep, const RunShape& shape, int first) {
  Expectation e;
  const Columns nominal = sim(nullptr, 0), real = sim(&truth, truthStep);
  EXPECT_FALSE(real.empty()) << "the model cannot take " << truth.target << " at step " << truthStep;
  int run = 0;
  for (int k = 0; k <= shape.steps && e.detection < 0; ++k) {
    bool off = false;
    for (const std::string& m : shape.measured) off = off || deviates(real, nominal, m, k);
    // Deviating steps must follow one another: one agreeing step sets the count back to 0. With a
    // threshold of 3 and deviations at steps 5, 6 and 7 the detection is at 7; if step 5 is a
    // mapped step, that single deviation is enough and the detection is at 5.
    run = off ? run + 1 : 0;
    const bool mapped = std::find(shape.mappedSteps.begin(), shape.mappedSteps.end(), k) != shape.mappedSteps.end();
    if (run >= shape.threshold || (off && mapped)) e.detection = k;
  }
  if (e.detection < 0) {
    ADD_FAILURE() << "the simulated failure " << truth.target << " raises no misbehaviour";
    return e;
  }
  for (const Failure& f : failures) {
    Explaining x{f, {}};
    for (int s = std::max(first, 0); s <= e.detection; ++s) {
      const Columns c = sim(&f, s);
      if (!c.empty() && measuresAgree(c, real, shape, e.detection, first)) x.steps.push_back(s);
    }
    // A failure without a holding step is left out, so the steps of an entry are never empty and,
    // being added in rising order, end with the latest. expectEveryExplanationKept relies on both
    // when it takes steps.back().
    if (!x.steps.empty()) e.explaining.push_back(x);
  }
  return e;
}

void expectEveryExplanationKept(const std::string& out, const std::string& displayFile, const Simulator& sim,
                                const Expectation& e, const Failure& truth, int truthStep, const RunShape& shape,
                                bool latest) {
  ASSERT_GE(e.detection, 0);
  const std::string at = detectionOf(out).detectedAt;
  // rfind from position 0 tests for a prefix. The space after the time keeps a wanted time 2 from
  // matching a printed 20.
  EXPECT_EQ(at.rfind("-- time = " + timeText(e.detection * shape.ts) + " ", 0), 0u)
      << "wanted at time " << timeText(e.detection * shape.ts) << ": " << at;
  EXPECT_FALSE(contains(out, "all trajs misbehave")) << tail(out);
  EXPECT_FALSE(contains(out, "No tracked trajectory behaves")) << tail(out);
  EXPECT_FALSE(contains(out, "Can't find any diagnose")) << tail(out);

  std::vector<KeptLine> kept;
  for (const std::string& k : keptExplanations(out)) kept.push_back(readKept(k));
  ASSERT_FALSE(kept.empty()) << "no explanation kept\n" << tail(out);

  // Each explanation kept is one failure that holds the measures, placed
  // at one of its steps, with no missed measure.
  std::map<std::string, int> placed;  // each failure kept, at its first placed step
  double lastProba = 1.0;
  for (const KeptLine& k : kept) {
    SCOPED_TRACE("explanation kept: " + k.text);
    if (contains(k.text, "=unknown")) {
      ADD_FAILURE() << "a failure to unknown is kept beside failures with predictions";
      continue;
    }
    EXPECT_EQ(k.fails, 1) << "an explanation of rank 1 is wanted";
    EXPECT_TRUE(contains(k.text, ", rank 1, missed measures 0")) << "it must miss no measure";
    const auto x = std::find_if(e.explaining.begin(), e.explaining.end(),
                                [&](const Explaining& c) { return c.failure.target == k.target; });
    if (x == e.explaining.end()) {
      ADD_FAILURE() << "no failure into " << k.target << " holds the measures up to the detection";
      continue;
    }
    const int step = stepOfTime(k.time, shape.ts);
    // Any holding step is accepted by default. With `latest` it must be the last one, and for the
    // true failure it is the real step or the last one. For steps 4, 5 and 6 and a true step 4,
    // `latest` allows 6, the true failure 4 or 6, and another target any of the three.
    std::vector<int> allowed = x->steps;
    if (latest)
      allowed = {x->steps.back()};
    else if (k.target == truth.target)
      allowed = {truthStep, x->steps.back()};
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), step), allowed.end())
        << "placed at time " << timeText(k.time) << ", wanted at time " << stepsText(allowed, shape.ts);
    // The probability comes from the model's failure, not from the printed line. Equal neighbours
    // pass, and lines skipped above leave lastProba as it was.
    EXPECT_LE(x->failure.proba, lastProba) << "the explanations kept are listed most probable first";
    lastProba = x->failure.proba;
    placed.emplace(k.target, step);
  }
  for (const Explaining& x : e.explaining)
    EXPECT_EQ(placed.count(x.failure.target), 1u)
        << "the failure into " << x.failure.target << " holds every measure when struck at time "
        << stepsText(x.steps, shape.ts) << ", and is not kept\n"
        << tail(out);

  // The rows: the display file lists the trajectories tracked at the end
  // of the run, most probable first; the first one's rows are, at each
  // step, those of the most probable explanation kept whose measures are
  // still the plant's there (up to the detection, all are).
  std::vector<std::pair<Failure, int>> byProba;
  for (const Explaining& x : e.explaining) {
    const auto p = placed.find(x.failure.target);
    if (p != placed.end()) byProba.push_back({x.failure, p->second});
  }
  // Where none is kept, the rows are still the plant's.
  if (byProba.empty()) byProba.push_back({truth, truthStep});
  // Stable, so that failures of equal probability stay in the order of e.explaining and the choice
  // of the expected row does not vary.
  std::stable_sort(byProba.begin(), byProba.end(),
                   [](const std::pair<Failure, int>& a, const std::pair<Failure, int>& b) {
                     return a.first.proba > b.first.proba;
                   });
  const Columns real = sim(&truth, truthStep);
  std::vector<Columns> runs;
  // runs and byProba share their order: the message below uses the position in one as index into
  // the other, and the search for the first holding run thereby finds the most probable.
  for (const auto& c : byProba) runs.push_back(sim(&c.first, c.second));
  const std::vector<std::string> display = lines(readFile(displayFile));
  // One row for step 0 and one per step, so 40 steps need 41 rows. It must stop the check here, as
  // the loop indexes display by step.
  ASSERT_EQ(display.size(), static_cast<size_t>(shape.steps + 1)) << displayFile;
  int unheld = -1;  // the first step that no explanation kept holds
  for (int k = 0; k <= shape.steps; ++k) {
    // A run is compared from step 0 to the later of k and the detection. The range only grows, so
    // a run that has left the measures is not taken up again, and once no run holds, none does at
    // later steps; the first such step is enough to report.
    const auto held = std::find_if(runs.begin(), runs.end(), [&](const Columns& run) {
      return !run.empty() && measuresAgree(run, real, shape, std::max(k, e.detection));
    });
    if (held == runs.end()) {
      if (unheld < 0) unheld = k;
      continue;
    }
    std::vector<double> want;
    for (const std::string& d : shape.displayed) want.push_back(valueAt(column(*held, d), k));
    std::istringstream words(display[static_cast<size_t>(k)]);
    std::string first;
    // Takes two words per displayed variable, which leaves out whatever follows for further
    // trajectories. A row that is too short gives a shorter text and fails the comparison.
    for (size_t i = 0; i < 2 * shape.displayed.size(); ++i) {
      std::string w;
      if (words >> w) first += w + " ";
    }
    EXPECT_EQ(first, pointRow(want)) << "the first trajectory's row of step " << k << " in " << displayFile
                                     << ", wanted that of " << byProba[static_cast<size_t>(held - runs.begin())].first.target;
  }
  EXPECT_LT(unheld, 0) << "no explanation kept holds the measures from step " << unheld << " on";
}

// Checks the test's own data: a candidate whose measures are not the true ones must differ
// clearly, or the run could rightly keep a failure that the exact comparison rejects. A widest
// share of 0.015 would already deviate, yet fails here because 0.02 is required. Candidates that
// agree are passed over, being real explanations.
void expectMeasuresTellApart(const Simulator& sim, const std::vector<Failure>& failures, const Failure& truth,
                             int truthStep, const RunShape& shape, int detection) {
  const Columns real = sim(&truth, truthStep);
  for (const Failure& f : failures)
    for (int s = 0; s <= detection; ++s) {
      const Columns c = sim(&f, s);
      if (c.empty() || measuresAgree(c, real, shape, detection)) continue;
      double widest = 0;
      for (const std::string& m : shape.measured)
        for (int k = s; k <= detection; ++k) {
          const double a = valueAt(column(c, m), k), b = valueAt(column(real, m), k);
          if (a != 0.0 || b != 0.0) widest = std::max(widest, std::fabs(a - b) / (std::fabs(a) + std::fabs(b)));
        }
      EXPECT_GE(widest, 2 * PRECISION) << f.target << " struck at time " << timeText(s * shape.ts)
                                       << " leaves the measures of " << truth.target << " by less than twice "
                                       << "the measure check's precision up to the detection";
    }
}

// Returns the smallest time among all the replay lines, or -1 when there is none; -1 also marks
// that no time has been read yet. strtod stops at the first character that is not part of the
// number.
double firstReplayedTime(const std::string& out) {
  const std::string mark = "[placeFailures] --> single failures replayed from time ";
  double first = -1;
  for (std::string::size_type at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
    const double t = std::strtod(out.c_str() + at + mark.size(), nullptr);
    first = first < 0 ? t : std::min(first, t);
  }
  return first;
}

void expectExactlyTheHoldingFailures(const std::string& out, const std::string& displayFile, const Simulator& sim,
                                     const std::vector<Failure>& failures, const Failure& truth, int truthStep,
                                     const RunShape& shape) {
  const double firstTime = firstReplayedTime(out);
  ASSERT_GE(firstTime, 0) << "the run names no step from which it replayed every single failure\n" << tail(out);
  // The run's own output sets the window: strikes before this step are not tried and measures
  // before it are not compared.
  const int first = stepOfTime(firstTime, shape.ts);
  const Expectation e = expectationOf(sim, failures, truth, truthStep, shape, first);
  if (!e.explaining.empty()) {
    // The last argument asks for the latest holding step, for the true failure too.
    expectEveryExplanationKept(out, displayFile, sim, e, truth, truthStep, shape, true);
    return;
  }
  // No failure struck within the steps kept gives the plant's measures.
  ASSERT_GE(e.detection, 0);
  EXPECT_TRUE(contains(out, "[placeFailures] --> no explanation holds every measure of the kept steps: the failure "
                            "may lie before time " +
                                timeText(firstTime)))
      << tail(out);
  EXPECT_TRUE(contains(out, "discrete_window")) << tail(out);
}

// Rewrites a model text so that a command, not chance, sets off the failure. With label fail,
// `fail : { Fail (m = "ok")` becomes `fail : { Nominal (frc = "go") & (m = "ok")`. If the
// component's opening brace or the failure is not found in exactly this spelling, a test failure
// is recorded and the definition comes back unchanged.
std::string forcedFailure(const std::string& def, const std::string& label, const std::string& var,
                          const std::string& from) {
  std::string text = def;
  const std::string header = "Component \"";
  const std::string::size_type open = text.find("{\n", text.find(header));
  EXPECT_NE(open, std::string::npos) << def;
  if (open == std::string::npos) return def;
  text.insert(open + 2, "  cin: CommandVar frc(none, go);\n");
  const std::string failing = label + " : { Fail (";
  const std::string::size_type f = text.find(failing);
  EXPECT_NE(f, std::string::npos) << "no failure " << label << " in\n" << def;
  if (f == std::string::npos) return def;
  // The replaced part ends with the opening bracket of the source condition, so the new text must
  // end with one too for the brackets to match.
  text.replace(f, failing.size(), label + " : { Nominal (frc = \"go\") & (");
  const std::string source = "(" + var + " = \"" + from + "\")";
  std::string result;
  for (const std::string& line : lines(text)) {
    std::string l = line;
    // Idle and Nominal moves from the same source value get `& (frc != "go")` after their
    // condition, otherwise they could still be taken when the command is go. The forced line is
    // excluded by its label, since the added condition would contradict its own.
    const bool move = contains(l, "Idle " + source) || contains(l, "Nominal " + source);
    if (move && !contains(l, label + " : {")) l.insert(l.find(source) + source.size(), " & (frc != \"go\")");
    result += l + "\n";
  }
  return result;
}

}  // namespace explanation_sets

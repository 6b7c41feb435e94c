// What a detection run must keep, worked out from a plain simulation of a
// model's failures: every failure into a mode with predictions is struck
// at every step up to the detection, and those whose measures are the
// plant's up to there are the explanations of the lowest rank. The run
// keeps each of them (the true failure at its step, or the latest step
// the measures cannot tell from it), misses no measure, keeps no failure
// to `unknown`, lists the explanations most probable first and writes the
// rows of the most probable one that still holds the measures.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace explanation_sets {

using Series = std::vector<double>;
// A plant's displayed variables by the names the application lists.
using Columns = std::map<std::string, Series>;

// A failure into a mode with predictions: its target as an explanation
// names it ("pa.m=worn") and the probability of its transition.
struct Failure {
  std::string target;
  double proba;
};

// A model's plain simulator: the plant over steps 0 to the run's end with
// `failure` struck at step `step` (its mode acts from the next step), the
// nominal plant for a null failure; no columns where the model cannot take
// the failure at that step (its component is not in the mode it leaves, or
// the command that guards it is not given).
using Simulator = std::function<Columns(const Failure* failure, int step)>;

// A failure that explains the measures, and the steps it may be placed at.
struct Explaining {
  Failure failure;
  std::vector<int> steps;
};

// The run of a model: what it measures and displays, and its steps.
struct RunShape {
  std::vector<std::string> measured;   // in the measure file's order
  std::vector<std::string> displayed;  // in the display file's order
  int steps;                           // the steps of the detection run
  int threshold;
  double ts;
  // The steps where the nominal plant's moves map values: a row that the
  // mapping recomputes is checked at once, whatever the threshold.
  std::vector<int> mappedSteps = {};
};

struct Expectation {
  int detection = -1;  // the step the misbehaviour is declared at
  std::vector<Explaining> explaining;
};

// The measures of a plant, each value with every digit, one line a step.
std::string measureLines(const Columns& plant, const RunShape& shape);

// Where the simulated truth is detected, and which failures of `failures`
// hold its measures up to there: struck at each step from `first` to the
// detection, the measures of the rows from `first` on compared.
Expectation expectationOf(const Simulator& sim, const std::vector<Failure>& failures, const Failure& truth,
                          int truthStep, const RunShape& shape, int first = 0);

// The measures tell every failure of `failures` from the truth beyond
// doubt: struck at any step up to the detection where the model can take
// it, it either gives the truth's measures exactly or leaves them, at some
// step from its strike to the detection, by twice the measure check's
// precision. A failure within that margin would hold or miss by rounding,
// and no expectation could be drawn for it.
void expectMeasuresTellApart(const Simulator& sim, const std::vector<Failure>& failures, const Failure& truth,
                             int truthStep, const RunShape& shape, int detection);

// The time of the earliest step at which a detection replayed every
// single failure (its line "[placeFailures] --> single failures replayed
// from time <t> ..."); -1 where it names none.
double firstReplayedTime(const std::string& out);

// Checks a detection run's output and display file against the
// expectation: the detection's step, every explaining failure kept (the
// truth at its step or the latest step the measures cannot tell from it,
// the others at one of their steps), nothing else kept, no missed measure,
// no `unknown`, the most probable first, no misbehaviour left, and the
// rows of the first trajectory of the display file (the most probable)
// the simulation of the most probable explanation that holds the measures
// up to each row (or the detection).
// With `latest`, each failure kept must be at the latest of its steps (the
// measures cannot tell the earlier ones from it).
void expectEveryExplanationKept(const std::string& out, const std::string& displayFile, const Simulator& sim,
                                const Expectation& e, const Failure& truth, int truthStep, const RunShape& shape,
                                bool latest = false);

// The run's answer against every failure of `failures` struck at every
// step it kept (from its first replayed step to the detection): where some
// hold the measures of those steps, exactly those are kept, each at the
// latest step the measures cannot tell from the others, as
// expectEveryExplanationKept checks; where none does, the run says that
// the failure may lie before the first step kept or be more than one. The
// caller checks the status (0, or 2 where none holds).
void expectExactlyTheHoldingFailures(const std::string& out, const std::string& displayFile, const Simulator& sim,
                                     const std::vector<Failure>& failures, const Failure& truth, int truthStep,
                                     const RunShape& shape);

// The model text `def` with its failure `label`, a transition out of the
// mode `from` of the mode variable `var`, turned into a move that the
// command frc=go orders; every other move and stay out of `from` excludes
// that command. A simulation with that command at a step has the failure
// struck at that step.
std::string forcedFailure(const std::string& def, const std::string& label, const std::string& var,
                          const std::string& from);

// A time in the program's text ("20", "20.5").
std::string timeText(double t);

}  // namespace explanation_sets

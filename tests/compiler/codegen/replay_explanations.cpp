/*
 * Reads the text of an explanation line back into its failures, time, rank and misses, and judges
 * it against a run whose breakdown is known. Each verdict parses its line afresh through
 * readKeptLine, so the functions share no state and need no order of calls. The two that explain a
 * refusal return at the first rule broken, so the order of their checks decides which message a
 * line gets when it breaks several rules.
 */
#include "replay_explanations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The number after `word` in `text`, -1 when the word is not there.
double numberAfterWord(const std::string& text, const std::string& word) {
  const std::string::size_type at = text.find(word);
  if (at == std::string::npos) return -1;
  const char* from = text.c_str() + at + word.size();
  char* end = nullptr;
  const double v = std::strtod(from, &end);
  // strtod leaves end at from when it reads no number, so a word with nothing numeric after it
  // gives -1, just as an absent word does.
  return end == from ? -1 : v;
}

std::string listText(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : " and ") + n;
  return s;
}

}  // namespace

KeptLine readKeptLine(const std::string& line) {
  KeptLine k;
  const std::string mark = "explanation kept: ";
  std::string::size_type from = line.find(mark);
  // The mark is optional: a line without it is read from its first character.
  from = from == std::string::npos ? 0 : from + mark.size();
  const std::string::size_type time = line.find(" at time ", from);
  const std::string failures = line.substr(from, time == std::string::npos ? std::string::npos : time - from);
  // "<type> to <target> <target>..., <type> to ...": the targets of each
  // Fail transition.
  std::string::size_type at = 0;
  while (at < failures.size()) {
    std::string::size_type end = failures.find(", ", at);
    if (end == std::string::npos) end = failures.size();
    const std::string entry = failures.substr(at, end - at);
    // Skips the two characters of ", "; after the last entry this lands past the end, which stops
    // the loop.
    at = end + 2;
    // Entries that are not Fail transitions, and text such as "no fault", add no target.
    if (entry.rfind("Fail to ", 0) != 0) continue;
    // 8 is the length of "Fail to ". From there each blank ends a target, so "Fail to A.m=brk
    // B.m=brk" gives two.
    std::string::size_type t = 8;
    while (t < entry.size()) {
      std::string::size_type blank = entry.find(' ', t);
      if (blank == std::string::npos) blank = entry.size();
      if (blank > t) k.failed.push_back(entry.substr(t, blank - t));
      t = blank + 1;
    }
  }
  if (time == std::string::npos) return k;
  // The numbers are looked for only from the time on, so nothing in the failures' text can be
  // taken for them.
  const std::string rest = line.substr(time);
  k.time = numberAfterWord(rest, " at time ");
  // lround keeps -1 as it is, so a lacking rank can still be told from a read one.
  k.rank = std::lround(numberAfterWord(rest, ", rank "));
  k.missed = std::lround(numberAfterWord(rest, "missed measures "));
  return k;
}

// Rounds instead of cutting off, so a quotient that floating point leaves just under a whole
// number still gives that step: 4.5 / 0.5 is step 9. timeStep must not be zero.
int stepOfTime(double time, double timeStep) { return static_cast<int>(std::lround(time / timeStep)); }

bool againstPush(Breakdown kind) { return kind == Breakdown::againstCommand || kind == Breakdown::replacedMove; }

namespace {

// The instance of a failure's target "<instance>.<variable>=<value>".
std::string instanceOf(const std::string& target) { return target.substr(0, target.find('.')); }

bool endsWith(const std::string& s, const std::string& end) {
  // The sizes are compared first because the unsigned subtraction would wrap around for a text
  // shorter than the ending.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A failure a simulation forces through the instance's input fz.
bool forcible(const std::string& target) { return endsWith(target, "=brk") || endsWith(target, "=worn"); }

}  // namespace

// Compares the two sets of instances in both directions and ignores the modes, so "A.m=unknown"
// still counts as naming the breakdown of A.
bool namesBreakdown(const std::string& line, const BrokenRun& run) {
  const KeptLine k = readKeptLine(line);
  for (const std::string& target : k.failed)
    if (std::find(run.broken.begin(), run.broken.end(), instanceOf(target)) == run.broken.end()) return false;
  for (const std::string& b : run.broken)
    if (std::none_of(k.failed.begin(), k.failed.end(),
                     [&b](const std::string& target) { return instanceOf(target) == b; }))
      return false;
  return true;
}

std::string wrongOtherExplanation(const std::string& line, const BrokenRun& run, std::vector<std::string>* instances) {
  const KeptLine k = readKeptLine(line);
  if (k.time < 0) return "no time in " + line;
  instances->clear();
  for (const std::string& target : k.failed) {
    // Tested ahead of forcible, which would also refuse unknown, so that this case gets its own
    // message.
    if (endsWith(target, "=unknown"))
      return "kept " + target + ", a failure to unknown, where the breakdown of " + listText(run.broken) +
             ", a failure with predictions, holds every measure: " + line;
    if (!forcible(target)) return "the explanation kept names " + target + ", which no breakdown forces: " + line;
    instances->push_back(instanceOf(target));
  }
  if (instances->empty()) return "an explanation kept without a failure: " + line;
  // A lower rank is allowed here: a single failure of rank 1 may stand beside a pair of rank 2,
  // but not the reverse.
  if (k.rank > static_cast<long>(run.broken.size()))
    return "an explanation of rank " + std::to_string(k.rank) + " kept beside the breakdown of " +
           listText(run.broken) + ", of rank " + std::to_string(run.broken.size()) + ": " + line;
  if (k.missed != 0) return "the explanation kept misses " + std::to_string(k.missed) + " measures: " + line;
  return "";
}

std::string wrongExplanation(const std::string& line, const BrokenRun& run) {
  const KeptLine k = readKeptLine(line);
  if (k.time < 0) return "no time in " + line;
  const std::string whose = "the breakdown of " + listText(run.broken);
  // First direction: nothing outside the breakdown may be named, and a broken instance must have
  // gone into brk or worn.
  for (const std::string& target : k.failed) {
    const std::string instance = target.substr(0, target.find('.'));
    const bool broken = std::find(run.broken.begin(), run.broken.end(), instance) != run.broken.end();
    if (!broken || !forcible(target))
      return "the explanation kept names " + target + ", which is not " + whose + ": " + line;
  }
  // Second direction: each broken instance must be named. The dot added to the name keeps "A" from
  // matching "AP1.m=brk".
  for (const std::string& b : run.broken)
    if (std::none_of(k.failed.begin(), k.failed.end(),
                     [&b](const std::string& target) { return target.rfind(b + ".", 0) == 0; }))
      return "the explanation kept is not " + whose + ": " + line;
  if (k.rank != static_cast<long>(run.broken.size()))
    return "the explanation kept is of rank " + std::to_string(k.rank) + " for " + whose + ": " + line;
  const int placed = stepOfTime(k.time, run.timeStep);
  // Comes before the step check, so a step equal to run.latest is still refused when no push was
  // given there.
  if (againstPush(run.kind) &&
      std::find(run.pushed.begin(), run.pushed.end(), placed) == run.pushed.end())
    return "a failure that only a push causes, kept where no push was given: " + line;
  // Just the two end steps are allowed: with at 9 and latest 11, step 10 is refused.
  if (placed != run.at && placed != run.latest)
    return "placed at step " + std::to_string(placed) + " for " + whose + " at step " + std::to_string(run.at) +
           (run.latest != run.at ? ", which the measures cannot tell from step " + std::to_string(run.latest)
                                 : ", which the measures tell from every later step") +
           ": " + line;
  // A line without a count carries -1 and is refused here too.
  if (k.missed != 0) return "the explanation kept misses " + std::to_string(k.missed) + " measures: " + line;
  return "";
}

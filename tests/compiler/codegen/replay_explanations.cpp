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
    at = end + 2;
    if (entry.rfind("Fail to ", 0) != 0) continue;
    std::string::size_type t = 8;
    while (t < entry.size()) {
      std::string::size_type blank = entry.find(' ', t);
      if (blank == std::string::npos) blank = entry.size();
      if (blank > t) k.failed.push_back(entry.substr(t, blank - t));
      t = blank + 1;
    }
  }
  if (time == std::string::npos) return k;
  const std::string rest = line.substr(time);
  k.time = numberAfterWord(rest, " at time ");
  k.rank = std::lround(numberAfterWord(rest, ", rank "));
  k.missed = std::lround(numberAfterWord(rest, "missed measures "));
  return k;
}

int stepOfTime(double time, double timeStep) { return static_cast<int>(std::lround(time / timeStep)); }

std::string wrongExplanation(const std::string& line, const BrokenRun& run) {
  const KeptLine k = readKeptLine(line);
  if (k.time < 0) return "no time in " + line;
  const std::string whose = "the breakdown of " + listText(run.broken);
  for (const std::string& target : k.failed) {
    const std::string instance = target.substr(0, target.find('.'));
    const bool broken = std::find(run.broken.begin(), run.broken.end(), instance) != run.broken.end();
    if (!broken || target.size() < 4 || target.compare(target.size() - 4, 4, "=brk") != 0)
      return "the explanation kept names " + target + ", which is not " + whose + ": " + line;
  }
  for (const std::string& b : run.broken)
    if (std::none_of(k.failed.begin(), k.failed.end(),
                     [&b](const std::string& target) { return target.rfind(b + ".", 0) == 0; }))
      return "the explanation kept is not " + whose + ": " + line;
  if (k.rank != static_cast<long>(run.broken.size()))
    return "the explanation kept is of rank " + std::to_string(k.rank) + " for " + whose + ": " + line;
  const int placed = stepOfTime(k.time, run.timeStep);
  if (run.kind == Breakdown::againstCommand &&
      std::find(run.pushed.begin(), run.pushed.end(), placed) == run.pushed.end())
    return "a failure that only a push causes, kept where no push was given: " + line;
  if (placed != run.at && placed != run.latest)
    return "placed at step " + std::to_string(placed) + " for " + whose + " at step " + std::to_string(run.at) +
           (run.latest != run.at ? ", which the measures cannot tell from step " + std::to_string(run.latest)
                                 : ", which the measures tell from every later step") +
           ": " + line;
  if (k.missed != 0) return "the explanation kept misses " + std::to_string(k.missed) + " measures: " + line;
  return "";
}

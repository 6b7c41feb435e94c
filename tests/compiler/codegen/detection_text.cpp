// Reading what a detection run decided from its printed text.
#include "detection_text.h"

#include <algorithm>

// Searches a run's whole printed text for fixed phrases and cuts out the text around them. The
// functions share no state, so they can be called in any order, and a missing phrase gives an
// empty result, not an error.
Detection detectionOf(const std::string& out) {
  Detection d;
  size_t iso = out.find("Diagnosis at continuous level in: ");
  if (iso != std::string::npos) {
    // Searching backwards from the message finds the nearest time line before it, that of the step
    // being run.
    size_t step = out.rfind("-- time = ", iso);
    if (step != std::string::npos) d.detectedAt = out.substr(step, out.find('\n', step) - step);
  }
  // 13 is the length of the phrase, so the comparison reads the count itself; zero counts are
  // skipped.
  size_t at = out.find("res's size : ");
  while (at != std::string::npos && out.compare(at + 13, 2, "0\n") == 0) at = out.find("res's size : ", at + 1);
  const std::string header = ">>>>>>>>>>> viewing Trajectory";
  size_t first = at == std::string::npos ? std::string::npos : out.find(header, at);
  if (first != std::string::npos) {
    // The listing of the first trajectory ends at the next one's header or
    // at the blank line that closes it.
    const size_t blank = out.find("\n\n", first);
    // The + 1 keeps the last line's own newline; npos is passed on as it is because npos + 1 would
    // wrap to 0 and win the min.
    size_t next = std::min(out.find(header, first + 1), blank == std::string::npos ? blank : blank + 1);
    d.diagnosis = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
  }
  size_t replay = out.find("[verifyAndUpdateTrajs] --> replaying ");
  if (replay != std::string::npos) d.replay = out.substr(replay, out.find('\n', replay) - replay);
  const std::string kept = "[placeFailures] --> explanation kept: ";
  size_t keptAt = out.find(kept);
  if (keptAt != std::string::npos) {
    keptAt += kept.size();
    d.kept = out.substr(keptAt, out.find('\n', keptAt) - keptAt);
  }
  return d;
}

std::pair<std::string, double> keptExplanation(const std::string& out) {
  const std::string kept = "[placeFailures] --> explanation kept: ";
  std::string::size_type at = out.find(kept);
  // Must be chosen before the fallback below reassigns at, since the two kinds of line word the
  // time differently.
  const std::string mark = at != std::string::npos ? " at time " : "(time ";
  if (at == std::string::npos) at = out.find("[verifyAndUpdateTrajs] --> replaying ");
  if (at == std::string::npos) return {"", -1.0};
  const std::string line = out.substr(at, out.find('\n', at) - at);
  std::string::size_type t = line.find(mark);
  if (t == std::string::npos) return {line, -1.0};
  // stod stops at the first character after the number, but throws if no number follows the mark.
  return {line, std::stod(line.substr(t + mark.size()))};
}

std::vector<std::string> keptExplanations(const std::string& out) {
  const std::string kept = "[placeFailures] --> explanation kept: ";
  std::vector<std::string> all;
  for (std::string::size_type at = out.find(kept); at != std::string::npos; at = out.find(kept, at + 1)) {
    const std::string::size_type from = at + kept.size();
    all.push_back(out.substr(from, out.find('\n', from) - from));
  }
  return all;
}

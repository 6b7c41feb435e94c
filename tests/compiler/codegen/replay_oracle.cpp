// The exact oracle's verdict on the explanations a detection kept.
#include "replay_oracle.h"

#include <algorithm>
#include <cmath>

#include "replay_explanations.h"

namespace {

bool sameShown(double a, double b) { return std::fabs(a - b) <= 2e-5 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

// The precision `init` takes by default: the run holds a measure m where a
// prediction q gives |m - q| / (|m| + |q|) below it, so a failure the
// oracle forces holds the data on the same terms.
constexpr double RUN_PRECISION = 0.01;

// Whether a prediction shown as [low, high] holds the measure m as the run
// compares them: within the precision for a value, inside for a range.
bool holds(double low, double high, double m) {
  if (sameShown(low, m) && sameShown(high, m)) return true;
  if (!sameShown(low, high)) return low <= m && m <= high;
  return std::fabs(m - low) < RUN_PRECISION * (std::fabs(m) + std::fabs(low));
}

// The instance and the mode of a failure's target "<instance>.<variable>=<mode>".
Strike strikeOf(const std::string& target) {
  const std::string::size_type dot = target.find('.'), equals = target.rfind('=');
  return {target.substr(0, dot), equals == std::string::npos ? "" : target.substr(equals + 1)};
}

}  // namespace

int measuresLeaveFrom(const Rows& rows, const Rows& data, const std::vector<size_t>& measured,
                      const std::vector<bool>& ranged, int from, int to) {
  for (int k = std::max(from, 0); k <= to; ++k) {
    const size_t r = static_cast<size_t>(k);
    if (r >= rows.size() || r >= data.size()) return k;
    for (size_t i : measured) {
      if (i < ranged.size() && ranged[i]) continue;
      if (2 * i + 1 >= rows[r].size() || 2 * i >= data[r].size() ||
          !holds(rows[r][2 * i], rows[r][2 * i + 1], data[r][2 * i]))
        return k;
    }
  }
  return -1;
}

std::string holdingText(const std::vector<Holding>& holding) {
  std::string text;
  for (const Holding& h : holding)
    text += (text.empty() ? "" : ", ") + h.strike.instance + "=" + h.strike.mode + " at step " + std::to_string(h.step);
  return text.empty() ? "none" : text;
}

std::string wrongKeptSet(const std::vector<std::string>& kept, const std::vector<Holding>& holding, double timeStep) {
  std::string why;
  std::vector<bool> found(holding.size(), false);
  for (const std::string& line : kept) {
    const KeptLine k = readKeptLine(line);
    if (k.failed.size() != 1 || k.rank != 1) {
      why += "kept an explanation of rank " + std::to_string(k.rank) + " (" + std::to_string(k.failed.size()) +
             " failures) where single failures hold: " + line + "\n";
      continue;
    }
    const Strike s = strikeOf(k.failed.front());
    const int step = stepOfTime(k.time, timeStep);
    const auto h = std::find_if(holding.begin(), holding.end(), [&](const Holding& x) {
      return x.strike.instance == s.instance && x.strike.mode == s.mode;
    });
    if (s.mode == "unknown") {
      why += "kept a failure into unknown where failures with predictions hold: " + line + "\n";
    } else if (h == holding.end()) {
      why += "kept a failure that does not hold every measure of the kept steps at any of them: " + line + "\n";
    } else if (step != h->step) {
      why += "kept at step " + std::to_string(step) + " a failure whose latest step that holds is " +
             std::to_string(h->step) + ": " + line + "\n";
    } else if (found[static_cast<size_t>(h - holding.begin())]) {
      why += "kept twice: " + line + "\n";
    } else {
      found[static_cast<size_t>(h - holding.begin())] = true;
      if (k.missed != 0) why += "kept with missed measures: " + line + "\n";
    }
  }
  for (size_t i = 0; i < holding.size(); ++i)
    if (!found[i])
      why += "not kept: " + holding[i].strike.instance + "=" + holding[i].strike.mode + ", which holds every measure " +
             "of the kept steps struck at step " + std::to_string(holding[i].step) + "\n";
  return why;
}

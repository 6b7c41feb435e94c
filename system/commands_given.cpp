// The command values the run gave, each with the distinct times it was
// given at, in order: a time noted again (a replay gives the run's commands
// again) adds nothing, and a look-up costs the logarithm of the run's
// length, not its length. The guards of the diagnosis searches read them:
// a State keeps a command's value true after the step it was given in.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tirva_misb.h"

namespace {

std::map<const Atom*, std::vector<double> > given;

}  // namespace

double tirva_timeTolerance(double time) { return 1e-9 * std::max(1.0, std::fabs(time)); }

void tirva_forgetCommands() { given.clear(); }

void tirva_noteCommandGiven(const Atom* a, double time) {
  std::vector<double>& times = given[a];
  auto at = std::lower_bound(times.begin(), times.end(), time);
  if (at == times.end() || *at != time) times.insert(at, time);
}

bool tirva_commandGivenAt(const Atom* a, double time) {
  auto it = given.find(a);
  if (it == given.end()) return false;
  const double tolerance = tirva_timeTolerance(time);
  auto at = std::lower_bound(it->second.begin(), it->second.end(), time - tolerance);
  return at != it->second.end() && std::fabs(*at - time) <= tolerance;
}

double tirva_firstCommandTime(const Atom* a) {
  auto it = given.find(a);
  return it == given.end() || it->second.empty() ? -1.0 : it->second.front();
}

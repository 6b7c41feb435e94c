// The search of a joint round: failures of several components at one step
// explain the group observed. Each component's failure, searched alone,
// has its own nominal paths over the window (every way its commands and
// conditions let it reach the mode it fails from, at every step it may
// fail at); searched together, at any steps each, the paths of one
// multiply those of the other past what a search can hold. The failures
// the search adds are therefore taken at one step: a failure at another
// step than one the trajectory already took is refused, and a trajectory
// whose walk back passed the step of its failures without reaching the
// rank searched goes at once. Failures into a mode that silences their
// component explain nothing of what a joint group asks and are refused
// too. The failures of the trajectory the search begins from (earlier
// diagnoses) are left out of these questions.
#include <set>
#include <utility>

#include "Trajectory.h"
#include "Transition.h"
#include "tirva_misb.h"

namespace {

// Set while the searches take joint groups.
bool jointRound = false;

// The failures, by step, that the trajectory the running search began from
// held.
std::multiset<std::pair<int, const Transition*> > heldBefore;

// Whether the failure at `step` was added by the running search.
bool added(int step, const Transition* tr) {
  return tr != nullptr && tr->type == "Fail" && heldBefore.count(std::make_pair(step, tr)) == 0;
}

}  // namespace

bool tirva_jointRound() { return jointRound; }

void tirva_setJointRound(bool on) { jointRound = on; }

void tirva_jointSearchBegins(const Trajectory* traj) {
  heldBefore.clear();
  if (traj == nullptr || traj->faultTrans == nullptr) return;
  for (const auto& entry : *traj->faultTrans)
    if (entry.second != nullptr && entry.second->type == "Fail")
      heldBefore.insert(std::make_pair(entry.first, static_cast<const Transition*>(entry.second)));
}

bool tirva_jointFailureRefused(const Transition* tr, const Trajectory* traj, int t) {
  if (!tirva_jointRound() || tr == nullptr || tr->type != "Fail") return false;
  if (tirva_silencingTransition(tr, tirva_searchedRecord())) return true;
  if (traj == nullptr || traj->faultTrans == nullptr) return false;
  for (const auto& entry : *traj->faultTrans)
    if (entry.first != t && added(entry.first, entry.second)) return true;
  return false;
}

bool tirva_jointFailuresBehind(const Trajectory* traj, double bound) {
  if (!tirva_jointRound() || traj == nullptr || traj->faultTrans == nullptr || traj->rank >= bound) return false;
  for (const auto& entry : *traj->faultTrans)
    if (entry.first > traj->consistTime && added(entry.first, entry.second)) return true;
  return false;
}

// The components of a joint round's group in every step its search walks
// back over. A State holds only the components that moved or were read
// there, and a failure goes into a step that holds its component: entered
// into every kept step in their idle stays, the group's components may
// each fail at the step another's failure is bound to (a failure against
// a command, at the command's step), where a joint search takes them.
#include <algorithm>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "State.h"
#include "Trajectory.h"
#include "tirva_misb.h"

void tirva_jointComponentsInEveryStep(Trajectory* traj, const SignedAtoms* obs, int t) {
  if (!tirva_jointRound() || traj == nullptr || obs == nullptr) return;
  std::vector<Comp*> comps;
  for (const auto& entry : *obs) {
    Comp* c = entry.second != nullptr ? entry.second->getVarComp() : nullptr;
    if (c != nullptr && std::find(comps.begin(), comps.end(), c) == comps.end()) comps.push_back(c);
  }
  for (int k = traj->firstTime + 1; k < t; ++k) {
    State* s = traj->getState(k);
    if (s == nullptr || s->comps == nullptr) continue;
    for (Comp* c : comps)
      if (s->comps->count(c->getName()) == 0) traj->addComp(c, s, k, true, false);
  }
}

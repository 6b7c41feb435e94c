// Misbehaving trajectories of a detection step: each one's record goes
// through fault isolation, whose suspected conditions come back as conflict
// groups of discrete atoms; then the failures are placed (placement.cpp):
// every single failure in reach replayed, and where none holds the
// measures, each group as an observation (every atom false) for the
// scheduler's diagnosis search of failures of several components, whose
// explanations, placed where the measures put the failure and replayed up
// to now, become the new tracked trajectories. Where none explains the
// measures and the failure they show may lie before the steps the
// trajectories keep, the run says so and goes on with the misbehaving
// trajectories (status 2 at its end), rather than ending as when nothing in
// the model explains them. Each set handed in is taken over here and
// released once. A diagnosis's searches make at most MAX_EXPLANATIONS
// distinct failures (the failed modes of an explanation at its placed
// time, for one misbehaving trajectory): failures that coincide multiply
// them, and past the bound the run ends as when nothing explains the
// fault.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "Atom.h"
#include "Scheduler.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_misb.h"
#include "vk_bridge_events.h"
#include "vk_copy.h"
#include "vk_cycle.h"
#include "vk_isolation.h"
#include "vk_release.h"

namespace {

// Exit status of a fault that nothing explains.
constexpr int NO_DIAGNOSIS_STATUS = 255;

// The most distinct failures one diagnosis makes. Each is kept as one
// explanation, which carries a copy of its record and is replayed;
// failures that coincide in one part multiply them (every choice of failed
// modes, at every placement), and this many stay within a few hundred
// megabytes, as the misbehaving trajectories do. Explanations that differ
// only by nominal moves beside or before one failure are that failure
// once: the placement keeps one of them.
constexpr size_t MAX_EXPLANATIONS = 256;

// The distinct failures the running diagnosis made, and the misbehaving
// trajectories it examines (the run ends with them past the bound).
std::set<std::tuple<size_t, std::vector<std::string>, double> > failuresMade;
HybTrajectorySet* examinedNow = nullptr;

// Whether a diagnosis of the run left measures of its misbehaviour
// unexplained (tirva_takeUnexplained).
bool unexplainedRun = false;

// One diagnosis search per conflict group of h's record, each on copies of
// h's trajectory and record; h stays as it was.
void diagnoseGroups(hybTrajectory* h, HybTrajectorySet* results);

// What the running diagnosis learnt of the isolations of its misbehaving
// trajectories (by record): their candidates that suspect several
// conditions, and the groups whose searches found an explanation.
std::map<const s_runtime*, std::vector<CandidateGroups> > candidatesOf;
std::set<std::vector<Atom*> > fruitful;
// The groups searched alone (outside a joint round), in the order first
// searched, and those whose search found an explanation with predictions
// (a failure into a mode that does not silence its component).
std::vector<std::vector<Atom*> > searchedAlone;
std::set<std::vector<Atom*> > predictive;
// The groups that the searches from here on leave out: those an earlier
// round searched alone already.
std::set<std::vector<Atom*> > searchedBefore;
// The groups the searches leave out for the place being tried
// (tirva_searchesLeaveOut), and the group each explanation found comes
// from.
std::set<std::vector<Atom*> > leftOut;
std::map<const hybTrajectory*, std::vector<Atom*> > groupOfExplanation;
// The groups not searched for holding every atom of one that was, each
// with that one.
std::vector<std::pair<std::vector<Atom*>, std::vector<Atom*> > > coveredBy;

// Whether every atom of `part` is in g.
bool holdsAll(const std::vector<Atom*>& g, const std::vector<Atom*>& part) {
  for (Atom* a : part)
    if (std::find(g.begin(), g.end(), a) == g.end()) return false;
  return true;
}

// Whether the search of g, or of the group it holds that was searched in
// its place, found an explanation.
bool isFruitful(const std::vector<Atom*>& g) {
  if (fruitful.count(g) != 0) return true;
  for (const auto& c : coveredBy)
    if (c.first == g && fruitful.count(c.second) != 0) return true;
  return false;
}
// The groups of the commanded transitions a failure may have replaced at
// the detection's time (tirva_replacedTargets), searched alone in the
// running diagnosis. Those of components commanded together are a
// candidate of their own: the isolation, which saw the modes before the
// commands, suspects none of them.
std::vector<std::vector<Atom*> > replacedSearched;  // in the order first searched

// The isolation just made on rt: its candidates are kept.
void keepCandidates(const s_runtime* rt) {
  const std::vector<CandidateGroups>& made = vk_isolationCandidates();
  std::vector<CandidateGroups>& kept = candidatesOf[rt];
  kept.insert(kept.end(), made.begin(), made.end());
}

// The groups of each condition of candidate c whose searches found an
// explanation; empty when some condition has none.
std::vector<std::vector<std::vector<Atom*> > > fruitfulGroups(const CandidateGroups& c) {
  std::vector<std::vector<std::vector<Atom*> > > groups;
  for (const std::vector<std::vector<Atom*> >& condition : c) {
    groups.emplace_back();
    for (const std::vector<Atom*>& g : condition)
      if (isFruitful(g)) groups.back().push_back(g);
    if (groups.back().empty()) return {};
  }
  return groups;
}

// Every union of one group of each condition whose conditions each name a
// component of their own, each once, into `joint`; false past `most` of
// them.
bool unions(const std::vector<std::vector<std::vector<Atom*> > >& groups, size_t at, std::vector<Atom*>& held,
            std::set<std::vector<Atom*> >& seen, std::vector<std::vector<Atom*> >& joint, size_t most) {
  if (at == groups.size()) {
    std::set<const Comp*> comps;
    for (const Atom* a : held) comps.insert(a->getVarComp());
    if (comps.size() == groups.size() && seen.insert(held).second) joint.push_back(held);
    return joint.size() <= most;
  }
  for (const std::vector<Atom*>& g : groups[at]) {
    const size_t size = held.size();
    for (Atom* a : g)
      if (std::find(held.begin(), held.end(), a) == held.end()) held.push_back(a);
    const bool within = unions(groups, at + 1, held, seen, joint, most);
    held.resize(size);
    if (!within) return false;
  }
  return true;
}

// The component of a group, null when its atoms name several.
const Comp* componentOf(const std::vector<Atom*>& g) {
  const Comp* comp = nullptr;
  for (const Atom* a : g) {
    if (comp != nullptr && a->getVarComp() != comp) return nullptr;
    comp = a->getVarComp();
  }
  return comp;
}

// Of the groups `searched`, each of one component, those whose searches
// found an explanation (with predictions, with `predicted`): those of
// each component, the components in the order their first group was
// searched.
std::vector<std::vector<std::vector<Atom*> > > fruitfulByComponent(const std::vector<std::vector<Atom*> >& searched,
                                                                   bool predicted) {
  std::vector<const Comp*> comps;
  std::vector<std::vector<std::vector<Atom*> > > by;
  for (const std::vector<Atom*>& g : searched) {
    const Comp* comp = componentOf(g);
    if (comp == nullptr || !(predicted ? predictive.count(g) != 0 : isFruitful(g))) continue;
    const size_t k = static_cast<size_t>(std::find(comps.begin(), comps.end(), comp) - comps.begin());
    if (k == comps.size()) {
      comps.push_back(comp);
      by.emplace_back();
    }
    if (std::find(by[k].begin(), by[k].end(), g) == by[k].end()) by[k].push_back(g);
  }
  return by;
}

// The fruitful groups that each joint kind draws on, by component: the
// replaced transitions' groups, or every group searched alone whose search
// found an explanation with predictions.
std::vector<std::vector<std::vector<Atom*> > > jointSources(JointKind kind) {
  if (kind == JointKind::replaced) return fruitfulByComponent(replacedSearched, false);
  return fruitfulByComponent(searchedAlone, true);
}

// Every union of one group of each of `conditions` components of byComp
// into `joint`; false past `most` of them.
bool componentUnions(const std::vector<std::vector<std::vector<Atom*> > >& byComp, size_t conditions,
                     std::set<std::vector<Atom*> >& seen, std::vector<std::vector<Atom*> >& joint, size_t most) {
  if (byComp.size() < conditions || conditions < 2) return true;
  // Each choice of `conditions` components, in increasing order.
  std::vector<size_t> chosen(conditions);
  for (size_t k = 0; k < conditions; ++k) chosen[k] = k;
  for (;;) {
    std::vector<std::vector<std::vector<Atom*> > > groups;
    for (size_t k : chosen) groups.push_back(byComp[k]);
    std::vector<Atom*> held;
    if (!unions(groups, 0, held, seen, joint, most)) return false;
    size_t k = conditions;
    while (k > 0 && chosen[k - 1] == byComp.size() - conditions + k - 1) --k;
    if (k == 0) return true;
    ++chosen[k - 1];
    for (size_t j = k; j < conditions; ++j) chosen[j] = chosen[j - 1] + 1;
  }
}

// Each joint group is a search of its own, whose explanations each place
// failures of all its conditions: past the diagnosis's bound the run ends.
[[noreturn]] void jointPastBound() {
  std::fprintf(stderr, "The failures have more than the %zu explanations that one diagnosis can keep !\n",
               MAX_EXPLANATIONS);
  tirva_endDiagnosisAtBound();
}

}  // namespace

std::vector<size_t> tirva_jointSizes(const std::vector<hybTrajectory*>& isolated) {
  std::set<size_t> sizes;
  for (const hybTrajectory* h : isolated) {
    if (h == nullptr) continue;
    auto it = candidatesOf.find(h->rt);
    if (it == candidatesOf.end()) continue;
    for (const CandidateGroups& c : it->second)
      if (!fruitfulGroups(c).empty()) sizes.insert(c.size());
  }
  return std::vector<size_t>(sizes.begin(), sizes.end());
}

std::vector<size_t> tirva_componentJointSizes(JointKind kind) {
  std::vector<size_t> sizes;
  for (size_t k = 2; k <= jointSources(kind).size(); ++k) sizes.push_back(k);
  return sizes;
}

bool tirva_jointSuspects(const std::vector<hybTrajectory*>& isolated, size_t conditions, JointKind kind) {
  bool any = false;
  tirva_setJointRound(true);
  for (hybTrajectory* h : isolated) {
    if (h == nullptr || h->rt == nullptr) continue;
    std::vector<std::vector<Atom*> > joint;
    std::set<std::vector<Atom*> > seen;
    auto it = candidatesOf.find(h->rt);
    if (kind == JointKind::candidates && it != candidatesOf.end())
      for (const CandidateGroups& c : it->second) {
        if (c.size() != conditions) continue;
        const std::vector<std::vector<std::vector<Atom*> > > groups = fruitfulGroups(c);
        std::vector<Atom*> held;
        if (!groups.empty() && !unions(groups, 0, held, seen, joint, MAX_EXPLANATIONS)) jointPastBound();
      }
    if (kind != JointKind::candidates &&
        !componentUnions(jointSources(kind), conditions, seen, joint, MAX_EXPLANATIONS))
      jointPastBound();
    freeBridgeConflicts(h->rt->bridgeConflicts);
    h->rt->bridgeConflicts = new std::vector<std::vector<Atom*>*>();
    for (const std::vector<Atom*>& g : joint) h->rt->bridgeConflicts->push_back(new std::vector<Atom*>(g));
    if (joint.empty()) continue;
    sMM->viewAtomVector2(h->rt->bridgeConflicts);
    any = true;
  }
  return any;
}

bool tirva_isolateDeviating(const std::vector<hybTrajectory*>& isolated, long faultMode) {
  bool any = false;
  searchedBefore.insert(searchedAlone.begin(), searchedAlone.end());
  for (hybTrajectory* h : isolated) {
    if (h == nullptr || h->rt == nullptr || !vk_isolateDeviating(h->rt, faultMode)) continue;
    keepCandidates(h->rt);
    if (vk_isolationOverBound()) {
      // Nothing can rest on candidates that were not all listed.
      freeBridgeConflicts(h->rt->bridgeConflicts);
      h->rt->bridgeConflicts = nullptr;
    }
    if (h->rt->bridgeConflicts == nullptr) continue;
    sMM->viewAtomVector2(h->rt->bridgeConflicts);
    for (const std::vector<Atom*>* g : *h->rt->bridgeConflicts)
      any = any || (g != nullptr && searchedBefore.count(*g) == 0);
  }
  return any;
}

bool handleMisbTrajs(HybTrajectorySet*& good, HybTrajectorySet*& misb, long faultMode, long threshold,
                     double time) {
  if (tracked_trajs != good && tracked_trajs != misb) delete tracked_trajs;
  tracked_trajs = nullptr;
  clearMultiTrajs(good);
  tracked_trajs = new HybTrajectorySet();

  // The misbehaving trajectories stay until a diagnosis is found: when none
  // is, the run ends with them, and their display rows are written.
  auto* examined = new HybTrajectorySet();
  std::vector<hybTrajectory*> isolated;
  vk_forgetGroupTimes();
  if (misb != nullptr) {
    for (auto& entry : *misb) {
      hybTrajectory* h = entry.second;
      entry.second = nullptr;
      if (h == hybNT) hybNT = nullptr;
      std::clock_t t0 = std::clock();
      vk_detectAndIsolate(h->rt, faultMode, threshold);
      keepCandidates(h->rt);
      std::clock_t t1 = std::clock();
      if (vk_isolationOverBound()) {
        // The candidates cannot all be listed: no diagnosis can rest on
        // them, and the run ends with the misbehaving trajectories.
        examined->insert(std::make_pair(entry.first, h));
        for (auto& rest : *misb)
          if (rest.second != nullptr) examined->insert(std::make_pair(rest.first, rest.second));
        delete misb;
        misb = nullptr;
        clearMultiTrajs(tracked_trajs);
        tracked_trajs = examined;
        tirva_noDiagnosis();
      }
      if (h->rt->bridgeConflicts != nullptr) sMM->viewAtomVector2(h->rt->bridgeConflicts);
      std::cerr << "Diagnosis at continuous level in: " << static_cast<double>(t1 - t0) / 1000000.0
                << " seconds.\n";
      isolated.push_back(h);
      examined->insert(std::make_pair(entry.first, h));
    }
    delete misb;
    misb = nullptr;
  }
  failuresMade.clear();
  examinedNow = examined;
  tirva_setJointRound(false);
  tirva_searchBoundEnds(tirva_endDiagnosisAtBound);
  PlacementOutcome outcome = placeFailures(isolated, faultMode, threshold, time, tracked_trajs);
  examinedNow = nullptr;
  tirva_setJointRound(false);
  candidatesOf.clear();
  fruitful.clear();
  coveredBy.clear();
  searchedAlone.clear();
  predictive.clear();
  searchedBefore.clear();
  leftOut.clear();
  groupOfExplanation.clear();
  replacedSearched.clear();
  std::cerr << "Diagnosis completed\n";

  if (tracked_trajs->empty() && outcome.beyondFrom >= 0.0) tirva_sayBeyondWindow(outcome);
  unexplainedRun = unexplainedRun || outcome.unexplained;
  if (tracked_trajs->empty() && outcome.beyondFrom >= 0.0) {
    // The failure may lie before the steps kept: the run goes on with the
    // misbehaving trajectories, and ends saying so.
    delete tracked_trajs;
    tracked_trajs = examined;
    hybNT = tracked_trajs->empty() ? nullptr : tracked_trajs->begin()->second;
    return false;
  }
  hybNT = tracked_trajs->empty() ? nullptr : tracked_trajs->begin()->second;
  if (!tracked_trajs->empty()) {
    bool allUnknown = true;
    for (const auto& entry : *tracked_trajs) allUnknown = allUnknown && entry.second->traj->isUnknown();
    clearMultiTrajs(examined);
    return allUnknown;
  }
  delete tracked_trajs;
  tracked_trajs = examined;
  tirva_noDiagnosis();
}

void tirva_countExplanationsAfresh() { failuresMade.clear(); }

const std::vector<Atom*>* tirva_groupOf(const hybTrajectory* explanation) {
  auto it = groupOfExplanation.find(explanation);
  return it != groupOfExplanation.end() ? &it->second : nullptr;
}

void tirva_searchesLeaveOut(const std::set<std::vector<Atom*> >& groups) { leftOut = groups; }

bool tirva_takeUnexplained() {
  const bool was = unexplainedRun;
  unexplainedRun = false;
  return was;
}

void tirva_countFailure(size_t source, const std::vector<std::string>& targets, double placed) {
  failuresMade.insert(std::make_tuple(source, targets, placed));
  if (failuresMade.size() > MAX_EXPLANATIONS && examinedNow != nullptr) {
    std::fprintf(stderr, "The failures have more than the %zu explanations that one diagnosis can keep !\n",
                 MAX_EXPLANATIONS);
    tirva_endDiagnosisAtBound();
  }
}

bool tirva_failuresPassBound(const std::vector<std::tuple<size_t, std::vector<std::string>, double> >& more,
                             size_t parts) {
  if (examinedNow == nullptr) return false;
  std::set<std::tuple<size_t, std::vector<std::string>, double> > all(failuresMade);
  all.insert(more.begin(), more.end());
  return all.size() * std::max<size_t>(parts, 1) > MAX_EXPLANATIONS;
}

void tirva_noDiagnosis() {
  std::cerr << "[Error]: Can't find any diagnose for this fault.\n";
  tirva_writeRunDisplays();
  std::exit(NO_DIAGNOSIS_STATUS);
}

void insertDiagnosis(hybTrajectory* h, HybTrajectorySet* results) {
  diagnoseGroups(h, results);
  delete h;
}

namespace {

bool anyTrueAt(const Trajectory* traj, const std::vector<Atom*>& g, int k);

// Whether the run moved a component into step k of traj: a step opened
// for a failure holds idle stays only, its time the placement's to choose.
bool movedInto(const Trajectory* traj, int k) {
  const State* s = traj->getState(k);
  if (s == nullptr || s->elts == nullptr) return false;
  for (const auto& entry : *s->elts) {
    const TrajEl* e = entry.second;
    if (e->label == "true" && e->prevTrans != nullptr && !e->prevTrans->idle) return true;
  }
  return false;
}

// The step of traj whose discrete state group g is observed in: the
// latest one at or before the time its suspects acted at (a step's
// computation reads the state the step before left), past the moves the
// run made later; -1 for the last step.
int observedStepOf(const Trajectory* traj, const std::vector<Atom*>& g, double ts) {
  const double now = Scheduler::simTime;
  const double step = ts > 0.0 ? ts : 1.0;
  const double limit = now - static_cast<double>(vk_groupTime(g) + 1) * step + 1e-9 * step;
  int k = traj->currentTime;
  while (k > traj->firstTime && traj->getTimeCorr(k) > limit && movedInto(traj, k)) --k;
  // The group of an influence that was on then, behind an effect that
  // keeps its value, is observed where the influence was last off: it says
  // the influence acted there.
  if (vk_groupHeld(g)) {
    int off = k;
    while (off > traj->firstTime && !anyTrueAt(traj, g, off)) --off;
    if (anyTrueAt(traj, g, off)) k = off;
  }
  return k < traj->currentTime ? k : -1;
}

// Whether step k of traj (or the latest earlier step that holds it) holds
// an atom of g true.
bool anyTrueAt(const Trajectory* traj, const std::vector<Atom*>& g, int k) {
  for (Atom* a : g) {
    const TrajEl* e = traj->getElt(k, a->getId());
    if (e != nullptr && e->label == "true") return true;
  }
  return false;
}

// One diagnosis search with the atoms of g observed false. The search
// takes its own copies of h's trajectory and record: each explanation
// carries its own record, the last one the one given here. h's last
// search, after which h goes, takes h's own instead, read as the copies
// would read: the trajectory settled as its copy, the record with the
// number its copy would take.
void diagnoseGroup(hybTrajectory* h, const std::vector<Atom*>& group, HybTrajectorySet* results, bool last,
                   bool atLastStep) {
  // The group may live in the record the search takes: read from a copy.
  const std::vector<Atom*> g(group);
  auto* obs = new SignedAtoms();
  for (Atom* a : g) obs->insert(std::make_pair(false, a));
  Trajectory* traj = h->traj;
  s_runtime* rt = h->rt;
  if (last) {
    traj->settleAsCopy();
    rt->num = rt_num++;
    h->traj = nullptr;
    h->rt = nullptr;
  } else {
    traj = new Trajectory(h->traj, h->traj->currentTime + 1);
    rt = vk_copyRuntime(h->rt);
  }
  std::set<const hybTrajectory*> before;
  for (const auto& entry : *results) before.insert(entry.second);
  tirva_observeAtStep(atLastStep ? -1 : observedStepOf(traj, g, rt->ts));
  sMM->Diagnose(traj, rt, obs, results, true);
  tirva_observeAtStep(-1);
  if (results->size() > before.size()) fruitful.insert(g);
  for (const auto& entry : *results)
    if (before.count(entry.second) == 0) groupOfExplanation[entry.second] = g;
  if (!tirva_jointRound()) {
    if (std::find(searchedAlone.begin(), searchedAlone.end(), g) == searchedAlone.end()) searchedAlone.push_back(g);
    for (const auto& entry : *results)
      if (before.count(entry.second) == 0 && !tirva_silencingFailure(entry.second->traj, entry.second->rt))
        predictive.insert(g);
  }
  sMM->runtime = nullptr;
  delete obs;
}

// The searches of h, each group of its isolation's conflicts, then each
// commanded transition a failure may have replaced; h goes after them.
void diagnoseGroups(hybTrajectory* h, HybTrajectorySet* results) {
  if (h->rt == nullptr) return;
  std::vector<const std::vector<Atom*>*> searches;
  if (std::vector<std::vector<Atom*>*>* groups = h->rt->bridgeConflicts)
    for (std::vector<Atom*>* g : *groups)
      if (g != nullptr) searches.push_back(g);
  // A commanded transition taken at the detection's own time is no suspect
  // of the isolation, which saw the modes before it: a failure in its place
  // is searched for on its own, also when the isolation suspects nothing (a
  // mapping the transition carries may be all that deviates). In a joint
  // round they were searched alone already. The searches before read
  // neither the trajectory nor the commands these come from.
  // A move whose component, failing in its place, reaches no deviating
  // measure explains nothing, and its search would list every path of the
  // components linked to it: it is not searched.
  std::vector<std::vector<Atom*> > replaced;
  if (!tirva_jointRound()) {
    replaced = tirva_replacedTargets(h->traj, Scheduler::simTime, h->rt->ts);
    tirva_keepReachingReplaced(h->rt, replaced);
  }
  // A failure in place of a move says the move's targets are false where
  // it led: those groups are observed in the last step.
  // So is a joint round's group made of such groups only.
  const auto isReplaced = [&replaced](const std::vector<Atom*>& g) {
    if (std::find(replaced.begin(), replaced.end(), g) != replaced.end()) return true;
    if (!tirva_jointRound() || g.empty()) return false;
    return std::all_of(g.begin(), g.end(), [](Atom* a) {
      return std::any_of(replacedSearched.begin(), replacedSearched.end(), [a](const std::vector<Atom*>& r) {
        return std::find(r.begin(), r.end(), a) != r.end();
      });
    });
  };
  for (const std::vector<Atom*>& g : replaced) {
    if (std::find(replacedSearched.begin(), replacedSearched.end(), g) == replacedSearched.end())
      replacedSearched.push_back(g);
    searches.push_back(&g);
  }
  searches.erase(std::remove_if(searches.begin(), searches.end(),
                                [](const std::vector<Atom*>* g) { return searchedBefore.count(*g) != 0; }),
                 searches.end());
  // A group that holds every atom of another observed in the same state
  // asks more of the same explanations: the search of the smaller one finds
  // all of its own, and it is not searched again. It is fruitful where that
  // one is. Not so in a joint round: its groups join those of several
  // components, and where a component already left the modes the smaller
  // group names, its search asks no failure of that component, while the
  // larger one asks the failure into the mode its other atoms leave.
  std::vector<const std::vector<Atom*>*> kept;
  for (size_t i = 0; i < searches.size(); ++i) {
    const std::vector<Atom*>* by = nullptr;
    for (size_t j = 0; j < searches.size() && by == nullptr && !tirva_jointRound(); ++j) {
      const bool equal = searches[i]->size() == searches[j]->size();
      const bool sameState = vk_groupTime(*searches[i]) == vk_groupTime(*searches[j]) &&
                             vk_groupHeld(*searches[i]) == vk_groupHeld(*searches[j]) &&
                             isReplaced(*searches[i]) == isReplaced(*searches[j]);
      if (j != i && sameState && holdsAll(*searches[i], *searches[j]) && (!equal || j < i)) by = searches[j];
    }
    if (by != nullptr)
      coveredBy.push_back(std::make_pair(*searches[i], *by));
    else
      kept.push_back(searches[i]);
  }
  // Those left out at this place go, and with them the groups they hold.
  kept.erase(std::remove_if(kept.begin(), kept.end(), [](const std::vector<Atom*>* g) { return leftOut.count(*g) != 0; }),
             kept.end());
  for (size_t i = 0; i < kept.size(); ++i)
    diagnoseGroup(h, *kept[i], results, i + 1 == kept.size(), isReplaced(*kept[i]));
}

}  // namespace

// Past a bound no diagnosis can be kept whole: the explanations made so
// far go, and the run ends with the misbehaving trajectories, as when
// nothing explains the fault.
void tirva_endDiagnosisAtBound() {
  if (examinedNow != nullptr) {
    clearMultiTrajs(tracked_trajs);
    tracked_trajs = examinedNow;
    examinedNow = nullptr;
  }
  tirva_noDiagnosis();
}

void switchToBST(long& faultMode) {
  std::cerr << "switching to blind state tracking\n";
  faultMode = 2;
}

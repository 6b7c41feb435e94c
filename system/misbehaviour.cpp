// Misbehaving trajectories of a detection step: each one's record goes
// through fault isolation, whose suspected conditions come back as conflict
// groups of discrete atoms; each group is an observation (every atom false)
// for the scheduler's diagnosis search, whose explanations, placed where
// the measures put the failure and replayed up to now, become the new
// tracked trajectories. Where the influences that were active lead to no
// explanation, the isolation is made again with the inactive influences
// that a mode can switch on among the suspects, and the failures placed
// again. Where none explains the measures and the failure they show may
// lie before the steps the trajectories keep, the run says so and goes on
// with the misbehaving trajectories (status 2 at its end), rather than
// ending as when nothing in the model explains them. Each set handed in
// is taken over here and released once. A diagnosis makes at most
// MAX_EXPLANATIONS distinct failures (the failed modes of an explanation
// at its placed time, for one misbehaving trajectory): failures that
// coincide multiply them, and past the bound the run ends as when nothing
// explains the fault.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <set>
#include <string>
#include <tuple>

#include "Scheduler.h"
#include "State.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_misb.h"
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

// One diagnosis search per conflict group of h's record, each on copies of
// h's trajectory and record; h stays as it was.
void diagnoseGroups(hybTrajectory* h, HybTrajectorySet* results);

// When the influences that were active explain nothing: each trajectory
// isolated again, its suspects including the inactive influences that a
// mode can switch on (a pump that does not stop, a valve that does not
// close). Whether any of them has a conflict group to search.
bool suspectInactiveInfluences(const std::vector<hybTrajectory*>& isolated, long faultMode) {
  std::cerr << "[handleMisbTrajs] --> no explanation from the active influences: the inactive ones are "
               "suspected too\n";
  bool any = false;
  for (hybTrajectory* h : isolated) {
    vk_isolateSuspectingInactive(h->rt, faultMode);
    if (vk_isolationOverBound()) {
      // Nothing can rest on candidates that were not all listed.
      freeBridgeConflicts(h->rt->bridgeConflicts);
      h->rt->bridgeConflicts = nullptr;
    }
    if (h->rt->bridgeConflicts == nullptr) continue;
    sMM->viewAtomVector2(h->rt->bridgeConflicts);
    any = any || !h->rt->bridgeConflicts->empty();
  }
  return any;
}

}  // namespace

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
  if (misb != nullptr) {
    for (auto& entry : *misb) {
      hybTrajectory* h = entry.second;
      entry.second = nullptr;
      if (h == hybNT) hybNT = nullptr;
      std::clock_t t0 = std::clock();
      vk_detectAndIsolate(h->rt, faultMode, threshold);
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
  tirva_searchBoundEnds(tirva_endDiagnosisAtBound);
  placeFailures(isolated, faultMode, threshold, time, tracked_trajs);
  if (tracked_trajs->empty() && suspectInactiveInfluences(isolated, faultMode))
    placeFailures(isolated, faultMode, threshold, time, tracked_trajs);
  examinedNow = nullptr;
  std::cerr << "Diagnosis completed\n";

  if (tracked_trajs->empty() && tirva_takeBeyondWindow()) {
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

// One diagnosis search with the atoms of g observed false.
void diagnoseGroup(hybTrajectory* h, const std::vector<Atom*>& g, HybTrajectorySet* results) {
  auto* obs = new SignedAtoms();
  for (Atom* a : g) obs->insert(std::make_pair(false, a));
  // The search works on its own copies: the trajectory and the record
  // given stay ours, and each explanation carries its own record.
  auto* traj = new Trajectory(h->traj, h->traj->currentTime + 1);
  s_runtime* rt = vk_copyRuntime(h->rt);
  sMM->Diagnose(traj, rt, obs, results);
  sMM->runtime = nullptr;
  delete traj;
  freeRuntime(rt);
  delete obs;
}

void diagnoseGroups(hybTrajectory* h, HybTrajectorySet* results) {
  if (h->rt == nullptr) return;
  if (std::vector<std::vector<Atom*>*>* groups = h->rt->bridgeConflicts)
    for (std::vector<Atom*>* g : *groups)
      if (g != nullptr) diagnoseGroup(h, *g, results);
  // A commanded transition taken at the detection's own time is no suspect
  // of the isolation, which saw the modes before it: a failure in its place
  // is searched for on its own, also when the isolation suspects nothing (a
  // mapping the transition carries may be all that deviates).
  for (const std::vector<Atom*>& g : tirva_replacedTargets(h->traj, Scheduler::simTime, h->rt->ts))
    diagnoseGroup(h, g, results);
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

// The diagnosis searches of each place of a failure. A place after a step
// shares its search with every place after the same step: their
// explanations differ only by the time of the opened step. A failure in a
// step opened between two events, of a component that no later step
// holds, is searched again on the trajectory up to that step. Each search
// is made once, at its turn or ahead of it with its trace held for that
// turn, and its distinct failures count against the diagnosis's bound when
// their turn comes.
#include <algorithm>

#include "State.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "placement.h"
#include "tirva_held_trace.h"
#include "vk_copy.h"

namespace placement {

namespace {

// Whether traj takes a Fail transition at step k.
bool failsAt(const Trajectory* traj, int k) {
  if (traj->faultTrans == nullptr) return false;
  auto range = traj->faultTrans->equal_range(k);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second != nullptr && it->second->type == "Fail") return true;
  return false;
}

// Whether a step of traj after step k holds a variable that a fault
// transition of e at step k sets.
bool setLater(const Trajectory* e, const Trajectory* traj, int k) {
  auto range = e->faultTrans->equal_range(k);
  for (auto it = range.first; it != range.second; ++it) {
    std::vector<std::string> targets;
    appendTargets(it->second, targets);
    for (const std::string& id : targets)
      for (int s = k + 1; s <= traj->currentTime; ++s) {
        State* st = traj->getState(s);
        if (st != nullptr && st->getElt(id.c_str()) != nullptr) return true;
      }
  }
  return false;
}

// The explanations of a failure in a step opened between two events, of a
// component that no later step holds. The search resolves the detection's
// conflict at the last step, into which it brings the component, so it
// never places such a failure in the opened step: it is searched on the
// trajectory up to the opened step, and the later steps, which its failure
// leaves as they were, follow it again.
void searchBeforeLaterSteps(const hybTrajectory* source, const Placement& p, HybTrajectorySet* results) {
  hybTrajectory* trial = trialOf(source, p);
  const int opened = p.after + 1;
  // The step opened after the last one is empty: the search brings into
  // it the components it reads, free to change.
  auto* cut = new hybTrajectory();
  cut->traj = new Trajectory(source->traj, opened);
  cut->traj->openStep(p.after, p.at);
  startAt(cut->traj, searchedFrom(p, source->traj));
  cut->rt = vk_copyRuntime(trial->rt);
  auto* found = new HybTrajectorySet();
  insertDiagnosis(cut, found);
  for (auto& entry : *found) {
    hybTrajectory* e = entry.second;
    if (e->traj->currentTime != opened || !failsAt(e->traj, opened) || setLater(e->traj, trial->traj, opened)) {
      delete e;
      continue;
    }
    for (int k = opened + 1; k <= trial->traj->currentTime; ++k)
      if (State* s = trial->traj->getState(k)) e->traj->addCopyState(k, s, true);
    e->traj->currentTime = e->traj->consistTime = trial->traj->currentTime;
    results->insert(entry);
  }
  delete found;
  delete trial;
}

}  // namespace

Explanations::~Explanations() {
  for (auto& entry : found_)
    for (hybTrajectory* e : entry.second.list) delete e;
}

const std::vector<hybTrajectory*>& Explanations::of(const Placement& p) {
  Searched& s = searched(p);
  if (s.held >= 0) tirva_writeHeldTrace(static_cast<size_t>(s.held));
  s.held = -1;
  if (!s.counted)
    for (const Failure& f : s.failures) tirva_countFailure(std::get<0>(f), std::get<1>(f), std::get<2>(f));
  s.counted = true;
  return s.list;
}

const std::vector<Explanations::Failure>& Explanations::ahead(const Placement& p) {
  auto it = found_.find(key(p));
  if (it != found_.end()) return it->second.failures;
  const size_t held = tirva_holdTrace([&] { searched(p); });
  Searched& s = found_.at(key(p));
  s.held = static_cast<long>(held);
  return s.failures;
}

void Explanations::release(const Placement& p) {
  auto it = found_.find(key(p));
  if (it == found_.end()) return;
  for (hybTrajectory* e : it->second.list) delete e;
  found_.erase(it);
}

Explanations::Searched& Explanations::searched(const Placement& p) {
  auto it = found_.find(key(p));
  if (it != found_.end()) return it->second;
  auto* results = new HybTrajectorySet();
  insertDiagnosis(trialOf(source_, p), results);
  if (p.at >= 0.0 && p.after < source_->traj->currentTime &&
      std::none_of(results->begin(), results->end(),
                   [&](const std::pair<const double, hybTrajectory*>& e) { return failsAt(e.second->traj, p.after + 1); }))
    searchBeforeLaterSteps(source_, p, results);
  Searched& s = found_[key(p)];
  for (auto& entry : *results) {
    // A joint group's failures are those with predictions.
    if (tirva_jointRound() && tirva_silencingFailure(entry.second->traj, entry.second->rt))
      delete entry.second;
    else
      s.list.push_back(entry.second);
  }
  delete results;
  for (const hybTrajectory* e : s.list) {
    const int step = tirva_placedStep(e->traj);
    s.failures.push_back(Failure(index_, failureTargets(e->traj), step >= 0 ? placedTime(e->traj, step, p) : -1.0));
  }
  return s;
}

}  // namespace placement

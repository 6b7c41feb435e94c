// The replay of a failure, or of failures of several components struck at
// one step (failure_replay.h). The run's record is moved back to the
// replay's first step (its conditions and validity space as they stood
// there) and its trajectory cut there; each later time step then takes the
// run's own cycle on every branch: the continuous step with the inputs and
// measures the run read at that time, the validity split (a record that
// splits forks its branch), the discrete step through the scheduler (the
// scenario's commands of that time, the condition events of the record, the
// failure struck in its time step in place of its component's moves), the
// new discrete state handed to the record, the mapping functions of the
// transitions fired. After its failure, a command to the failed component
// forks a branch that stays in its mode where the model lets it. The
// measures are compared with the step's predictions as a replay reads them:
// a measure stands for its prediction only where it lies within it. A
// branch goes at its first miss that cannot be a noisy row (one row of one
// measure that the run missed too, the branch holding it in the rows around
// it); branches that reach the same discrete state with overlapping
// predictions merge. The scheduler's event map, pending commands and time
// are the run's again after each replay: a replay's own transitions may
// schedule commands the run never gave.
#include "failure_replay.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <utility>

#include "Atom.h"
#include "Scheduler.h"
#include "StateVar.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "container_instances.h"
#include "hybTrajectory.h"
#include "tirva_bridge.h"
#include "tirva_cycle.h"
#include "tirva_mapping.h"
#include "tirva_misb.h"
#include "vk_condition.h"
#include "vk_copy.h"
#include "vk_cycle.h"
#include "vk_exchange.h"

namespace failure_replay {

namespace {

// The time Trajectory::getTimeCorr gives a step it keeps no time for.
constexpr double NO_TIME = 9999.0;

double stepOf(const s_runtime* rt) { return rt->ts > 0.0 ? rt->ts : 1.0; }

bool alarmed(const s_Variable* v, long d) {
  if (d < 0) return v->lowalarm != 0 || v->highalarm != 0;
  return d < v->histoLn && v->histoLowAlrm != nullptr && v->histoHighAlrm != nullptr &&
         (v->histoLowAlrm[d] != 0 || v->histoHighAlrm[d] != 0);
}

// The last step of traj whose time is at most step k's.
int lastStepAtOrBefore(const Trajectory* traj, long k, double ts) {
  int found = -1;
  for (int j = traj->firstTime; j <= traj->currentTime; ++j) {
    const double t = traj->getTimeCorr(j);
    if (t != NO_TIME && traj->getState(j) != nullptr && vk_stepOfTime(t, ts) <= k) found = j;
  }
  return found;
}

// What the scheduler holds of the run between two of its cycles, taken
// before a replay and given back after it.
class SchedulerState {
 public:
  SchedulerState()
      : pending_(*sMM->pendingCommands), cont_(*sMM->contEvents), time_(Scheduler::simTime), runtime_(sMM->runtime) {
    for (const auto& e : *sMM->events)
      events_.push_back(Event{e.first, e.second != nullptr && e.second->isCommand,
                              e.second != nullptr && e.second->atoms != nullptr ? *e.second->atoms
                                                                               : std::vector<Atom*>(),
                              e.second != nullptr && e.second->atoms != nullptr});
  }
  void restore() const {
    for (auto& e : *sMM->events) delete e.second;
    sMM->events->clear();
    for (const Event& e : events_)
      sMM->events->insert(std::make_pair(
          e.key, new scenarEvent(e.command, e.listed ? new std::vector<Atom*>(e.atoms) : nullptr)));
    *sMM->pendingCommands = pending_;
    *sMM->contEvents = cont_;
    Scheduler::simTime = time_;
    sMM->runtime = runtime_;
  }

 private:
  struct Event {
    double key;
    bool command;
    std::vector<Atom*> atoms;
    bool listed;
  };
  std::vector<Event> events_;
  std::vector<Atom*> pending_;
  SignedAtoms cont_;
  double time_;
  s_runtime* runtime_;
};

// The reasoner's and the model's traces on the standard output are not
// written while a replay runs: a run's diagnosis replays hundreds of
// candidates, and their steps were traced when the run made them. A
// stream in a failed state formats and writes nothing.
class QuietOutput {
 public:
  QuietOutput() : state_(std::cout.rdstate()) {
    std::cout.flush();
    std::cout.setstate(std::ios::badbit);
  }
  ~QuietOutput() { std::cout.clear(state_); }
  QuietOutput(const QuietOutput&) = delete;
  QuietOutput& operator=(const QuietOutput&) = delete;

 private:
  std::ios::iostate state_;
};

// The step at which tr fired into traj, from step `from` on; -1 when none.
int firedStep(const Trajectory* traj, const Transition* tr, int from) {
  for (int k = std::max(from, traj->firstTime); k <= traj->currentTime; ++k) {
    const State* s = traj->getState(k);
    if (s == nullptr || s->elts == nullptr) continue;
    for (const auto& entry : *s->elts)
      if (entry.second->prevTrans == tr && entry.second->label == "true") return k;
  }
  return -1;
}

// The moves the failed component took after its failure, each at its step
// beside the failure in the trajectory's fault transitions: an explanation
// names them (its stays, where it kept its mode).
void nameLaterMoves(Trajectory* traj, const Transition* failure) {
  if (traj->faultTrans == nullptr || traj->faultTrans->empty() || failure->modeVar == nullptr) return;
  int failed = traj->faultTrans->begin()->first;
  for (const auto& entry : *traj->faultTrans)
    if (entry.second == failure) failed = entry.first;
  for (int k = failed + 1; k <= traj->currentTime; ++k) {
    const State* s = traj->getState(k);
    if (s == nullptr || s->elts == nullptr) continue;
    for (const auto& entry : *s->elts) {
      const TrajEl* e = entry.second;
      if (e->label == "true" && e->prevTrans != nullptr && e->getStateVar() == failure->modeVar) {
        traj->faultTrans->insert(std::make_pair(k, e->prevTrans));
        break;
      }
    }
  }
}

// The record's conditions on modes as the trajectory's last step left
// them: the step's bridge gathers the labels of every assertion it made,
// and where a failure is struck in a step without events, those of the
// step's own State come with its target's, the stale ones after.
void holdStateConditions(const Trajectory* traj, s_runtime* rt) {
  for (long i = 0; i < rt->ncondi; ++i) {
    s_Condition* c = rt->condi[i];
    if (c == nullptr || c->at == nullptr || c->at->getVarType() != "Mode") continue;
    const TrajEl* e = traj->getElt(traj->currentTime, c->at->getId());
    if (e != nullptr && (e->label == "true" || e->label == "false")) c->val = e->label == "true" ? 1 : 0;
  }
}

// The measures of the row of step k that a branch's record predicted, its
// failures struck at step `at`: each deviating one is a miss, which refutes
// the branch unless it may be a noisy row (kept in `missed`): the run
// deviated there too, the branch held that measure in the row before, the
// row is not the detection's (`last`), whose own deviation made the
// misbehaviour, and, up to the row of the strike, where the branch predicts
// what the run did, the run's deviation is one row alone; a second miss of
// the measure in the next row refutes it. Each deviation of the run that it
// holds goes into `held`. A measure counts as predicted where it is so now,
// or where the continuous half predicted it (`before`, empty where a
// mapping computed the row again): the mode the step's failure reaches acts
// from the next row on. False when refuted.
bool checkRow(s_runtime* rt, long k, long at, long last, const RunDeviations& run, const std::vector<bool>& before,
              std::set<Miss>& missed, std::set<Miss>& held) {
  bool stands = true;
  for (long i = 0; i < rt->nmes; ++i) {
    const s_Variable* v = rt->mes[i];
    const bool predictedBefore = static_cast<size_t>(i) < before.size() && before[static_cast<size_t>(i)];
    if (!predictedBefore && !vk_predicted(v)) continue;
    const bool runMissed = run.deviated(k, i);
    if (!vk_measureDeviates(v, rt->prec)) {
      if (runMissed) held.insert(Miss(k, i));
    } else if (runMissed && k < last && missed.count(Miss(k - 1, i)) == 0 && (k > at || run.isolated(k, i))) {
      missed.insert(Miss(k, i));
    } else {
      stands = false;
    }
  }
  return stands;
}

// The branches split by their records' validity spaces: a record that
// splits forks its branch, each record of the split with its own copy of
// the trajectory.
std::vector<Branch> splitBranches(std::vector<Branch>& branches) {
  std::vector<Branch> split;
  for (Branch& b : branches) {
    hybTrajectory* h = b.h;
    vk_splitValiditySpc(h->rt);
    if (nrt != nullptr && nrt->size() == 1 && nrt->begin()->second == h->rt) {
      h->traj->settleAsCopy();
      nrt->clear();
      split.push_back(b);
      continue;
    }
    HybTrajectorySet forks;
    forkTrajs(h->traj, &forks);
    if (nrt != nullptr) nrt->clear();
    h->traj = nullptr;
    h->rt = nullptr;
    delete h;
    for (auto& f : forks) split.push_back(Branch{f.second, b.missed});
  }
  return split;
}

// The discrete half of one branch's step at `time` (step k), the failures
// `forced` struck there (none where empty; the replay's failures are
// struck at step `at`), the component of `stays` held in its mode (none
// where null): the branches it leaves (a mapping's split may fork it) go
// into `out`, checked against the row; false when the failures could not
// be struck or the component could not stay.
bool discreteHalf(Branch b, double time, long k, long at, long last, long threshold,
                  const std::vector<Transition*>& forced, StateVar* stays, const RunDeviations& run,
                  std::vector<Branch>& out, std::set<Miss>& held) {
  hybTrajectory* h = b.h;
  s_runtime* rt = h->rt;
  bridgeIncEvents(rt);
  const int from = h->traj->currentTime;
  std::vector<bool> predicted;
  for (long i = 0; i < rt->nmes; ++i) predicted.push_back(vk_predicted(rt->mes[i]));
  tirva_forceFailures(forced);
  tirva_holdMode(stays);
  sMM->doCycle(h->traj, rt, 1, time);
  const bool fired = tirva_forcedFailureFired();
  const bool stayed = tirva_heldModeStays();
  tirva_forceFailures({});
  tirva_holdMode(nullptr);
  if ((!forced.empty() && !fired) || (stays != nullptr && !stayed)) {
    delete h;
    return false;
  }
  for (Transition* f : forced) {
    if (h->traj->faultTrans == nullptr) h->traj->faultTrans = new std::multimap<int, Transition*>();
    h->traj->faultTrans->insert(std::make_pair(firedStep(h->traj, f, from), f));
  }
  for (int j = from; j <= h->traj->currentTime; ++j) h->traj->computeStateProb(j);
  bridgeConditions(rt);
  holdStateConditions(h->traj, rt);
  std::vector<Branch> stepped;
  if (rt->bridgeTransitions != nullptr && !rt->bridgeTransitions->empty()) {
    // The mapped values and every variable computed again from them under
    // the new state: the row of the step holds them.
    tirva_reinitialize(rt, time, TRACK_DETECT, threshold);
    clearRunTime(rt);
    HybTrajectorySet forks;
    if (splitRuntime(rt, h->traj, &forks, 1, TRACK_DETECT)) {
      h->traj = nullptr;
      h->rt = nullptr;
      delete h;
      for (auto& f : forks) stepped.push_back(Branch{f.second, b.missed});
    } else {
      stepped.push_back(b);
    }
    predicted.clear();
    // A band that a mapping crossed is an event of the next step.
    for (Branch& s : stepped) {
      if (s.h->rt->bridgeConds != nullptr) s.h->rt->bridgeConds->clear();
      if (s.h->rt->bridgeTransitions != nullptr) s.h->rt->bridgeTransitions->clear();
    }
  } else {
    clearRunTime(rt);
    stepped.push_back(b);
  }
  for (Branch& s : stepped) {
    s_runtime* r = s.h->rt;
    if (r->ts > 0.0 && time > 0.0) tirva_setRTDisplays(r->ndisp, r, time / r->ts);
    if (checkRow(r, k, at, last, run, predicted, s.missed, held)) {
      tirva_holdMeasures(r);
      out.push_back(s);
    } else {
      delete s.h;
    }
  }
  return true;
}

// Whether a command that the cycle at `time` gives names component c: the
// model may let its failed mode obey it or stay.
bool commands(const Comp* c, double time, double ts) {
  auto due = sMM->eventsDue(time, ts);
  for (auto it = due.first; it != due.second; ++it)
    if (it->second != nullptr && it->second->isCommand && it->second->atoms != nullptr)
      for (const Atom* a : *it->second->atoms)
        if (a->getVarComp() == c) return true;
  return false;
}

// Branches in the same discrete state whose predictions overlap merge, as
// the run's tracked trajectories do.
void mergeBranches(std::vector<Branch>& branches, double time) {
  if (branches.size() < 2) return;
  HybTrajectorySet set;
  std::map<const hybTrajectory*, std::set<Miss> > missed;
  for (const Branch& b : branches) {
    set.insert(std::make_pair(-static_cast<double>(b.h->rt->num), b.h));
    missed[b.h] = b.missed;
  }
  vk_reduxTrajs(&set, time);
  branches.clear();
  for (const auto& entry : set) branches.push_back(Branch{entry.second, missed[entry.second]});
}

}  // namespace

RunDeviations::RunDeviations(const s_runtime* rt, double now) : rt_(rt), last_(vk_stepOfTime(now, stepOf(rt))) {}

bool RunDeviations::deviated(long step, long measure) const {
  if (step < 1 || step > last_ || measure < 0 || measure >= rt_->nmes) return false;
  return alarmed(rt_->mes[measure], step == last_ ? -1 : last_ - step - 1);
}

bool RunDeviations::isolated(long step, long measure) const {
  return deviated(step, measure) && step < last_ && !deviated(step - 1, measure) && !deviated(step + 1, measure);
}

long RunDeviations::firstDeviation(long from) const {
  for (long k = std::max(from, 1L); k <= last_; ++k)
    for (long i = 0; i < rt_->nmes; ++i)
      if (deviated(k, i) && !isolated(k, i)) return k;
  return last_ + 1;
}

std::vector<Miss> RunDeviations::deviationsFrom(long from, long to) const {
  std::vector<Miss> all;
  for (long k = std::max(from, 1L); k <= std::min(to, last_); ++k)
    for (long i = 0; i < rt_->nmes; ++i)
      if (deviated(k, i)) all.push_back(Miss(k, i));
  return all;
}

long earliestStart(const hybTrajectory* h, long last) {
  const s_runtime* rt = h->rt;
  const Trajectory* traj = h->traj;
  const double ts = stepOf(rt);
  const double first = traj->getTimeCorr(traj->firstTime);
  if (first == NO_TIME) return -1;
  for (long k = vk_stepOfTime(first, ts); k <= last; ++k) {
    const int j = lastStepAtOrBefore(traj, k, ts);
    if (j >= 0 &&
        vk_faultWindow(rt, j, static_cast<double>(k) * ts, static_cast<double>(last) * ts, tirva_keptSteps(traj)) ==
            FAULT_IN_WINDOWS)
      return k;
  }
  return -1;
}

bool mappedAt(const hybTrajectory* h, long k) {
  const double ts = stepOf(h->rt);
  for (int j = h->traj->firstTime; j <= h->traj->currentTime; ++j) {
    const double t = h->traj->getTimeCorr(j);
    if (t != NO_TIME && vk_stepOfTime(t, ts) == k && h->traj->getState(j) != nullptr && tirva_stepMaps(h->traj, j))
      return true;
  }
  return false;
}

Replayed replayFailure(const hybTrajectory* h, const std::vector<Transition*>& failures, long first, long start,
                       long at, long last, long threshold, const RunDeviations& run, s_runtime* data,
                       double recordNow) {
  Replayed r;
  if (data == nullptr) data = h->rt;
  Trajectory* traj = h->traj;
  const double ts = stepOf(data);
  const double now = static_cast<double>(last) * ts;
  if (recordNow < 0.0) recordNow = now;
  const int j = lastStepAtOrBefore(traj, start, ts);
  if (j < 0) return r;
  // A single failed component may obey a later command or stay.
  StateVar* const failed = failures.size() == 1 ? failures.front()->modeVar : nullptr;
  const Comp* component = failed != nullptr ? failed->getComp() : nullptr;
  const SchedulerState scheduler;
  const QuietOutput quiet;
  tirva_replayingSteps(true);
  auto* b = new hybTrajectory();
  b->traj = new Trajectory(traj, j + 1);
  b->rt = vk_copyPartialFaultyRt(h->rt, j, static_cast<double>(start) * ts, recordNow, tirva_keptSteps(traj));
  tirva_restoreStepConditions(b->traj, b->rt, j);
  vk_restoreValSpc(b->rt);
  tirva_holdMeasures(b->rt);
  std::vector<Branch> branches{Branch{b, {}}};
  for (const Miss& m : run.deviationsFrom(first, start)) branches.front().missed.insert(m);
  for (long k = start + 1; k <= last && !branches.empty(); ++k) {
    const double t = static_cast<double>(k) * ts;
    tirva_diagGetInputs(data, t, now, inps);
    tirva_diagGetMeasures(data, t, now, meas);
    for (Branch& x : branches) vesk_doCycle2(x.h->rt, TRACK_DETECT, threshold);
    r.replays += static_cast<long>(branches.size());
    std::vector<Branch> split = splitBranches(branches);
    std::vector<Branch> stepped;
    bool fired = false;
    // After its failure, a command to the failed component may find it
    // obeying or staying in its mode where the model lets it stay: each
    // is a branch.
    const bool commanded = component != nullptr && k > at && commands(component, t, ts);
    static const std::vector<Transition*> none;
    for (Branch& x : split) {
      hybTrajectory* stay = commanded ? new hybTrajectory(x.h, x.h->traj->currentTime + 1) : nullptr;
      fired = discreteHalf(x, t, k, at, last, threshold, k == at ? failures : none, nullptr, run, stepped, r.held) ||
              fired;
      if (stay != nullptr)
        discreteHalf(Branch{stay, x.missed}, t, k, at, last, threshold, none, failed, run, stepped, r.held);
    }
    if (k == at) r.fired = fired;
    mergeBranches(stepped, t);
    if (!stepped.empty() && stepped.size() > static_cast<size_t>(vk_recordsKept(stepped.front().h->rt))) {
      std::fprintf(stderr, "The replay of a failure tracks more than the %ld trajectories it can keep !\n",
                   vk_recordsKept(stepped.front().h->rt));
      for (Branch& x : stepped) delete x.h;
      tirva_replayingSteps(false);
      scheduler.restore();
      std::cout.clear();
      tirva_endDiagnosisAtBound();
    }
    branches.swap(stepped);
  }
  for (Branch& x : branches) {
    tirva_clearAlarms(x.h->rt);
    for (const Transition* f : failures) nameLaterMoves(x.h->traj, f);
  }
  r.branches = branches;
  tirva_replayingSteps(false);
  scheduler.restore();
  // The step values are the detection's again.
  tirva_diagGetInputs(data, now, now, inps);
  tirva_diagGetMeasures(data, now, now, meas);
  return r;
}

}  // namespace failure_replay

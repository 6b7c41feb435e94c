// Cover tracking: observations are first inserted into a trajectory's last
// State as they are (each consistent completion a new trajectory); when that
// leaves the trajectory inconsistent, the search deepens on the rank, pass by
// pass, and walks each candidate trajectory back from the observation step,
// resolving its post conflicts with the successor search. A search returns
// only trajectories of the rank of the pass that found them, their
// probabilities normalised to sum to 1, and releases everything else it made.
// A pass that found nothing and that no rank bound limited is given again
// from its record under the next bound: it would run alike, line for line.
// In a joint round the failures come at one step (joint_search.cpp): a
// trajectory whose walk back passed that step short of the rank goes.
#include <cmath>
#include <ctime>
#include <iostream>
#include <set>
#include <vector>

#include "Atom.h"
#include "Diagnoser.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "tirva_misb.h"
#include "tirva_pass_record.h"

namespace {

double seconds(std::clock_t start) { return static_cast<double>(std::clock() - start) / 1000000.0; }

double lastProba(Trajectory* traj) {
  State* s = traj->getLastState();
  double p = s != nullptr ? s->proba : 0.0;
  return std::isnan(p) ? 0.0 : p;
}

void releaseAll(TrajectorySet* set) {
  if (set == nullptr) return;
  for (auto& entry : *set) delete entry.second;
  delete set;
}

// A trajectory whose cursor reached the step after its oldest kept step is
// finished; so is one that keeps a single step, which has no earlier step to
// walk back to.
bool finishedAt(Trajectory* traj, int step) { return step <= traj->firstTime + 1; }

// The step the running searches insert their observations into, where it
// lies before the last step of the trajectory searched; -1 for the last.
int observedStep = -1;

}  // namespace

void tirva_observeAtStep(int step) { observedStep = step; }

int tirva_observationStep(const Trajectory* traj) {
  if (observedStep < traj->firstTime || observedStep >= traj->currentTime) return traj->currentTime;
  return observedStep;
}

void tirva_appendLaterSteps(Trajectory* traj, const Trajectory* source, int from) {
  for (int k = from + 1; k <= source->currentTime; ++k) {
    State* s = source->getState(k);
    if (s == nullptr) continue;
    // The copy cut at `from` counted the source's rank whole.
    traj->rank -= source->getStateRank(s);
    traj->addCopyState(k, s, true);
  }
  traj->currentTime = traj->consistTime = source->currentTime;
}

// The reasoner's results become trajectories: each holds traj's steps before
// t and the result's State at t. The rank of traj's own State at t is taken
// out before the new State's is counted, so no step's faults count twice.
TrajectorySet* Diagnoser::observationResults(SignedAtoms* obs, Trajectory* traj, int t,
                                             double bound, bool nominalMode, bool takesTraj) {
  std::cerr << "inserting observations at time_step : " << t << "\n";
  auto* out = new TrajectorySet();
  State* at = traj->getState(t);
  if (at == nullptr || at->elts == nullptr) {
    if (takesTraj) delete traj;
    std::cerr << "[observationResults] --> no state at time step " << t << " !\n";
    std::cerr << "results from observations computed : 0\n";
    itmsMode = false;
    return out;
  }
  auto* s = new State(at, true);
  s->observed = true;
  s->obsAtoms->clear();

  SignedElts props;
  for (const auto& entry : *obs) {
    int step = t;
    TrajEl* e = getElt(entry.second->getId(), s, traj, step);
    if (e == nullptr) continue;
    lockTrajElsPerm(e, s, !entry.first);
    props.insert(std::make_pair(entry.first, e));
  }
  double maxRank = bound;
  double secondRank = traj->rank;
  bool lockMode = false;
  int step = t;
  std::vector<ItmsRes*>* results = addPropositions(&props, nullptr, s, nullptr, nominalMode,
                                                   maxRank, secondRank, traj, step, lockMode);

  double sum = 0.0;
  for (ItmsRes* r : *results) sum += r->state->obsCond;

  double stepRank = traj->getStateRank(at);
  bool given = false;
  for (size_t k = 0; k < results->size(); ++k) {
    ItmsRes* r = (*results)[k];
    State* rs = r->state;
    given = given || rs == s;
    // A trajectory taken goes on as the last result: no copy of it is made
    // only to release it.
    Trajectory* tr = observationTrajectory(r, traj, t, stepRank, takesTraj && k + 1 == results->size());
    // A sum of 0 means every factor is 0: there is nothing to normalise.
    if (sum != 0.0) rs->obsCond = rs->obsCond / sum;
    tr->computeStateProb(t);
    double key = std::isnan(rs->obsCond) ? 0.0 : rs->obsCond;
    out->insert(std::make_pair(key, tr));
  }
  size_t n = results->size();
  for (ItmsRes* r : *results) delete r;
  delete results;
  if (takesTraj && n == 0) delete traj;
  // The copy asserted on belongs to no result when every solution is a copy
  // of it.
  if (!given) {
    s->clear();
    delete s;
  }

  std::cerr << "results from observations computed : " << n << "\n";
  for (size_t i = 0; i < n; ++i) std::cerr << "\n";
  itmsMode = false;
  return out;
}

Trajectory* Diagnoser::observationTrajectory(ItmsRes* r, Trajectory* traj, int t,
                                            double stepRank, bool inPlace) {
  State* rs = r->state;
  for (const auto& entry : *r->already_changed) {
    TrajEl* x = rs->getElt(entry.first);
    if (x == nullptr) continue;
    if (x->label != "false")
      lockTrajEls(x, rs);
    else
      rs->obsAtoms->push_back(x->atom);
  }
  Trajectory* tr = traj;
  if (inPlace)
    traj->settleAsCopy(t);
  else
    tr = new Trajectory(traj, t);
  tr->rank -= stepRank;
  tr->addState(t, rs);
  tr->computeStateProb(t);
  return tr;
}

TrajectorySet* Diagnoser::observationResults(std::vector<Atom*>* obs, Trajectory* traj, int t,
                                             double bound, bool nominalMode) {
  std::cerr << "inserting observations at time_step (deprecated version): " << t << "\n";
  itmsMode = true;
  auto* out = new TrajectorySet();
  State* at = traj->getState(t);
  if (at == nullptr || at->elts == nullptr) {
    std::cerr << "[observationResults] --> no state at time step " << t << " !\n";
    std::cerr << "results from observations computed : 0\n";
    delete traj;
    itmsMode = false;
    return out;
  }
  auto* s = new State(at, true);
  s->observed = true;
  s->obsAtoms->clear();

  SignedElts props;
  for (Atom* a : *obs) {
    int step = t;
    TrajEl* e = getElt(a->getId(), s, traj, step);
    if (e == nullptr) continue;
    lockTrajElsPerm(e, s);
    props.insert(std::make_pair(true, e));
  }
  viewHashMapTrajElLow(s->elts);
  double maxRank = bound;
  double secondRank = traj->rank;
  bool lockMode = true;
  int step = t;
  std::vector<ItmsRes*>* results = addPropositions(&props, nullptr, s, nullptr, nominalMode,
                                                   maxRank, secondRank, traj, step, lockMode);
  itmsMode = true;
  std::cerr << "itms_tmp size: " << results->size() << "\n";

  double stepRank = traj->getStateRank(at);
  bool given = false;
  for (ItmsRes* r : *results) {
    State* rs = r->state;
    given = given || rs == s;
    Trajectory* tr = observationTrajectory(r, traj, t, stepRank);
    double key = std::isnan(rs->proba) ? 0.0 : rs->proba;
    out->insert(std::make_pair(key, tr));
  }
  size_t n = results->size();
  for (ItmsRes* r : *results) delete r;
  delete results;
  if (!given) {
    s->clear();
    delete s;
  }
  delete traj;

  std::cerr << "results from observations computed : " << n << "\n";
  for (const auto& entry : *out) {
    State* rs = entry.second->getState(t);
    std::cerr << "posterior proba on obs : " << rs->obsCond << "\n";
    std::cerr << "proba : " << rs->proba << "\n";
    std::cerr << "cover : " << rs->cover << "\n";
    viewHashMapTrajElLow(rs->elts);
    std::cerr << "\n";
  }
  itmsMode = false;
  return out;
}

void Diagnoser::addResult(Trajectory* traj, TrajectorySet* results, double& sum) {
  traj->updateStatesProb();
  double p = lastProba(traj);
  sum += p;
  results->insert(std::make_pair(p, traj));
}

namespace {

// A finished trajectory whose rank is not the pass's bound is released. One
// above the bound ends the search (false). One below it took no fault the
// pass is looking for: the successor search admits "Nominal" transitions,
// which move a conflict back in time, and those alone can finish a
// trajectory with its old rank. It explains nothing at this rank; the pass
// goes on with the others (true).
bool dropOffRank(Trajectory* traj, double bound) {
  double rank = traj->rank;
  delete traj;
  if (rank < bound) {
    std::cerr << "rank below the bound found: " << rank << "\n";
    return true;
  }
  std::cerr << "too high rank found: " << rank << "\n";
  return false;
}

// Final step shared by both searches: the results' probabilities normalised
// by their sum; a sum of 0 (every probability 0) leaves them at 0.
void normalise(TrajectorySet* results, double sum) {
  for (auto& entry : *results) {
    Trajectory* r = entry.second;
    r->proba = sum != 0.0 ? lastProba(r) / sum : 0.0;
  }
}

}  // namespace

TrajectorySet* Diagnoser::coverTrack3(Trajectory* traj, double lo, double hi, SignedAtoms* obs, int,
                                      double& rankOut) {
  std::clock_t start = std::clock();
  transitions_checked = 0;
  trajectories_checked = 0;
  double bound = lo;
  double sum = 0.0;
  // Observed before its last step, the trajectory keeps its later steps,
  // whose transitions are checked against what the observation changed.
  const int t = tirva_observationStep(traj);
  auto* results = new TrajectorySet();
  bool ended = false;
  tirva_searchBegins();
  tirva_jointSearchBegins(traj);
  tirva_jointComponentsInEveryStep(traj, obs, t);
  // An empty pass that no rank bound limited (no transition out of rank,
  // no proposition or branch refused for its rank) makes, under the next
  // bound, every choice it made: the same trajectories, the same lines,
  // nothing found. It is given again from its record instead of run. The
  // record keeps its buffers from one search to the next.
  static PassRecord pass;
  bool repeats = false;
  int passChecked = 0;

  while (results->empty() && hi >= bound && !ended) {
    std::cerr << "Rank : " << bound << "/" << hi << " (" << seconds(start) << ")\n";
    if (repeats) {
      pass.giveAgain(*this, start);
      transitions_checked += passChecked;
      bound += 1.0;
      continue;
    }
    const bool another = hi >= bound + 1.0;
    const int checkedBefore = transitions_checked;
    const int aliveBefore = Trajectory::traj_created - Trajectory::traj_del;
    if (another) pass.begin(&boundExclusions);
    TrajectorySet* inserted = observationResults(obs, new Trajectory(traj, t + 1), t, bound, false, true);
    auto* agenda = new TrajectorySet();
    for (const auto& entry : *inserted) {
      if (t < traj->currentTime) tirva_appendLaterSteps(entry.second, traj, t);
      agenda->insert(std::make_pair(lastProba(entry.second), entry.second));
    }
    delete inserted;

    Trajectory* cur = nullptr;
    while (!ended && (cur != nullptr || !agenda->empty())) {
      if (cur == nullptr) {
        cur = agenda->begin()->second;
        agenda->erase(agenda->begin());
      }
      int step = cur->consistTime;
      bool gone = false;  // cur can no longer reach the bound
      ConflictMap* conflicts = getConflicts(cur, step, true);
      // A step after the observation's holds the transitions the run took
      // from what it was before: their guards are checked against it.
      bool post = true;
      if (conflicts->empty() && step > t) {
        deleteConflicts(conflicts);
        conflicts = getConflicts(cur, step, false);
        post = false;
      }
      if (!conflicts->empty()) {
        TrajectorySet* succs =
            immediateSuccessors(conflicts, cur, step, bound, new TrajectorySet(), post);
        cur = nullptr;
        for (auto it = succs->begin(); it != succs->end(); ++it) {
          Trajectory* s = it->second;
          if (ended) {
            delete s;
            continue;
          }
          if (!finishedAt(s, step)) {
            --s->consistTime;
            if (tirva_jointFailuresBehind(s, bound))
              delete s;
            else
              agenda->insert(std::make_pair(lastProba(s), s));
            continue;
          }
          tirva_searchClockLine(start);
          if (s->rank == bound) {
            addResult(s, results, sum);
          } else {
            ended = !dropOffRank(s, bound);
          }
        }
        delete succs;
      } else if (!finishedAt(cur, step)) {
        --cur->consistTime;
        gone = tirva_jointFailuresBehind(cur, bound);
      } else {
        tirva_searchClockLine(start);
        if (cur->rank == bound) {
          addResult(cur, results, sum);
        } else {
          ended = !dropOffRank(cur, bound);
        }
        cur = nullptr;
      }
      deleteConflicts(conflicts);
      if (gone) {
        delete cur;
        cur = nullptr;
      }
    }
    if (cur != nullptr) delete cur;
    releaseAll(agenda);
    if (another) {
      pass.end();
      passChecked = transitions_checked - checkedBefore;
      repeats = results->empty() && !ended && !pass.spoiled() &&
                Trajectory::traj_created - Trajectory::traj_del == aliveBefore;
    }
    if (!ended) bound += 1.0;
  }

  normalise(results, sum);
  rankOut = bound - 1.0;
  std::cerr << "res's size : " << results->size() << "\n";
  viewTrajectoriesTransitionsMultimap(results);
  updateTrajectoriesCover();
  std::cerr << "cover_track execution time : " << seconds(start) << "\n";
  redux_diag->clear();
  delete traj;
  return results;
}

TrajectorySet* Diagnoser::coverTrack2(Trajectory* traj, double lo, double hi, SignedAtoms* obs, int,
                                      double& rankOut) {
  std::clock_t start = std::clock();
  transitions_checked = 0;
  trajectories_checked = 0;
  double bound = lo;
  double sum = 0.0;
  int t = traj->currentTime;
  auto* results = new TrajectorySet();

  while (results->empty() && hi >= bound) {
    std::cerr << "Rank : " << bound << "(" << seconds(start) << ")\n";
    auto* copy = new Trajectory(traj, t + 1);
    TrajectorySet* inserted = observationResults(obs, copy, t, bound, false);
    delete copy;
    std::vector<Trajectory*> stack;
    for (const auto& entry : *inserted) stack.push_back(entry.second);
    delete inserted;

    Trajectory* cur = nullptr;
    while (cur != nullptr || !stack.empty()) {
      if (cur == nullptr) {
        cur = stack.back();
        stack.pop_back();
      }
      std::cerr << "poping traj :\n";
      std::cerr << "consist time : " << cur->consistTime << "\n";
      int step = cur->consistTime;
      ConflictMap* conflicts = getConflicts(cur, step, true);
      if (!conflicts->empty()) {
        TrajectorySet* succs =
            immediateSuccessors(conflicts, cur, step, bound, new TrajectorySet(), true);
        cur = nullptr;
        std::cerr << "result size from immediate succs : " << succs->size() << "\n";
        compareTrajs(succs);
        for (const auto& entry : *succs) {
          Trajectory* s = entry.second;
          if (!finishedAt(s, step)) {
            --s->consistTime;
            stack.push_back(s);
            continue;
          }
          std::cerr << "Time : " << seconds(start) << "\n";
          s->showTrajectoryTransitions();
          addResult(s, results, sum);
          unlockTrajectory(s);
        }
        delete succs;
      } else if (!finishedAt(cur, step)) {
        --cur->consistTime;
      } else {
        std::cerr << "Time : " << seconds(start) << "\n";
        cur->showTrajectoryTransitions();
        addResult(cur, results, sum);
        unlockTrajectory(cur);
        cur = nullptr;
      }
      deleteConflicts(conflicts);
    }
    bound += 1.0;
  }

  normalise(results, sum);
  rankOut = bound - 1.0;
  std::cerr << "res's size : " << results->size() << "\n";
  viewTrajectoriesTransitionsMultimap(results);
  updateTrajectoriesCover();
  std::cerr << "transitions checked : " << transitions_checked << "\n";
  std::cerr << "trajectories created : " << Trajectory::traj_created << "\n";
  std::cerr << "trajectories destroyed : " << Trajectory::traj_del << "\n";
  std::cerr << "states created : " << State::state_created << "\n";
  std::cerr << "states deleted : " << State::state_del << "\n";
  std::cerr << "elts created : " << TrajEl::trajel_created << "\n";
  std::cerr << "elts deleted : " << TrajEl::trajel_del << "\n";
  std::cerr << "trajectories cover : " << traj_cover << "\n";
  std::cerr << "cover_track execution time : " << seconds(start) << "\n";
  delete traj;
  return results;
}

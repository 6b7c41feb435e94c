// Replay of diagnosed trajectories: a diagnosed trajectory's record is moved
// back to its fault step, restarted in the discrete state of that step with
// the fault transitions' mapping functions applied, and stepped again up to
// now with the inputs and measures of the diagnosed record's histories. The
// measures are not checked during a replay; trajectories that reach the
// same state with overlapping predictions merge after every step.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "tirva_bridge.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_mapping.h"
#include "tirva_misb.h"
#include "vk_condition.h"
#include "vk_copy.h"
#include "vk_cycle.h"

namespace {

// The first step of traj's fault transitions after step 0; -1 when none.
int replayStart(Trajectory* traj) {
  if (traj->faultTrans == nullptr) return -1;
  for (const auto& entry : *traj->faultTrans)
    if (entry.first > 0) return entry.first;
  return -1;
}

void clearAlarms(s_runtime* rt) {
  for (long i = 0; i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    v->lowalarm = v->highalarm = v->lowmisb = v->highmisb = v->misb = 0;
  }
}

// Value k of a history, or the current value for k < 0.
double historyValue(s_Objet* current, s_Objet** histo, long histoLn, long k) {
  s_Objet* o = k < 0 ? current : (histo != nullptr && k < histoLn ? histo[k] : nullptr);
  if (o == nullptr) return 0.0;
  return o->type == OBJ_RANGE ? o->rng.inf : o->val;
}

// A copy of h's record moved back to the fault step of traj, at time tc.
// The fault must lie within what is kept: the trajectory's States (its
// discrete steps are counted by discrete events, not by time steps) and the
// record's windows and histories, which the copy checks; otherwise the
// program ends rather than reading past them.
s_runtime* movedBack(hybTrajectory* h, Trajectory* traj, int step, double tc, double now) {
  if (traj->getState(step) == nullptr) {
    std::cout << "The fault isn't in the discrete temporal window !\n";
    std::exit(1);
  }
  // The copy counts its window in time steps, from the fault's time.
  s_runtime* rt = h->rt;
  int timeStep = static_cast<int>(rt->ts > 0.0 ? std::floor(tc / rt->ts + 1e-9) : tc);
  return vk_copyPartialFaultyRt(rt, timeStep, tc, now, Trajectory::twd);
}

long historyIndex(double t, double now) {
  return static_cast<long>(std::trunc(now)) - static_cast<long>(std::trunc(t)) - 1;
}

}  // namespace

void tirva_diagGetInputs(s_runtime* rt, double t, double now, double* values) {
  long d = historyIndex(t, now);
  for (long i = 0; i < rt->nin; ++i)
    values[i] = historyValue(rt->in[i]->oldVal, rt->in[i]->histo, rt->in[i]->histoLn, d);
}

void tirva_diagGetMeasures(s_runtime* rt, double t, double now, double* values) {
  long d = historyIndex(t, now);
  for (long i = 0; i < rt->nmes; ++i)
    values[i] = historyValue(rt->mes[i]->mesVal, rt->mes[i]->histoMes, rt->mes[i]->histoLn, d);
}

void addDiagBridgeTrans(Trajectory* traj, s_runtime* rt, int step) {
  if (traj->faultTrans == nullptr) return;
  auto range = traj->faultTrans->equal_range(step);
  for (auto it = range.first; it != range.second; ++it) addBridgeTrans(it->second, rt);
}

void updateDiagConds(Trajectory* traj, s_runtime*& rt, const int& step, const double& tc,
                     const double&, const long& threshold) {
  State* s = traj->getState(step);
  if (s != nullptr)
    for (long i = 0; i < rt->ncondi; ++i) {
      s_Condition* c = rt->condi[i];
      if (c == nullptr || c->at == nullptr) continue;
      TrajEl* e = s->getElt(c->at->getId());
      if (e != nullptr) addBridgeCond(c->at, e->label == "true", rt);
    }
  bridgeConditions(rt);
  addDiagBridgeTrans(traj, rt, step);
  if (rt->bridgeTransitions != nullptr && !rt->bridgeTransitions->empty())
    tirva_reinitialize(rt, tc, TRACK_DETECT, threshold);
  tirva_setRTDisplays(rt->ndisp, rt, rt->ts > 0.0 ? tc / rt->ts : tc);
  clearAlarms(rt);
}

void tirvaDiagDiscreteCycle(long mode, double time, HybTrajectorySet* s) {
  if (isDetectionMode(mode)) hybNT = s->empty() ? nullptr : s->begin()->second;
  for (auto& entry : *s) {
    s_runtime* rt = entry.second->rt;
    tirva_setRTDisplays(rt->ndisp, rt, rt->ts > 0.0 ? time / rt->ts : time);
    clearRunTime(rt);
  }
}

long tirva_checkCycle(HybTrajectorySet*& s, double, double, double time, long, long threshold, long) {
  auto* stepped = new HybTrajectorySet();
  for (auto& entry : *s) {
    hybTrajectory* h = entry.second;
    if (vesk_doCycle2(h->rt, TRACK_DETECT, threshold) == -1) std::cerr << "Invalid model !\n";
    clearAlarms(h->rt);
    stepped->insert(std::make_pair(-static_cast<double>(h->rt->num), h));
  }
  delete s;
  s = nullptr;
  if (stepped->size() > 1) vk_reduxTrajs(stepped, time);

  auto* split = new HybTrajectorySet();
  for (auto& entry : *stepped) {
    hybTrajectory* h = entry.second;
    vk_splitValiditySpc(h->rt);
    // The split set holds h's record and its split copies: each goes to a
    // new trajectory, so h gives its record up.
    createNewTrajs(h->traj, split);
    if (nrt != nullptr) nrt->clear();
    h->rt = nullptr;
    if (h == hybNT) hybNT = nullptr;
    delete h;
  }
  delete stepped;
  tirvaDiagDiscreteCycle(TRACK_DETECT, time, split);
  s = split;
  return 1;
}

bool verifyAndUpdateTrajs(double now, long faultMode, long threshold) {
  bool allUnknown = true;
  auto* replayed = new HybTrajectorySet();
  for (auto& entry : *tracked_trajs) {
    hybTrajectory* h = entry.second;
    entry.second = nullptr;
    Trajectory* traj = h->traj;
    if (!traj->isUnknown()) allUnknown = false;
    int step = replayStart(traj);
    if (step < 0) {
      replayed->insert(std::make_pair(traj->rank, h));
      continue;
    }
    auto* h2 = new hybTrajectory();
    h2->traj = new Trajectory(traj, traj->currentTime + 1);
    double tc = h2->traj->getTimeCorr(step);
    h2->rt = movedBack(h, traj, step, tc, now);
    updateDiagConds(h2->traj, h2->rt, step, tc, now, threshold);
    auto* w = new HybTrajectorySet();
    w->insert(std::make_pair(h2->traj->rank, h2));
    for (double t = tc + 1.0; t <= now + 1e-9; t += 1.0) {
      tirva_diagGetInputs(h->rt, t, now, inps);
      tirva_diagGetMeasures(h->rt, t, now, meas);
      tirva_checkCycle(w, 0.0, 0.0, t, faultMode, threshold, 0);
    }
    for (auto& r : *w) replayed->insert(std::make_pair(r.second->traj->rank, r.second));
    delete w;
    if (h == hybNT) hybNT = nullptr;
    delete h;
  }
  delete tracked_trajs;
  tracked_trajs = replayed;
  return allUnknown;
}

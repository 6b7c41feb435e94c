// Replay of diagnosed trajectories: a diagnosed trajectory's record is moved
// back to the step of its first fault transition, where it leaves the
// tracked history and stands as that step's cycle left it,
// restarted in the discrete state of that step (every component's
// conditions as they stood there) with the mapping functions
// of the transitions taken there applied (where one acts in that time
// step, the step is computed again from the one before and takes every
// mapping of that time step together, those of its other steps too, but
// not one that the failure replaced), and stepped again up to now with
// the inputs and measures of the diagnosed record's histories, each step
// at its own time; the trajectory's later steps (their conditions and
// mapping functions) reach the record at their own times, so that it ends
// in the trajectory's last state. Each row from the fault step on is the
// one a simulation of the faulty system gives. The
// measures are not checked during a replay; trajectories that reach the
// same state with overlapping predictions merge after every step. A
// diagnosis whose fault lies beyond what its trajectory or record keeps,
// or whose failure's guard needs a command not given at its step's time,
// or that takes a transition (its failure or one the diagnosis set before
// or after it) whose guard needs a band that the record's values at that
// transition's step exclude, or whose failed component takes another
// transition in the same time step (no trajectory of the model), is
// dropped with a message;
// the others are replayed. A record that ends before now (a side that a
// split dropped) is moved back from its own end and stepped with the
// inputs and measures of a record that reached now.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Atom.h"
#include "State.h"
#include "StateFormula.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "tirva_bridge.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_mapping.h"
#include "tirva_misb.h"
#include "vk_condition.h"
#include "vk_copy.h"
#include "vk_cycle.h"
#include "vk_exchange.h"
#include "vk_interval.h"

namespace {

// The time Trajectory::getTimeCorr gives a step it keeps no time for.
constexpr double NO_TIME = 9999.0;

void clearAlarms(s_runtime* rt) { tirva_clearAlarms(rt); }

void holdMeasures(s_runtime* rt) { tirva_holdMeasures(rt); }

// Value k of a history, or the current value for k < 0.
double historyValue(s_Objet* current, s_Objet** histo, long histoLn, long k) {
  s_Objet* o = k < 0 ? current : (histo != nullptr && k < histoLn ? histo[k] : nullptr);
  if (o == nullptr) return 0.0;
  return o->type == OBJ_RANGE ? o->rng.inf : o->val;
}

// What names a diagnosed trajectory to the user: the fault transitions of
// its replay step by type and target, the step and its time, its rank and
// probability.
std::string candidateName(Trajectory* traj, int step, double tc) {
  std::ostringstream name;
  const char* sep = "";
  if (traj->faultTrans != nullptr) {
    auto range = traj->faultTrans->equal_range(step);
    for (auto it = range.first; it != range.second; ++it) {
      Transition* tr = it->second;
      std::string targets;
      if (tr != nullptr && tr->post != nullptr && tr->post->literals != nullptr)
        for (const auto& lit : *tr->post->literals)
          if (lit.first && lit.second != nullptr) targets += std::string(" ") + lit.second->getId();
      name << sep << (tr != nullptr ? tr->type : "?");
      if (!targets.empty()) name << " to" << targets;
      sep = ", ";
    }
  }
  name << " at step " << step;
  if (tc != NO_TIME) name << " (time " << tc << ")";
  name << ", rank " << traj->rank << ", proba " << traj->proba;
  return name.str();
}

// The discrete steps traj keeps: its window, or more where they lie within
// the span it keeps in time.
int keptSteps(const Trajectory* traj) { return std::max(Trajectory::twd, traj->currentTime - traj->firstTime + 1); }

// Why the fault of traj at step cannot be replayed, or an empty text when it
// can: the trajectory must keep the step's State and its time, and the
// record must keep the histories back to that time (its discrete window
// counted in discrete steps, as the trajectory's). Nothing is changed.
std::string replayRefusal(s_runtime* rt, Trajectory* traj, int step, double tc, double now) {
  if (traj->getState(step) == nullptr || traj->getTimeCorr(step) == NO_TIME)
    return "The fault isn't in the discrete temporal window !";
  const s_Variable* shortVar = nullptr;
  switch (vk_faultWindow(rt, step, tc, now, keptSteps(traj), &shortVar)) {
    case FAULT_OUTSIDE_DISCRETE:
      return "The fault isn't in the discrete temporal window !";
    case FAULT_OUTSIDE_CONTINUOUS:
      return "The fault isn't in the continuous temporal window !";
    case FAULT_BEYOND_HISTORY: {
      std::ostringstream why;
      why << "The fault isn't in the history of "
          << (shortVar != nullptr && shortVar->nom != nullptr ? shortVar->nom : "?") << " !";
      return why.str();
    }
    case FAULT_IN_WINDOWS:
      break;
  }
  return "";
}

// The history entry that holds time t seen from now: entry 0 is one time
// step before now, the current values (-1) are now's.
long historyIndex(const s_runtime* rt, double t, double now) {
  return vk_stepOfTime(now, rt->ts) - vk_stepOfTime(t, rt->ts) - 1;
}

}  // namespace

void tirva_clearAlarms(s_runtime* rt) {
  for (long i = 0; i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    v->lowalarm = v->highalarm = v->lowmisb = v->highmisb = v->misb = 0;
  }
}

// A replay is the simulation of its explanation: its next step reads a
// measure in place of its prediction only where the measure lies within
// that prediction (it narrows a range the model predicts, as the data
// say), never one beside it, however close (that would carry the data
// into the explanation's rows, and a placement that the measures tell from
// the true one would pass for it). A measure not read stands in alarm, as
// in a simulation, without misbehaving.
void tirva_holdMeasures(s_runtime* rt) {
  tirva_clearAlarms(rt);
  for (long i = 0; i < rt->nmes; ++i)
    if (!vk_measureWithin(rt->mes[i])) rt->mes[i]->lowalarm = 1;
}

void tirva_diagGetInputs(s_runtime* rt, double t, double now, double* values) {
  long d = historyIndex(rt, t, now);
  for (long i = 0; i < rt->nin; ++i)
    values[i] = historyValue(rt->in[i]->oldVal, rt->in[i]->histo, rt->in[i]->histoLn, d);
}

void tirva_diagGetMeasures(s_runtime* rt, double t, double now, double* values) {
  long d = historyIndex(rt, t, now);
  for (long i = 0; i < rt->nmes; ++i)
    values[i] = historyValue(rt->mes[i]->mesVal, rt->mes[i]->histoMes, rt->mes[i]->histoLn, d);
}

void addDiagBridgeTrans(Trajectory* traj, s_runtime* rt, int step) {
  if (traj->faultTrans == nullptr) return;
  auto range = traj->faultTrans->equal_range(step);
  for (auto it = range.first; it != range.second; ++it) addBridgeTrans(it->second, rt);
}

namespace {

bool hasMapping(const Transition* t) { return t != nullptr && t->mf != nullptr && !t->mf->empty(); }

bool bridged(const s_runtime* rt, const Transition* t) {
  if (rt->bridgeTransitions == nullptr) return false;
  for (const Transition* b : *rt->bridgeTransitions)
    if (b == t) return true;
  return false;
}

// Whether tr's one-step target holds atom a true.
bool targets(const Transition* tr, const Atom* a) {
  SignedAtoms* literals = tr->post->getAllSignedAtoms();
  bool into = false;
  for (const auto& lit : *literals) into = into || (lit.first && lit.second == a);
  delete literals;
  return into;
}

// The transitions with mapping functions that traj takes into its step
// `step`: the fault transitions of the step, then those that gave an
// element of the step its value there (fired from the step before, or
// changing the element's label at this step), each once: the one the
// element names and every other that fired into the same value (a push
// and a band's transition into one mode both fire, and both map). The run
// applied the nominal ones when it made the step; the record moved back
// to an earlier step takes them again at their own time.
//
// The transitions fired into an element are those of tirva_takenInto;
// only the mapped ones are taken, so the step before is walked once for
// its mapped transitions instead of once per element.
std::vector<Transition*> stepMappings(Trajectory* traj, int step) {
  std::vector<Transition*> taken;
  auto take = [&](Transition* t) {
    if (hasMapping(t) && std::find(taken.begin(), taken.end(), t) == taken.end()) taken.push_back(t);
  };
  if (traj->faultTrans != nullptr) {
    auto range = traj->faultTrans->equal_range(step);
    for (auto it = range.first; it != range.second; ++it) take(it->second);
  }
  State* s = traj->getState(step);
  if (s == nullptr || s->elts == nullptr) return taken;
  State* before = traj->getState(step - 1);
  // The mapped transitions with a one-step target leaving the step before,
  // in the order of its elements and of their transitions.
  std::vector<Transition*> mappedNext;
  if (before != nullptr && before->elts != nullptr)
    for (const auto& entry : *before->elts)
      if (const TrajEl::NextTransitions* next = entry.second->nextTrans)
        for (const auto& n : *next)
          if (n.second != nullptr && n.second->post != nullptr && hasMapping(n.second)) mappedNext.push_back(n.second);
  for (const auto& entry : *s->elts) {
    TrajEl* e = entry.second;
    if (e->prevTrans == nullptr || e->label != "true") continue;
    TrajEl* was = before != nullptr ? before->getElt(entry.first) : nullptr;
    bool changed = before != nullptr && (was == nullptr || was->label != "true");
    if (e->transStart + 1 != step && !changed) continue;
    // The run applies a step's mappings in the order its transitions
    // fired; each firing names itself in the element, so the one the
    // element names fired last and its mapping acts last.
    std::vector<Transition*> into{e->prevTrans};
    if (e->atom != nullptr)
      for (Transition* tr : mappedNext)
        if (std::find(into.begin(), into.end(), tr) == into.end() && targets(tr, e->atom)) into.push_back(tr);
    std::rotate(into.begin(), into.begin() + 1, into.end());
    for (Transition* t : into) take(t);
  }
  return taken;
}

// The fault transitions of the steps `from` to `through` and the mapped
// transitions taken into them, in step order, to rt's bridge.
void addStepBridgeTrans(Trajectory* traj, s_runtime* rt, int from, int through) {
  for (int step = from; step <= through; ++step) {
    addDiagBridgeTrans(traj, rt, step);
    for (Transition* t : stepMappings(traj, step))
      if (!bridged(rt, t)) addBridgeTrans(t, rt);
  }
}

// The last step of traj from `step` on that has the time of `step`.
int lastStepOfTime(const Trajectory* traj, int step, double ts) {
  const double at = traj->getTimeCorr(step);
  int last = step;
  while (last < traj->currentTime && traj->getTimeCorr(last + 1) != NO_TIME &&
         std::fabs(traj->getTimeCorr(last + 1) - at) <= 1e-9 * ts)
    ++last;
  return last;
}

// The element of atom `id` that holds at step: the step's own, or, for a
// component that the step's State does not hold (a State holds the
// components its events moved), the one of the latest earlier step that
// holds it.
TrajEl* eltAt(const Trajectory* traj, const char* id, int step) {
  for (int k = step; k >= traj->firstTime; --k)
    if (State* s = traj->getState(k))
      if (TrajEl* e = s->getElt(id)) return e;
  return nullptr;
}

// The record takes the conditions of traj's State at step, and nothing
// of the step's transitions. With `whole`, the components that the State
// does not hold take the conditions of their latest earlier step too: a
// record moved back to the step holds the conditions of its own end, which
// later events may have changed.
void bridgeStepConditions(Trajectory* traj, s_runtime* rt, int step, bool whole = false) {
  // Each step applies its own conditions and transitions only: what an
  // earlier step bridged in the same time step must not be applied again
  // over them.
  clearRunTime(rt);
  State* s = traj->getState(step);
  if (s != nullptr)
    for (long i = 0; i < rt->ncondi; ++i) {
      s_Condition* c = rt->condi[i];
      if (c == nullptr || c->at == nullptr) continue;
      TrajEl* e = whole ? eltAt(traj, c->at->getId(), step) : s->getElt(c->at->getId());
      if (e != nullptr) addBridgeCond(c->at, e->label == "true", rt);
    }
  bridgeConditions(rt);
}

// The record takes the conditions of traj's States at step and at every
// later step up to `through` (with `whole`, of every component as they
// stand at `through`), and then the mapping functions of the transitions
// taken into the steps `from` to `through` (step alone when not given;
// every step of one time) are applied together at time tc: as the run's
// own step at that time hands the discrete state it reached to the record
// before it maps, the values the mappings leave are computed under that
// state.
void bridgeStep(Trajectory* traj, s_runtime* rt, int step, double tc, long threshold, bool whole = false,
                int from = -1, int through = -1) {
  const int last = through < 0 ? step : through;
  if (whole) {
    bridgeStepConditions(traj, rt, last, true);
  } else {
    for (int s = step; s <= last; ++s) bridgeStepConditions(traj, rt, s);
  }
  addStepBridgeTrans(traj, rt, from < 0 ? step : from, last);
  if (rt->bridgeTransitions != nullptr && !rt->bridgeTransitions->empty())
    tirva_reinitialize(rt, tc, TRACK_DETECT, threshold);
}

bool takesLegally(const Trajectory* traj, int step, s_runtime* rt);

// The steps of the replayed trajectories after `applied` whose time is at
// most step k of the record: their discrete states hold from the next time
// step on, as they did when the run first went through them. Their records
// take them in step order, the steps of one time together: their
// conditions, then every mapping of that time at once, computed under the
// state the time's last step reached (the mappings of the steps up to
// `mapped` were applied with those of their time already); the display row
// of step k is written again. A replayed trajectory that takes a
// transition there which the record's values at that time exclude (read
// before that time's mappings, as the run's guards read them) is no
// trajectory of the model: it is dropped from w.
void bridgeLaterSteps(HybTrajectorySet* w, int& applied, long k, double ts, long threshold, int mapped) {
  if (w->empty()) return;
  Trajectory* first = w->begin()->second->traj;
  int last = applied;
  while (last < first->currentTime && first->getTimeCorr(last + 1) != NO_TIME &&
         vk_stepOfTime(first->getTimeCorr(last + 1), ts) <= k)
    ++last;
  if (last == applied) return;
  for (auto it = w->begin(); it != w->end();) {
    hybTrajectory* h = it->second;
    bool legal = true;
    for (int s = applied + 1, end = s; legal && s <= last; s = end + 1) {
      const long at = vk_stepOfTime(h->traj->getTimeCorr(s), ts);
      end = s;
      while (end < last && vk_stepOfTime(h->traj->getTimeCorr(end + 1), ts) == at) ++end;
      for (int t = s; legal && t <= end; ++t) legal = takesLegally(h->traj, t, h->rt);
      if (!legal) break;
      if (end <= mapped) {
        for (int t = s; t <= end; ++t) bridgeStepConditions(h->traj, h->rt, t);
      } else {
        bridgeStep(h->traj, h->rt, s, h->traj->getTimeCorr(s), threshold, false, s, end);
      }
    }
    if (!legal) {
      if (h == hybNT) hybNT = nullptr;
      delete h;
      it = w->erase(it);
      continue;
    }
    if (h->rt->ts > 0.0 && k > 0) tirva_setRTDisplays(h->rt->ndisp, h->rt, static_cast<double>(k));
    clearRunTime(h->rt);
    holdMeasures(h->rt);
    ++it;
  }
  applied = last;
}

// The last step of traj before `step` whose time lies before tc: its
// State holds the modes the record's step of tc ran on (later steps of
// the same time act from the next time step on).
int stepBeforeTime(const Trajectory* traj, int step, double tc, double ts) {
  int s = step - 1;
  while (s > traj->firstTime && traj->getTimeCorr(s) != NO_TIME && traj->getTimeCorr(s) > tc - 1e-9 * ts) --s;
  return s;
}

// Whether the replay of traj's fault at step must start a time step before
// it: a mapping acts in the step's time, one that the failure replaced
// (which the run applied to the record of time tc) or one that any step
// of its time takes, and the record keeps the time before. The values of
// tc are computed again, as the run's step computed them, before the
// mappings of that time. A mapping of an earlier step of the same time
// counts too: the row of a mapped step is recomputed under every move of
// its time, the failure's among them.
bool stepsBeforeMapping(s_runtime* rt, Trajectory* traj, int step, double tc, double now, double ts) {
  if (step - 1 < traj->firstTime || tc - ts < ts - 1e-9 * ts) return false;
  bool mapped = tirva_replacesMapping(traj, step);
  int first = stepBeforeTime(traj, step, tc, ts);
  if (traj->getTimeCorr(first) == NO_TIME || traj->getTimeCorr(first) < tc - 1e-9 * ts) ++first;
  for (int s = first, last = lastStepOfTime(traj, step, ts); !mapped && s <= last; ++s)
    mapped = !stepMappings(traj, s).empty();
  if (!mapped) return false;
  const double before = traj->getTimeCorr(step - 1);
  if (before == NO_TIME || before > tc + 1e-9 * ts) return false;
  return replayRefusal(rt, traj, step - 1, tc - ts, now).empty();
}

// Whether condition c can hold on rt's values: a band (an expression or
// a comparison) that the value of its variable meets; other kinds may.
bool mayHold(s_Condition* c, s_runtime* rt) {
  if (c == nullptr) return true;
  switch (c->type) {
    case COND_AND:
      return mayHold(c->op1, rt) && mayHold(c->op2, rt);
    case COND_OR:
      return mayHold(c->op1, rt) || mayHold(c->op2, rt);
    case COND_COMPARISON: {
      s_Objet* left = c->var1 != nullptr ? c->var1->oldVal : nullptr;
      s_Objet* right = c->var2 != nullptr ? c->var2->oldVal : c->ob;
      if (left == nullptr || right == nullptr || left->type == OBJ_UNSET) return true;
      if (c->opr == REL_LT) return vk_geObjet(left, right) == 0;
      if (c->opr == REL_GE) return vk_ltObjet(left, right) == 0;
      return true;
    }
    case COND_EXPRESSION: {
      if (c->var1 == nullptr || c->e == nullptr || c->var1->oldVal == nullptr || c->var1->oldVal->type == OBJ_UNSET)
        return true;
      s_Objet solved{};
      vk_evalSolFunc(rt, c->e);
      vk_putObjet(TMP4, &solved);
      s_Objet meet{};
      vk_putObjet(c->var1->oldVal, &meet);
      return vk_interObjet(&meet, &solved) != 0 || vk_eqObjet(c->var1->oldVal, &solved) != 0;
    }
    default:
      return true;
  }
}

// Whether the commands that tr's guard names were given where traj takes
// it into step: at the time of that step, with the guard read at a step
// of that time before it (other components' events may lie between).
bool commandGiven(const Trajectory* traj, Transition* tr, int step) {
  const double at = traj->getTimeCorr(step);
  for (int s = step - 1;; --s) {
    if (tirva_commandGuardGiven(tr, traj->getState(s), traj->getTimeCorr(s), at)) return true;
    if (s <= traj->firstTime || std::fabs(traj->getTimeCorr(s) - at) > tirva_timeTolerance(at))
      return false;
  }
}

// Whether every transition that traj's diagnosis set at step can be taken
// on rt's values there: a command a Fail's guard names was given at the
// step's time (the search gives the others only where their command was),
// and every condition of the record that stands for an atom its guard
// needs true can hold (a switch missed at a band's limit needs the value
// within the band; a transition guarded by an input's band, the input
// there).
bool takesLegally(const Trajectory* traj, int step, s_runtime* rt) {
  if (traj->faultTrans == nullptr) return true;
  auto range = traj->faultTrans->equal_range(step);
  for (auto it = range.first; it != range.second; ++it) {
    Transition* tr = it->second;
    if (tr == nullptr || tr->pre == nullptr || tr->pre->literals == nullptr) continue;
    if (tr->type == "Fail" && !commandGiven(traj, tr, step)) return false;
    for (const auto& lit : *tr->pre->literals) {
      if (!lit.first || lit.second == nullptr) continue;
      for (long i = 0; i < rt->ncondi; ++i) {
        s_Condition* c = rt->condi[i];
        if (c != nullptr && c->at != nullptr && std::strcmp(c->at->getId(), lit.second->getId()) == 0 && !mayHold(c, rt))
          return false;
      }
    }
  }
  return true;
}

// Drops the diagnosis h, no trajectory of the model: its failure needs a
// command that was not given at its step, or it takes a transition whose
// guard needs a value that the predictions of its step exclude (`later`:
// a step after its failure's). The replay's set w goes with it.
ReplayResult droppedAsIllegal(hybTrajectory* h, HybTrajectorySet* w, const std::string& name, ReplayResult result,
                              bool later = false) {
  std::cerr << "[verifyAndUpdateTrajs] --> diagnosis dropped: " << name
            << (later ? ": a transition it takes after its failure has a guard that does not hold on the values "
                        "predicted at its step !\n"
                      : ": its failure's guard does not hold on the values predicted at its step !\n");
  delete h;
  delete w;
  result.replayed = nullptr;
  return result;
}

// Where the replay of traj starts: the first step after step 0 at which it
// takes a fault transition, where it leaves the tracked history; -1 when it
// takes none.
int replayStart(const Trajectory* traj) {
  if (traj == nullptr || traj->faultTrans == nullptr) return -1;
  for (const auto& entry : *traj->faultTrans)
    if (entry.first > 0) return entry.first;
  return -1;
}

// Restarts a record moved back to the fault step `step` of time tc in its
// discrete state, the mappings of the steps `from` to `through` applied
// together at tc.
void restartAtStep(Trajectory* traj, s_runtime* rt, int step, double tc, long threshold, int from, int through) {
  // The record was moved back from its own end: every component takes the
  // conditions it had at the step.
  bridgeStep(traj, rt, step, tc, threshold, true, from, through);
  // The step's mappings are applied: as after the run's own step, only
  // the band events they posted stay for the next discrete step (a replay
  // that ends here must not apply them again there).
  if (rt->bridgeConds != nullptr) rt->bridgeConds->clear();
  if (rt->bridgeTransitions != nullptr) rt->bridgeTransitions->clear();
  // The row of the fault step holds the values the record stands at.
  // Time 0 is the display file's initial line, not a row of the run.
  vk_yieldDisplays(rt, 0);
  if (rt->ts > 0.0 && tc > 0.0) tirva_setRTDisplays(rt->ndisp, rt, tc / rt->ts);
  holdMeasures(rt);
}

}  // namespace

void updateDiagConds(Trajectory* traj, s_runtime*& rt, const int& step, const double& tc,
                     const double&, const long& threshold) {
  restartAtStep(traj, rt, step, tc, threshold, step, step);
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
    holdMeasures(h->rt);
    stepped->insert(std::make_pair(-static_cast<double>(h->rt->num), h));
  }
  delete s;
  s = nullptr;
  if (stepped->size() > 1) vk_reduxTrajs(stepped, time);

  auto* split = new HybTrajectorySet();
  for (auto& entry : *stepped) {
    hybTrajectory* h = entry.second;
    vk_splitValiditySpc(h->rt);
    if (h == hybNT) hybNT = nullptr;
    if (nrt != nullptr && nrt->size() == 1 && nrt->begin()->second == h->rt) {
      // No split: h goes on as the one new trajectory it would have made.
      h->traj->settleAsCopy();
      split->insert(std::make_pair(h->traj->proba, h));
      nrt->clear();
      continue;
    }
    // The split set holds h's record and its split copies: each goes to a
    // new trajectory, the last taking h's own, so h gives both up.
    forkTrajs(h->traj, split);
    if (nrt != nullptr) nrt->clear();
    h->traj = nullptr;
    h->rt = nullptr;
    delete h;
  }
  delete stepped;
  tirvaDiagDiscreteCycle(TRACK_DETECT, time, split);
  s = split;
  return 1;
}

int tirva_replayStartStep(const Trajectory* traj) { return replayStart(traj); }

bool tirva_stepMaps(Trajectory* traj, int k) { return !stepMappings(traj, k).empty(); }

int tirva_placedStep(const Trajectory* traj) {
  if (traj == nullptr || traj->faultTrans == nullptr) return -1;
  for (const auto& entry : *traj->faultTrans)
    if (entry.first > 0 && entry.second != nullptr && entry.second->type == "Fail") return entry.first;
  return replayStart(traj);
}

long tirva_leastDeviations(const HybTrajectorySet* s, bool unpredictedToo) {
  long least = -1;
  for (const auto& entry : *s) {
    if (entry.second == nullptr || entry.second->rt == nullptr) continue;
    long n = vk_countDeviations(entry.second->rt, unpredictedToo);
    least = least < 0 ? n : std::min(least, n);
  }
  return least < 0 ? 0 : least;
}

long tirva_silencedMeasures(const s_runtime* run, const HybTrajectorySet* s) {
  long least = -1;
  for (const auto& entry : *s) {
    const s_runtime* rt = entry.second != nullptr ? entry.second->rt : nullptr;
    if (rt == nullptr || run == nullptr || rt->nmes != run->nmes) continue;
    long n = 0;
    for (long i = 0; i < rt->nmes; ++i) n += vk_predicted(run->mes[i]) && !vk_predicted(rt->mes[i]) ? 1 : 0;
    least = least < 0 ? n : std::min(least, n);
  }
  return least < 0 ? 0 : least;
}

ReplayResult tirva_replay(hybTrajectory* h, double now, long faultMode, long threshold, long bound,
                          const ReplaySource* source) {
  ReplayResult result;
  // The record h stands for: its own, or the one it was placed from; its
  // histories reach now, and give the steps' values.
  s_runtime* const record = h->rt != nullptr || source == nullptr ? h->rt : source->record;
  if (h == hybNT) hybNT = nullptr;
  Trajectory* traj = h->traj;
  // The replay starts where the explanation leaves the tracked history,
  // which a nominal transition inserted before its failure may make
  // earlier than its placed step; every line names the placed step.
  const int step = replayStart(traj);
  result.replayed = new HybTrajectorySet();
  if (step < 0) {
    result.placed = result.departed = now;
    if (h->rt == nullptr && record != nullptr) {
      // The copy it stands for, with the number taken for it when it was
      // placed: this copy takes none of its own.
      h->rt = vk_copyRuntime(record);
      --rt_num;
      h->rt->num = source->num;
    }
    result.replayed->insert(std::make_pair(traj->rank, h));
    return result;
  }
  double tc = traj->getTimeCorr(step);
  const int placed = tirva_placedStep(traj);
  const double tp = traj->getTimeCorr(placed) != NO_TIME ? traj->getTimeCorr(placed) : tc;
  result.placed = tp;
  result.departed = tc;
  // A diagnosis whose fault lies beyond what the trajectory or the record
  // keeps cannot be replayed: it alone is dropped, the others go on.
  std::string refusal = replayRefusal(record, traj, step, tc, now);
  // A component takes one transition in a time step: a failure after its
  // own component's transition of the same time is no trajectory of the
  // model.
  if (refusal.empty() && tirva_secondMoveInTimeStep(traj) >= 0)
    refusal = "its failure's component takes another transition in the same time step !";
  if (!refusal.empty()) {
    std::cerr << "[verifyAndUpdateTrajs] --> diagnosis dropped: " << candidateName(traj, placed, tp) << ": "
              << refusal << "\n";
    delete h;
    delete result.replayed;
    result.replayed = nullptr;
    return result;
  }
  std::cerr << "[verifyAndUpdateTrajs] --> replaying " << candidateName(traj, placed, tp) << "\n";
  const double ts = record->ts > 0.0 ? record->ts : 1.0;
  auto* h2 = new hybTrajectory();
  h2->traj = new Trajectory(traj, traj->currentTime + 1);
  HybTrajectorySet* w = result.replayed;
  // The steps whose mappings the restart applies.
  int mapped = step;
  if (stepsBeforeMapping(record, traj, step, tc, now, ts)) {
    // A mapping acts in the fault step's time: the step is computed again
    // from the one before, without the mappings the run applied there, on
    // the conditions that held in it, and then takes every mapping of its
    // time at once (those of the other steps of that time too), as the
    // run's step applies them.
    const int before = stepBeforeTime(traj, step, tc, ts);
    mapped = lastStepOfTime(traj, step, ts);
    h2->rt = vk_copyPartialFaultyRt(record, step - 1, tc - ts, now, keptSteps(traj));
    bridgeStepConditions(h2->traj, h2->rt, before, true);
    clearRunTime(h2->rt);
    w->insert(std::make_pair(h2->traj->rank, h2));
    tirva_diagGetInputs(record, tc, now, inps);
    tirva_diagGetMeasures(record, tc, now, meas);
    tirva_checkCycle(w, 0.0, 0.0, tc, faultMode, threshold, 0);
    // The failure's guard is read on the values the step has without the
    // mapping it replaced.
    for (auto it = w->begin(); it != w->end();)
      if (takesLegally(traj, step, it->second->rt)) {
        ++it;
      } else {
        if (it->second == hybNT) hybNT = nullptr;
        delete it->second;
        it = w->erase(it);
      }
    if (w->empty()) return droppedAsIllegal(h, w, candidateName(traj, placed, tp), result);
    for (auto& r : *w) restartAtStep(r.second->traj, r.second->rt, step, tc, threshold, before + 1, mapped);
    // The row of tc is the replay's, not the run's: its misses count in
    // place of those the run had there.
    result.missed = tirva_leastDeviations(w, true) - tirva_runMisses(record, tc, tc, now);
  } else {
    h2->rt = vk_copyPartialFaultyRt(record, step, tc, now, keptSteps(traj));
    if (!takesLegally(traj, step, h2->rt)) {
      delete h2;
      return droppedAsIllegal(h, w, candidateName(traj, placed, tp), result);
    }
    // The record stands at the fault step: a mapping there reads that
    // step's inputs and measures.
    tirva_diagGetInputs(record, tc, now, inps);
    tirva_diagGetMeasures(record, tc, now, meas);
    updateDiagConds(h2->traj, h2->rt, step, tc, now, threshold);
    w->insert(std::make_pair(h2->traj->rank, h2));
    // The restart computes the row of tc again under the step's modes, as
    // the run's step leaves its row after its transitions: its misses count
    // in place of those the run had there, as where the step is computed
    // again from the one before.
    result.missed = tirva_leastDeviations(w, true) - tirva_runMisses(record, tc, tc, now);
  }
  // One replay step per time step of the record, from the one after the
  // fault to now, each at the time the run gave that step. The later steps
  // of the trajectory (the rest of its fault transitions and the events
  // that followed) reach the record at their own times.
  int applied = step;
  bridgeLaterSteps(w, applied, vk_stepOfTime(tc, ts), ts, threshold, mapped);
  if (w->empty()) return droppedAsIllegal(h, w, candidateName(traj, placed, tp), result, true);
  // The measures the explanation's predictions miss, at every step; past
  // the bound the rest of the replay cannot change what is kept.
  for (long k = vk_stepOfTime(tc, ts) + 1, last = vk_stepOfTime(now, ts); k <= last; ++k) {
    const double t = static_cast<double>(k) * ts;
    tirva_diagGetInputs(record, t, now, inps);
    tirva_diagGetMeasures(record, t, now, meas);
    tirva_checkCycle(w, 0.0, 0.0, t, faultMode, threshold, 0);
    // A mapping of a later step acts in its own time step: the measures
    // are compared with what it leaves.
    bridgeLaterSteps(w, applied, k, ts, threshold, mapped);
    if (w->empty()) return droppedAsIllegal(h, w, candidateName(traj, placed, tp), result, true);
    // Up to its failure an explanation is the run: it predicts what the
    // run did, also a value that no active influence reached.
    const bool failed = t > tp + 1e-9 * ts;
    const long missed = tirva_leastDeviations(w, !failed);
    result.missed += missed;
    if (failed) result.missedAfter += missed;
    // Up to the placed step the caller counts the run's misses: the
    // replay's rows there count in place of them.
    if (t <= tp + 1e-9 * ts) result.missed -= tirva_runMisses(record, t, t, now);
    if (bound >= 0 && result.missed > bound && k < last) {
      result.cut = true;
      break;
    }
  }
  // The tracking goes on from the replayed records: their measures are
  // read again where they agree with the predictions.
  for (auto& entry : *w) clearAlarms(entry.second->rt);
  result.replayed = w;
  delete h;
  return result;
}

bool verifyAndUpdateTrajs(double now, long faultMode, long threshold) {
  bool allUnknown = true;
  auto* replayed = new HybTrajectorySet();
  for (auto& entry : *tracked_trajs) {
    hybTrajectory* h = entry.second;
    entry.second = nullptr;
    const bool unknown = h->traj->isUnknown();
    ReplayResult r = tirva_replay(h, now, faultMode, threshold, -1);
    if (r.replayed == nullptr) continue;
    if (!unknown) allUnknown = false;
    for (auto& e : *r.replayed) replayed->insert(std::make_pair(e.second->traj->rank, e.second));
    delete r.replayed;
  }
  delete tracked_trajs;
  tracked_trajs = replayed;
  return allUnknown;
}

void tirva_restoreStepConditions(Trajectory* traj, s_runtime* rt, int step) {
  bridgeStepConditions(traj, rt, step, true);
}

int tirva_keptSteps(const Trajectory* traj) { return keptSteps(traj); }

std::string tirva_replayName(Trajectory* traj, int step, double tc) { return candidateName(traj, step, tc); }

// Where a failure is placed. A misbehaving trajectory's failure may lie at
// any time step before the detection, not only at its discrete events: the
// diagnosis is tried with a new step opened at each time step back from the
// detection after the trajectory's last event, then at the events it has,
// then with a new step opened between two events (searched again on the
// trajectory up to that step when the search puts no failure there: it puts
// the failure of a component that no later step holds at the last step; a
// failure that an opened step puts after its own component's transition of
// the same time is none of the model's, also where that transition leads
// into the first step the search kept, and the trajectory's own steps back
// to that transition are searched next, for the failure in its place). Each
// placement's explanations are replayed, and every measure their
// predictions miss counts against them, for every placement from the same
// time, the earliest any placement reaches: the misses of the run from
// there up to the placed step, and those of the replay after it; so a
// deviation of the run before a placement counts against it, as the replay
// of an earlier placement counts it against that one. The placed step is
// the step of the explanation's first failure, which every line names; its
// replay starts where it leaves the tracked history, at a nominal
// transition before the failure when it takes one. The search stops at the
// first placement that explains the measures without a miss; the
// explanations kept are those with the fewest misses, one per failure
// placed at one time. When none of them holds every measure after its
// placed step with the misbehaviour not already whole before it, no
// placement within reach explains the data: the run says so, and the
// application ends with status 2. It ends so too, saying that the failure
// may lie before the steps kept, where none found holds the whole
// misbehaviour (or none is found at all) and the failure may lie before
// the earliest placement: the deviations go on before it, or the run gave
// a command that a Fail transition names before the earliest step a
// failure can take, and the component is still in the mode that the
// command's transition took it to. Before that, when nothing found accounts
// for the misbehaviour, the failure is placed at the steps of each side
// that a split dropped as it misbehaved (the latest first, up to one that
// misses nothing): a failure that needs the side of a band that the tracked
// trajectories did not keep lies there. Of those the measures cannot tell
// apart, the latest placed is kept.  Reach: the alarm threshold's steps,
// the misbehaviour window and the longest delay along a causal path to a
// measure, back from the detection, plus the step in which the failed mode
// first acts (a detection's trajectories keep their States back that far,
// however many events fill the time steps); when no placement there misses
// none (a deviation of the run that no placement explains is one reason),
// on back to the trajectory's oldest kept step (its discrete window). Cost:
// one diagnosis search per misbehaving trajectory for its own steps and one
// per gap between its events (two where the first puts no failure in the
// gap; steps opened in one gap differ only by their time, so they share the
// gap's explanations), and one replay per distinct explanation and time,
// cut short once it misses more measures than an explanation already found;
// where the dropped sides are needed, one isolation and one diagnosis
// search per side kept (at most 32), each with its replays. The first
// placement of every trajectory is searched whatever the replays find:
// those searches come first, their output held for its turn, and when the
// distinct failures they make pass the diagnosis's bound the run ends
// without a replay; when they make more than half of it, the placements
// are first walked with replays that only ask whether one misses nothing,
// so that a diagnosis that will pass the bound ends before its replays.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Atom.h"
#include "State.h"
#include "StateFormula.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "tirva_cycle.h"
#include "tirva_dropped_sides.h"
#include "tirva_globals.h"
#include "tirva_held_trace.h"
#include "tirva_misb.h"
#include "tirva_path_delays.h"
#include "vk_copy.h"
#include "vk_cycle.h"
#include "vk_isolation.h"

namespace {

// The time Trajectory::getTimeCorr gives a step it keeps no time for.
constexpr double NO_TIME = 9999.0;

double stepOf(const s_runtime* rt) { return rt->ts > 0.0 ? rt->ts : 1.0; }

// The latest time the trajectory's steps hold; 0 when none has one.
double lastEventTime(const Trajectory* traj) {
  double last = 0.0;
  if (traj->timeCorr != nullptr)
    for (const auto& p : *traj->timeCorr)
      if (p.second != NO_TIME) last = std::max(last, p.second);
  return last;
}

// The earliest time the trajectory's kept steps hold; now when none does.
double firstKeptTime(const Trajectory* traj, double now) {
  double first = now;
  for (int k = traj->firstTime; k <= traj->currentTime; ++k) {
    const double t = traj->getTimeCorr(k);
    if (t != NO_TIME && traj->getState(k) != nullptr) first = std::min(first, t);
  }
  return first;
}

// Whether the last diagnosis kept only explanations that miss measures of
// the misbehaviour it was made for.
bool unexplained = false;

// The earliest time the running placement reaches, when the failure the
// measures show may lie before it; -1 otherwise.
double beyondFrom = -1.0;

// The earliest time at which a failure can take a transition's place in
// traj: the transition into its oldest kept step came from a step no
// longer kept.
double firstReplaceableTime(const Trajectory* traj, double now) {
  for (int k = traj->firstTime + 1; k <= traj->currentTime; ++k) {
    const double t = traj->getTimeCorr(k);
    if (t != NO_TIME && traj->getState(k) != nullptr) return t;
  }
  return now;
}

// No explanation holds every measure, and the failure may lie before what
// the kept steps reach: the run says so, and the diagnosis is unexplained.
void sayBeyondWindow() {
  std::cerr << "[placeFailures] --> no explanation could be placed inside the window: the failure the measures "
               "show may lie before time "
            << beyondFrom << ", which the steps kept do not reach\n";
  unexplained = true;
}

}  // namespace

// The deviating steps that made the misbehaviour, the misbehaviour window,
// and the longest delay through which a failure reaches a measure, plus
// the step in which the failed mode first acts.
long tirva_placementSpan(const s_runtime* rt, long threshold) {
  return std::max(threshold, 1L) + std::max(rt->cumTime, 0L) + tirva_longestPathDelay(rt) + 1;
}

long tirva_runMisses(const s_runtime* rt, double from, double to, double now) {
  const double ts = stepOf(rt);
  const long last = vk_stepOfTime(now, ts);
  long n = 0;
  for (long k = std::max(vk_stepOfTime(from, ts), 0L); k <= std::min(vk_stepOfTime(to, ts), last); ++k)
    for (long i = 0; i < rt->nmes; ++i) {
      const s_Variable* v = rt->mes[i];
      if (k == last) {
        if (v->lowalarm != 0 || v->highalarm != 0) ++n;
        continue;
      }
      long d = last - k - 1;
      if (d < v->histoLn && v->histoLowAlrm != nullptr && v->histoHighAlrm != nullptr &&
          (v->histoLowAlrm[d] != 0 || v->histoHighAlrm[d] != 0))
        ++n;
    }
  return n;
}

bool tirva_takeBeyondWindow() {
  const bool beyond = beyondFrom >= 0.0;
  if (beyond) sayBeyondWindow();
  beyondFrom = -1.0;
  return beyond;
}

bool tirva_takeUnexplained() {
  const bool was = unexplained;
  unexplained = false;
  return was;
}

namespace {

// The time of the first step of the deviations that made the detection:
// the steps back from now, each with a measure off its prediction, not
// before `from`. A deviation of the run that an agreeing step followed is
// not part of it.
double misbehaviourStart(const s_runtime* rt, double from, double now) {
  const double ts = stepOf(rt);
  long k = vk_stepOfTime(now, ts);
  const long first = std::max(vk_stepOfTime(from, ts), 0L);
  while (k > first) {
    const double before = static_cast<double>(k - 1) * ts;
    if (tirva_runMisses(rt, before, before, now) == 0) break;
    --k;
  }
  return static_cast<double>(k) * ts;
}

// The targets of a transition's effect, by atom id.
void appendTargets(const Transition* tr, std::vector<std::string>& out) {
  if (tr == nullptr || tr->post == nullptr || tr->post->literals == nullptr) return;
  for (const auto& lit : *tr->post->literals)
    if (lit.first && lit.second != nullptr) out.push_back(lit.second->getId());
}

// An explanation as the user reads it: its fault transitions by type and
// target, the time of its placed step, its rank.
std::string explanationName(const Trajectory* traj, double placed) {
  std::ostringstream name;
  const char* sep = "";
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans) {
      Transition* tr = entry.second;
      if (tr == nullptr) continue;
      std::vector<std::string> targets;
      appendTargets(tr, targets);
      name << sep << tr->type << " to";
      for (const std::string& t : targets) name << " " << t;
      sep = ", ";
    }
  if (*sep == '\0') name << "no fault";
  name << " at time " << placed << ", rank " << traj->rank;
  return name.str();
}

// The modes an explanation's failures reach: two explanations whose
// failures reach the same modes at the same time are one failure, though
// they leave it from other modes.
std::vector<std::string> failureTargets(const Trajectory* traj) {
  std::vector<std::string> targets;
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans)
      if (entry.second != nullptr && entry.second->type == "Fail") appendTargets(entry.second, targets);
  std::sort(targets.begin(), targets.end());
  return targets;
}

// One place for a failure: a new step opened after step `after` at time
// `at`, or, with `at` below 0, the steps the trajectory has, searched back
// to step `from` (the discrete window's oldest step when that lies further
// back, or when `from` is below 0).
struct Placement {
  double at;
  int after;
  int from = -1;
  // For the steps it has searched back to before a transition that a
  // failure in an opened step followed: that transition's time.
  double before = -1.0;
};

// The time of step k of the explanation traj once placed at p: the opened
// step, when traj keeps a time for it, takes the placement's time.
double placedTime(const Trajectory* traj, int k, const Placement& p) {
  if (p.at >= 0.0 && k == p.after + 1 && traj->timeCorr != nullptr)
    for (const auto& tc : *traj->timeCorr)
      if (tc.first == k) return p.at;
  return traj->getTimeCorr(k);
}

// The fault transitions of an explanation by id, each with the time of its
// step once placed at p: what the explanation is once placed. Two
// placements that give the same are the same explanation, replayed once
// (and copied once). An idle transition without mapping functions changes
// nothing whenever it is taken: its time is left out.
std::vector<std::pair<double, int> > placedFaults(const Trajectory* traj, const Placement& p) {
  std::vector<std::pair<double, int> > faults;
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans) {
      const Transition* tr = entry.second;
      if (tr == nullptr) continue;
      const bool timeless = tr->idle && (tr->mf == nullptr || tr->mf->empty());
      faults.push_back(std::make_pair(timeless ? -1.0 : placedTime(traj, entry.first, p), tr->trans_id));
    }
  std::sort(faults.begin(), faults.end());
  return faults;
}

// The fault transitions of an explanation by id, whatever their steps.
std::vector<int> faultIds(const Trajectory* traj) {
  std::vector<int> ids;
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans)
      if (entry.second != nullptr) ids.push_back(entry.second->trans_id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The last step of traj kept with a time before t; -1 when none is.
int lastStepBefore(const Trajectory* traj, double t, double ts) {
  int after = -1;
  for (int k = traj->firstTime; k <= traj->currentTime; ++k) {
    double tk = traj->getTimeCorr(k);
    if (tk != NO_TIME && tk < t - 1e-9 * ts && traj->getState(k) != nullptr) after = k;
  }
  return after;
}

// Where one misbehaving trajectory's failure is tried, back from the
// detection: within the span, new steps after its last event, then the
// steps it has (-1), which hold its events' times, then new steps opened
// between its events, each after the last step at or before its time (at
// an event's time, after the event); then, beyond the span and back to its
// oldest kept step, new steps at each earlier time. A
// failure at an event is thus found at the event's own step before one a
// step earlier, which the same measures may not tell apart from it.
std::vector<Placement> placementsOf(const hybTrajectory* h, long span, double now) {
  const double ts = stepOf(h->rt);
  const Trajectory* traj = h->traj;
  const double last = lastEventTime(traj);
  std::vector<Placement> after, between, beyond;
  for (long j = 1;; ++j) {
    double t = now - static_cast<double>(j) * ts;
    if (t < ts - 1e-9 * ts) break;
    std::vector<Placement>& into = j <= span ? (t > last + 1e-9 * ts ? after : between) : beyond;
    if (t > last + 1e-9 * ts) {
      into.push_back(Placement{t, traj->currentTime});
      continue;
    }
    // At an event's time, a new step after the last step of that time: a
    // failure that follows the event in the same time step.
    int atEvent = -1;
    for (int k = traj->firstTime; k <= traj->currentTime; ++k)
      if (std::fabs(traj->getTimeCorr(k) - t) <= 1e-9 * ts && traj->getState(k) != nullptr) atEvent = k;
    const bool held = atEvent >= 0;
    int k = held ? atEvent : lastStepBefore(traj, t, ts);
    if (k < 0 && j > span) break;  // before the oldest kept step
    if (k >= 0) into.push_back(Placement{t, k});
  }
  // The steps it has, back to those of the span's first time: where
  // events fill the time steps the discrete window holds fewer of them,
  // and a failure at an older event would otherwise be found only in a
  // step opened after that event, as a second transition of a component
  // in one time step, which no run takes.
  if (traj->currentTime != traj->firstTime) {
    const int before = lastStepBefore(traj, now - static_cast<double>(span) * ts, ts);
    after.push_back(Placement{-1.0, -1, before >= 0 ? before : traj->firstTime});
  }
  after.insert(after.end(), between.begin(), between.end());
  after.insert(after.end(), beyond.begin(), beyond.end());
  return after;
}

// The oldest step a search for placement p on a trajectory whose last
// step is `last` needs: the discrete window's before the detection, or the
// step before the opened one (the span's first step, for the steps the
// trajectory has) where that lies further back. The search's
// cost grows with the steps it walks back over; the trajectory keeps more
// (the placements' reach in time) only for placements that need them.
int searchedFrom(const Placement& p, int last) {
  const int window = p.at >= 0.0 ? last - Trajectory::twd + 2 : last - Trajectory::twd + 1;
  return p.at >= 0.0 ? std::min(p.after, window) : p.from >= 0 ? std::min(p.from, window) : window;
}

// traj without its States before step `first`, as its window would drop
// them.
void startAt(Trajectory* traj, int first) {
  while (traj->firstTime < first && traj->firstTime < traj->currentTime) {
    const int before = traj->firstTime;
    traj->reduceTrajectory();
    if (traj->firstTime == before) return;
  }
}

// A copy of h whose failure goes into a new step, or into the steps it has.
hybTrajectory* trialOf(const hybTrajectory* h, const Placement& p) {
  auto* trial = new hybTrajectory();
  trial->traj = new Trajectory(h->traj, h->traj->currentTime + 1);
  trial->rt = vk_copyRuntime(h->rt);
  if (p.at >= 0.0) {
    trial->traj->openStep(p.after, p.at);
    trial->rt->dts = trial->traj->currentTime;
  }
  startAt(trial->traj, searchedFrom(p, h->traj->currentTime));
  return trial;
}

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
  startAt(cut->traj, searchedFrom(p, source->traj->currentTime));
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

// The explanations of one misbehaving trajectory, searched once per place
// of the opened step (after a step, or none) and shared by the placements
// that open a step there: they differ only by the time of that step. Each
// distinct failure among them (its failed modes at its placed time) counts
// once against the diagnosis's bound, however many explanations place it
// there with other nominal moves beside or before it (a neighbour's that no
// measure sees may take any step its inputs allow), when the placement
// first asks for them; a search made ahead of that turn holds its trace
// until then. A search's explanations are released once no placement left
// to try shares them.
class Explanations {
 public:
  using Failure = std::tuple<size_t, std::vector<std::string>, double>;

  Explanations(const hybTrajectory* source, size_t index) : source_(source), index_(index) {}
  ~Explanations() {
    for (auto& entry : found_)
      for (hybTrajectory* e : entry.second.list) delete e;
  }
  Explanations(const Explanations&) = delete;
  Explanations& operator=(const Explanations&) = delete;

  const std::vector<hybTrajectory*>& of(const Placement& p) {
    Searched& s = searched(p);
    if (s.held >= 0) tirva_writeHeldTrace(static_cast<size_t>(s.held));
    s.held = -1;
    if (!s.counted)
      for (const Failure& f : s.failures) tirva_countFailure(std::get<0>(f), std::get<1>(f), std::get<2>(f));
    s.counted = true;
    return s.list;
  }

  // p's search made now, its trace held for the turn at which the
  // placement asks for it; its failures, not counted yet.
  const std::vector<Failure>& ahead(const Placement& p) {
    auto it = found_.find(key(p));
    if (it != found_.end()) return it->second.failures;
    const size_t held = tirva_holdTrace([&] { searched(p); });
    Searched& s = found_.at(key(p));
    s.held = static_cast<long>(held);
    return s.failures;
  }

  // The explanations of p's search made ahead, their trace still held and
  // their failures not counted.
  const std::vector<hybTrajectory*>& listOf(const Placement& p) const { return found_.at(key(p)).list; }

  // The explanations of p's search, released.
  void release(const Placement& p) {
    auto it = found_.find(key(p));
    if (it == found_.end()) return;
    for (hybTrajectory* e : it->second.list) delete e;
    found_.erase(it);
  }

 private:
  struct Searched {
    std::vector<hybTrajectory*> list;
    std::vector<Failure> failures;
    long held = -1;  // the number of its held trace, -1 once written
    bool counted = false;
  };

  static std::pair<int, int> key(const Placement& p) { return std::make_pair(p.after, p.from); }

  Searched& searched(const Placement& p) {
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

  const hybTrajectory* source_;
  size_t index_;
  std::map<std::pair<int, int>, Searched> found_;
};

// A copy of the explanation e with its opened step (after step
// p.after) at the placement's time.
hybTrajectory* placedCopy(const hybTrajectory* e, const Placement& p) {
  auto* copy = new hybTrajectory();
  copy->traj = new Trajectory(e->traj, e->traj->currentTime + 1);
  copy->rt = vk_copyRuntime(e->rt);
  if (p.at >= 0.0 && copy->traj->timeCorr != nullptr)
    for (auto& tc : *copy->traj->timeCorr)
      if (tc.first == p.after + 1) tc.second = p.at;
  return copy;
}

// One replayed explanation of a misbehaving trajectory.
struct Placed {
  hybTrajectory* h;
  size_t source;       // the misbehaving trajectory it explains
  size_t explanation;  // the replay it comes from, in the order replayed
  double placed;
  double departed;  // where its replay left the tracked history
  long misses;      // past `fewest` when its replay was cut short
  bool cut;
  // Whether it accounts for the misbehaviour: its predictions hold every
  // measure after its placed step, and the deviations that made the
  // detection had not already lasted the alarm threshold before it.
  bool accounts;
  // Whether it accounts for all of it: none of those deviations came
  // before its placed step.
  bool accountsAll;
  bool dropped;  // placed on a side that a split dropped
  // Its failure silences its component (an `unknown` mode): it predicts
  // nothing of what that component drives, and is kept only where no
  // failure with predictions explains the measures.
  bool lastResort;
};

// Drops a from the candidates: it is not kept.
void drop(Placed& a) {
  delete a.h;
  a.h = nullptr;
}

// Of two explanations of one trajectory that place the same failure at the
// same time, whether b is kept over a: the one with the fewest misses, then
// the one that leaves the tracked history latest, then the first replayed.
bool keptOver(const Placed& b, const Placed& a) {
  return b.misses != a.misses ? b.misses < a.misses
         : b.departed != a.departed ? b.departed > a.departed
                                    : b.explanation < a.explanation;
}

// One explanation per failure placed at one time, kept as the replays come
// in: of the explanation just replayed (its records from found[first] on)
// and the one found before that places the same failure of the same
// trajectory at the same time, the one kept over the other stays and the
// other goes at once. What the replays hold grows with the distinct
// failures, not with the nominal moves the search puts beside them.
void mergeSameFailure(std::vector<Placed>& found, size_t first) {
  if (first >= found.size() || found[first].h == nullptr) return;
  const Placed added = found[first];
  const std::vector<std::string> targets = failureTargets(added.h->traj);
  for (size_t k = 0; k < first; ++k) {
    const Placed& held = found[k];
    if (held.h == nullptr || held.source != added.source || held.placed != added.placed ||
        failureTargets(held.h->traj) != targets)
      continue;
    const size_t loser = keptOver(added, held) ? held.explanation : added.explanation;
    for (Placed& p : found)
      if (p.h != nullptr && p.source == added.source && p.explanation == loser) drop(p);
    return;
  }
}

// The fewest misses of the explanations found so far; -1 before any.
long fewestOf(const std::vector<Placed>& found) {
  long fewest = -1;
  for (const Placed& p : found)
    if (p.h != nullptr && !p.cut) fewest = fewest < 0 ? p.misses : std::min(fewest, p.misses);
  return fewest;
}

// Whether an explanation found explains every measure of its placement's
// reach with predictions: replayed whole, missing none, and not a last
// resort. Until one does, the diagnosis looks further.
bool satisfied(const std::vector<Placed>& found) {
  return std::any_of(found.begin(), found.end(),
                     [](const Placed& p) { return p.h != nullptr && !p.cut && p.misses == 0 && !p.lastResort; });
}

// Whether found holds a last resort of trajectory `source` that fails into
// the modes `targets` missing no measure: the same failure placed earlier
// cannot be kept over it, and is not replayed.
bool lastResortHeld(const std::vector<Placed>& found, size_t source, const std::vector<std::string>& targets) {
  return std::any_of(found.begin(), found.end(), [&](const Placed& p) {
    return p.h != nullptr && p.lastResort && !p.cut && p.misses == 0 && p.source == source &&
           failureTargets(p.h->traj) == targets;
  });
}

// Where the trajectory placed comes from: one that reached the detection
// (its record's histories end now), or a side dropped at `recordNow`,
// whose failure is looked for at its own steps only, and replayed with
// the inputs and measures of `data`, a record that reached the detection.
struct Source {
  s_runtime* data;
  double recordNow;
  bool ownSteps;
};

// What a trajectory's placements have tried so far: the explanations
// replayed, each at its time, and the own steps searched back to a step
// before a transition that a failure in an opened step followed, each once.
struct Walk {
  std::set<std::vector<std::pair<double, int> > > replayed;
  std::set<int> ownFrom;
};

// An explanation of placement n to try: its copy placed there (null when
// it was tried at that time already), the time of its placed step, and
// the step of its failure's component's other transition in the same
// time step (-1 when none).
struct Candidate {
  hybTrajectory* copy;
  double at;
  int moved;
};

Candidate candidateOf(const hybTrajectory* e, const hybTrajectory* h, double now, std::vector<Placement>& placements,
                      size_t n, Walk& walk) {
  const Placement p = placements[n];
  // The same explanation at the same time: replayed already.
  if (!walk.replayed.insert(placedFaults(e->traj, p)).second) return Candidate{nullptr, 0.0, -1};
  hybTrajectory* copy = placedCopy(e, p);
  const int step = tirva_placedStep(copy->traj);
  const double at = step >= 0 ? copy->traj->getTimeCorr(step) : now;
  // A failure after its own component's transition of the same time
  // (the opened step follows that transition's step) is no trajectory
  // of the model; the failure in that transition's place is, found by
  // the search on the trajectory's own steps back to the one before it,
  // tried next. The search keeps no step before the explanation's
  // first: a move into that one is read on h's steps.
  const int moved = tirva_secondMoveInTimeStep(copy->traj, h->traj);
  if (p.at >= 0.0 && moved > h->traj->firstTime && moved <= p.after && walk.ownFrom.insert(moved - 1).second)
    placements.insert(placements.begin() + static_cast<long>(n) + 1,
                      Placement{-1.0, -1, moved - 1, copy->traj->getTimeCorr(moved)});
  return Candidate{copy, at, moved};
}

// Where the failure of misbehaving trajectory h is tried, in order.
std::vector<Placement> placementsFor(const hybTrajectory* h, long threshold, double now, const Source& source) {
  if (source.ownSteps) return std::vector<Placement>{Placement{-1.0, -1}};
  return placementsOf(h, tirva_placementSpan(h->rt, threshold), now);
}

// The trace line that opens placement p.
void sayPlacement(const Placement& p) {
  if (p.at >= 0.0)
    std::cerr << "[placeFailures] --> failure placed at time " << p.at << "\n";
  else if (p.before >= 0.0)
    std::cerr << "[placeFailures] --> failure placed at the trajectory's steps, back to before its component's "
                 "transition at time "
              << p.before << "\n";
  else
    std::cerr << "[placeFailures] --> failure placed at the trajectory's steps\n";
}

// The run's misses count from the earliest time a placement reaches, for
// every placement alike: a deviation of the run before a placement counts
// against it, as the replay of an earlier one counts it against that one.
double earliestReach(const hybTrajectory* h, const std::vector<Placement>& placements, double now) {
  double from = now;
  for (const Placement& p : placements) from = std::min(from, p.at >= 0.0 ? p.at : firstKeptTime(h->traj, now));
  return from;
}

// Whether the placements of tracked trajectory h, tried as placeOne tries
// them, make failures that pass the diagnosis's bound before one explains
// the measures without a miss. Each search is made as placeOne would make
// it, its trace held for its turn, its failures added to `failures`, and
// the placement into `walked`; of a replay only whether it misses nothing
// is asked (it stops at its first miss), and what it writes is dropped. An
// explanation that the run misses measures before misses some: it is not
// replayed.
bool placementsPassBound(const hybTrajectory* h, long faultMode, long threshold, double now,
                         Explanations& explanations, std::vector<Placement> placements,
                         std::vector<Explanations::Failure>& failures, std::vector<Placement>& walked) {
  const double from = earliestReach(h, placements, now);
  Walk walk;
  for (size_t n = 0; n < placements.size(); ++n) {
    const Placement p = placements[n];
    walked.push_back(p);
    const std::vector<Explanations::Failure>& made = explanations.ahead(p);
    failures.insert(failures.end(), made.begin(), made.end());
    if (tirva_failuresPassBound(failures)) return true;
    bool explained = false;
    for (const hybTrajectory* e : explanations.listOf(p)) {
      Candidate c = candidateOf(e, h, now, placements, n, walk);
      if (c.copy == nullptr) continue;
      if (explained || (c.moved >= 0 && c.moved == c.copy->traj->firstTime) ||
          tirva_runMisses(h->rt, from, c.at, now) > 0) {
        delete c.copy;
        continue;
      }
      tirva_dropHeldTrace(tirva_holdTrace([&] {
        ReplayResult r = tirva_replay(c.copy, now, faultMode, threshold, 0, h->rt, now);
        explained = r.replayed != nullptr && !r.cut && r.missed == 0 && tirva_silencedMeasures(h->rt, r.replayed) == 0;
        if (r.replayed != nullptr)
          for (auto& entry : *r.replayed) delete entry.second;
        delete r.replayed;
      }));
    }
    if (explained) return false;
  }
  return false;
}

// Tries the placements of misbehaving trajectory i in order up to the
// first whose explanations miss no measure, and adds what they give.
void placeOne(hybTrajectory* h, size_t i, long faultMode, long threshold, double now, const Source& source,
              Explanations& explanations, std::vector<Placement> placements, std::vector<Placed>& found,
              size_t& replays) {
  const double recordNow = source.recordNow;
  const double from = earliestReach(h, placements, now);
  const double misbehaving = misbehaviourStart(h->rt, from, recordNow);
  // The failure the measures show may lie before every placement: the
  // deviations go on before the earliest, or a failure against a command
  // given before the earliest step a failure can take, in place of the
  // transition that left its component in the mode it still holds, may be
  // it.
  const double ts = stepOf(h->rt);
  if (!source.ownSteps) {
    double beyond = -1.0;
    // A run's first step is no limit of the steps kept: nothing is placed
    // before it.
    if (misbehaving <= from && from >= 2.0 * ts - 1e-9 * ts &&
        tirva_runMisses(h->rt, from - ts, from - ts, recordNow) > 0)
      beyond = from;
    const double replaceable = firstReplaceableTime(h->traj, now);
    if (tirva_failureCommandedBefore(h->traj, replaceable)) beyond = std::max(beyond, replaceable);
    if (beyond >= 0.0) beyondFrom = beyondFrom < 0.0 ? beyond : std::min(beyondFrom, beyond);
  }
  Walk walk;
  for (size_t n = 0; n < placements.size(); ++n) {
    const Placement p = placements[n];
    sayPlacement(p);
    bool explained = false;
    for (const hybTrajectory* e : explanations.of(p)) {
      Candidate c = candidateOf(e, h, now, placements, n, walk);
      if (c.copy == nullptr) continue;
      hybTrajectory* copy = c.copy;
      const double at = c.at;
      if (c.moved >= 0 && c.moved == copy->traj->firstTime) {
        // The replay, which sees the explanation's steps only, would not
        // tell it.
        std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(copy->traj, at)
                  << ": its failure's component takes another transition in the same time step\n";
        delete copy;
        continue;
      }
      if (lastResortHeld(found, i, failureTargets(copy->traj))) {
        delete copy;
        continue;
      }
      const long before = tirva_runMisses(h->rt, from, at, recordNow);
      // An explanation that misses more than one found cannot be kept:
      // its replay stops once it does.
      const long fewest = fewestOf(found);
      if (fewest >= 0 && before > fewest) {
        std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(copy->traj, at)
                  << ": the run misses " << before << " measures before it\n";
        delete copy;
        continue;
      }
      ReplayResult r = tirva_replay(copy, now, faultMode, threshold, fewest >= 0 ? fewest - before : -1, source.data,
                                    recordNow);
      if (r.replayed == nullptr) continue;
      // A failure that leaves measures without the predictions the run had
      // for them (an `unknown` mode) is the last resort.
      const bool lastResort = tirva_silencedMeasures(h->rt, r.replayed) > 0;
      const size_t index = replays++;
      const size_t first = found.size();
      // The failure acts on the steps after its own: the deviations of the
      // run up to it are not its to hold, unless the misbehaviour was whole
      // before it. A deviation followed by agreeing steps is not part of
      // the misbehaviour.
      const long deviatingBefore = vk_stepOfTime(at, stepOf(h->rt)) - vk_stepOfTime(misbehaving, stepOf(h->rt));
      const bool accounts = r.missedAfter == 0 && deviatingBefore < std::max(threshold, 1L);
      const bool accountsAll = accounts && deviatingBefore <= 0;
      for (auto& entry : *r.replayed)
        found.push_back(Placed{entry.second, i, index, r.placed, r.departed, before + r.missed, r.cut, accounts,
                               accountsAll, source.ownSteps, lastResort});
      delete r.replayed;
      mergeSameFailure(found, first);
      // A last resort that misses nothing does not end the walk: a failure
      // with predictions may explain the measures further back.
      if (!r.cut && before + r.missed == 0 && !lastResort) explained = true;
    }
    if (std::none_of(placements.begin() + static_cast<long>(n) + 1, placements.end(),
                     [&](const Placement& q) { return q.after == p.after && q.from == p.from; }))
      explanations.release(p);
    if (explained) break;
  }
}

// Whether an explanation found with the fewest misses accounts for the
// misbehaviour: those are the ones kept.
bool accounted(const std::vector<Placed>& found) {
  const long fewest = fewestOf(found);
  return std::any_of(found.begin(), found.end(), [&](const Placed& p) {
    return p.h != nullptr && !p.cut && p.accounts && !p.lastResort && p.misses == fewest;
  });
}

// When no explanation of the trajectories that reached the detection
// accounts for the misbehaviour: each side that a split dropped as it
// misbehaved, the latest dropped first, its failure placed at its own
// steps. A failure that needs the other side of a band than the one the
// tracked trajectories kept (a switch missed below a limit they stayed
// above) lies on one of them; an earlier side may hold deviations of the
// run that a later one misses, so every side kept is tried up to the
// first that misses none. Each side is isolated as the detection's
// trajectories were; all are released here.
void placeOnDroppedSides(size_t index, long faultMode, long threshold, double now, s_runtime* data,
                         std::vector<Placed>& found, size_t& replays) {
  std::vector<DroppedSide> sides = tirva_takeDroppedSides();
  bool needed = data != nullptr && !accounted(found);
  for (DroppedSide& d : sides) {
    needed = needed && !satisfied(found);
    if (needed && d.h->traj != nullptr && d.h->rt != nullptr) {
      std::cerr << "[placeFailures] --> failure placed on a side dropped at time " << d.time << "\n";
      vk_detectAndIsolate(d.h->rt, faultMode, threshold);
      // Each side's search is bounded on its own: the explanations of the
      // searches before were released once replayed.
      tirva_countExplanationsAfresh();
      if (!vk_isolationOverBound() && d.h->rt->bridgeConflicts != nullptr && !d.h->rt->bridgeConflicts->empty()) {
        const Source source{data, d.time, true};
        Explanations explanations(d.h, index);
        placeOne(d.h, index++, faultMode, threshold, now, source, explanations,
                 placementsFor(d.h, threshold, now, source), found, replays);
      }
    }
    delete d.h;
  }
}

}  // namespace

namespace {

// One round of placements: every misbehaving trajectory's failure tried at
// its placements with the diagnosis searches its record's suspects give,
// the explanations replayed into found; then, where nothing found accounts
// for the misbehaviour, the sides that splits dropped (the first round
// takes them). With `untilSatisfied` (a round that looks further after
// others found nothing satisfying), the trajectories are tried in turn only
// until an explanation explains every measure: their searches are the
// dearest of the diagnosis.
void placeRound(std::vector<hybTrajectory*>& misbehaving, long faultMode, long threshold, double now,
                std::vector<Placed>& found, size_t& replays, bool untilSatisfied = false) {
  s_runtime* data = nullptr;
  if (untilSatisfied) {
    for (size_t i = 0; i < misbehaving.size() && !satisfied(found); ++i) {
      hybTrajectory* h = misbehaving[i];
      if (h == nullptr || h->traj == nullptr || h->rt == nullptr) continue;
      Explanations explanations(h, i);
      placeOne(h, i, faultMode, threshold, now, Source{h->rt, now, false}, explanations,
               placementsFor(h, threshold, now, Source{h->rt, now, false}), found, replays);
    }
    return;
  }
  // Each trajectory's first placement is searched whatever the replays
  // find: those searches are made first, their traces held for their turn.
  // When the distinct failures they make pass the diagnosis's bound, the
  // run ends there, as it would once their turns came, without replaying
  // the explanations before them. When they make more than half of it, the
  // placements are walked as they will be tried, each replay asked only
  // whether it misses nothing, up to the bound or to the end.
  std::vector<std::unique_ptr<Explanations> > explanations(misbehaving.size());
  std::vector<std::vector<Placement> > placements(misbehaving.size()), walked(misbehaving.size());
  std::vector<Explanations::Failure> failures;
  size_t passed = misbehaving.size();
  for (size_t i = 0; i < misbehaving.size() && passed == misbehaving.size(); ++i) {
    hybTrajectory* h = misbehaving[i];
    if (h == nullptr || h->traj == nullptr || h->rt == nullptr) continue;
    explanations[i].reset(new Explanations(h, i));
    placements[i] = placementsFor(h, threshold, now, Source{h->rt, now, false});
    if (placements[i].empty()) continue;
    walked[i].push_back(placements[i].front());
    const std::vector<Explanations::Failure>& made = explanations[i]->ahead(placements[i].front());
    failures.insert(failures.end(), made.begin(), made.end());
    if (tirva_failuresPassBound(failures)) passed = i;
  }
  if (passed == misbehaving.size() && tirva_failuresPassBound(failures, 2)) {
    failures.clear();
    for (size_t i = 0; i < misbehaving.size() && passed == misbehaving.size(); ++i) {
      if (explanations[i] == nullptr || placements[i].empty()) continue;
      walked[i].clear();
      if (placementsPassBound(misbehaving[i], faultMode, threshold, now, *explanations[i], placements[i], failures,
                              walked[i]))
        passed = i;
    }
  }
  // Past the bound: the searches' traces at their turns, and the failures
  // counted as they come, up to the one past it, which ends the run.
  for (size_t j = 0; j < misbehaving.size() && passed < misbehaving.size() && j <= passed; ++j)
    for (const Placement& p : walked[j]) {
      sayPlacement(p);
      explanations[j]->of(p);
    }
  for (size_t i = 0; i < misbehaving.size(); ++i) {
    hybTrajectory* h = misbehaving[i];
    if (explanations[i] == nullptr) continue;
    placeOne(h, i, faultMode, threshold, now, Source{h->rt, now, false}, *explanations[i], placements[i], found,
             replays);
    explanations[i].reset();
    data = h->rt;
  }
  placeOnDroppedSides(misbehaving.size(), faultMode, threshold, now, data, found, replays);
}

// Of the explanations found, those kept go into results; the others are
// released.
void keepExplanations(std::vector<Placed>& found, HybTrajectorySet* results) {
  // Explanations whose replay stopped at their bound miss more than
  // another: they are not kept.
  for (Placed& p : found)
    if (p.h != nullptr && p.cut) {
      std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(p.h->traj, p.placed)
                << ": its predictions miss more than " << fewestOf(found) << " measures\n";
      drop(p);
    }

  // One placement per explanation of a trajectory: the first tried of
  // those with the fewest misses. Records split off one replay stay
  // together.
  for (Placed& a : found) {
    if (a.h == nullptr) continue;
    for (const Placed& b : found) {
      if (&b == &a || b.h == nullptr || b.source != a.source || b.explanation == a.explanation) continue;
      if (faultIds(b.h->traj) != faultIds(a.h->traj)) continue;
      if (b.misses < a.misses || (b.misses == a.misses && b.explanation < a.explanation)) {
        drop(a);
        break;
      }
    }
  }

  // One explanation per failure placed at one time: the search may reach
  // the same failed mode through other nominal transitions before it. The
  // one with the fewest misses is kept, then the one that leaves the
  // tracked history latest, then the first found.
  for (Placed& a : found) {
    if (a.h == nullptr) continue;
    const std::vector<std::string> targets = failureTargets(a.h->traj);
    for (const Placed& b : found) {
      if (&b == &a || b.h == nullptr || b.source != a.source || b.explanation == a.explanation) continue;
      if (b.placed != a.placed || failureTargets(b.h->traj) != targets) continue;
      if (keptOver(b, a)) {
        drop(a);
        break;
      }
    }
  }

  // Of the failures placed on dropped sides that account for the
  // misbehaviour with as many misses, the measures tell none from the
  // others: the latest placed is kept, as a search back from the
  // detection keeps the first placement that explains them.
  for (Placed& a : found) {
    if (a.h == nullptr || !a.dropped || !a.accounts) continue;
    const std::vector<std::string> targets = failureTargets(a.h->traj);
    for (const Placed& b : found)
      if (b.h != nullptr && b.dropped && b.accounts && b.misses == a.misses && b.placed > a.placed &&
          failureTargets(b.h->traj) == targets) {
        std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(a.h->traj, a.placed)
                  << ": the measures do not tell it from the one at time " << b.placed << "\n";
        drop(a);
        break;
      }
  }

  // A failure that silences its component is the last resort: where one
  // with predictions misses no more, the silent one goes.
  const long least = fewestOf(found);
  const bool predicted = std::any_of(found.begin(), found.end(), [&](const Placed& p) {
    return p.h != nullptr && !p.lastResort && p.misses == least;
  });
  for (Placed& p : found)
    if (p.h != nullptr && p.lastResort && predicted) {
      std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(p.h->traj, p.placed)
                << ": its failure silences its component, and a failure with predictions explains as much\n";
      drop(p);
    }

  const long fewest = fewestOf(found);
  bool accounted = false, accountedAll = false;
  for (Placed& p : found) {
    if (p.h == nullptr) continue;
    if (p.misses != fewest) {
      std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(p.h->traj, p.placed)
                << ": its predictions miss " << p.misses << " measures\n";
      drop(p);
      continue;
    }
    std::cerr << "[placeFailures] --> explanation kept: " << explanationName(p.h->traj, p.placed)
              << ", missed measures " << p.misses << "\n";
    results->insert(std::make_pair(p.h->traj->rank, p.h));
    accounted = accounted || p.accounts;
    accountedAll = accountedAll || p.accountsAll;
  }
  if (fewest > 0 && !accountedAll && beyondFrom >= 0.0) sayBeyondWindow();
  if (fewest > 0 && !accounted) {
    // No explanation kept accounts for the misbehaviour: none within reach
    // explains it, and the run ends saying so.
    std::cerr << "[placeFailures] --> no placement tried explains every measure: the explanations kept miss "
              << fewest << " measures\n";
    unexplained = true;
  } else if (fewest > 0) {
    // What the one that accounts for the misbehaviour misses lies up to
    // its failure's step: deviations of the run that do not make the
    // misbehaviour without it.
    std::cerr << "[placeFailures] --> an explanation kept holds every measure after its failure; the explanations "
                 "kept miss "
              << fewest << " measures of the run up to it\n";
  }
}

}  // namespace

void placeFailures(std::vector<hybTrajectory*>& misbehaving, long faultMode, long threshold, double now,
                   HybTrajectorySet* results) {
  std::vector<Placed> found;
  size_t replays = 0;
  beyondFrom = -1.0;
  placeRound(misbehaving, faultMode, threshold, now, found, replays);
  // No explanation with predictions holds every measure: a failure that
  // turns on an influence its mode had off may, among the inactive
  // influences on the measures' paths that a mode can switch on.
  if (!satisfied(found) && tirva_suspectInactive(misbehaving, faultMode))
    placeRound(misbehaving, faultMode, threshold, now, found, replays);
  // Nor does any single failure: failures of several components at one
  // step may. The candidates of the isolations that suspect several
  // conditions, each of which alone led to an explanation, are searched as
  // one observation, the fewest conditions first.
  for (size_t conditions : tirva_jointSizes(misbehaving)) {
    if (satisfied(found)) break;
    if (!tirva_jointSuspects(misbehaving, conditions)) continue;
    std::cerr << "[placeFailures] --> no single failure explains every measure: failures of the " << conditions
              << " conditions that isolation suspects together are searched\n";
    tirva_searchRanks(static_cast<int>(conditions), static_cast<int>(conditions));
    placeRound(misbehaving, faultMode, threshold, now, found, replays, true);
  }
  tirva_searchRanks(1, 0);
  keepExplanations(found, results);
}

// The explanations a diagnosis found and those it keeps. As the replays
// come in, one explanation per failure placed at one time is held (the one
// missing fewest, then the one that leaves the tracked history latest);
// once every place is tried, one placement per explanation, the
// explanations missing fewest measures, a failure with predictions over
// one that silences its component, and the latest of failures into the
// same modes that the measures cannot tell apart. The lines that name
// what is kept and dropped, and whether the diagnosis explains its
// misbehaviour, are written here.
#include <algorithm>
#include <iostream>
#include <sstream>

#include "Atom.h"
#include "Scheduler.h"
#include "State.h"
#include "StateFormula.h"
#include "Trajectory.h"
#include "Transition.h"
#include "hybTrajectory.h"
#include "placement.h"
#include "tirva_globals.h"

namespace placement {

namespace {

// The fault transitions of an explanation by id, whatever their steps.
std::vector<int> faultIds(const Trajectory* traj) {
  std::vector<int> ids;
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans)
      if (entry.second != nullptr) ids.push_back(entry.second->trans_id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// No explanation holds every measure of the kept steps: the failure may
// lie before the first of them, or be more than one. The run says so once,
// and the diagnosis is unexplained.
void sayBeyondWindow(PlacementOutcome& outcome) {
  outcome.unexplained = true;
  if (outcome.said) return;
  std::cerr << "[placeFailures] --> no explanation holds every measure of the kept steps: the failure may lie "
               "before time "
            << outcome.beyondFrom
            << ", the first step kept, or be more than one failure (a larger discrete_window keeps more steps)\n";
  outcome.said = true;
}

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

// The last State of traj before its steps of time `now`; null when it
// keeps none.
State* stateBefore(const Trajectory* traj, double now) {
  for (int k = traj->currentTime; k >= traj->firstTime; --k) {
    const double t = traj->getTimeCorr(k);
    if (t != NO_TIME && t < now - 1e-9 * std::max(1.0, now))
      if (State* s = traj->getState(k)) return s;
  }
  return nullptr;
}

// Whether two explanations that miss the same measures differ only by the
// moves of the detection's own time step: their States before it are the
// same, their last ones are not (a commanded move and the stay that the
// model allows both). The measures up to the detection cannot tell them
// apart, and both stay tracked, as the tracking keeps both sides of any
// undecided step.
bool movesAtDetectionDiffer(const Placed& a, const Placed& b) {
  if (a.misses != b.misses || a.cut || b.cut) return false;
  const Trajectory* ta = a.h->traj;
  const Trajectory* tb = b.h->traj;
  State* lastA = ta->getLastState();
  State* lastB = tb->getLastState();
  if (lastA == nullptr || lastB == nullptr || sMM->compareTrajsStates(lastA, lastB)) return false;
  const double now = ta->getTimeCorr(ta->currentTime);
  if (now == NO_TIME || tb->getTimeCorr(tb->currentTime) != now) return false;
  State* beforeA = stateBefore(ta, now);
  State* beforeB = stateBefore(tb, now);
  return beforeA != nullptr && beforeB != nullptr && sMM->compareTrajsStates(beforeA, beforeB);
}

// Where the explanations kept are failures that silence their component
// (into `unknown`), no failure with predictions explained the measures:
// the run says so, naming them, so that a last resort is not read as the
// diagnosis of a failure seen in the measures.
void sayLastResorts(const std::vector<const Placed*>& kept) {
  std::ostringstream named;
  const char* sep = "";
  for (const Placed* p : kept) {
    if (!p->lastResort) continue;
    named << sep;
    const char* also = "";
    for (const std::string& target : failureTargets(p->h->traj)) {
      named << also << target;
      also = " and ";
    }
    named << " at time " << p->placed;
    sep = ", ";
  }
  if (*sep == '\0') return;
  std::cerr << "[placeFailures] --> no failure with predictions explains the measures: " << named.str()
            << " kept as the last resort\n";
}

}  // namespace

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
        failureTargets(held.h->traj) != targets || movesAtDetectionDiffer(held, added))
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

// Whether an explanation found with the fewest misses accounts for the
// misbehaviour: those are the ones kept.
bool accounted(const std::vector<Placed>& found) {
  const long fewest = fewestOf(found);
  return std::any_of(found.begin(), found.end(), [&](const Placed& p) {
    return p.h != nullptr && !p.cut && p.accounts && !p.lastResort && p.misses == fewest;
  });
}

// Of the explanations found, those kept go into results; the others are
// released.
void keepExplanations(std::vector<Placed>& found, HybTrajectorySet* results, PlacementOutcome& outcome) {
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
      if (b.placed != a.placed || failureTargets(b.h->traj) != targets || movesAtDetectionDiffer(a, b)) continue;
      if (keptOver(b, a)) {
        drop(a);
        break;
      }
    }
  }

  // Of the failures into the same modes that account for the
  // misbehaviour with as many misses, the measures tell none from the
  // others: the latest placed is kept, as a search back from the
  // detection keeps the first placement that explains them. So for those
  // that leave the tracked history at their failure's own step: a failure
  // that shows only under some inputs leaves agreeing rows after it, and
  // one search over a trajectory's steps finds it at each of them. One
  // that leaves it earlier, by nominal moves the run did not take (a stay
  // the model allows against a command), is weighed by its misses alone.
  const auto onHistory = [](const Placed& p) { return p.departed == p.placed; };
  for (Placed& a : found) {
    if (a.h == nullptr || !a.accounts || !onHistory(a)) continue;
    const std::vector<std::string> targets = failureTargets(a.h->traj);
    for (const Placed& b : found)
      if (b.h != nullptr && onHistory(b) && b.accounts &&
          b.misses == a.misses && b.placed > a.placed && failureTargets(b.h->traj) == targets) {
        std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(a.h->traj, a.placed)
                  << ": the measures do not tell it from the one at time " << b.placed << "\n";
        drop(a);
        break;
      }
  }

  // An explanation without a failure that misses measures explains
  // nothing of the misbehaviour: "no fault" is no answer.
  for (Placed& p : found)
    if (p.h != nullptr && p.misses > 0 && failureTargets(p.h->traj).empty()) {
      std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(p.h->traj, p.placed)
                << ": without a failure it explains nothing of the misbehaviour\n";
      drop(p);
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
  for (Placed& p : found)
    if (p.h != nullptr && p.misses != fewest) {
      std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(p.h->traj, p.placed)
                << ": its predictions miss " << p.misses << " measures\n";
      drop(p);
    }
  // Of those that explain as much, the ones of the lowest rank: fewer
  // failures are more probable than more.
  double lowest = -1.0;
  for (const Placed& p : found)
    if (p.h != nullptr && (lowest < 0.0 || p.h->traj->rank < lowest)) lowest = p.h->traj->rank;
  for (Placed& p : found)
    if (p.h != nullptr && p.h->traj->rank > lowest) {
      std::cerr << "[placeFailures] --> explanation dropped: " << explanationName(p.h->traj, p.placed)
                << ": an explanation of rank " << lowest << " explains as much\n";
      drop(p);
    }
  // Every explanation left is kept, the most probable first: the tracking
  // follows them all, and the rows written are the first one's.
  std::vector<const Placed*> kept;
  for (const Placed& p : found)
    if (p.h != nullptr) kept.push_back(&p);
  std::stable_sort(kept.begin(), kept.end(), [](const Placed* a, const Placed* b) { return a->proba > b->proba; });
  // The tracking orders its trajectories by their records' numbers, the
  // oldest first: the kept records take their numbers in this order, so
  // that the most probable stays first and writes the rows.
  std::vector<long> numbers;
  for (const Placed* p : kept)
    if (p->h->rt != nullptr) numbers.push_back(p->h->rt->num);
  std::sort(numbers.begin(), numbers.end());
  size_t next = 0;
  for (const Placed* p : kept)
    if (p->h->rt != nullptr) p->h->rt->num = numbers[next++];
  bool accounted = false, accountedAll = false;
  for (const Placed* p : kept) {
    std::cerr << "[placeFailures] --> explanation kept: " << explanationName(p->h->traj, p->placed)
              << ", missed measures " << p->misses << "\n";
    results->insert(std::make_pair(p->h->traj->rank, p->h));
    accounted = accounted || p->accounts;
    accountedAll = accountedAll || p->accountsAll;
  }
  sayLastResorts(kept);
  if (fewest > 0 && !accountedAll && outcome.beyondFrom >= 0.0) sayBeyondWindow(outcome);
  if (fewest > 0 && !accounted) {
    // No explanation kept accounts for the misbehaviour: none within reach
    // explains it, and the run ends saying so.
    std::cerr << "[placeFailures] --> no placement tried explains every measure: the explanations kept miss "
              << fewest << " measures\n";
    outcome.unexplained = true;
  } else if (fewest > 0) {
    // What the one that accounts for the misbehaviour misses lies up to
    // its failure's step: deviations of the run that do not make the
    // misbehaviour without it.
    std::cerr << "[placeFailures] --> an explanation kept holds every measure after its failure; the explanations "
                 "kept miss "
              << fewest << " measures of the run up to it\n";
  }
}


}  // namespace placement

void tirva_sayBeyondWindow(PlacementOutcome& outcome) { placement::sayBeyondWindow(outcome); }

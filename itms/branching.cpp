// Proposition entry and the depth-first search over branches. Propositions
// are asserted on the caller's State, which is the first branch; a violated
// clause is resolved by flipping one eligible element per branch, each
// branch on its own State copy, lowest entropy first; the others wait on a
// stack. A branch ends as a solution (no pending conflict, no unit clause
// among its retracted elements' clauses) or is discarded. The caller's State
// is never deleted by the search, and a refused call leaves it untouched.
#include <cmath>
#include <ctime>
#include <iostream>
#include <limits>
#include <utility>

#include "Atom.h"
#include "Clause.h"
#include "CommandVar.h"
#include "State.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "itms.h"
#include "trace_line.h"

namespace {

// The State the running search started from. It is the caller's: a
// discarded branch over it loses its record, never the State.
State* searchRoot = nullptr;

// Deleting the record frees its containers but leaves the State, so a State copied for a branch
// must go through clear() first or it would leak.
void discard(ItmsRes* res) {
  if (res->state != searchRoot) res->clear();
  delete res;
}

// 1 + the trajectory's rank - the "Fail" transitions into s + s's faults.
double rankValue(State* s, Trajectory* traj) {
  // With faults 2, trajectory rank 5 and state rank 1 the value is 1 + 2 + 5 - 1 = 7. The leading
  // 1 stands for the failure about to be assumed, so callers compare the result directly with
  // maxRank. Without a trajectory only 1 + faults remains.
  double value = 1.0 + s->faults;
  if (traj != nullptr) value += traj->rank - traj->getStateRank(s);
  return value;
}

// The type test must come before the cast: static_cast checks nothing at run time, and only a
// "Command" variable may be read as a CommandVar.
bool isExogenous(TrajEl* el) {
  StateVar* v = el->getStateVar();
  return v != nullptr && v->getType() == "Command" && static_cast<CommandVar*>(v)->exo;
}

// A null map counts as empty.
bool has(cstr_hash_map<TrajEl*>* m, const char* id) {
  return m != nullptr && m->find(id) != m->end();
}

}  // namespace

// Grows by one each time the rank bound rules out a proposition, a candidate or an atom of an
// implicant. Nothing here resets it, so it accumulates over calls.
long itms::boundExclusions = 0;

// Runs in three stages: test and label each proposition, prepare the State, then hand the record
// to unitPropagate, which appends the solutions to results. A null results is replaced by a new
// vector that the caller receives. A refusal returns results with nothing added, so the caller
// can't tell it from a search without solutions by the vector alone.
std::vector<ItmsRes*>* itms::addPropositions(SignedElts* props, cstr_hash_map<TrajEl*>*, State* s,
                                             std::vector<ItmsRes*>* results, bool& nominalMode,
                                             double& maxRank, double&, Trajectory* traj, int& step,
                                             bool& lockMode) {
  auto* ids = new std::vector<const char*>();
  std::clock_t start = std::clock();
  // Set only on request, but each return path puts it back to false, whatever it was before the
  // call.
  if (lockMode) itmsMode = true;
  if (results == nullptr) results = new std::vector<ItmsRes*>();
  if (s == nullptr || s->elts == nullptr) {
    std::cout << "[addClause] --> no state to assert on !\n";
    delete ids;
    itmsMode = false;
    return results;
  }

  // This constructor keeps the pointer s without copying, so the labels below are written straight
  // into the caller's State.
  auto* res = new ItmsRes(s);
  // Labels before assertion, restored when a later proposition is refused.
  std::vector<std::pair<TrajEl*, std::string> > before;
  if (props != nullptr)
    for (const auto& prop : *props) {
      TrajEl* el = prop.second;
      if (el == nullptr || el->atom == nullptr) {
        std::cout << "[addClause] --> proposition without element ignored\n";
        continue;
      }
      ids->push_back(el->getId());
      // A mode that a Fail transition enters is a failure when it is assumed;
      // entered by the nominal transition being fired, it is none.
      bool enteredNominally = el->prevTrans != nullptr && el->prevTrans->type != "Fail";
      // The bound concerns only a failure that would be newly assumed, from "false" to true.
      // Retracting a fault, or asserting one that already holds, passes.
      bool overRank = prop.first && el->label == "false" && el->atom->fault && !enteredNominally &&
                      rankValue(s, traj) > maxRank;
      if (overRank) ++boundExclusions;
      if (overRank || isExogenous(el)) {
        // Undone backwards because an element may occur twice: if it went from "false" to "true"
        // and was then asserted again, the stored labels are "false", "true", and the oldest must
        // be written last. Deleting res leaves the State alone.
        for (auto it = before.rbegin(); it != before.rend(); ++it) it->first->label = it->second;
        delete res;
        delete ids;
        itmsMode = false;
        return results;
      }
      before.push_back(std::make_pair(el, el->label));
      el->label = prop.first ? "true" : "false";
      (*res->already_changed)[el->getId()] = el;
    }

  // After the refusal tests, so that a refused call changes nothing.
  if (!nominalMode || s->observed) initPb(s);

  // Ownership of res passes to the search, which either puts it in results or discards it; it must
  // not be used after this call.
  unitPropagate(res, results, nominalMode, maxRank, traj, step);
  std::cout << "[addClause] --> res' size : " << results->size() << "\n";
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  addItmsBmkEntry(seconds, results->size(), ids);
  delete ids;
  itmsMode = false;
  return results;
}

// Takes one record at a time from the agenda and alternates unit propagation with conflict
// resolution until neither finds work. Resolving a conflict replaces the record by its first
// branch and stacks the others. The loop ends when no record waits.
void itms::unitPropagate(ItmsRes* res, std::vector<ItmsRes*>* results, bool& nominalMode,
                         double& maxRank, Trajectory* traj, int& step) {
  // Saved and put back at the end, so that a search started inside another one doesn't change
  // which State the outer one spares.
  State* outerRoot = searchRoot;
  searchRoot = res->state;
  if (res->already_changed == nullptr) res->already_changed = new cstr_hash_map<TrajEl*>();

  auto* agenda = new std::stack<ItmsRes*>();
  bool resume = false;
  for (const auto& entry : *res->already_changed)
    resupportDependence(entry.second, res->focusChanged, res->state, traj, step);
  checkForFocusedInternalConflicts(res->already_changed, res->pendingConflicts, res->state, traj,
                                   step);
  checkForFocusedConflicts(res->already_changed, res->pendingConflicts, res->state, traj, step);
  agenda->push(res);

  while (!agenda->empty()) {
    if (resume) {
      // A waiting branch was stacked with only the conflicts its parent still had pending. Those
      // caused by its own flip are looked for here, just before it is taken up.
      ItmsRes* top = agenda->top();
      checkForFocusedInternalConflicts(top->focusChanged, top->pendingConflicts, top->state, traj,
                                       step);
      checkForFocusedConflicts(top->focusChanged, top->pendingConflicts, top->state, traj, step);
      resume = false;
    }
    ItmsRes* cur = agenda->top();
    agenda->pop();

    bool discarded = false;
    for (;;) {
      bool pending = !cur->pendingConflicts->empty();
      // Unit clauses are served before conflicts, one per round, and the conflict checks at the
      // end of the round see the label each one sets.
      Clause* unit = getFirstUnitClause(cur->rescanElts, cur->state, traj, step);
      if (unit == nullptr && !pending) break;
      if (unit != nullptr) {
        // The propagated label is a change like any other: its clauses are
        // searched for conflicts with the branch's focus.
        TrajEl* e = getUnknown(unit, cur->state, traj, step);
        // The unknown element is fetched before this call, because propagation gives it a label
        // and it could no longer be found as unknown.
        propagateClause(unit, cur->state, traj, step);
        if (e != nullptr && !has(cur->focusChanged, e->getId()))
          cur->focusChanged->insert(std::make_pair(e->getId(), e));
      }
      while (!cur->pendingConflicts->empty()) {
        Clause* c = cur->pendingConflicts->front();
        cur->pendingConflicts->pop();
        // A queued clause may have been satisfied by a flip made since it was queued; it then
        // needs no branching.
        if (testClause(c, cur->state, traj, step)) continue;
        // The old record no longer exists after this call. The new one carries a copy of the
        // remaining queue, so the loop goes on with that queue.
        cur = propagateThroughConflict(c, cur, agenda, nominalMode, maxRank, traj, step);
        // Null ends this record only: sibling branches may have been stacked by the same call and
        // are taken up next.
        if (cur == nullptr) {
          std::cout << "a sol has been discarded...\n";
          if (!agenda->empty()) resume = true;
          discarded = true;
          break;
        }
      }
      if (discarded) break;
      checkForFocusedInternalConflicts(cur->focusChanged, cur->pendingConflicts, cur->state, traj,
                                       step);
      checkForFocusedConflicts(cur->focusChanged, cur->pendingConflicts, cur->state, traj, step);
    }
    if (discarded) continue;

    sortPostProbs(cur->state);
    // From here the record and its State belong to whoever holds results.
    results->push_back(cur);
    if (cur->state->observed) computeObsCondRough(cur->state);
    TraceLine(std::cout) << "sol added !\nagenda's size : " << agenda->size()
                         << "\nalready_changed's size end : " << cur->already_changed->size() << "\n";
    resume = true;
  }
  delete agenda;
  searchRoot = outerRoot;
}

// Collects the literals of c that may be flipped, ordered by entropy, then builds a branch for
// each way of flipping them. Consumes res in every case. Returns the first branch, or null when
// there is no candidate or the first attempt was rejected.
ItmsRes* itms::propagateThroughConflict(Clause* c, ItmsRes* res, std::stack<ItmsRes*>* agenda,
                                        bool& nominalMode, double& maxRank, Trajectory* traj,
                                        int& step) {
  State* s = res->state;
  TraceLine(std::cout) << "[propagateThroughConflict] --> beginning\ncurr_conf :\n";
  c->showClause(false);
  TraceLine(std::cout) << "entering constraints size : " << res->pendingConflicts->size() << "\n";

  // Ascending entropy; equal keys keep the clause's literal order.
  std::multimap<double, TrajEl*> candidates;
  for (const auto& lit : *c->literals) {
    Atom* a = lit.second;
    // Looked up by id in this branch's State, since each State copy has its own elements.
    TrajEl* el = getElt(a->getId(), s, traj, step);
    if (el == nullptr) continue;
    bool rankOK = true;
    // The bound itself is allowed: with maxRank 3, no trajectory and 2 faults the value is 3 and
    // passes; with 3 faults it is 4 and is refused.
    if (a->fault && el->label == "false") rankOK = maxRank >= rankValue(s, traj);
    if (!rankOK) ++boundExclusions;
    bool changed = has(res->already_changed, el->getId());

    {
      TraceLine line(std::cout);
      line << "fail : " << (a->fault ? 1 : 0) << "\nrank_test : " << (rankOK ? 1 : 0) << "\nwkst rank : " << s->faults
           << "\ncurr_el : " << el->getId() << "\ncurr_el label : " << el->label << "\ncurr_el lock : " << el->lock
           << "\ncurr_el support: ";
      if (el->support == nullptr) line << "0\n";
    }
    if (el->support != nullptr) {
      std::cout << static_cast<const void*>(el->support) << "\n";
      el->support->showClause(true);
      std::cout << "\n";
    }
    TraceLine(std::cout) << "count : " << (changed ? 1 : 0) << "\n";
    if (el->prevTrans != nullptr) el->prevTrans->showTransition();

    // An element already changed on the branch isn't flipped again, which keeps a branch from
    // undoing its own choices and cycling. Locks 1 and 4 forbid turning true, 0 and 3 forbid
    // turning false; an element with neither label is no candidate.
    bool eligible = rankOK && !changed &&
                    ((el->label == "false" && el->lock != 1 && el->lock != 4) ||
                     (el->label == "true" && el->lock != 0 && el->lock != 3));
    if (!eligible) continue;
    std::string type = el->getVarType();
    bool accepted;
    if (!nominalMode) {
      TraceLine(std::cout) << "adding to not_unknown : " << el->getId() << "\n";
      // Outside nominal mode a command can be retracted, but turned on only when its value is
      // "none".
      accepted = type != "Command" || el->label == "true" || a->getValue() == "none";
    } else {
      // In nominal mode a "Cond" can only be retracted and a "Mode" qualifies only when no
      // transition led to it; other types pass.
      accepted = (type == "Cond" && el->label == "true") ||
                 (type == "Mode" && el->prevTrans == nullptr) || (type != "Cond" && type != "Mode");
      if (accepted) {
        TraceLine(std::cout) << a->getId() << "\n" << type << "\n";
        if (el->prevTrans != nullptr) el->prevTrans->showTransition();
      }
    }
    if (!accepted) continue;
    StateVar* v = el->getStateVar();
    // A NaN compares false with everything and would break the ordering the multimap relies on,
    // hence the replacement below.
    double key = v != nullptr ? entropy(v, s, res->already_changed) : 0.0;
    // A key that is not a number goes last.
    if (std::isnan(key)) key = std::numeric_limits<double>::infinity();
    candidates.insert(std::make_pair(key, el));
  }

  TraceLine(std::cout) << "not_unknown's size : " << candidates.size() << "\n";
  if (candidates.empty()) {
    discard(res);
    return nullptr;
  }
  {
    TraceLine line(std::cout);
    for (const auto& cand : candidates) line << cand.first << " -- " << cand.second->getId() << "\n";
    line << "[propagateThroughConflict] --> beginning propagation\n";
  }

  ItmsRes* result = nullptr;
  int branchCount = 0;
  for (const auto& entry : candidates) {
    TrajEl* cand = entry.second;
    ImplicantList* implicants = nullptr;
    bool built = false;
    if (piTable != nullptr && cand->label == "false" && cand->getVarType() != "Command")
      implicants = piTable->getPIs(cand->atom);
    // An entry without implicants is no way to make the candidate true: it
    // is flipped alone, as without an entry.
    if (implicants == nullptr || implicants->empty()) {
      // Wrapping the atom in a one-element implicant lets both cases share the loop below. This
      // list is ours to free, while those from the table stay the table's.
      implicants = new ImplicantList(1, new Implicant(1, cand->atom));
      built = true;
    }

    for (Implicant* implicant : *implicants) {
      ++branchCount;
      // The branch gets its own State and its own copy of the queue, so siblings can't affect each
      // other. This constructor leaves already_changed null; the next line must fill it with the
      // elements of the new State.
      auto* nb = new ItmsRes(s, res->pendingConflicts);
      nb->already_changed = copyState(res->already_changed, nb->state);
      TrajEl* cur = getElt(cand->getId(), nb->state, traj, step);

      // Every atom of the implicant becomes true on the branch; one that is
      // "false" and may not turn true rejects the branch.
      bool rejected = cur == nullptr;
      for (Atom* b : *implicant) {
        if (rejected) break;
        TrajEl* e = getElt(b->getId(), nb->state, traj, step);
        if (e == nullptr) {
          rejected = true;
          break;
        }
        const bool overRank = e->label == "false" && b->fault && rankValue(s, traj) > maxRank;
        if (overRank) ++boundExclusions;
        if (e->label == "false" &&
            (overRank || has(nb->already_changed, e->getId()) || e->lock == 1 || e->lock == 4)) {
          rejected = true;
          break;
        }
        // The candidate itself is left out: its label is inverted further down, and setting it to
        // "true" here would make that step turn it back to "false".
        if (e != cur) {
          if (e->label == "false") e->label = "true";
          (*nb->already_changed)[e->getId()] = e;
        }
      }
      if (rejected) {
        nb->clear();
        delete nb;
        break;
      }

      if (cur->getVarType() == "Mode" && cur->atom->getValue() == "unknown" && cur->label == "true")
        nb->state->setUnknown();
      if (cur->atom->fault) nb->state->faults += 1.0;
      // Support and propagation number are set while the candidate still has the label that
      // violated c; the flip follows.
      setSupport(c, cur, nb->state, traj, step);
      cur->propagationNumber = maxPropagationNumber(c, cur, nb->state, traj, step) + 1;

      std::cout << "[propagateThroughConflict] --> clause to be added :\n";
      cur->showAtom(false);
      std::string newLabel = cur->label == "false" ? "true" : "false";
      std::cout << "\n[propagateThroughConflict] --> adding a new clause. " << newLabel << "\n";
      (*nb->already_changed)[cur->getId()] = cur;
      cur->showAtom(false);
      cur->label = newLabel;

      auto dist = nb->state->condProbs->find(cur->getId());
      if (dist != nb->state->condProbs->end() && dist->second != nullptr) {
        // Emptied first because a map insert keeps the value of a key that is already present.
        nb->state->postProbs->clear();
        const State::Distribution::Map& q = dist->second->map();
        nb->state->postProbs->insert(q.begin(), q.end());
      }

      auto* focus = new cstr_hash_map<TrajEl*>(*nb->already_changed);
      resupportDependence(cur, focus, nb->state, traj, step);
      auto* rescan = new std::vector<TrajEl*>();
      for (size_t i = 0; i < cur->dependents->size(); ++i) {
        TrajEl* d = (*cur->dependents)[i];
        // Tested after the flip, so that a dependent whose supporting clause no longer holds is
        // found and withdrawn.
        if (d->support == nullptr || !testClause(d->support, nb->state, traj, step))
          deleteClause(d, rescan, nb->state, traj, step);
      }
      delete nb->focusChanged;
      nb->focusChanged = focus;
      delete nb->rescanElts;
      nb->rescanElts = rescan;

      // The first branch is continued at once. The others are pushed in ascending order and popped
      // in reverse: with keys 0.1, 0.4 and 0.9, one branch each, 0.1 runs first, then 0.9, then
      // 0.4.
      if (branchCount == 1)
        result = nb;
      else
        agenda->push(nb);
    }
    if (built) {
      for (Implicant* implicant : *implicants) delete implicant;
      delete implicants;
    }
  }

  // Only now, since s was read for each copy and rank test above.
  discard(res);
  return result;
}

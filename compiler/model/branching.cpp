// The compiler engine's entry and its depth-first search. Propositions are
// labelled on the given State, the first branch; each violated or unit
// clause is resolved by flipping one eligible element per branch (a false
// element also through each of its prime implicants), every branch on its
// own State copy, and the branches wait on a stack. Every resolution adds an
// element to the branch's changed set, which no later resolution flips back,
// so each path ends. A branch is a solution only when every clause of the
// model is satisfied: the search answers exactly whether the propositions
// are consistent with the clauses. The given State is never deleted.
#include <ctime>
#include <iostream>

#include "Atom.h"
#include "Clause.h"
#include "PiTable.h"
#include "StateVar.h"
#include "Transition.h"
#include "itms.h"
#include "scratch_trajectory.h"

namespace {

bool has(cstr_hash_map<TrajEl*>* m, const char* id) { return m->find(id) != m->end(); }

void enter(cstr_hash_map<TrajEl*>* m, TrajEl* e) {
  auto it = m->find(e->getId());
  if (it != m->end())
    it->second = e;
  else
    m->insert(std::make_pair(e->getId(), e));
}

// May the element's label be flipped: "false" not held false (1, 4), "true"
// not held true (0, 3), "unknown" always.
bool unlocked(TrajEl* e) {
  if (e->label == "false") return e->lock != 1 && e->lock != 4;
  if (e->label == "true") return e->lock != 0 && e->lock != 3;
  return e->label == "unknown";
}

}  // namespace

// A fault atom's "false" element may not turn true when the rank the
// trajectory would reach passes the bound.
bool itms::rankRefuses(TrajEl* e, State* s, Trajectory* traj, double maxRank) const {
  if (!e->atom->fault || e->label != "false") return false;
  double rank = s->faults + 1.0;
  if (traj != nullptr) rank += traj->rank - traj->getStateRank(s);
  return maxRank < rank;
}

void itms::discard(ItmsRes* res) {
  if (res->state != searchRoot) res->clear();
  delete res;
}

std::vector<ItmsRes*>* itms::testImplicants(SignedElts* props, cstr_hash_map<TrajEl*>*, State* s,
                                            std::vector<ItmsRes*>* results, bool branching,
                                            double maxRank, double, Trajectory* traj, int step,
                                            bool mode, unsigned int wanted) {
  std::clock_t start = std::clock();
  if (mode) itmsMode = true;
  if (results == nullptr) results = new std::vector<ItmsRes*>();
  std::vector<const char*> ids;
  // A refused proposition leaves the State as it was given.
  if (props != nullptr)
    for (const auto& prop : *props)
      if (prop.first && rankRefuses(prop.second, s, traj, maxRank)) {
        itmsMode = false;
        return results;
      }
  auto* res = new ItmsRes(s);
  if (props != nullptr)
    for (const auto& prop : *props) {
      TrajEl* e = prop.second;
      ids.push_back(e->getId());
      e->label = prop.first ? "true" : "false";
      enter(res->already_changed, e);
    }
  unitPropagate(res, results, branching, maxRank, traj, step, wanted);
  addItmsBmkEntry(static_cast<double>(std::clock() - start) / 1000000.0,
                  static_cast<unsigned int>(results->size()), &ids);
  itmsMode = false;
  return results;
}

// The first clause of the model that no literal satisfies on s, or null.
// The checks of the search look at the clauses of the elements it changed;
// this one makes sure that a solution violates nothing anywhere.
Clause* itms::firstUnsatisfied(State* s, Trajectory* traj, int step) {
  if (cls == nullptr) return nullptr;
  for (Clause* c : *cls)
    if (!testClause(c, s, traj, step)) return c;
  return nullptr;
}

void itms::unitPropagate(ItmsRes* res, std::vector<ItmsRes*>* results, bool branching,
                         double maxRank, Trajectory* traj, int step, unsigned int wanted) {
  State* outerRoot = searchRoot;
  searchRoot = res->state;
  auto* agenda = new std::stack<ItmsRes*>();
  for (const auto& entry : *res->already_changed)
    resupportDependence(entry.second, res->focusChanged, res->state, traj, step);
  checkForFocusedInternalConflicts(res->already_changed, res, traj, step);
  checkForFocusedConflicts(res->already_changed, res, traj, step);
  agenda->push(res);

  bool recheck = false;
  for (;;) {
    std::cout << "a sol has been discarded...\n";
    std::cout << "agenda's size: " << agenda->size() << "\n";
    bool ended = false;
    while (!ended) {
      if (agenda->empty()) {
        delete agenda;
        searchRoot = outerRoot;
        return;
      }
      if (recheck) {
        ItmsRes* top = agenda->top();
        checkForFocusedInternalConflicts(top->focusChanged, top, traj, step);
        checkForFocusedConflicts(top->focusChanged, top, traj, step);
        recheck = false;
      }
      ItmsRes* cur = agenda->top();
      agenda->pop();
      for (;;) {
        // A unit clause is resolved even when another literal satisfies it;
        // any other queued clause only while it is not satisfied.
        Clause* unit = nullptr;
        if (cur->pendingConflicts->empty()) {
          unit = getFirstUnitClause(cur->rescanElts, cur->state, traj, step);
          if (unit != nullptr) {
            propagateClause(unit, cur, traj, step);
          } else {
            Clause* open = firstUnsatisfied(cur->state, traj, step);
            if (open == nullptr) break;
            cur->pendingConflicts->push(open);
          }
        }
        while (!cur->pendingConflicts->empty()) {
          Clause* c = cur->pendingConflicts->front();
          cur->pendingConflicts->pop();
          if (c != unit && testClause(c, cur->state, traj, step)) continue;
          cur = propagateThroughConflict(c, cur, agenda, branching, maxRank, traj, step);
          if (cur == nullptr) break;
        }
        if (cur == nullptr) break;
        checkForFocusedInternalConflicts(cur->focusChanged, cur, traj, step);
        checkForFocusedConflicts(cur->focusChanged, cur, traj, step);
      }
      if (cur == nullptr) {
        recheck = !agenda->empty();
        ended = true;
        continue;
      }
      results->push_back(cur);
      std::cout << "sol added !\n";
      std::cout << "agenda's size : " << agenda->size() << "\n";
      std::cout << "already_changed's size end : " << cur->already_changed->size() << "\n";
      std::cout << "res size: " << results->size() << "\n";
      if (results->size() >= wanted) {
        while (!agenda->empty()) {
          discard(agenda->top());
          agenda->pop();
        }
        delete agenda;
        searchRoot = outerRoot;
        return;
      }
      recheck = true;
    }
  }
}

ItmsRes* itms::propagateThroughConflict(Clause* c, ItmsRes* res, std::stack<ItmsRes*>* agenda,
                                        bool branching, double maxRank, Trajectory* traj,
                                        int step) {
  State* s = res->state;
  std::cout << "[propagateThroughConflict] --> beginning\n";
  std::cout << "curr_conf :\n";
  c->showClause(false);
  std::cout << "entering constraints size : " << res->pendingConflicts->size() << "\n";

  // Every candidate weighs 1.0: they keep the clause's literal order.
  std::multimap<double, TrajEl*> candidates;
  for (const auto& lit : *c->literals) {
    TrajEl* e = getElt(lit.second->getId(), s, traj, step);
    if (e == nullptr) continue;
    bool rankOK = !rankRefuses(e, s, traj, maxRank);
    bool changed = has(res->already_changed, e->getId());
    std::cout << "fail : " << (e->atom->fault ? 1 : 0) << "\n"
              << "rank_test : " << (rankOK ? 1 : 0) << "\n"
              << "wkst rank : " << s->faults << "\n"
              << "curr_el : " << e->getId() << "\n"
              << "curr_el label : " << e->label << "\n"
              << "curr_el lock : " << e->lock << "\n"
              << "count : " << (changed ? 1 : 0) << "\n";
    if (e->prevTrans != nullptr) e->prevTrans->showTransition();
    if (!rankOK || changed || !unlocked(e)) continue;
    if (!branching) {
      std::cout << "adding to not_unknown : " << e->getId() << "\n";
      candidates.insert(std::make_pair(1.0, e));
      if (e->label == "unknown") candidates.insert(std::make_pair(1.0, e));
    } else if (e->getVarType() != "Mode" || e->prevTrans == nullptr) {
      std::cout << e->getId() << "\n" << e->getVarType() << "\n";
      if (e->prevTrans != nullptr) e->prevTrans->showTransition();
      candidates.insert(std::make_pair(1.0, e));
    }
  }

  std::cout << "not_unknown's size : " << candidates.size() << "\n";
  if (candidates.empty()) {
    discard(res);
    return nullptr;
  }
  for (const auto& cand : candidates) std::cout << cand.first << " -- " << cand.second->getId() << "\n";
  std::cout << "[propagateThroughConflict] --> beginning propagation\n";

  ItmsRes* result = nullptr;
  int branchCount = 0;
  const char* lastUnknown = nullptr;  // an unknown candidate's first entry was met
  for (const auto& entry : candidates) {
    TrajEl* cand = entry.second;
    bool secondEntry = cand->label == "unknown" && lastUnknown == cand->getId();
    if (cand->label == "unknown") lastUnknown = cand->getId();
    // A false element turns true through each of its prime implicants, then
    // alone: its implicants are ways to make it true, not the only ones, and
    // an entry without implicants leaves the element alone.
    Implicant alone(1, cand->atom);
    std::vector<Implicant*> implicants;
    if (piTable != nullptr && cand->label == "false") {
      ImplicantList* pis = piTable->getPIs(cand->atom);
      if (pis != nullptr) implicants = *pis;
    }
    implicants.push_back(&alone);

    for (Implicant* implicant : implicants) {
      ++branchCount;
      auto* nb = new ItmsRes(s, res->pendingConflicts);
      nb->already_changed = copyState(res->already_changed, nb->state);
      TrajEl* y = getElt(cand->getId(), nb->state, traj, step);
      bool rejected = y == nullptr;
      for (Atom* b : *implicant) {
        if (rejected) break;
        TrajEl* z = getElt(b->getId(), nb->state, traj, step);
        if (z == nullptr) {
          rejected = true;
        } else if (z->label == "false" && (rankRefuses(z, nb->state, traj, maxRank) ||
                                           has(nb->already_changed, z->getId()) || !unlocked(z))) {
          rejected = true;
        } else if (z != y) {
          if (z->label == "false") z->label = "true";
          enter(nb->already_changed, z);
        }
      }
      if (rejected) {
        nb->clear();
        delete nb;
        continue;
      }
      if (y->label == "unknown") y->label = secondEntry ? "false" : "true";
      setSupport(c, y, nb->state, traj, step);
      y->pn = maxPropagationNumber(c, y, nb->state, traj, step) + 1;
      std::string label = y->label == "false" ? "true" : "false";
      std::cout << "\n[propagateThroughConflict] --> adding a new clause. " << label << "\n";
      y->showAtom(false);
      std::cout << "\n";
      enter(nb->already_changed, y);
      y->label = label;

      delete nb->focusChanged;
      nb->focusChanged = new cstr_hash_map<TrajEl*>(*nb->already_changed);
      resupportDependence(y, nb->focusChanged, nb->state, traj, step);
      const std::vector<TrajEl*> dependents(*y->dependents);
      for (TrajEl* d : dependents) {
        if (d->support == nullptr || !testClause(d->support, nb->state, traj, step))
          deleteClause(d, nb->rescanElts, nb->state, traj, step);
      }
      if (branchCount == 1)
        result = nb;
      else
        agenda->push(nb);
    }
  }
  discard(res);
  return result;
}

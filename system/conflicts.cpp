// Conflicts at one step of a trajectory. A post conflict: a transition that
// the trajectory records as producing the State at t has a target atom
// labelled "false" there. A pre conflict: the recorded transition's guard did
// not hold at the latest earlier step holding its atoms, which the conflict
// names with the variables of every transition it violates. Each conflict
// names the latest earlier step (pos) that holds the atom's element. A pre
// conflict needs that element (its label is the conflict); a post conflict
// whose atom no earlier kept step holds names the step before t.
#include <algorithm>
#include <iostream>
#include <set>
#include <vector>

#include "Atom.h"
#include "Diagnoser.h"
#include "State.h"
#include "StateFormula.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "tirva_misb.h"
#include "trace_line.h"

namespace {

// Enters c under id, replacing (and deleting) a record already there.
void enter(ConflictMap* m, const char* id, disConflict* c) {
  auto it = m->find(id);
  if (it != m->end()) {
    delete it->second;
    it->second = c;
    return;
  }
  m->insert(std::make_pair(id, c));
}

// Whether a transition is met for the first time, by its id: a flag per
// id (ids are numbers from 0), a set for any other.
class FirstSeen {
 public:
  bool operator()(int id) {
    if (id < 0) return others_.insert(id).second;
    const size_t k = static_cast<size_t>(id);
    if (k >= seen_.size()) seen_.resize(k + 1, 0);
    if (seen_[k] != 0) return false;
    seen_[k] = 1;
    return true;
  }

 private:
  std::vector<char> seen_;
  std::set<int> others_;
};

// Whether a is a value other than "none" of a command variable.
bool commandValue(const Atom* a) { return a->getVarType() == "Command" && a->getValue() != "none"; }

// Whether step k of traj keeps a time (Trajectory::getTimeCorr gives 9999
// for a step it keeps none for).
bool timed(const Trajectory* traj, int k) { return traj->getTimeCorr(k) != 9999.0; }

void postConflicts(Trajectory* traj, State* s, int t, ConflictMap* m) {
  FirstSeen firstSeen;
  for (const auto& entry : *s->elts) {
    Transition* tr = entry.second->prevTrans;
    if (tr == nullptr || !firstSeen(tr->trans_id)) continue;
    if (tr->post == nullptr) continue;
    std::vector<Atom*>* targets = tr->post->getAllAtoms();
    for (Atom* a : *targets) {
      TrajEl* e = s->getElt(a->getId());
      if (e == nullptr || e->label != "false") continue;
      // An atom that no earlier kept step holds still makes a conflict: the
      // State at t contradicts the transition recorded as producing it. It
      // names the step before t, where no transition can be taken in its
      // place (the atom is not there to assert): the search finds no
      // successor, and the trajectory is no explanation.
      int pos = t - 1;
      if (traj->getElt(a->getId(), t - 1, 0, pos) == nullptr) pos = t - 1;
      enter(m, e->getId(), new disConflict(e, pos));
      TraceLine(std::cerr) << "[getConflicts()] --> elts of the POST NORMAL conflict (" << t << ") :\n"
                           << e->label << " : " << e->getId() << "\nconf_pos : " << pos
                           << "\n[getConflicts()] --> post conflict detected on :\n";
      tr->showTransition();
    }
    delete targets;
  }
}

void preConflicts(Trajectory* traj, State* s, int t, ConflictMap* m) {
  for (const auto& entry : *s->elts) {
    TrajEl* holder = entry.second;
    Transition* tr = holder->prevTrans;
    if (tr == nullptr || tr->post == nullptr || tr->pre == nullptr) continue;
    SignedAtoms* guard = tr->pre->getAllSignedAtoms();
    for (const auto& lit : *guard) {
      int pos = 0;
      TrajEl* pe = traj->getElt(lit.second->getId(), t - 1, 0, pos);
      if (pe == nullptr) continue;
      bool violated = lit.first ? pe->label == "false" : pe->label == "true";
      // A command's value stays true in the States after the step it was
      // given in, and acts on the transition out of that step only: a
      // guard that excludes it is not violated where the run did not give
      // it at the time of the guard's step.
      if (violated && !lit.first && commandValue(lit.second) && timed(traj, pos) &&
          !tirva_commandGivenAt(lit.second, traj->getTimeCorr(pos)))
        violated = false;
      if (!violated) continue;
      // Every transition whose guard the conflict violates is named, also
      // when the conflict was entered for another one.
      std::vector<StateVar*> violatedBy;
      auto known = m->find(lit.second->getId());
      if (known != m->end()) violatedBy = known->second->violatedBy;
      if (std::find(violatedBy.begin(), violatedBy.end(), tr->modeVar) == violatedBy.end())
        violatedBy.push_back(tr->modeVar);
      auto* c = new disConflict(pe, pos, lit.first);
      c->violatedBy = violatedBy;
      enter(m, lit.second->getId(), c);
      TraceLine(std::cerr) << "[getConflicts()] --> elt of the PRE NORMAL conflict (" << t
                           << ") :\nelt of the prevTrans : " << holder->getId() << "\nconf_pos : " << pos
                           << "\nfalse : " << lit.second->getId()
                           << "\n[getConflicts()] --> pre conflict detected on :\n";
      tr->showTransition();
    }
    delete guard;
  }
}

}  // namespace

ConflictMap* Diagnoser::getConflicts(Trajectory* traj, int t, bool post) {
  auto* m = new ConflictMap();
  State* s = traj != nullptr ? traj->getState(t) : nullptr;
  if (s == nullptr || s->elts == nullptr)
    std::cerr << "[getConflicts()] --> no state at time step " << t << " !\n";
  else if (post)
    postConflicts(traj, s, t, m);
  else
    preConflicts(traj, s, t, m);
  TraceLine(std::cerr) << "******* Showing conflicts *******\npost (non-opt) : " << (post ? 1 : 0)
                       << " - time step : " << t << "\n";
  viewHashMapConflicts(m);
  return m;
}

void Diagnoser::viewHashMapConflicts(ConflictMap* m) {
  for (const auto& entry : *m) {
    TrajEl* e = entry.second->elt;
    TraceLine(std::cerr) << entry.first << " -- " << e->label << " -- " << e->lock << " -- " << e->proba << "\n";
  }
}

void Diagnoser::deleteConflicts(ConflictMap* m) {
  if (m == nullptr) return;
  for (auto& entry : *m) delete entry.second;
  delete m;
}

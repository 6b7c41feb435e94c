// Trajectories: construction and copies, access to States and elements
// across steps, rank, step-to-time correspondence and listings. Kept steps
// are firstTime..currentTime; look-ups never add entries to a map.
#include "Trajectory.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "Atom.h"
#include "State.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Transition.h"
#include "trace_text.h"

int Trajectory::traj_created = 0;
int Trajectory::traj_del = 0;
double Trajectory::keepSpan = 0.0;
double Trajectory::stepTime = -1.0;

Trajectory::Trajectory()
    : states(new __gnu_cxx::hash_map<int, State*>()),
      currentTime(0),
      firstTime(0),
      rank(0.0),
      proba(0.0),
      consistTime(0),
      faultTrans(nullptr),
      timeCorr(nullptr) {
  ++traj_created;
}

Trajectory::Trajectory(cstr_hash_map<Atom*>* atoms) : Trajectory() {
  (*states)[0] = new State(atoms);
  timeCorr = new std::vector<std::pair<int, double> >();
  timeCorr->push_back(std::make_pair(0, 0.0));
}

// A step t past o's last State copies all of o: the copy never claims a
// current step it holds no State for.
Trajectory::Trajectory(Trajectory* o, int t) : Trajectory(o, t, {}) {}

// A State put in place of a copied one by addCopyState is erased and put
// back at the head of its bucket: left out here and added there, it comes
// to the same place, as long as the map never grows past its buckets. A
// trajectory never holds more than its window of States, so the calls
// that put them in drop none, as they would not after a whole copy.
Trajectory::Trajectory(Trajectory* o, int t, std::initializer_list<int> replaced) : Trajectory() {
  if (t > o->currentTime + 1) t = o->currentTime + 1;
  const bool leaveOut = o->leavesOutReplaced();
  for (const auto& entry : *o->states) {
    if (entry.first >= t) continue;
    if (leaveOut && std::find(replaced.begin(), replaced.end(), entry.first) != replaced.end()) continue;
    (*states)[entry.first] = new State(entry.second, true);
  }
  currentTime = t - 1;
  consistTime = t - 1;
  firstTime = o->firstTime;
  rank = o->rank;
  proba = o->proba;
  if (o->faultTrans != nullptr) faultTrans = new std::multimap<int, Transition*>(*o->faultTrans);
  if (o->timeCorr != nullptr) timeCorr = new std::vector<std::pair<int, double> >(*o->timeCorr);
}

bool Trajectory::leavesOutReplaced() const {
  static const size_t freshBuckets = __gnu_cxx::hash_map<int, State*>().bucket_count();
  return states->size() < freshBuckets;
}

Trajectory::~Trajectory() {
  for (auto& entry : *states) {
    entry.second->clear();
    delete entry.second;
  }
  delete states;
  states = nullptr;
  ++traj_del;
  delete faultTrans;
  delete timeCorr;
}

State* Trajectory::getState(int t) const {
  auto it = states->find(t);
  return it != states->end() ? it->second : nullptr;
}

State* Trajectory::getLastNonEmptyState() const {
  for (int t = currentTime; t >= firstTime; --t) {
    State* s = getState(t);
    if (s != nullptr && s->elts != nullptr && !s->elts->empty()) return s;
  }
  return nullptr;
}

double Trajectory::getStateRank(State* s) const {
  double count = 0.0;
  if (s == nullptr || s->elts == nullptr) return count;
  for (const auto& entry : *s->elts)
    if (entry.second->prevTrans != nullptr && entry.second->prevTrans->type == "Fail") ++count;
  return count;
}

// 0 when v's component is not present again after t (or v is unknown).
int Trajectory::getNext(StateVar* v, int t) const {
  if (v == nullptr || v->getAtomLinks()->empty()) return 0;
  const char* id = v->getAtomLinks()->front()->getId();
  for (int k = t + 1; k <= currentTime; ++k) {
    State* s = getState(k);
    if (s != nullptr && s->getElt(id) != nullptr) return k;
  }
  return 0;
}

std::vector<Transition*>* Trajectory::getStateTransitions(int t) const {
  auto* list = new std::vector<Transition*>();
  State* s = getState(t);
  if (s == nullptr || s->elts == nullptr) return list;
  for (const auto& entry : *s->elts)
    if (entry.second->prevTrans != nullptr) list->push_back(entry.second->prevTrans);
  return list;
}

void Trajectory::setTimeCorr(double time) {
  if (timeCorr == nullptr) timeCorr = new std::vector<std::pair<int, double> >();
  timeCorr->push_back(std::make_pair(currentTime, time));
}

double Trajectory::getTimeCorr(int t) const {
  if (timeCorr != nullptr)
    for (const auto& p : *timeCorr)
      if (p.first == t) return p.second;
  return 9999.0;
}

int Trajectory::getDiscTimeCorr(double time) const {
  if (timeCorr != nullptr)
    for (const auto& p : *timeCorr)
      if (p.second == time) return p.first;
  return 9999;
}

// Searches from step `from` down to firstTime; steps without a State are
// skipped.
TrajEl* Trajectory::searchElt(const char* id, int from, int* step, bool report) const {
  for (int k = from; k >= firstTime; --k) {
    State* s = getState(k);
    if (s == nullptr) continue;
    TrajEl* e = s->getElt(id);
    if (e != nullptr) {
      if (step != nullptr) *step = k;
      return e;
    }
  }
  if (report) std::cout << "Error: atom not found... " << (id != nullptr ? id : "") << std::endl;
  return nullptr;
}

TrajEl* Trajectory::getElt(int t, const char* id) const {
  State* s = getState(t);
  return s != nullptr ? s->getElt(id) : nullptr;
}

TrajEl* Trajectory::getElt(const char* id) const {
  return searchElt(id, currentTime, nullptr, true);
}

TrajEl* Trajectory::getElt(const char* id, int& step) const {
  return searchElt(id, currentTime, &step, true);
}

TrajEl* Trajectory::getElt(const char* id, int t2) const {
  return searchElt(id, currentTime + t2, nullptr, true);
}

TrajEl* Trajectory::getElt(const char* id, int t, int t2) const {
  return searchElt(id, t + t2, nullptr, true);
}

TrajEl* Trajectory::getElt(const char* id, int t, int t2, int& step) const {
  return searchElt(id, t + t2, &step, true);
}

void Trajectory::showTrajectory(int t) const {
  std::cout << "******** trajectory->timestep " << t << " *********\n";
  State* s = getState(t);
  if (s != nullptr) s->showState();
}

void Trajectory::showTrajectoryFull(int t) const {
  std::cout << "******** trajectory->timestep " << t << " *********\n";
  State* s = getState(t);
  if (s != nullptr) s->showFullState();
}

void Trajectory::showTrajectoryLight() const {
  for (int t = firstTime; t <= currentTime; ++t)
    if (getState(t) != nullptr) showTrajectory(t);
}

// States are listed in increasing step order. The listing is made whole
// and written in one call, then flushed: nothing else writes while it is
// made, so the output is the one that line-by-line writes gave. The search
// lists trajectories by the hundred: the text keeps its room.
void Trajectory::showTrajectoryTransitions() const {
  static std::string text;
  text = ">>>>>>>>>>> viewing Trajectory (";
  tirva_appendNumber(text, rank);
  text += ")<<<<<<<<<<<\ncurrent time: " + std::to_string(currentTime) + "\n";
  text += "proba : ";
  tirva_appendNumber(text, proba);
  text += "\n";
  std::vector<int> steps;
  for (const auto& entry : *states) steps.push_back(entry.first);
  std::sort(steps.begin(), steps.end());
  for (int t : steps) {
    State* s = getState(t);
    text += "************** timestep " + std::to_string(t) + " (cover : ";
    tirva_appendNumber(text, s->cover);
    text += ") **************\n";
    if (s->elts != nullptr)
      for (const auto& entry : *s->elts)
        if (entry.second->prevTrans != nullptr) entry.second->prevTrans->appendShown(text);
  }
  text += "\n";
  tirva_writeOut(text);
  std::cout.flush();
}

// The discrete state reached is undetermined when the reasoner marked the
// last State unknown or when a mode holds its "unknown" value there: a
// component in that mode no longer tells how it behaves.
bool Trajectory::isUnknown() const {
  State* s = getLastState();
  if (s == nullptr) return false;
  if (s->unknown) return true;
  if (s->elts == nullptr) return false;
  for (const auto& entry : *s->elts) {
    TrajEl* e = entry.second;
    if (e->label == "true" && e->getVarType() == "Mode" && e->atom->getValue() == "unknown") return true;
  }
  return false;
}

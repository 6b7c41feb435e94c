// The scheduler's construction, reset and teardown, and the scheduling of
// command events. The event map owns its events; the lines of a hybrid
// scenario that share a date are events of their own, in file order, and a
// command scheduled onto an existing event joins that event. A hybrid cycle
// applies every event dated after the previous cycle and up to its own time
// (eventsDue), so no date between two cycles is skipped; a command that a
// transition schedules in a hybrid run is dated by the time of the cycle it
// is due at. The command events of one cycle apply together: one that
// interferes with an earlier one of the same cycle moves to the next cycle,
// as a scheduled command does. A command given again is no interference.
// A later part of a transition that takes several steps is dated by the
// model and never moved.
// Interference is tested against the atoms that the clauses of the commands
// already taken mention, gathered once, so a cycle costs time in proportion
// to its commands and their clauses.
#include "Scheduler.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <unordered_set>

#include "Clause.h"

#include "StateVar.h"
#include "Transition.h"

double Scheduler::simTime = 0.0;
bool discretemdl = false;

namespace {

// The tolerance on dates, as a part of the time step.
constexpr double STEP_EPS = 1e-9;

// The commands taken for one cycle and the ids of the atoms that their
// clauses mention. Two commands interfere when their clauses share an atom
// (as itms::intersectClauses has it); a command already taken does not
// interfere with itself.
class CommandFootprint {
 public:
  bool taken(Atom* a) const { return atoms_.count(a) != 0; }
  bool interferes(const std::vector<Atom*>& atoms) const {
    for (Atom* a : atoms) {
      if (a == nullptr || taken(a) || a->clauses == nullptr) continue;
      for (Clause* c : *a->clauses)
        for (const auto& lit : *c->literals)
          if (ids_.count(lit.second->getId()) != 0) return true;
    }
    return false;
  }
  void add(const std::vector<Atom*>& atoms) {
    for (Atom* a : atoms) {
      if (a == nullptr || !atoms_.insert(a).second || a->clauses == nullptr) continue;
      for (Clause* c : *a->clauses)
        for (const auto& lit : *c->literals) ids_.insert(lit.second->getId());
    }
  }

 private:
  std::unordered_set<Atom*> atoms_;
  // Views of the atoms' own ids, which live as long as the registry.
  std::unordered_set<std::string_view> ids_;
};

}  // namespace

bool transitionCM::getEnd(int t) const { return start + trans->duration == t; }

Scheduler::Scheduler(std::string name)
    : Diagnoser(),
      curStep(0),
      scenarioName(),
      scenarioStream(nullptr),
      scenarioLine(0),
      events(nullptr),
      contEvents(nullptr),
      pendingCommands(nullptr),
      runtime(nullptr),
      rankBound(0.0),
      running(true) {
  DataManager::model_name = name;
  contEvents = new SignedAtoms();
  pendingCommands = new std::vector<Atom*>();
  if (initSchD() != 1) std::exit(1);
}

namespace {

void releaseEvents(EventMap* events) {
  if (events == nullptr) return;
  for (auto& entry : *events) delete entry.second;
  delete events;
}

}  // namespace

Scheduler::~Scheduler() {
  releaseEvents(events);
  events = nullptr;
  delete contEvents;
  contEvents = nullptr;
  delete pendingCommands;
  pendingCommands = nullptr;
  if (scenarioStream != nullptr) std::fclose(scenarioStream);
  scenarioStream = nullptr;
}

int Scheduler::initSchD() {
  curStep = 0;
  releaseEvents(events);
  events = new EventMap();
  return 1;
}

// The trajectories are not released here: whoever seeds the next run may
// still hold them.
void Scheduler::raz() {
  curStep = 0;
  tracked_traj->clear();
  releaseEvents(events);
  events = new EventMap();
}

void Scheduler::addCommandEvent(Atom* a, int t) { scheduleCommand(a, t, 1.0, 0.0); }

void Scheduler::addCommandEventAt(Atom* a, double time, double ts) {
  if (!(ts > 0.0)) ts = 1.0;
  scheduleCommand(a, time, ts, STEP_EPS * ts);
}

void Scheduler::addTargetEvent(Atom* a, double key, double ts) {
  if (!(ts > 0.0)) ts = 1.0;
  // Every tracked trajectory that fires the transition schedules it: given once.
  scenarEvent* ev = eventAt(key, discretemdl ? 0.0 : STEP_EPS * ts);
  for (Atom* b : *ev->atoms)
    if (b == a) return;
  ev->atoms->push_back(a);
}

// The slot of key gathers the events that the cycle at key applies: those
// dated after the previous cycle (key - spacing) and up to key, each end
// within the tolerance. The first key, from key on by spacing, whose slot is
// empty or holds no atom that interferes with those given.
double Scheduler::freeSlot(const std::vector<Atom*>& atoms, double key, double spacing, double tolerance) {
  for (;;) {
    auto first = events->upper_bound(key - spacing + tolerance);
    auto last = events->upper_bound(key + tolerance);
    CommandFootprint there;
    for (auto it = first; it != last; ++it)
      if (it->second != nullptr && it->second->atoms != nullptr) there.add(*it->second->atoms);
    if (first == last || !there.interferes(atoms)) return key;
    key += spacing;
  }
}

// The event dated key (within the tolerance), or a new command event there.
scenarEvent* Scheduler::eventAt(double key, double tolerance) {
  auto it = events->lower_bound(key - tolerance);
  if (it == events->end() || it->first > key + tolerance)
    it = events->insert(std::make_pair(key, new scenarEvent(true, new std::vector<Atom*>())));
  scenarEvent* ev = it->second;
  ev->isCommand = true;
  if (ev->atoms == nullptr) ev->atoms = new std::vector<Atom*>();
  return ev;
}

void Scheduler::scheduleCommand(Atom* a, double key, double spacing, double tolerance) {
  key = freeSlot(std::vector<Atom*>(1, a), key, spacing, tolerance);
  // The same command already due at that cycle is given once.
  for (auto it = events->upper_bound(key - spacing + tolerance); it != events->upper_bound(key + tolerance); ++it)
    if (it->second != nullptr && it->second->isCommand && it->second->atoms != nullptr)
      for (Atom* b : *it->second->atoms)
        if (b == a) return;
  eventAt(key, tolerance)->atoms->push_back(a);
}

void Scheduler::deferInterferingEvents(double time, double ts) {
  if (!(ts > 0.0)) ts = 1.0;
  auto due = eventsDue(time, ts);
  // An event that interferes with one moved on moves too, so that no
  // command overtakes an earlier one it interferes with.
  CommandFootprint applied, moved;
  std::vector<EventMap::iterator> moving;
  for (auto it = due.first; it != due.second; ++it) {
    scenarEvent* ev = it->second;
    if (ev == nullptr || !ev->isCommand || ev->atoms == nullptr) continue;
    if (applied.interferes(*ev->atoms) || moved.interferes(*ev->atoms)) {
      moving.push_back(it);
      moved.add(*ev->atoms);
    } else {
      applied.add(*ev->atoms);
    }
  }
  // In date order, each to the next cycle, after the events already dated
  // there: that cycle applies it or moves it on in its turn.
  const double next = time + ts;
  for (auto it : moving) {
    double date = it->first;
    scenarEvent* ev = it->second;
    events->erase(it);
    std::cerr << "[Scheduler] --> the commands dated " << date << " interfere with those applied at " << time
              << ": moved to " << next << "\n";
    events->insert(std::make_pair(next, ev));
  }
}

// Dates are read from text and cycle times are products k * ts: the two
// differ in their last bits (3 * 0.1 is not 0.3), so both ends of a cycle's
// slot have a tolerance of a small part of the step. The scenario is read
// after the cycle at time 0, so the first cycle after it also takes every
// earlier date.
std::pair<EventMap::iterator, EventMap::iterator> Scheduler::eventsDue(double time, double ts) {
  if (!(ts > 0.0)) ts = 1.0;
  double tolerance = STEP_EPS * ts;
  auto last = events->upper_bound(time + tolerance);
  if (time <= ts + tolerance) return std::make_pair(events->begin(), last);
  return std::make_pair(events->upper_bound(time - ts + tolerance), last);
}

bool Scheduler::organizeCommands(int t, bool next) {
  for (auto it = events->upper_bound(static_cast<double>(t)); it != events->end(); ++it) {
    if (it->second == nullptr) continue;
    if (static_cast<int>(it->first) > t + 1) {
      scenarEvent* ev = it->second;
      events->erase(it);
      storeEvent(t + 1.0, ev);
    }
    return true;
  }
  scenarEvent* ev = readFromScenario();
  if (ev != nullptr && ev->atoms != nullptr && !ev->atoms->empty())
    storeEvent(next ? curStep + 1.0 : static_cast<double>(curStep), ev);
  else
    delete ev;
  return false;
}

// An event stored where one already is joins it: its atoms are appended,
// and the joined event is a command event when either was one.
void Scheduler::storeEvent(double key, scenarEvent* ev) {
  auto it = events->find(key);
  if (it == events->end()) {
    events->insert(std::make_pair(key, ev));
    return;
  }
  scenarEvent* there = it->second;
  if (there->atoms == nullptr) there->atoms = new std::vector<Atom*>();
  if (ev->atoms != nullptr) there->atoms->insert(there->atoms->end(), ev->atoms->begin(), ev->atoms->end());
  there->isCommand = there->isCommand || ev->isCommand;
  delete ev;
}

std::vector<Atom*>* Scheduler::getNoneCommands(std::vector<Atom*>* atoms) {
  auto* nones = new std::vector<Atom*>();
  if (atoms == nullptr) return nones;
  for (Atom* a : *atoms) {
    StateVar* v = a->getStateVar();
    if (v == nullptr) continue;
    for (Atom* sibling : *v->getAtomLinks())
      if (sibling->getValue() == "none") nones->push_back(sibling);
  }
  return nones;
}

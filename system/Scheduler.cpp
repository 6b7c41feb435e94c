// The scheduler's construction, reset and teardown, and the scheduling of
// command events. The event map owns its events and holds at most one event
// per key; a command scheduled onto an existing event joins that event. A
// hybrid step finds its event by time within a tolerance (eventAt).
#include "Scheduler.h"

#include <cstdlib>
#include <iostream>

#include "StateVar.h"
#include "Transition.h"

double Scheduler::simTime = 0.0;
bool discretemdl = false;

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

void Scheduler::addCommandEvent(Atom* a, int t) {
  double key = t;
  auto it = events->find(key);
  if (it == events->end()) {
    it = events->insert(std::make_pair(key, new scenarEvent(true, new std::vector<Atom*>()))).first;
  } else {
    while (!intersectClauses(a, it->second->atoms)) {
      key += 1.0;
      it = events->find(key);
      if (it == events->end()) {
        it = events->insert(std::make_pair(key, new scenarEvent(true, new std::vector<Atom*>())))
                 .first;
        break;
      }
    }
  }
  scenarEvent* ev = it->second;
  ev->isCommand = true;
  if (ev->atoms == nullptr) ev->atoms = new std::vector<Atom*>();
  ev->atoms->push_back(a);
}

// Dates are read from text and step times are products k * ts: the two
// differ in their last bits (3 * 0.1 is not 0.3), so a date matches the step
// whose time it is within a small part of the step.
EventMap::iterator Scheduler::eventAt(double time, double ts) {
  constexpr double STEP_EPS = 1e-9;
  double tolerance = STEP_EPS * (ts > 0 ? ts : 1.0);
  auto it = events->lower_bound(time - tolerance);
  if (it != events->end() && it->first <= time + tolerance) return it;
  return events->end();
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

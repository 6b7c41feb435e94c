// The hand-built thermostat and room of the model tests.
#include "therm_room.h"

#include <stdexcept>

// The operator stays empty even for several literals; addRows sets "and" on a merged guard once
// the transition exists.
StateFormula* formula(const std::vector<Lit>& lits) {
  auto* f = new StateFormula();
  for (const Lit& l : lits) f->addAtom(l.first, l.second);
  return f;
}

void addVariable(Comp* c, StateVar* v, const std::string& declared,
                 const std::vector<std::string>& atomOrder, std::vector<Atom*>& owned) {
  // The name must be set before the atoms are made, since their ids start with it: T1 and "mode"
  // give "T1.mode", then "T1.mode=off".
  v->setName(c->var_name + "." + declared);
  v->setSymbName(declared);
  for (const std::string& value : atomOrder) v->addValue(value);
  c->addStateVar(v);
  for (const std::string& value : atomOrder) {
    auto* a = new Atom(v, value, v->getName() + "=" + value, false);
    c->atoms->insert(std::make_pair(a->getId(), a));
    owned.push_back(a);
  }
}

namespace {

Comp* makeComp(const std::string& type, const std::string& name, const std::string& varName) {
  auto* c = new Comp(name);
  c->type = type;
  c->var_name = varName;
  return c;
}

}  // namespace

ThermRoom::ThermRoom()
    : therm(makeComp("therm", "thermostat", "T1")),
      room(makeComp("room", "room", "R1")),
      tMode(new ModeVar()),
      cmdin(new CommandVar()),
      c1(new CondVar()),
      rMode(new ModeVar()) {
  // Both components have a "mode", but the instance prefix keeps ids in the shared atom list
  // distinct: T1.mode=unknown and R1.mode=unknown.
  addVariable(therm, tMode, "mode", {"off", "on", "stuck_on", "stuck_off", "unknown"}, atoms);
  addVariable(room, cmdin, "cmdin", {"none", "open", "close"}, atoms);
  addVariable(room, c1, "c1", {"c12", "c11", "c10"}, atoms);
  addVariable(room, rMode, "mode", {"closed", "open", "unknown"}, atoms);
}

ThermRoom::~ThermRoom() {
  if (ownsComps) {
    delete therm;
    delete room;
  }
  // The atoms are freed here even when a registry has taken the components, so nothing may use
  // them after the fixture ends.
  for (Atom* a : atoms) delete a;
}

// Scans the list in creation order and throws on an unknown id, so a mistyped table entry stops
// the test instead of passing null into a formula.
Atom* ThermRoom::at(const std::string& id) const {
  for (Atom* a : atoms)
    if (a->id == id) return a;
  throw std::out_of_range("no atom " + id + " in the fixture");
}

Transition* ThermRoom::addTransition(Comp* c, const std::vector<Lit>& pre,
                                     const std::vector<Lit>& post, const std::string& type,
                                     double p, bool idle) {
  auto* t = new Transition(formula(pre), formula(post), type, p, 0.0, idle);
  c->addTransitionToC(t);
  return t;
}

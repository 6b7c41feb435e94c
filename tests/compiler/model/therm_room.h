// A thermostat and a room like the example's, built by hand as the
// definition passes would build them: components, discrete variables with
// their atoms in the example's atom order, and helpers to write formulas and
// transitions. The fixture owns everything it made.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Atom.h"
#include "CommandVar.h"
#include "Comp.h"
#include "CondVar.h"
#include "DataManager.h"
#include "ModeVar.h"
#include "StateFormula.h"
#include "Transition.h"

// The tests' one registry object. Like the compiler's reasoner it is never
// destroyed: its destructor would free what the fixtures own.
inline DataManager& theRegistry() {
  static DataManager* registry = new DataManager();
  return *registry;
}

// Signed literal of a formula: true for "=", false for "!=".
typedef std::pair<Atom*, bool> Lit;

// A state formula over the given literals, with the empty operator.
StateFormula* formula(const std::vector<Lit>& lits);

// Gives v its full name "<var_name>.<declared>" and domain, adds it to c and
// makes its atoms in the given order, each entered in c's atom map; the
// atoms are appended to owned.
void addVariable(Comp* c, StateVar* v, const std::string& declared,
                 const std::vector<std::string>& atomOrder, std::vector<Atom*>& owned);

struct ThermRoom {
  Comp* therm;        // type "therm", display name "thermostat", instance T1
  Comp* room;         // type "room", display name "room", instance R1
  ModeVar* tMode;     // T1.mode: off, on, stuck_on, stuck_off, unknown
  CommandVar* cmdin;  // R1.cmdin: none, open, close
  CondVar* c1;        // R1.c1: c12, c11, c10
  ModeVar* rMode;     // R1.mode: closed, open, unknown
  std::vector<Atom*> atoms;
  bool ownsComps = true;  // false once a registry has taken the components

  ThermRoom();
  ~ThermRoom();
  ThermRoom(const ThermRoom&) = delete;
  ThermRoom& operator=(const ThermRoom&) = delete;

  // The atom of that id, looked up in the atom list.
  Atom* at(const std::string& id) const;
  // A transition built like the behaviour pass builds it, added to c.
  Transition* addTransition(Comp* c, const std::vector<Lit>& pre,
                            const std::vector<Lit>& post, const std::string& type, double p,
                            bool idle = false);
};

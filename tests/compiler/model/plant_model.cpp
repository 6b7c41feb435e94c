// The plant of the implicant tests, built as the definition passes would
// build it and compiled into clauses.
#include "plant_model.h"

#include <stdexcept>

#include "Clause.h"
#include "CommandVar.h"
#include "CondVar.h"
#include "DependentVar.h"
#include "Formula.h"
#include "ModeVar.h"
#include "PiTable.h"
#include "StateFormula.h"
#include "Transition.h"
#include "capture.h"
#include "instances.h"
#include "therm_room.h"

// The first call creates the reasoner and later calls return the same one, so whatever one plant
// leaves in it is there for the next.
itms& theReasoner() {
  static itms* r = new itms();
  return *r;
}

namespace {

// Only the clauses are freed here; components, atoms and transitions are just dropped from the
// lists, as PlantModel deletes its own component and atoms.
void emptyRegistry() {
  DataManager::active_comps->clear();
  DataManager::active_atoms->clear();
  DataManager::active_trans->clear();
  for (Clause* c : *DataManager::cls) delete c;
  DataManager::cls->clear();
}

StateFormula* both(Atom* a, Atom* b) {
  StateFormula* f = formula({{a, true}, {b, true}});
  f->setOperat("and");
  return f;
}

}  // namespace

// The order matters: the registry is emptied of any earlier plant, the variables fill the atoms
// that at() looks up, and the constraints and the transition must be in the component before the
// clauses are compiled.
PlantModel::PlantModel() : comp(new Comp("plant")) {
  emptyRegistry();
  comp->type = "plant";
  comp->var_name = "P1";
  auto* m = new ModeVar();
  auto* k = new CommandVar();
  auto* x = new CondVar();
  auto* d = new DependentVar();
  addVariable(comp, m, "M", {"ok", "bad", "unknown"}, atoms);
  addVariable(comp, k, "K", {"on", "off"}, atoms);
  addVariable(comp, x, "X", {"x1", "x2"}, atoms);
  addVariable(comp, d, "D", {"hi", "lo"}, atoms);
  m->setCurrentState("ok");
  k->setCurrentState("off");
  x->setCurrentState("x1");
  d->setCurrentState("lo");
  comp->addFormulaToCS(new Formula(both(at("M=ok"), at("K=on")), formula({{at("D=hi"), true}}), nullptr));
  comp->addFormulaToCS(new Formula(formula({{at("M=bad"), true}}), formula({{at("D=hi"), true}}), nullptr));
  comp->addTransitionToC(new Transition(both(at("M=ok"), at("D=lo")), formula({{at("M=bad"), true}}),
                                        "Fail", 0.01, 0.0, false));
  theReasoner().addComp(comp);
  captureStdout([] { theReasoner().clauseCompilation(); });
  comps = new std::vector<s_component*>{
      new s_component{new std::string("plant"), new std::string("P1"), nullptr, comp, nullptr}};
}

// The records in `comps` own their two strings but not the component, which is deleted once,
// further down.
PlantModel::~PlantModel() {
  for (s_component* rec : *comps) {
    delete rec->typeName;
    delete rec->varName;
    delete rec;
  }
  delete comps;
  comps = nullptr;
  emptyRegistry();
  // The reasoner outlives the plant, so its table goes now and the next plant starts without one.
  delete theReasoner().piTable;
  theReasoner().piTable = nullptr;
  delete comp;
  for (Atom* a : atoms) delete a;
}

// Throws instead of returning null, so a mistyped name fails at the lookup.
Atom* PlantModel::at(const std::string& shortId) const {
  for (Atom* a : atoms)
    if (a->id == "P1." + shortId) return a;
  throw std::out_of_range("no atom P1." + shortId);
}

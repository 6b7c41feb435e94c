// Builds the discrete part of the thermostat-and-room example in the order
// its generated code does: room's init(), therm's init(), the internal
// clauses, then the cross references that add the room's condition atoms to
// six thermostat guards. Numbers, probabilities and atom orders are the
// generated ones; the tests rely on them.
#include "therm_fixture.h"

#include "Trajectory.h"

// A static member needs exactly one definition in a program, so a test that links this fixture
// must not define twd again.
int Trajectory::twd = 5;

namespace therm_fixture {

namespace {

// The generated steps of one transition: guard literals of this component,
// the guard's operator, the one-literal target, the transition, its number,
// its registration with the component.
Transition* makeTransition(Comp* c, StateFormula*& pre, StateFormula*& post,
                           std::initializer_list<Atom*> guard, const char* op, Atom* target,
                           const char* type, double proba, bool idle, int k) {
  // pre and post are references to the component's own fields, so the formulas stay reachable by
  // name after the call. ThermModel's constructor relies on that when it adds the room's atoms to
  // therm_stf4 and five other guards.
  pre = new StateFormula();
  for (Atom* a : guard) pre->addAtom(a, true);
  // A one-literal guard may already carry "and": its second literal belongs to the other component
  // and is added once both exist. Guards that stay at one literal pass "".
  pre->setOperat(op);
  post = new StateFormula();
  post->addAtom(target, true);
  post->setOperat("");
  auto* t = new Transition(pre, post, type, proba, 0, idle);
  // The number is passed in, not counted, because the room registers its transitions first and yet
  // holds 11 to 15.
  t->trans_id = k;
  c->addTransitionToC(t);
  return t;
}

// The internal clauses of one variable: for every pair of atoms (a_i, a_j),
// i < j, the clause "not a_j or not a_i", then the clause of all its atoms
// from the last to the first.
void addDomainClauses(Comp* c, StateVar* v, std::vector<Clause*>* cls) {
  // init() must have run before this, since the list is filled as the atoms are created. Its order
  // fixes the order of the clauses and of their literals.
  std::vector<Atom*>& a = *v->atom_links;
  // Each clause goes into two lists, the variable's and the model's. Only cls is used to delete
  // them, so a clause left out of it would not be released by ThermModel.
  auto keep = [&](Clause* cl) {
    cl->setInternal(1);
    v->internal_clauses->push_back(cl);
    cls->push_back(cl);
  };
  // Writing i + 1 < size keeps the unsigned arithmetic from wrapping on an empty list. Three atoms
  // give the pairs (0,1), (0,2), (1,2), so four clauses with the closing one; five atoms give 10 +
  // 1 = 11.
  for (size_t i = 0; i + 1 < a.size(); ++i)
    for (size_t j = i + 1; j < a.size(); ++j) {
      auto* cl = new Clause(c);
      // Here true marks a negated literal, the reverse of StateFormula::addAtom, where true is the
      // positive one. Together the pair clauses allow at most one value to hold.
      cl->addAtomRef(a[j], true);
      cl->addAtomRef(a[i], true);
      keep(cl);
    }
  auto* all = new Clause(c);
  // The test reads k before lowering it, so three atoms are visited as 2, 1, 0 and the unsigned
  // counter ends the loop without a wrapped index being used. This clause demands that at least
  // one value holds.
  for (size_t k = a.size(); k-- > 0;) all->addAtomRef(a[k], false);
  keep(all);
}

}  // namespace

room::room(string na, vector<CommandVar*>* in, vector<CommandVar*>* out, therm* thi) : Comp(na) {
  cmd_in = in;
  cmd_out = out;
  // In a ThermModel th stays null, because the room is built before the thermostat; the room
  // learns of it later through imported_comps.
  th = thi;
  init();
}

// Nothing is released here: ~ThermModel frees the vectors that init() allocates, and the atoms.
room::~room() {}

void room::init() {
  // The set sorts the values by name, while the atoms are created as none, open, close. Clause
  // order follows the atoms, so reordering their creation changes the clauses even though the set
  // stays the same.
  set<string> room_cmdin_values = {"close", "none", "open"};
  string cmdinname = name + ".cmdin";
  room_cmdin = new CommandVar(cmdinname, room_cmdin_values, "none", this);
  addStateVar(room_cmdin);
  room_cmdin_none = new Atom(room_cmdin, "none", cmdinname + "=none");
  (*atoms)["room_cmdin_none"] = room_cmdin_none;
  room_cmdin_open = new Atom(room_cmdin, "open", cmdinname + "=open");
  (*atoms)["room_cmdin_open"] = room_cmdin_open;
  room_cmdin_close = new Atom(room_cmdin, "close", cmdinname + "=close");
  (*atoms)["room_cmdin_close"] = room_cmdin_close;

  set<string> room_c1_values = {"c10", "c11", "c12"};
  string c1name = name + ".c1";
  room_c1 = new CondVar(c1name, room_c1_values, "c10", this);
  addStateVar(room_c1);
  room_c1_c12 = new Atom(room_c1, "c12", c1name + "=c12");
  (*atoms)["room_c1_c12"] = room_c1_c12;
  room_c1_c11 = new Atom(room_c1, "c11", c1name + "=c11");
  (*atoms)["room_c1_c11"] = room_c1_c11;
  room_c1_c10 = new Atom(room_c1, "c10", c1name + "=c10");
  (*atoms)["room_c1_c10"] = room_c1_c10;
  // Each entry ties an atom's id to the index of a condition in the runtime record; the bridge
  // sets that condition when the atom's truth is handed over. The command atoms above get no entry
  // and no cond mark.
  room_c1->conditions->insert(pair<const char*, int>(room_c1_c12->getId(), 6));
  room_c1->conditions->insert(pair<const char*, int>(room_c1_c11->getId(), 9));
  room_c1->conditions->insert(pair<const char*, int>(room_c1_c10->getId(), 10));
  room_c1_c12->cond = 1;
  room_c1_c11->cond = 1;
  room_c1_c10->cond = 1;

  set<string> room_mode_values = {"closed", "open", "unknown"};
  string modename = name + ".mode";
  room_mode = new ModeVar(modename, room_mode_values, "closed", this);
  addStateVar(room_mode);
  room_mode_closed = new Atom(room_mode, "closed", modename + "=closed");
  (*atoms)["room_mode_closed"] = room_mode_closed;
  room_mode_open = new Atom(room_mode, "open", modename + "=open");
  (*atoms)["room_mode_open"] = room_mode_open;
  room_mode_unknown = new Atom(room_mode, "unknown", modename + "=unknown");
  (*atoms)["room_mode_unknown"] = room_mode_unknown;
  // 13 is the highest index in the model, so a record needs at least 14 conditions to take them
  // all. Indices 5, 7 and 8 are used by neither component.
  room_mode->conditions->insert(pair<const char*, int>(room_mode_closed->getId(), 11));
  room_mode->conditions->insert(pair<const char*, int>(room_mode_open->getId(), 12));
  room_mode->conditions->insert(pair<const char*, int>(room_mode_unknown->getId(), 13));
  room_mode_closed->cond = 1;
  room_mode_open->cond = 1;
  room_mode_unknown->cond = 1;

  // This replaces whatever the constructor stored from its out argument. The new vector belongs to
  // the fixture and is deleted in ~ThermModel.
  cmd_out = new vector<CommandVar*>();
  cmd_out->push_back(room_cmdin);
  external_clauses = new vector<Clause*>();

  // The stays come first: guard and target are the same atom and idle is true. Mode unknown has no
  // other transition, so it cannot be left.
  room_t11 = makeTransition(this, room_stf22, room_stf23, {room_mode_unknown}, "",
                            room_mode_unknown, "Nominal", 1.0, true, 11);
  room_t12 = makeTransition(this, room_stf24, room_stf25, {room_mode_open}, "", room_mode_open,
                            "Nominal", 0.99, true, 12);
  room_t13 = makeTransition(this, room_stf26, room_stf27, {room_mode_closed}, "",
                            room_mode_closed, "Nominal", 0.99, true, 13);
  // Both literals are the room's own atoms, so this guard is complete here and needs no cross
  // reference.
  room_t14 = makeTransition(this, room_stf28, room_stf29, {room_cmdin_close, room_mode_open},
                            "and", room_mode_closed, "Nominal", 0.99, false, 14);
  room_t15 = makeTransition(this, room_stf30, room_stf31, {room_cmdin_open, room_mode_closed},
                            "and", room_mode_open, "Nominal", 0.99, false, 15);
}

therm::therm(string na, vector<CommandVar*>* in, vector<CommandVar*>* out, room* rmi) : Comp(na) {
  cmd_in = in;
  cmd_out = out;
  rm = rmi;
  init();
}

therm::~therm() {}

void therm::init() {
  set<string> therm_mode_values = {"off", "on", "stuck_off", "stuck_on", "unknown"};
  string modename = name + ".mode";
  therm_mode = new ModeVar(modename, therm_mode_values, "off", this);
  addStateVar(therm_mode);
  therm_mode_off = new Atom(therm_mode, "off", modename + "=off");
  (*atoms)["therm_mode_off"] = therm_mode_off;
  therm_mode_on = new Atom(therm_mode, "on", modename + "=on");
  (*atoms)["therm_mode_on"] = therm_mode_on;
  therm_mode_stuck_on = new Atom(therm_mode, "stuck_on", modename + "=stuck_on");
  (*atoms)["therm_mode_stuck_on"] = therm_mode_stuck_on;
  therm_mode_stuck_off = new Atom(therm_mode, "stuck_off", modename + "=stuck_off");
  (*atoms)["therm_mode_stuck_off"] = therm_mode_stuck_off;
  therm_mode_unknown = new Atom(therm_mode, "unknown", modename + "=unknown");
  (*atoms)["therm_mode_unknown"] = therm_mode_unknown;
  int index = 0;
  // The order in the braces sets the indices: off 0, on 1, stuck_on 2, stuck_off 3, unknown 4. It
  // differs from the sorted set, where stuck_off precedes stuck_on.
  for (Atom* a : {therm_mode_off, therm_mode_on, therm_mode_stuck_on, therm_mode_stuck_off,
                  therm_mode_unknown}) {
    therm_mode->conditions->insert(pair<const char*, int>(a->getId(), index++));
    a->cond = 1;
  }

  external_clauses = new vector<Clause*>();

  therm_t0 = makeTransition(this, therm_stf0, therm_stf1, {therm_mode_on}, "", therm_mode_unknown,
                            "Fail", 0.001, false, 0);
  therm_t1 = makeTransition(this, therm_stf2, therm_stf3, {therm_mode_off}, "",
                            therm_mode_unknown, "Fail", 0.001, false, 1);
  // The guard is only half built here: until ThermModel adds room_c1_c12, it asks for mode on
  // alone. The same holds for t3 and for t7 to t10.
  therm_t2 = makeTransition(this, therm_stf4, therm_stf5, {therm_mode_on}, "and",
                            therm_mode_stuck_on, "Fail", 0.01, false, 2);
  therm_t3 = makeTransition(this, therm_stf6, therm_stf7, {therm_mode_off}, "and",
                            therm_mode_stuck_off, "Fail", 0.01, false, 3);
  // The three failure modes have only stays with probability 1.0, so a thermostat that enters one
  // remains there.
  therm_t4 = makeTransition(this, therm_stf8, therm_stf9, {therm_mode_stuck_on}, "",
                            therm_mode_stuck_on, "Nominal", 1.0, true, 4);
  therm_t5 = makeTransition(this, therm_stf10, therm_stf11, {therm_mode_stuck_off}, "",
                            therm_mode_stuck_off, "Nominal", 1.0, true, 5);
  therm_t6 = makeTransition(this, therm_stf12, therm_stf13, {therm_mode_unknown}, "",
                            therm_mode_unknown, "Nominal", 1.0, true, 6);
  therm_t7 = makeTransition(this, therm_stf14, therm_stf15, {therm_mode_off}, "and",
                            therm_mode_off, "Nominal", 0.999, true, 7);
  therm_t8 = makeTransition(this, therm_stf16, therm_stf17, {therm_mode_on}, "and", therm_mode_on,
                            "Nominal", 0.999, true, 8);
  therm_t9 = makeTransition(this, therm_stf18, therm_stf19, {therm_mode_on}, "and",
                            therm_mode_off, "Nominal", 0.99, false, 9);
  therm_t10 = makeTransition(this, therm_stf20, therm_stf21, {therm_mode_off}, "and",
                             therm_mode_on, "Nominal", 0.99, false, 10);
}

ThermModel::ThermModel() : R1(nullptr), T1(nullptr), cls(new std::vector<Clause*>()) {
  // T1 is read here while still null, which is why the initializer list sets it first.
  R1 = new room("room", nullptr, nullptr, T1);
  R1->type = "room";
  R1->var_name = "R1";
  T1 = new therm("thermostat", nullptr, nullptr, R1);
  T1->type = "therm";
  T1->var_name = "T1";

  // The thermostat's clauses lead although the room was built first: 11 for its five modes, then 4
  // for each room variable, 23 in all.
  addDomainClauses(T1, T1->therm_mode, cls);
  addDomainClauses(R1, R1->room_cmdin, cls);
  addDomainClauses(R1, R1->room_c1, cls);
  addDomainClauses(R1, R1->room_mode, cls);

  /* cross-reference code */
  T1->imported_comps->push_back(R1);
  // The transition already exists when the literal is added, so refAtomPre tells it of the atom
  // separately. Keep the atom and sign of the two calls the same.
  T1->therm_stf4->addAtom(R1->room_c1_c12, true);
  T1->therm_t2->refAtomPre(true, R1->room_c1_c12);
  T1->therm_stf6->addAtom(R1->room_c1_c10, true);
  T1->therm_t3->refAtomPre(true, R1->room_c1_c10);
  // The negative literals split the cases: with mode off, c10 true enables t10 (switch on) and c10
  // false enables the stay t7. With mode on, c12 does the same for t9 and t8.
  T1->therm_stf14->addAtom(R1->room_c1_c10, false);
  T1->therm_t7->refAtomPre(false, R1->room_c1_c10);
  T1->therm_stf16->addAtom(R1->room_c1_c12, false);
  T1->therm_t8->refAtomPre(false, R1->room_c1_c12);
  T1->therm_stf18->addAtom(R1->room_c1_c12, true);
  T1->therm_t9->refAtomPre(true, R1->room_c1_c12);
  T1->therm_stf20->addAtom(R1->room_c1_c10, true);
  T1->therm_t10->refAtomPre(true, R1->room_c1_c10);
  R1->imported_comps->push_back(T1);
}

ThermModel::~ThermModel() {
  // The atom lists must be fetched while the components still exist; the vectors returned are the
  // caller's to delete.
  std::vector<Atom*>* roomAtoms = R1->getAllAtoms();
  std::vector<Atom*>* thermAtoms = T1->getAllAtoms();
  delete R1->cmd_out;
  delete R1->external_clauses;
  delete T1->external_clauses;
  delete T1;
  delete R1;
  for (Atom* a : *roomAtoms) delete a;
  for (Atom* a : *thermAtoms) delete a;
  delete roomAtoms;
  delete thermAtoms;
  for (Clause* c : *cls) delete c;
  delete cls;
}

cstr_hash_map<Atom*>* ThermModel::activeAtoms() const {
  auto* m = new cstr_hash_map<Atom*>();
  // An atom of a three-valued variable occurs in three clauses, so later finds are skipped. The
  // map ends with 5 + 3 + 3 + 3 = 14 atoms, which stay the model's: use it only while the model
  // lives.
  for (Clause* c : *cls)
    for (const auto& lit : *c->literals)
      if (m->find(lit.second->getId()) == m->end()) (*m)[lit.second->getId()] = lit.second;
  return m;
}

void ThermModel::setInitialLabels() {
  for (Comp* c : {static_cast<Comp*>(T1), static_cast<Comp*>(R1)})
    for (StateVar* v : *c->state_variables)
      for (Atom* a : *v->atom_links) {
        // Atoms that do not hold are skipped, not reset, so call this before other labels are set.
        // On a new model it marks four atoms: off, none, c10 and closed.
        if (!a->evalAtom()) continue;
        a->set();
        a->propagation_number = 1;
      }
}

std::vector<Transition*> ThermModel::allTransitions() const {
  // Each init() registers in ascending number, so putting the thermostat's eleven first makes the
  // index equal to trans_id.
  std::vector<Transition*> all(T1->transitions->begin(), T1->transitions->end());
  all.insert(all.end(), R1->transitions->begin(), R1->transitions->end());
  return all;
}

}  // namespace therm_fixture

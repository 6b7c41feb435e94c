// Models for the scheduler's tests and its probe program.
#include "scheduler_models.h"

namespace sched_test {

// Builds small component models in memory, registers them with a Scheduler and opens a trajectory
// on them. Variables come first, since clauses and transitions are written with the atoms that
// variable() returns. Enlisting then passes the component to the scheduler and appends its clauses
// to DataManager::cls, and rtInit runs once after all components of a model are in.
// firstTrajectory comes last because it reads DataManager's active atoms and components; its
// caller deletes the result.
Trajectory* firstTrajectory() {
  auto* traj = new Trajectory(DataManager::active_atoms);
  State* s0 = traj->getState(0);
  for (const auto& entry : *DataManager::active_comps) (*s0->comps)[entry.first] = entry.second;
  return traj;
}

HandModel::HandModel(const std::string& name) : comp(new Comp(name)) {}

HandModel::~HandModel() {
  for (Clause* c : clauses) delete c;
  // The atom list is fetched while comp still exists; the atoms themselves are deleted after it.
  std::vector<Atom*>* atoms = comp->getAllAtoms();
  delete comp;
  for (Atom* a : *atoms) delete a;
  delete atoms;
  for (auto* targets : numberedTargets) {
    for (auto& entry : *targets) delete entry.second;
    delete targets;
  }
}

// values must not be empty, because front() supplies the current value. Any kind other than the
// three tested gives a DependentVar.
std::vector<Atom*> HandModel::variable(const std::string& var, const std::string& kind,
                                       std::vector<std::string> values) {
  std::set<std::string> domain(values.begin(), values.end());
  std::string name = comp->name + "." + var;
  StateVar* v;
  if (kind == "Mode")
    v = new ModeVar(name, domain, values.front(), comp);
  else if (kind == "Cond")
    v = new CondVar(name, domain, values.front(), comp);
  else if (kind == "Command")
    v = new CommandVar(name, domain, values.front(), comp);
  else
    v = new DependentVar(name, domain, values.front(), comp);
  comp->addStateVar(v);
  std::vector<Atom*> atoms;
  for (const std::string& value : values) {
    Atom* a = new Atom(v, value, name + "=" + value);
    (*comp->atoms)[a->getId()] = a;
    atoms.push_back(a);
  }
  // Each domain clause is listed twice: with its variable, and in clauses, through which enlist
  // registers it and the destructor deletes it.
  auto keep = [&](Clause* c) {
    c->setInternal(true);
    v->internal_clauses->push_back(c);
    clauses.push_back(c);
  };
  // One "not both" clause per pair of values: three values give 3 pairs, so 4 clauses with the "at
  // least one" clause below.
  for (size_t i = 0; i + 1 < atoms.size(); ++i)
    for (size_t j = i + 1; j < atoms.size(); ++j) {
      auto* c = new Clause(comp);
      c->addAtomRef(atoms[j], true);
      c->addAtomRef(atoms[i], true);
      keep(c);
    }
  auto* all = new Clause(comp);
  for (size_t k = atoms.size(); k-- > 0;) all->addAtomRef(atoms[k], false);
  keep(all);
  return atoms;
}

Clause* HandModel::clause(std::initializer_list<std::pair<bool, Atom*>> literals) {
  auto* c = new Clause(comp);
  for (const auto& lit : literals) c->addAtomRef(lit.second, lit.first);
  clauses.push_back(c);
  return c;
}

namespace {

StateFormula* conjunction(std::initializer_list<Atom*> atoms) {
  auto* f = new StateFormula();
  for (Atom* a : atoms) f->addAtom(a, true);
  f->setOperat(atoms.size() > 1 ? "and" : "");
  return f;
}

}  // namespace

Transition* HandModel::transition(std::initializer_list<Atom*> guard,
                                  std::initializer_list<Atom*> targets, const char* type,
                                  double proba, bool idle) {
  auto* t = new Transition(conjunction(guard), conjunction(targets), type, proba, 0.0, idle);
  // The id is the component's transition count before this one is added, so it must be read before
  // addTransitionToC.
  t->trans_id = static_cast<int>(comp->transitions->size());
  comp->addTransitionToC(t);
  return t;
}

Transition* HandModel::numbered(std::initializer_list<Atom*> guard, std::map<int, Atom*> targets,
                                const char* type, double proba) {
  auto* posts = new __gnu_cxx::hash_map<int, StateFormula*>();
  for (const auto& entry : targets) (*posts)[entry.first] = new StateFormula(entry.second);
  // The destructor releases the map and its formulas through this list.
  numberedTargets.push_back(posts);
  auto* t = new Transition(conjunction(guard), posts, type, proba);
  t->trans_id = static_cast<int>(comp->transitions->size());
  comp->addTransitionToC(t);
  return t;
}

void HandModel::enlist(Scheduler& s) {
  s.addComp(comp);
  DataManager::cls->insert(DataManager::cls->end(), clauses.begin(), clauses.end());
}

void HandModel::setUp(Scheduler& s) {
  enlist(s);
  s.rtInit();
}

PumpModel::PumpModel() : h("pump"), meter("meter") {
  cmd = h.variable("cmd", "Command", {"none", "start"});
  mode = h.variable("mode", "Mode", {"idle", "running", "worn", "broken"});
  flow = h.variable("flow", "Dependent", {"zero", "high", "low"});
  // Reads "not idle, or flow zero", so idle implies zero flow. Worn and broken both imply low.
  h.clause({{true, mode[0]}, {false, flow[0]}});
  h.clause({{true, mode[1]}, {false, flow[1]}});
  h.clause({{true, mode[2]}, {false, flow[2]}});
  h.clause({{true, mode[3]}, {false, flow[2]}});
  h.transition({cmd[1], mode[0]}, {mode[1]}, "Nominal", 0.97);
  h.transition({cmd[1], mode[0]}, {mode[2]}, "Fail", 0.02);
  h.transition({cmd[1], mode[0]}, {mode[3]}, "Fail", 0.01);
  display = meter.variable("mode", "Mode", {"off", "on"});
  // The guard uses the pump's command atom. meter is declared after h, so it is destroyed first,
  // while that atom still exists.
  meter.transition({cmd[1], display[0]}, {display[1]}, "Nominal", 0.9);
}

void PumpModel::setUp(Scheduler& s) {
  h.enlist(s);
  meter.enlist(s);
  s.rtInit();
}

TiedPumps::TiedPumps(Scheduler& s, bool numbered) : a("pa"), b("pb") {
  for (HandModel* h : {&a, &b}) {
    cmd.push_back(h->variable("cmd", "Command", {"none", "start"}));
    mode.push_back(h->variable("m", "Mode", {"off", "starting", "on", "stuck"}));
  }
  std::vector<Atom*> duty = a.variable("d", "Dependent", {"lo", "hi"});
  // Nine clauses, one per pair of modes other than "off", each forcing duty "hi". With either pump
  // "off" they leave duty open.
  for (size_t i = 1; i < 4; ++i)
    for (size_t j = 1; j < 4; ++j) a.clause({{true, mode[0][i]}, {true, mode[1][j]}, {false, duty[1]}});
  for (size_t p = 0; p < 2; ++p) {
    HandModel& h = p == 0 ? a : b;
    const std::vector<Atom*>& m = mode[p];
    for (Atom* x : m) h.transition({x}, {x}, "Nominal", 1.0, true);
    // Numbered, a start fired at step 1 gives "starting" at step 2 and "on" at step 3; otherwise
    // "on" comes at step 2.
    start.push_back(numbered ? h.numbered({cmd[p][1], m[0]}, {{1, m[1]}, {2, m[2]}}, "Nominal", 0.99)
                             : h.transition({cmd[p][1], m[0]}, {m[2]}, "Nominal", 0.99));
    h.transition({cmd[p][1], m[0]}, {m[3]}, "Fail", 0.01);
  }
  a.enlist(s);
  b.enlist(s);
  s.rtInit();
}

void registerExample(therm_fixture::ThermModel& m, Scheduler& s) {
  s.addComp(m.T1);
  s.addComp(m.R1);
  // assign replaces the registered clauses, whereas enlist appends to them.
  DataManager::cls->assign(m.cls->begin(), m.cls->end());
  s.rtInit();
}

}  // namespace sched_test

// The model registry's storage, life, registration and bench files. The
// containers and both bench streams exist from static initialisation on, so
// every start of the program makes "bench1.bmk" and "itmsbench.bmk" anew.
#include "DataManager.h"

#include <iostream>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "Trajectory.h"
#include "Transition.h"
#include "tirva_own_files.h"
#include "tirva_pass_record.h"

cstr_hash_map<Comp*>* DataManager::active_comps = new cstr_hash_map<Comp*>();
std::vector<Comp*>* DataManager::refused_comps = new std::vector<Comp*>();
cstr_hash_map<Atom*>* DataManager::active_atoms = new cstr_hash_map<Atom*>();
__gnu_cxx::hash_map<int, Transition*>* DataManager::active_trans =
    new __gnu_cxx::hash_map<int, Transition*>();
std::vector<Clause*>* DataManager::cls = new std::vector<Clause*>();
TrajectorySet* DataManager::tracked_traj = new TrajectorySet();
double DataManager::traj_cover = 0.0;
__gnu_cxx::hash_map<int, double>* DataManager::states_cover = new __gnu_cxx::hash_map<int, double>();
int DataManager::trajectories_checked = 0;
int DataManager::transitions_checked = 0;
int DataManager::trajectories_destroyed = 0;
std::string DataManager::model_name;
std::ostream DataManager::benchmk_stream(tirva_benchFileBuffer("bench1.bmk"));
std::ostream DataManager::itms_stream(tirva_benchFileBuffer("itmsbench.bmk"));
unsigned int DataManager::itms_calls = 0;
int DataManager::trajectories_created = 1;

DataManager::DataManager() { init(); }

int DataManager::init() {
  (*states_cover)[0] = 0.0;
  return 1;
}

// Releases the model. The registry is left empty rather than null, so that a
// later object of the class chain finds usable containers.
DataManager::~DataManager() {
  std::cout << "calling destructor of DataManager\n";
  // The maps' keys live in the objects, and stepping a hash-map iterator
  // rehashes the current key: release the maps before their objects.
  std::vector<Comp*> comps;
  for (const auto& e : *active_comps) comps.push_back(e.second);
  delete active_comps;
  for (Comp* c : comps) delete c;
  for (Comp* c : *refused_comps) delete c;
  delete refused_comps;
  std::vector<Atom*> atoms;
  for (const auto& e : *active_atoms) atoms.push_back(e.second);
  delete active_atoms;
  for (Atom* a : atoms) delete a;
  for (auto& slot : *cls) {
    delete slot;
    slot = nullptr;
  }
  delete cls;
  for (auto& e : *tracked_traj) delete e.second;
  delete tracked_traj;
  std::cout << "tracked_traj deleted\n";
  active_comps = new cstr_hash_map<Comp*>();
  refused_comps = new std::vector<Comp*>();
  active_atoms = new cstr_hash_map<Atom*>();
  cls = new std::vector<Clause*>();
  tracked_traj = new TrajectorySet();
  active_trans->clear();
  states_cover->clear();
}

// The key is the component's own name buffer, which lives with the entry.
// Atom ids and variable names derive from a component's name, so a second
// component of one name would corrupt the model: it is refused and the
// first kept. The refused one may already be referred to (clauses of the
// start-up code name its atoms), so it is not freed here but kept until
// the registry is released; the same object offered twice is kept once.
void DataManager::addComp(Comp* c) {
  auto it = active_comps->find(c->getName());
  if (it == active_comps->end()) {
    active_comps->insert(std::make_pair(c->getName(), c));
    return;
  }
  std::cerr << "[addComp] --> a component named " << c->getName()
            << " is already registered: the second one is refused\n";
  if (it->second == c) return;
  for (Comp* r : *refused_comps)
    if (r == c) return;
  refused_comps->push_back(c);
}

Comp* DataManager::getComp(const char* name) {
  auto it = active_comps->find(name);
  return it == active_comps->end() ? nullptr : it->second;
}

void DataManager::addAtom(Atom* a) {
  active_atoms->erase(a->getId());
  active_atoms->insert(std::make_pair(a->getId(), a));
}

Atom* DataManager::getAtom(const char* id) {
  auto it = active_atoms->find(id);
  return it == active_atoms->end() ? nullptr : it->second;
}

bool DataManager::inVector(Atom* a, std::vector<Atom*>* v) {
  for (Atom* x : *v)
    if (x == a) return true;
  return false;
}

bool DataManager::inList(const char* s, std::list<const char*>* l) {
  for (const char* x : *l)
    if (eqstr()(x, s)) return true;
  return false;
}

bool DataManager::inMultimap(Atom* a, NamedAtoms* m) {
  for (const auto& e : *m)
    if (e.second == a) return true;
  return false;
}

void DataManager::addBmkEntry(int step, double seconds, bool diagnosed, unsigned int trajectories) {
  benchmk_stream << step << " " << seconds << " " << diagnosed << " " << trajectories << "\n";
  benchmk_stream.flush();
}

void DataManager::addItmsBmkEntry(double seconds, unsigned int solutions,
                                  std::vector<const char*>* ids) {
  itms_stream << itms_calls << " " << seconds << " " << solutions << " ";
  if (ids != nullptr)
    for (const char* id : *ids) itms_stream << id << " ";
  itms_stream << "\n";
  itms_stream.flush();
  ++itms_calls;
  if (PassRecord* pass = PassRecord::active()) pass->noteReasonerCall(solutions, ids);
}

// With no registered component there is nothing to share the weight among.
void DataManager::updateStatesCover(int t, Transition* tr) {
  if (active_comps->empty()) return;
  (*states_cover)[t] += tr->weight / static_cast<double>(active_comps->size());
}

void DataManager::updateTrajectoriesCover() {
  if (states_cover->empty()) {
    traj_cover = 0.0;
    return;
  }
  double sum = 0.0;
  for (const auto& e : *states_cover) sum += e.second;
  traj_cover = sum / static_cast<double>(states_cover->size());
}

void DataManager::printDebug(int, ...) {}

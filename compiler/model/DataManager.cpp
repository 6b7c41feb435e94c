// The compiler's registry storage, life, registration and bench files. The
// containers and both bench streams exist from static initialisation on.
// Registration keeps one component per display name.
#include "DataManager.h"

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "tirva_own_files.h"
#include "vk_errors.h"

cstr_hash_map<Comp*>* DataManager::active_comps = new cstr_hash_map<Comp*>();
cstr_hash_map<Atom*>* DataManager::active_atoms = new cstr_hash_map<Atom*>();
__gnu_cxx::hash_map<int, Transition*>* DataManager::active_trans =
    new __gnu_cxx::hash_map<int, Transition*>();
std::vector<Clause*>* DataManager::cls = new std::vector<Clause*>();
__gnu_cxx::hash_map<int, double>* DataManager::states_cover = new __gnu_cxx::hash_map<int, double>();
double DataManager::traj_cover = 0.0;
std::string DataManager::model_name;
std::ostream DataManager::benchmk_stream(tirva_benchFileBuffer("bench1.bmk"));
std::ostream DataManager::itms_stream(tirva_benchFileBuffer("itmsbench.bmk"));
unsigned int DataManager::itms_calls = 0;

DataManager::DataManager() : clauseCount(0) { init(); }

int DataManager::init() {
  (*states_cover)[0] = 0.0;
  clauseCount = 0;
  return 1;
}

// Releases the model. Stepping a hash-map iterator rehashes the current key,
// and the keys live in the objects: each map goes before the objects it
// held. The registry is left empty, not null, so that anything that still
// reaches it finds usable containers.
DataManager::~DataManager() {
  std::vector<Comp*> comps;
  for (const auto& e : *active_comps) comps.push_back(e.second);
  delete active_comps;
  for (Comp* c : comps) delete c;
  std::vector<Atom*> atoms;
  for (const auto& e : *active_atoms) atoms.push_back(e.second);
  delete active_atoms;
  for (Atom* a : atoms) delete a;
  for (auto& slot : *cls) {
    delete slot;
    slot = nullptr;
  }
  delete cls;
  active_comps = new cstr_hash_map<Comp*>();
  active_atoms = new cstr_hash_map<Atom*>();
  cls = new std::vector<Clause*>();
}

void DataManager::addComp(Comp* c) {
  auto it = active_comps->find(c->getName());
  if (it == active_comps->end()) {
    active_comps->insert(std::make_pair(c->getName(), c));
    return;
  }
  if (it->second == c) return;  // the same instance again: already registered
  semError(1, 0, 48, c->getName());
}

Atom* DataManager::getAtom(const char* id) {
  auto it = active_atoms->find(id);
  return it == active_atoms->end() ? nullptr : it->second;
}

void DataManager::addItmsBmkEntry(double seconds, unsigned int n, std::vector<const char*>* ids) {
  itms_stream << itms_calls << " " << seconds << " " << n << " ";
  if (ids != nullptr)
    for (const char* id : *ids) itms_stream << id << " ";
  itms_stream << "\n";
  itms_stream.flush();
  ++itms_calls;
}

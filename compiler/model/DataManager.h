// The compiler's model registry: the loaded components by display name, the
// atoms by id, the transitions by number, every clause, and the two bench
// files. Static members only, made by static initialisation before main, so
// the reasoner's whole class chain sees one registry; every start of the
// program makes "bench1.bmk" and "itmsbench.bmk" anew in its directory. Same
// class name as the runtime's registry, other members.
#pragma once

#include <ext/hash_map>
#include <ostream>
#include <string>
#include <vector>

#include "cstr_hash_map.h"

class Atom;
class Clause;
class Comp;
class Transition;

class DataManager {
 public:
  // The keys are the components' own names and the atoms' own ids, which
  // live as long as their entries: a component is renamed (setName) only
  // before it is registered.
  static cstr_hash_map<Comp*>* active_comps;                   // owns the components
  static cstr_hash_map<Atom*>* active_atoms;                   // owns the atoms
  static __gnu_cxx::hash_map<int, Transition*>* active_trans;  // the components own them
  static std::vector<Clause*>* cls;                            // owns the clauses
  static __gnu_cxx::hash_map<int, double>* states_cover;
  static double traj_cover;
  static std::string model_name;
  // "bench1.bmk" and "itmsbench.bmk", made anew at start-up
  // (tirva_benchFileBuffer); a stream whose file could not be made writes
  // nothing.
  static std::ostream benchmk_stream;
  static std::ostream itms_stream;
  static unsigned int itms_calls;       // lines written to itms_stream

  int clauseCount;  // the reasoner's clause counter

  DataManager();
  // Frees every registered component, atom and clause; the registry stays,
  // empty.
  ~DataManager();
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;
  int init();

  // Registers c under its display name. A second instance of a registered
  // name would silently take the first one's place (and its atom ids): it is
  // refused as a fatal model error (message 48) that names it.
  void addComp(Comp* c);
  // The atom of that id, or null; never adds an entry.
  Atom* getAtom(const char* id);
  // One line on itms_stream: the call number, the seconds, n and every id,
  // each followed by a blank.
  void addItmsBmkEntry(double seconds, unsigned int n, std::vector<const char*>* ids);

  void showComps();
  // False, after the warning of code 1, when no component has that name.
  bool showComp(const char* name);
  void showAtoms();
  bool graphComp(const char* name);
  // Kind 1 is a warning on standard error with the text of code (1:
  // "component doesn't exist.").
  void dataError(long kind, long code);
};

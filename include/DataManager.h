// The application's model registry: components, atoms, transitions and
// clauses of the loaded model, the tracked trajectories of a discrete-only
// run, cover bookkeeping, the model name and the two bench files. Static
// members only, so every object of the scheduler's class chain sees one
// registry. Created by static initialisation, before main.
#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "cstr_hash_map.h"
#include "eqstring.h"
#include "gnu_hash_map.h"
#include "State.h"

class Atom;
class Clause;
class Comp;
class State;
class TrajEl;
class Trajectory;
class Transition;

typedef std::multimap<double, Trajectory*, std::greater<double> > TrajectorySet;
typedef std::multimap<std::string, Atom*, eqstring> NamedAtoms;

class DataManager {
 public:
  static cstr_hash_map<Comp*>* active_comps;             // by component name; owns the components
  // Components refused for a name already registered: kept alive, unused,
  // so that what start-up code built on them never dangles; owned.
  static std::vector<Comp*>* refused_comps;
  static cstr_hash_map<Atom*>* active_atoms;             // by atom id; owns the atoms
  static __gnu_cxx::hash_map<int, Transition*>* active_trans;  // by trans_id; components own them
  static std::vector<Clause*>* cls;                      // every clause; owns them
  static TrajectorySet* tracked_traj;                    // discrete-only run; owns the trajectories
  static double traj_cover;
  static __gnu_cxx::hash_map<int, double>* states_cover;  // cover per step
  static int trajectories_checked;
  static int transitions_checked;
  static int trajectories_destroyed;
  static std::string model_name;
  // "bench1.bmk" and "itmsbench.bmk", made anew in the current folder at
  // start-up (tirva_createOwnFile); a stream whose file could not be made
  // writes nothing.
  static std::ostream benchmk_stream;
  static std::ostream itms_stream;
  static unsigned int itms_calls;
  static int trajectories_created;

  DataManager();
  ~DataManager();
  int init();

  // Registers c under its name. A second component of a registered name is
  // refused with a message on standard error; the first stays.
  void addComp(Comp* c);
  Comp* getComp(const char* name);
  void addAtom(Atom* a);
  Atom* getAtom(const char* id);
  bool inVector(Atom* a, std::vector<Atom*>* v);
  bool inList(const char* s, std::list<const char*>* l);
  bool inMultimap(Atom* a, NamedAtoms* m);

  void addBmkEntry(int step, double seconds, bool diagnosed, unsigned int trajectories);
  void addItmsBmkEntry(double seconds, unsigned int solutions, std::vector<const char*>* ids);
  void updateStatesCover(int t, Transition* tr);
  void updateTrajectoriesCover();

  void showComps();
  void showComp(const char* name);
  void showClauses();
  void showAtoms();
  void viewActiveAtoms(bool verbose);
  void viewAtomVector(std::vector<Atom*>* v);
  void viewAtomVector2(std::vector<std::vector<Atom*>*>* v);
  void viewMultimapAtomVector(std::multimap<double, std::vector<Atom*>*, std::greater<double> >* m);
  void viewMultimapAtom(NamedAtoms* m);
  void viewTrueAtoms(NamedAtoms* m);
  void viewTrueSol(std::multimap<double, NamedAtoms*, std::greater<double> >* m);
  void viewTrueSol(std::multimap<double, cstr_hash_map<TrajEl*>*, std::greater<double> >* m);
  void viewHashMapTrajEl(cstr_hash_map<TrajEl*>* m);
  void viewHashMapTrajElLow(State::Elements* m);
  void viewTrajectoriesTransitionsMultimap(TrajectorySet* m);
  void viewTrajectoriesMultimap(TrajectorySet* m);
  void viewTrajectoriesMultimapFull(TrajectorySet* m);
  void printModes(FILE* f, State* s);
  void printDebug(int level, ...);

  bool compareTrajsStates(State* a, State* b);
  void compareTrajs(TrajectorySet* m);
  void testTransitionsProbas();
  void dataError(long kind, long code);
};

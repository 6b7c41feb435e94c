// Independent parts of an application: groups of instances that nothing
// links (no import, command, influence, condition, constraint, clause,
// transition or mapping function reaches from one group into another).
// Each part is tracked with hybrid trajectories of its own, built on a
// record of its own: a split, a detection, an isolation or a diagnosis in
// one part leaves the others as they are, so N independent copies of a
// subsystem behave copy by copy as the one-copy model, and a step costs
// the sum of the parts' costs instead of growing with the product of their
// tracked sets. An application of one part runs as before, without them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Diagnoser.h"  // HybTrajectorySet
#include "cstr_hash_map.h"

class Atom;
class Comp;
class hybTrajectory;
struct s_runtime;

struct HybridPart {
  std::vector<Comp*> comps;          // its instances, in the registry's order
  std::set<const Comp*> compSet;
  cstr_hash_map<Atom*>* atoms;       // its instances' atoms (map owned, atoms not)
  s_runtime* rt;                     // its template record, never stepped
  // Positions of its inputs, measures and displays in the application's
  // tables, which give the columns of the data files.
  std::vector<long> in, mes, disp;
  // Its run, held here while another part steps: the tracked set, its head,
  // whether it has been diagnosed, whether it tracks blindly, and the
  // input and measure values of the step, in its own order.
  HybTrajectorySet* tracked;
  hybTrajectory* head;
  bool diagFlag;
  bool blind;
  double* inps;
  double* meas;
};

// The parts when the application has two or more, in the order of their
// first display (then first variable) in the application's record; null
// for an application of one part.
extern std::vector<HybridPart*>* hybrid_parts;
// While a part steps, its instances: the scenario's commands of other
// parts are not its own. Null otherwise.
extern const std::set<const Comp*>* tirva_partComps;

// Finds the parts of the loaded application from its registry and its
// template record (the discrete conditions' values already set), and makes
// each part's record; hybrid_parts stays null when there is one part.
// Prints the parts on standard output.
void tirva_findParts(s_runtime* whole);

// The run of every part, as tirva_initialize and tirva_doCycle make the
// run of one: the data lines are read into the application's arrays
// (inps, meas) and handed to each part in its own order. Between calls
// the globals of the hybrid cycle hold no part.
long tirva_initializeParts(long global, double precision, char* diagBuf, long window);
long tirva_doCycleParts(long mode, double& countdown, double resetPeriod, double time, long faultMode,
                        long threshold, long multi, bool& first);
// Some part has been initialised for a run.
bool tirva_partsInited();
// The tracked trajectories of all parts.
size_t tirva_partsTracked();
// Some part has no trajectory left.
bool tirva_partsEmptied();
// A run that ends in the middle of a part's step (no diagnosis found) gives
// the part back its trajectories first: the part's own record of them is
// stale until its step ends.
void tirva_keepInstalledPart();
// Deletes every part's trajectories and step values: the run is over.
void tirva_releaseParts();

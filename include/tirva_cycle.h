// The hybrid cycle: the time step of an application. It keeps the tracked
// hybrid trajectories (a discrete Trajectory paired with its own continuous
// record) and, once per time step, steps the continuous record of each,
// forks trajectories whose record split on an undecided condition, runs the
// scheduler's discrete step on each with the condition changes of its
// record, checks the measures and records the displays.
//
// Ownership: a set owns the hybrid trajectories it holds (clearMultiTrajs
// deletes them); moving a trajectory between sets moves the pointer. The
// split set nrt holds records that belong to nobody until the cycle gives
// them to new hybrid trajectories or releases them; a record that a
// trajectory still holds is never released from it. Between two cycles the
// tracked set holds every trajectory, hybNT is its first one and nrt is empty.
#pragma once

#include <vector>

#include "Diagnoser.h"  // HybTrajectorySet
#include "cstr_hash_map.h"
#include "tirva_globals.h"

class Atom;
class Comp;
class Trajectory;
struct s_runtime;

// The tracked set; owns its hybrid trajectories. Null outside a run.
extern HybTrajectorySet* tracked_trajs;
// Detection cycles only: the behaving trajectories of the step (keyed by
// minus their record's runtime number) and the misbehaving ones (keyed by
// rank). Null between cycles.
extern HybTrajectorySet* ntrajs;
extern HybTrajectorySet* misbtrajs;
// A diagnosis has been made in this run.
extern bool diag_flag;

// Tracking modes of the cycle.
constexpr long TRACK_SIMUL = 0;        // simulation
constexpr long TRACK_SIMUL_RESET = 1;  // simulation, measures replacing predictions periodically
constexpr long TRACK_DETECT = 3;       // detection, merging equal trajectories
constexpr long TRACK_DETECT_NOMERGE = 4;
inline bool isDetectionMode(long mode) { return mode > 1; }

// First hybrid trajectory of a run, from the active atoms and a copy of
// tirva_rt: the first measures and inputs are read (through the shell's
// readers), the continuous record is initialised with (global, precision,
// diagBuf, window) and one discrete step settles the initial state. Returns
// 1; 0 when the first line of measures or inputs cannot be read, after the
// reader's message, with nothing of the run left behind.
long tirva_initialize(long global, double precision, char* diagBuf, long window);
// First trajectory of a discrete-only model, handed to the registry's
// tracked set (which owns it from then on); hybNT is left as the run's
// marker without a trajectory of its own. Returns 0.
long tirva_initialize_discrete();

// One hybrid time step at time (k * ts for step k). In a simulation mode
// with a non-zero resetPeriod, the step in which the countdown has run down
// to 0 replaces the measured predictions of every trajectory by the measures
// and restarts the countdown at resetPeriod; the caller lowers it by ts
// after every step. Blind state tracking lowers faultMode to 2 for the rest
// of the run. first is set when some trajectory behaves. Returns 1.
long tirva_doCycle(long mode, double& countdown, double resetPeriod, double time, long& faultMode,
                   long threshold, long multi, bool& first);
// The discrete half of a step: discrete step, measure check and displays of
// every tracked trajectory, then, in detection modes, the sorting.
void tirvaDiscreteCycle(long mode, double time, bool& first, long& faultMode, long threshold);

// Validity split of every tracked trajectory into ntrajs, which then
// becomes the tracked set.
void splitTrajs(HybTrajectorySet* set, long mode, long multi);
// Validity split of rt, the record of traj. When the split left records in
// nrt and the trajectories fork (multi, or a detection mode), one new hybrid
// trajectory per record goes into set (forkTrajs: the last one takes traj
// itself) and true is returned: the caller drops its hybrid trajectory
// without releasing rt or traj, which new ones hold. A record that did not split stays with traj when
// trajectories fork too: traj is made to read as its fork's copy would
// (Trajectory::settleAsCopy), nothing is copied and false is returned.
// Otherwise the split copies are released, rt stays with traj (narrowed to
// the part the split left in place), and false is returned.
bool splitRuntime(s_runtime* rt, Trajectory* traj, HybTrajectorySet* set, long multi, long mode);
// One new hybrid trajectory per record of nrt (in key order), each with the
// record itself, under traj's probability, taking traj over: each record
// but the last gets a copy of traj, the last traj itself, made to read as
// its copy would (Trajectory::settleAsCopy); traj is deleted when nrt is
// empty or null. nrt is not emptied.
void forkTrajs(Trajectory* traj, HybTrajectorySet* set);

// A new tracked set holding hybNT: the initial trajectory of atoms with a
// copy of rt (null for a discrete-only model), under 1.0; every active
// component is present in its first State.
void initNominalTraj(cstr_hash_map<Atom*>* atoms, s_runtime* rt);
// The same with the given components present in the first State.
void initNominalTraj(cstr_hash_map<Atom*>* atoms, s_runtime* rt, const std::vector<Comp*>& comps);
// The rest of a run's start once hybNT exists and the first inputs and
// measures are read: the record initialised with (global, precision,
// diagBuf, window) and the discrete step at time 0 that settles and locks
// the initial state.
void tirva_settleFirstState(long global, double precision, char* diagBuf, long window);
// Every true element of the first State: the idle transition of its atom
// becomes its previous transition (its component present), and it is
// locked permanently.
void lockFirstTrajState(Trajectory* traj);

// 1 when some measured variable of rt has its low or high misbehaviour flag.
long isMisb(s_runtime* rt);
// Empties rt's bridge events, conditions and transitions.
void clearRunTime(s_runtime* rt);
// Releases every record of nrt that no tracked trajectory holds, then
// empties nrt.
void clearNrt();
// Deletes every hybrid trajectory of set, then the set; set becomes null.
void clearMultiTrajs(HybTrajectorySet*& set);

// A small continuous runtime record ("tank"), built field by field with
// new_malloc as generated start-up code builds one, holding one of every
// kind of block a copy and a release must handle: variables with and
// without histories, a measure with its alarm and misbehaviour windows, a
// first- and a second-order influence (every coefficient object set), a
// causal graph, conditions of several kinds (one operand shared by two
// conditions, operands outside condi), global-constraint variables,
// expression trees sharing a node and a root, node-owned constants and
// intermediates, mapping-function expressions, an initialisation, display
// history, diagnosis text and all four bridge containers.
//
// Also: a text dump of a record's values for comparisons, a walk over the
// blocks a record owns and the links between them, and the process's count
// of allocated bytes for leak balances.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Atom.h"
#include "StateVar.h"
#include "Transition.h"
#include "vesk-runt.h"

namespace record_fixture {

// Variables of the record, by their index in dico.
enum { QIN = 0, H = 1, QOUT = 2, K = 3 };

// Value of variable i at time t in the generated histories: the current time
// is 10, so oldVal holds value(i, 10) and histo[k] value(i, 9 - k); the
// measure of tank.h at time t is 1000 + t.
double value(int i, int t);

// The template record with the discrete objects it refers to. The record's
// appli is a heap string, so the whole template can be released with
// freeRuntime when the fixture goes away.
class TankRecord {
 public:
  TankRecord();
  ~TankRecord();
  TankRecord(const TankRecord&) = delete;
  TankRecord& operator=(const TankRecord&) = delete;

  StateVar level;
  Atom* high;        // the atom of the atom condition, and of bridge events
  Atom* low;         // the atom of the expression condition
  Transition* fill;  // held in bridgeTransitions
  double inputs[1];    // the host's input array (inval)
  double measures[1];  // the host's measure array (mesval)
  s_runtime* rt;
};

// Every value of the record as text, links written by name or position, so
// that two records with equal dumps hold equal values and equal structure.
// num is left out.
std::string dump(const s_runtime* rt);

// The blocks a record owns, each with a description.
std::map<const void*, std::string> ownedBlocks(const s_runtime* rt);
// The links from one record of rt to another (variables, conditions,
// influences, nodes, expressions, global-constraint variables), each with a
// description; null links are left out.
std::vector<std::pair<std::string, const void*>> internalLinks(const s_runtime* rt);
// The pointers a copy shares with its origin: inval, mesval, condition
// atoms, and the atoms and transitions of the bridge containers.
std::vector<const void*> sharedPointers(const s_runtime* rt);

// Bytes held by the live heap blocks of the process (heapBytes), counted
// alike in every build type, less the blocks that the pools of
// block_pool.h keep for reuse.
long allocatedBytes();

// Replaces every window of rt, a record built part by part, with windows of
// n real cells as the start-up allocates them: entry k of variable i holds
// 100 i + k in histo and its opposite in histoMes up to entry distinct - 1,
// and every later entry holds what entry distinct - 1 holds; the last high
// alarm is set.
void setWindows(s_runtime* rt, long n, long distinct);

}  // namespace record_fixture

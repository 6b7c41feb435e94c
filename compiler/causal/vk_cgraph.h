// The causal graph of the continuous model: the application-wide lists that
// load gathers from the components, one node per variable that an influence
// touches, the depths of the instantaneous chains and the updating sequence
// sorted by depth. Every variable placed in the sequence has a depth in
// 0..kMaxDepth-1; a graph that cannot keep this is refused, never cut.
#pragma once

#include <vector>

#include "vk_lists.h"

// Depths 0 to 99; a deeper graph is refused.
const long kMaxDepth = 100;
// Influences into, and out of, one variable; more are refused.
const long kMaxNodeInfluences = 100;

// A variable's node: its incoming and outgoing influences, each side in the
// order of influListvesk and null when empty. ti is the node kind, an
// influType (1 D, 2 I, 3 S, 5 D2), or 0 without incoming influence.
struct node {
  long ncause;
  s_influence** vcause;
  int ti;
  long neffet;
  s_influence** veffet;
};

// Gathered by mergeLists (merge_lists.h, in the compiler's model) at load,
// in the registry's order of components.
extern s_listveskInfl* influListvesk;
extern s_listveskGVar* gVarListvesk;
extern s_listveskExpr* globCListvesk;
extern s_listveskExpr* condCListvesk;
extern s_listveskInitVar* initListvesk;
// The updating sequence of the last compile: depth 0, then depths 1 to
// maxDepth in increasing depth. Their nodes are those of depthListvesk.
extern s_listveskVar* temporalListvesk;
extern s_listveskVar* untemporalListvesk;
extern s_listveskVar* depthListvesk[kMaxDepth];
extern long maxDepth;  // deepest depth reached
extern long numTree;   // walks started from a root
// Anonymous constants that cause an influence, in influence order: nodes of
// their own, and roots of the depth walk like any variable without
// instantaneous input. buildCGraph fills it.
extern std::vector<s_variable*>* constCauses;

// Each gVar's ex (cex): the 0-based positions of the global constraints
// (conditions as constraints) that take it as a direct argument.
void buildGlobCOfGv(s_listveskGVar* gvars);
void buildCondCOfGv(s_listveskGVar* gvars);

// Compile, in this order (compileCausalGraph runs them all).
// A node for every variable of the tree and every anonymous cause; every
// variable's depth back to -1 and its mark cleared. A parameter or an input
// as effect is fatal 39 or 54; more than kMaxNodeInfluences on one side is
// refused with the variable's name.
void buildCGraph(s_arBin* tree);
// Node kinds (fatal 40, 41 on mixed kinds) and depths: the longest
// instantaneous chain from a root. An instantaneous loop is fatal 53, also
// when no root reaches it; 0 (after implementation error 3) for a graph
// deeper than kMaxDepth - 1, else 1.
int compCGraphDepths(s_arBin* tree);
// Every variable with a depth, neither parameter nor input, appended to the
// list of its depth in name order.
void sortCGraph(s_arBin* tree);
// Every influence's condHistoLn: the steps of its activation condition that
// a measure needs, walking back from each measured variable. Delays count in
// time steps of timeStep, rounded up; an influence that is not static adds 1.
void actCondArrayLength(double timeStep);
// Warning 46, with the name on the next line, for each variable of the list
// that is neither initialised nor measured.
void checkInits(s_listveskVar* list);

// The whole compile-time order over the dictionary tree: nodes, depths,
// depth lists, condition histories, the updating sequence and the
// initialisation check. 1 when the graph is accepted, 0 when refused.
int compileCausalGraph(s_arBin* tree, double timeStep);

// A delay in time steps: ceil(delay / timeStep) with a tolerance of 1e-9, 0
// for a delay that is not positive; a non-positive time step counts in model
// units. Capped at kMaxDelaySteps, so that sums of steps never overflow.
const long kMaxDelaySteps = 1000000000L;
long delaySteps(double delay, double timeStep);
// The steps of an influence's delay: its real value or a range's upper bound.
long inflDelaySteps(const s_influence* infl, double timeStep);

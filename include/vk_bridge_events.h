// Condition changes that a record posts for the discrete side: an entry
// (sign, atom) of the record's bridgeEvents means that the atom takes the
// truth value of the sign. One entry per atom at most.
#pragma once

#include "vesk-runt.h"

// Unless the atom is already posted (same pointer), posts (sign, a) and sets
// the condition's truth to sign. A record without a bridgeEvents container
// gets an empty one first.
void addBridgeEvent(s_Condition* c, Atom* a, bool sign, s_runtime* rt);
// Erases the first entry whose atom is a and sets the condition's truth to
// 0; nothing changes when the atom is not posted.
void removeBridgeEvent(s_Condition* c, Atom* a, s_runtime* rt);

// Conflict groups for the discrete side: the conditions that fault
// isolation suspects, as groups of atoms of which at least one is wrong
// (rt's bridgeConflicts, which owns the groups).

// Conditions already turned into groups while one diagnosis text is
// written; created and deleted around that writing.
extern std::vector<s_Condition*>* existing_conflicts;

// The groups of the condition of k's influence, once per text: nothing for
// an influence without condition or a condition already listed in
// existing_conflicts (when that list exists). For a conflict of an
// influence that was inactive, the groups of vk_activationGroups instead,
// each added unless the same group is there already.
void addBridgeConflict(s_runtime* rt, Conflict* k);
// The ways a mode can make c true, each as the group of atoms that must all
// be false for it (the other values of every variable the way fixes); only
// ways that fix a mode variable, each once. Empty when no mode can make c
// true.
std::vector<std::vector<Atom*>> vk_activationGroups(const s_Condition* c);
// For a conflict of an influence active at its time behind an effect that
// keeps its value (held), the groups of vk_activationGroups, each added
// unless the same group is there already: the influence may have been off
// at an earlier step (vk_groupHeld).
void vk_addHeldInactiveGroups(s_runtime* rt, Conflict* k);
// Whether g came from such an influence: it is observed at the latest step
// before its time at which the influence was off.
bool vk_groupHeld(const std::vector<Atom*>& g);
// The fewest steps back at which a suspect that yields group g acted (or,
// for an inactive one, was off), over the groups made since
// vk_forgetGroupTimes; 0 for a group not made. The discrete state of that
// time is the one the group is observed in.
long vk_groupTime(const std::vector<Atom*>& g);
void vk_forgetGroupTimes();
// The ways the discrete values can make c false, each as the group of
// atoms that must all be false for it, each once: a conjunction is false
// where any of its operands is, so that `(m = "open") & (f.m = "on")`
// gives {m=open} and {f.m=on}.
std::vector<std::vector<Atom*>> vk_deactivationGroups(const s_Condition* c);
// Whether c holds a conjunction (outside comparisons).
bool vk_namesConjunction(const s_Condition* c);
// Walks c. An or on its own (or below an and) makes one group of the atoms
// of its operands; an atom (or expression) condition on its own makes the
// group of its atom; a not passes its operand on; an and makes no group of
// its own, each or below it making its own; constants and comparisons make
// none. A suspected condition that holds a conjunction takes the groups
// of vk_deactivationGroups instead (addBridgeConflict). A condition without atom adds nothing to a group. group is the
// group being filled inside an or, else null (or the and's context).
void parseCondConflicts(s_runtime* rt, s_Condition* c, bool conjunctive, std::vector<Atom*>* group);
// The groups that the condition of k's influence yields, as
// addBridgeConflict adds them (whatever was listed before), each once and
// none empty.
std::vector<std::vector<Atom*>> vk_conflictGroups(const Conflict* k);

// A candidate of fault isolation that suspects several conditions: for
// each, the groups it yields. A failure that explains the candidate makes
// one group of every condition wrong at once.
using CandidateGroups = std::vector<std::vector<std::vector<Atom*>>>;
// The candidates of the last diagnosis text written (printHSTree) that
// suspect two conditions or more, every one of which yields groups; the
// next text replaces them.
const std::vector<CandidateGroups>& vk_isolationCandidates();

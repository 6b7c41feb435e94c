// The atom-to-condition map of a discrete variable, for the kinds that have
// one (condition, mode and dependent variables).
#pragma once

#include <map>

class StateVar;

// The variable's map from atom id to condition position, or null for a
// kind without one.
std::multimap<const char*, int>* conditionsOf(StateVar* v);

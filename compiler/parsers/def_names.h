// Qualification of the names written in a component definition: a name of
// the instance becomes "<instance>.<name>", a dotted name reaches a bound
// instance through the formal names of the binding, and a symbolic constant
// stands for its value text.
#pragma once

#include <string>

#include "def_lexeme.h"

class Comp;
struct s_variable;

struct QualifiedName {
  DefLex kind;       // LX_IDENT for a variable name, LX_REEL or LX_BOOLEEN for a constant
  std::string text;
};

// The behaviour pass: "cmdin" is the full name of comp's first input
// command; a.b is <actual name of formal a>.b (a.b.c keeps only .b); an
// unbound formal, or cmdin without an input command, is fatal 73.
QualifiedName qualifyBehaviourName(const std::string& raw, Comp* comp,
                                   const std::string& compVarName, long line);
// The variables pass: a dotted name gives the empty text; any other name is
// qualified with the instance's variable name.
QualifiedName qualifyVarsName(const std::string& raw, const std::string& compVarName);

// The kind of a constant's value text, as a name of it is read.
QualifiedName constantOrName(const std::string& qualified);

// The names of an influence's cause and effect that no declaration made
// (created still set), joined by " and ": what message 16 names. A null
// variable counts as undeclared when nullIsUndeclared.
std::string undeclaredOfInfluence(const s_variable* cause, const s_variable* effect, bool nullIsUndeclared);

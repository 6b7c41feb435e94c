// How component instances relate (imports and command sources), the copy
// of the generator's numbers from the first instance of a type to the later
// ones, and the look-ups of instances, discrete variables and atoms by name
// that the parsers and the code generator use.
#pragma once

#include <string>
#include <vector>

class Atom;
class Comp;
class StateVar;
struct s_expr;

bool inVector(const std::string& s, std::vector<std::string>* v);

// comp receives a command from an instance of type typeName.
bool isCommandComp(Comp* comp, const std::string& typeName);
// An instance of type typeName is among those comp uses: directly, through
// the instances they use, or as a command source. False for a component
// that imports nothing. Cycles of imports end.
bool isIncludedInComp(Comp* comp, const std::string& typeName);
bool isIncludedInComp(Comp* comp, const std::string& typeName, std::vector<Comp*>* visited);

// Gives comp the numbers that the code generator gave the first registered
// instance of its type (transitions, their formulas, expressions and
// constraint variables), since a type's class is written only once.
void updateEltsNum(Comp* comp);
void updateExprNum(s_expr* dst, s_expr* src);

// The component of the instance declared under varName, or null.
Comp* findComp(const std::string& varName);
// The discrete variable of that full name, else the one that an imported
// instance of comp declares under name, trying every import in order. A
// variable found nowhere is fatal 73; a null comp imports nothing.
StateVar* findDiscVariable(Comp* comp, const std::string& name);
// The variable name of imported instance imported, as comp's definition
// knows it ("<formal>.<name>"); none is fatal 73.
StateVar* findDiscVariable(Comp* comp, Comp* imported, const std::string& name);
// The atom "<instance>.<variable>=<value>", or null for a value that the
// variable lacks; a variable found nowhere is fatal 73.
Atom* findAtom(const std::string& id, Comp* comp);

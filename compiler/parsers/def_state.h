// State shared by the two definition passes and the application parser that
// drives them. One pass runs at a time; none of this is reentrant.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "vk_lists.h"

class Comp;
class StateFormula;

// Variable name of the instance being declared or bound; the caller sets it
// before each pass and the scanner qualifies names with it.
extern std::string comp_var_name;
// Path of the definition file being read (detail of the messages).
extern std::string filename;
// Leaf expression nodes of variables and parameters, shared by every
// expression of the application file.
extern s_listveskExpr* var_expr;
// Every state formula the behaviour passes built; the caller owns it.
extern std::vector<StateFormula*>* stfs;
// 1 once a condition variable tests a variable that is neither an input nor
// a measure; written into the generated runtime file.
extern long guards_int;
// The option "discrete": mode variables then get no atom conditions. The
// load command copies the option here before the passes run.
extern int def_discrete;

// The instance being built (set by either pass's component header; the
// sharing look-ups search its expressions) and the binding's arguments after the
// display name (command source, command output, used instances).
extern Comp* comp;
extern std::vector<std::string>* args;
// Section phase of the behaviour pass: 0 up to the end of the variable
// definitions, 1 in the constraints and rules, 2 in the transitions.
extern int glob;
// The application file and line of the binding whose behaviour pass runs
// (empty and 0 outside a binding): what is wrong with the binding's own
// arguments is reported there rather than in the definition.
extern std::string bindingFile;
extern long bindingLine;

// The type a definition file must name in its header: its base name
// without ".def" (the application file names each type's file so).
std::string defExpectedType(const std::string& path);
// A model file opened for reading; null after "Can't open file <path>: "
// and the reason, for a file that does not open or is not a regular file
// (a directory or a device).
std::FILE* defOpen(const std::string& path);
// The definition file of a type: "<type>.def" beside the application file
// (in appliPath).
std::string defFileOf(const std::string& type);
// True for [A-Za-z_][A-Za-z0-9_]*.
bool isIdentifier(const std::string& s);

// Domains of a declaration, for both passes (line: the line of the
// declaration, for the messages): a real; a closed range, message 11 when
// its bounds are swapped; a parameter's name, message 14 when the name was
// not declared before.
s_domain* defRealDomain(double value);
s_domain* defRangeDomain(double lo, double hi, long line);
s_domain* defVarDomain(s_variable* v, long line);

// The leaf expression of v in component c, appended to var_expr: a
// parameter's leaf is a constant holding its value; a variable's leaf names
// c's constraint variable of v, made and added to c's list when missing.
s_expr* defVarLeaf(s_variable* v, Comp* c);

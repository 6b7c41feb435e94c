// The head of the generated start-up files runtime/<appli>_rt.cpp and
// _rt.h: includes, the opening of startinit, one creation block per bound
// instance in creation order and one registration per bound instance in
// declaration order. Also the creation order itself (rankComponents).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "instances.h"

// Set by the load command before the application parser runs: the
// directory of the .mdl file (with its trailing '/', or empty) and the
// application's name.
extern std::string appliPath;
extern std::string appliName;

// Texts of the runtime source and header under construction; `code` is the
// text of the statement being built.
extern std::string class_buf_cpp;
extern std::string class_buf_h;
extern std::string code;
// The head of the clause header files, line by line, each with what it
// declares: a used type's class header (type set), an instance pointer
// (type and var set), or a line every clause header holds (neither).
struct ClHeaderLine {
  std::string type, var, text;
};
extern std::vector<ClHeaderLine> cl_header;
// The head of a clause header whose clauses name the instances vars: the
// lines of cl_header, in order, without the class headers and instance
// pointers that none of them needs.
std::string clHeaderFor(const std::set<std::string>& vars);
// The bound instances in creation order: element i has creation rank i + 1.
// Each bound instance is in it exactly once. Null until the uses list.
extern std::vector<s_component*>* oco;

// appliPath + "runtime/" + appliName + "_rt.cpp" (and "_rt.h").
std::string runtimeSourcePath();
std::string runtimeHeaderPath();

// Empties the texts; nothing is written until the uses list starts them.
void rtBegin();
// The include lines of one used type, in the header and in cl_header.
void rtTypeInclude(const std::string& type);
// Takes back the include lines of a type that got no bound instance.
void rtDropTypeInclude(const std::string& type);
// The fixed includes and the opening of startinit.
void rtOpenStartinit();
// The creation block of c, its pointer in the header and its extern in
// cl_header.
void codeComponent(s_component* c);
// The creation blocks of every instance of oco, in order. When an
// instance's name is one that the runtime's headers declare or its
// libraries link, the instance pointers live in a namespace of their own
// (kInstanceNamespace), which startinit and the clause files bring in by
// using-declarations (instanceUsings); otherwise they are plain globals.
void codeComponents();
// The using-declarations of the instance pointers, one line each; empty
// when the pointers are plain globals. When they are not, the clause
// files' declarations and functions are in the namespace too.
extern std::string instanceUsings;
extern bool instancesInNamespace;
// One registration line per bound instance of comps, in declaration order.
void codeAddComp();
// Writes both files when the uses list started them. False, after a report
// on standard output, when a file cannot be written.
bool rtWriteFiles();

// Places a newly bound instance in oco.
void rankComponents(s_component* c);
// a and b both reach an instance of a's type through their imports.
bool crossRefs(s_component* a, s_component* b);
// One of c's arguments is name, or is name followed by a point and more.
bool isInComponentArgs(s_component* c, const std::string& name);
// The same over c's command input and command output (its first two).
bool isACommandArg(s_component* c, const std::string& name);

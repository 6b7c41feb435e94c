// Graphviz "dot" files for inspection: the transition graph of a component
// (its modes as nodes, its transitions as edges) and the course of a
// trajectory (a time line, the true mode of every component at every kept
// step, and the transitions between them). Nothing reads these files back.
// Every file is built whole in memory, then written in one go; a file that
// cannot be written is reported on the standard error stream.
#pragma once

#include <string>

class Atom;
class Comp;
class Trajectory;

// Writes the transition graph of c to "<name of c>.dot".
void toDot(Comp* c);
// Lists the trajectory's transitions on the standard output, then writes its
// graph to "<name>.dot".
void toDot(Trajectory* t, std::string const& name);
// Node of an atom at a step: "<component>_<value><suffix>".
std::string makeNodeName(Atom* a, std::string const& suffix);
// Node declaration: the node name, then " [label=\"<value>\"];".
std::string makeNodeNameWithLabel(Atom* a, std::string const& suffix);

// Which independent part of an application each instance and each entry of
// the application's record belongs to, and the record of one part.
#pragma once

#include <map>
#include <vector>

class Comp;
struct s_runtime;

struct PartLayout {
  int count = 0;                      // the number of parts
  std::vector<Comp*> comps;           // the instances, in the registry's order
  std::map<const Comp*, int> comp;    // part of each instance
  // Part of each entry of the record's tables, by position; -1 for an entry
  // that nothing places (it then goes to part 0).
  std::vector<int> var, infl, node, cond, init, gvar, glc, cdc, mfc;
};

// The parts of the registered instances and of whole's entries; parts are
// numbered in the order of their first display, then first variable, then
// first instance.
PartLayout findPartLayout(s_runtime* whole);

// Every table's entries grouped by part, built once for all the parts: an
// entry that nothing places goes to part 0.
struct PartTables {
  struct Table {
    std::vector<std::vector<long> > at;  // by part, whole's positions in order
    std::vector<long> to;                // by whole's position, its place in its part
    std::vector<int> part;               // by whole's position, its part
  };
  Table var, infl, node, cond, init, gvar, glc, cdc, mfc;
  // By part, the positions of its variables among whole's role arrays.
  std::vector<std::vector<long> > in, mes, disp, temp, untemp;
  // By part, its instances in the registry's order.
  std::vector<std::vector<Comp*> > comps;
};
PartTables partTables(s_runtime* whole, const PartLayout& layout);

// A new record holding whole's entries of part p, in their order, with
// every index into the record's tables renumbered to the part's; the
// positions of its inputs, measures and displays among whole's go to in,
// mes and disp. The discrete variables' condition positions and the
// mapping assignments' expression positions of the part's instances are
// renumbered in place: whole's no longer match them.
s_runtime* partRecord(s_runtime* whole, const PartTables& tables, int p, std::vector<long>& in,
                      std::vector<long>& mes, std::vector<long>& disp);

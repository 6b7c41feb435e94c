// The lines of a ".pi" file compared whatever their order: the table writes
// its atoms in the order of a map keyed by addresses, and the search finds
// the implicants of a target, and the atoms of each, in an order set by the
// names.
#pragma once

#include <string>
#include <vector>

// A ".pi" text in a form that ignores order: its lines sorted, within each
// line the implicants sorted, within each implicant the ids sorted. A line
// without ':' is kept as it is.
std::vector<std::string> canonicalLines(const std::string& text);
std::vector<std::string> canonicalLines(const std::vector<std::string>& lines);

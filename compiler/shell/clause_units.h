// The clause files of a large model are built in groups: each group is a
// unit of its own, runtime/<appli>_cl<k>.cpp, that includes a run of the
// clause files in the order of cl_files, so that the headers they share are
// read once per group instead of once per file. The groups are compiled
// side by side and linked in place of the clause files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Clause files included by one unit.
extern const size_t kClauseFilesPerUnit;
// Whether the compiled model has clause files (more than 1000 clauses).
bool withClauseFiles();
// The units, without extension, relative to the application's directory;
// empty without clause files.
std::vector<std::string> clauseUnits();
// Writes every unit under appliPath; false after the report of one that
// cannot be written.
bool writeClauseUnits();

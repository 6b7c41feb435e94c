// The files of a whole-program test's plain simulation of a plant: the
// data lines it gives the application (inputs, measures) and the check of
// the display rows the application writes against it. Values are written
// as the application writes them, so rows compare as text.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A data file of `columns` (series of values by step), one line a step,
// each value followed by a blank: as many lines as the first series has
// values, and `extra` more, in which every series repeats its last value.
std::string dataLines(const std::vector<std::vector<double>>& columns, size_t extra = 0);

// The display file `file` of a run of `steps` steps holds a row for each
// of steps 0 to `steps`, and from step `from` on the row of step k is
// rowOf(k) (pointRow of the plant's values); a step whose row is given
// empty is not compared.
void expectDisplayRows(const std::string& file, int steps, const std::function<std::string(int)>& rowOf,
                       int from = 0);
// The same, the row of step k the point values of `columns` (series by
// step, in the display file's order) at k.
void expectDisplayColumns(const std::string& file, int steps, const std::vector<std::vector<double>>& columns,
                          int from = 0);

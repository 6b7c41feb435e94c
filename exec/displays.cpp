// The display store of a run. Every tracked trajectory's record keeps the
// bounds of its displays for every step of the run in its history dispall:
// step k (time k * ts, k = 1, 2, ...) lives in row k - 1, which holds the
// lower then the upper bound of every display. The history holds the rows
// of the whole run (ndispall), zeros until written, but keeps only those
// written, in chunks that the records copied from one another share; a
// step that falls outside the run is reported, not written.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hybTrajectory.h"
#include "listvesk.h"
#include "vesk-runt.h"
#include "vk_command_words.h"
#include "vk_display_history.h"
#include "vk_exec.h"

namespace {

// Tolerance on a step number computed from times: a step within it of an
// integer is that integer.
constexpr double STEP_EPS = 1e-9;

}  // namespace

long vkStepCount(double total, double ts) {
  if (!(ts > 0) || !(total > 0)) return 0;
  double n = std::floor(total / ts + STEP_EPS);
  if (n >= static_cast<double>(LONG_MAX)) return LONG_MAX;
  return static_cast<long>(n);
}

int tirva_setDisplays(const char*, long ndisp, double* low, double* high, long) {
  FILE* out = dataOut != nullptr ? dataOut : stdout;
  if (out == stdout) std::fprintf(out, "Displays: ");
  for (long i = 0; i < ndisp; ++i) std::fprintf(out, "%g %g ", low[i], high[i]);
  return 1;
}

void initDispAll(s_runtime* rt, long nsteps) {
  if (rt == nullptr || rt->ndisp <= 0) return;
  vk_dispDrop(rt->dispall);
  rt->dispall = nullptr;
  rt->ndispall = 0;
  if (nsteps <= 0) return;
  // No run is longer than VK_MAX_RUN_STEPS (the run commands refuse one),
  // and the buffer's size in bytes must fit a size_t.
  if (nsteps > VK_MAX_RUN_STEPS ||
      static_cast<size_t>(nsteps) > SIZE_MAX / sizeof(double) / static_cast<size_t>(2 * rt->ndisp)) {
    std::fprintf(stderr, "Too many steps (%ld) to keep the displays of the run !\n", nsteps);
    return;
  }
  rt->ndispall = 2 * rt->ndisp * nsteps;  // no row is kept before it is written
}

void tirva_setRTDisplays(long ndisp, s_runtime* rt, double step) {
  if (rt == nullptr || rt->ndispall <= 0 || rt->ndisp <= 0) return;
  long width = 2 * rt->ndisp;  // the row width initDispAll sized the run with
  if (ndisp > rt->ndisp) ndisp = rt->ndisp;
  double k = std::ceil(step - STEP_EPS);
  long rows = rt->ndispall / width;
  if (!(k >= 1) || k > static_cast<double>(rows)) {
    std::fprintf(stderr, "Step %g is outside the display buffer (%ld steps): not stored !\n", step,
                 rows);
    return;
  }
  double* row = vk_dispWritableRow(&rt->dispall, static_cast<long>(k) - 1, width);
  for (long i = 0; i < ndisp; ++i) {
    row[2 * i] = rt->dispinfval[i];
    row[2 * i + 1] = rt->dispsupval[i];
  }
}

void vkAppendG(std::string& line, double v) {
  char text[32];  // "%g" needs at most 13 characters
  std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
  line.append(text, r.ptr);
  line.push_back(' ');
}

namespace {

// The rows of a set's run, row s of every trajectory in turn; rows counts
// the rows of its head (0 when it has no displays).
long rowsOf(HybTrajectorySet* set) {
  if (set == nullptr || set->empty()) return 0;
  s_runtime* head = set->begin()->second->rt;
  if (head == nullptr || head->ndisp <= 0) return 0;
  return (head->ndispall + 2 * head->ndisp - 1) / (2 * head->ndisp);
}

// The histories of a set's records, in the set's order, each read once.
std::vector<std::unique_ptr<vk_dispReader>> readersOf(HybTrajectorySet* set) {
  std::vector<std::unique_ptr<vk_dispReader>> readers;
  if (set != nullptr)
    for (auto& entry : *set)
      readers.emplace_back(new vk_dispReader(entry.second->rt != nullptr ? entry.second->rt->dispall : nullptr));
  return readers;
}

void appendRow(std::string& line, HybTrajectorySet* set, const std::vector<std::unique_ptr<vk_dispReader>>& readers,
               long s) {
  if (set == nullptr || set->empty()) return;
  s_runtime* head = set->begin()->second->rt;
  if (head == nullptr || head->ndisp <= 0) return;
  long ndisp = head->ndisp;
  size_t n = 0;
  for (auto& entry : *set) {
    s_runtime* rt = entry.second->rt;
    const double* row = readers[n++]->row(s);
    for (long j = 0; j < 2 * ndisp; ++j) {
      long at = s * 2 * ndisp + j;
      // A row never written, or past the record's run (none is in a
      // regular run), shows the zeros of a fresh history.
      double v = rt != nullptr && row != nullptr && at < rt->ndispall ? row[j] : 0.0;
      vkAppendG(line, v);
    }
  }
}

}  // namespace

void writeDispAll(FILE* stream, HybTrajectorySet* set) { writeDispAll(stream, std::vector<HybTrajectorySet*>{set}); }

void writeDispAll(FILE* stream, const std::vector<HybTrajectorySet*>& sets) {
  size_t n = 0;
  long rows = 0;
  for (HybTrajectorySet* set : sets) {
    n += set != nullptr ? set->size() : 0;
    if (rowsOf(set) > rows) rows = rowsOf(set);
  }
  std::printf("writing %zu trajectories\n", n);
  std::vector<std::vector<std::unique_ptr<vk_dispReader>>> readers;
  for (HybTrajectorySet* set : sets) readers.push_back(readersOf(set));
  std::string line;
  for (long s = 0; s < rows; ++s) {
    line.clear();
    for (size_t i = 0; i < sets.size(); ++i) appendRow(line, sets[i], readers[i], s);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stream);
  }
}

// The display store of a run. Every tracked trajectory's record keeps the
// bounds of its displays for every step of the run in its own buffer
// dispall: step k (time k * ts, k = 1, 2, ...) lives in row k - 1, which
// holds the lower then the upper bound of every display. The buffer is
// sized for the whole run and starts zeroed; no write ever leaves it, and
// a step that falls outside it is reported, not written.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hybTrajectory.h"
#include "listvesk.h"
#include "vesk-runt.h"
#include "vk_command_words.h"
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
  if (rt->dispall != nullptr) std::free(rt->dispall);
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
  long n = 2 * rt->ndisp * nsteps;
  rt->dispall = static_cast<double*>(new_calloc(static_cast<size_t>(n), sizeof(double)));
  rt->ndispall = n;
}

void tirva_setRTDisplays(long ndisp, s_runtime* rt, double step) {
  if (rt == nullptr || rt->dispall == nullptr || rt->ndisp <= 0) return;
  long width = 2 * rt->ndisp;  // the row width initDispAll sized the buffer with
  if (ndisp > rt->ndisp) ndisp = rt->ndisp;
  double k = std::ceil(step - STEP_EPS);
  long rows = rt->ndispall / width;
  if (!(k >= 1) || k > static_cast<double>(rows)) {
    std::fprintf(stderr, "Step %g is outside the display buffer (%ld steps): not stored !\n", step,
                 rows);
    return;
  }
  double* row = rt->dispall + (static_cast<long>(k) - 1) * width;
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

void appendRow(std::string& line, HybTrajectorySet* set, long s) {
  if (set == nullptr || set->empty()) return;
  s_runtime* head = set->begin()->second->rt;
  if (head == nullptr || head->ndisp <= 0) return;
  long ndisp = head->ndisp;
  for (auto& entry : *set) {
    s_runtime* rt = entry.second->rt;
    for (long j = 0; j < 2 * ndisp; ++j) {
      long at = s * 2 * ndisp + j;
      // A record whose buffer lacks the row (none does in a regular run)
      // shows it as the zeros a fresh buffer holds.
      double v = rt != nullptr && rt->dispall != nullptr && at < rt->ndispall ? rt->dispall[at] : 0.0;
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
  std::string line;
  for (long s = 0; s < rows; ++s) {
    line.clear();
    for (HybTrajectorySet* set : sets) appendRow(line, set, s);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stream);
  }
}

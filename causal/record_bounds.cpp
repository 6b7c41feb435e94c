// How many records of one size a run keeps at once. Every tracked
// trajectory, and every environment a split makes, holds a copy of its
// part's record; the copies a run holds are bounded by their bytes, so
// that the bound follows the model: the example's small record keeps the
// count bound, a large part's fewer.
#include "vk_condition.h"

namespace {

// The most records, whatever their size.
constexpr long MOST_RECORDS = 1536;
// The bytes of record copies a run holds at most: a trajectory holds its
// discrete States besides its record, two or three times the record's
// bytes in a large part, and a step holds its tracked set and the
// environments of one split, so that this much keeps a run within 1 GB.
constexpr long RECORD_BUDGET = 160L << 20;
// Below this many a detection could hardly fork.
constexpr long FEWEST_RECORDS = 16;

}  // namespace

long vk_recordsKept(const s_runtime* rt) {
  if (rt == nullptr || rt->blockBytes <= 0) return MOST_RECORDS;
  long n = RECORD_BUDGET / rt->blockBytes;
  if (n > MOST_RECORDS) return MOST_RECORDS;
  return n < FEWEST_RECORDS ? FEWEST_RECORDS : n;
}

// The display history of a run (a record's dispall): the bounds of every
// display at every step, kept in chunks of rows that records share. A copy
// of a record shares the chunks already written; a write copies only the
// chunk it changes when another record holds it. Chunks exist only where a
// row was written: a row never written reads as zeros.
#pragma once

struct vk_dispChunk;

// Rows per chunk.
constexpr long VK_DISP_CHUNK_ROWS = 32;

// Another holder of the history whose newest chunk is c (null: no rows).
vk_dispChunk* vk_dispShare(vk_dispChunk* c);
// Lets go of one holder's history; the chunks nobody holds any more are
// freed. Null is accepted.
void vk_dispDrop(vk_dispChunk* c);
// Row `row` (0-based) of *head, rows of width doubles, ready for writing:
// what another holder shares on the way is copied first, a missing chunk is
// made of zeros.
double* vk_dispWritableRow(vk_dispChunk** head, long row, long width);
// Row `row` of the history, or null when it was never written (zeros).
const double* vk_dispRow(const vk_dispChunk* head, long row);
// Rows 0 to rows - 1 of *a become the envelope of their bounds and those of
// b (lower, upper of each display in turn). Rows a and b share are left.
void vk_dispEnvelope(vk_dispChunk** a, const vk_dispChunk* b, long rows, long width);
// The chunks a history holds, by chunk number, for reading every row in
// turn.
class vk_dispReader {
 public:
  explicit vk_dispReader(const vk_dispChunk* head);
  ~vk_dispReader();
  vk_dispReader(const vk_dispReader&) = delete;
  vk_dispReader& operator=(const vk_dispReader&) = delete;
  // Row `row`, or null when it was never written.
  const double* row(long row) const;

 private:
  const vk_dispChunk** chunks_;
  long count_;
};

// Value `at` of the history read as one array of rows of width doubles
// (zero when never written), and its writing.
inline double vk_dispAt(const vk_dispChunk* head, long width, long at) {
  const double* row = vk_dispRow(head, at / width);
  return row != nullptr ? row[at % width] : 0.0;
}
inline void vk_dispPut(vk_dispChunk** head, long width, long at, double v) {
  vk_dispWritableRow(head, at / width, width)[at % width] = v;
}

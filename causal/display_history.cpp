// The shared display history: a chain of chunks of rows, newest first, each
// counting its holders (the records whose chain reaches it, and the newer
// chunks that point at it). A chunk held once may be written in place; one
// held more is copied before a write, and so are the chunks between it and
// the record. A record's copy, its release and a merge of two records that
// share their older rows therefore cost what their own rows cost, not the
// length of the run.
#include "vk_display_history.h"

#include <algorithm>
#include <cstring>

#include "listvesk.h"

struct vk_dispChunk {
  long refs;            // holders: records and newer chunks
  long index;           // chunk number: rows index * VK_DISP_CHUNK_ROWS on
  long width;           // doubles per row
  vk_dispChunk* prev;   // the next older chunk held, or null; one reference
  // VK_DISP_CHUNK_ROWS rows of width doubles follow the chunk's fields.
  double* values() { return reinterpret_cast<double*>(this + 1); }
  const double* values() const { return reinterpret_cast<const double*>(this + 1); }
};

namespace {

vk_dispChunk* newChunk(long index, long width, vk_dispChunk* prev) {
  size_t bytes = sizeof(vk_dispChunk) + sizeof(double) * static_cast<size_t>(VK_DISP_CHUNK_ROWS * width);
  auto* c = static_cast<vk_dispChunk*>(new_malloc(bytes));  // zeroed
  c->refs = 1;
  c->index = index;
  c->width = width;
  c->prev = prev;
  return c;
}

// *link held by its holder alone: copied when another holds it too.
vk_dispChunk* owned(vk_dispChunk** link) {
  vk_dispChunk* c = *link;
  if (c->refs == 1) return c;
  vk_dispChunk* copy = newChunk(c->index, c->width, vk_dispShare(c->prev));
  std::memcpy(copy->values(), c->values(), sizeof(double) * static_cast<size_t>(VK_DISP_CHUNK_ROWS * c->width));
  --c->refs;
  *link = copy;
  return copy;
}

// The rows of chunk `index` below `rows`: [first, end).
bool rowsIn(long index, long rows, long& first, long& end) {
  first = index * VK_DISP_CHUNK_ROWS;
  end = std::min(first + VK_DISP_CHUNK_ROWS, rows);
  return first < end;
}

// Whether the envelope of a's rows (zeros for null) with b's changes them.
bool widens(const double* a, const double* b, long n) {
  for (long j = 0; j + 1 < n; j += 2) {
    double alo = a != nullptr ? a[j] : 0.0, ahi = a != nullptr ? a[j + 1] : 0.0;
    double blo = b != nullptr ? b[j] : 0.0, bhi = b != nullptr ? b[j + 1] : 0.0;
    if (blo < alo || bhi > ahi) return true;
  }
  return false;
}

void widen(double* a, const double* b, long n) {
  for (long j = 0; j + 1 < n; j += 2) {
    double blo = b != nullptr ? b[j] : 0.0, bhi = b != nullptr ? b[j + 1] : 0.0;
    if (blo < a[j]) a[j] = blo;
    if (bhi > a[j + 1]) a[j + 1] = bhi;
  }
}

}  // namespace

vk_dispChunk* vk_dispShare(vk_dispChunk* c) {
  if (c != nullptr) ++c->refs;
  return c;
}

void vk_dispDrop(vk_dispChunk* c) {
  while (c != nullptr && --c->refs == 0) {
    vk_dispChunk* prev = c->prev;
    std::free(c);
    c = prev;
  }
}

double* vk_dispWritableRow(vk_dispChunk** head, long row, long width) {
  long index = row / VK_DISP_CHUNK_ROWS;
  vk_dispChunk** link = head;
  while (*link != nullptr && (*link)->index > index) link = &owned(link)->prev;
  if (*link == nullptr || (*link)->index < index) *link = newChunk(index, width, *link);
  vk_dispChunk* c = owned(link);
  return c->values() + (row - index * VK_DISP_CHUNK_ROWS) * c->width;
}

const double* vk_dispRow(const vk_dispChunk* head, long row) {
  long index = row / VK_DISP_CHUNK_ROWS;
  while (head != nullptr && head->index > index) head = head->prev;
  if (head == nullptr || head->index != index) return nullptr;
  return head->values() + (row - index * VK_DISP_CHUNK_ROWS) * head->width;
}

namespace {

// One step of the walk down two histories, newest chunk first: the chunk
// number both reach next and which of them holds it.
struct Pair {
  long index;
  bool inA;
  const vk_dispChunk* cb;
};

Pair nextPair(const vk_dispChunk* pa, const vk_dispChunk* b) {
  long index = pa == nullptr ? b->index : b == nullptr ? pa->index : std::max(pa->index, b->index);
  return Pair{index, pa != nullptr && pa->index == index, b != nullptr && b->index == index ? b : nullptr};
}

// Whether the envelope with b's chunk changes rows [first, end) of a's
// (null: zeros) chunk `index`.
bool chunkWidens(const vk_dispChunk* ca, const vk_dispChunk* cb, long index, long rows, long width) {
  long first = 0, end = 0;
  if (!rowsIn(index, rows, first, end)) return false;
  long base = index * VK_DISP_CHUNK_ROWS;
  for (long r = first; r < end; ++r)
    if (widens(ca != nullptr ? ca->values() + (r - base) * width : nullptr,
               cb != nullptr ? cb->values() + (r - base) * width : nullptr, width))
      return true;
  return false;
}

}  // namespace

void vk_dispEnvelope(vk_dispChunk** a, const vk_dispChunk* b, long rows, long width) {
  // First the deepest chunk that changes: every chunk above it is a's own
  // before it is written (another holder's chain must stay as it is).
  long deepest = -1;
  const vk_dispChunk* pa = *a;
  for (const vk_dispChunk* pb = b; pa != pb;) {
    Pair p = nextPair(pa, pb);
    if (chunkWidens(p.inA ? pa : nullptr, p.cb, p.index, rows, width)) deepest = p.index;
    if (p.inA) pa = pa->prev;
    if (p.cb != nullptr) pb = pb->prev;
  }
  if (deepest < 0) return;
  vk_dispChunk** link = a;
  while (true) {
    Pair p = nextPair(*link, b);
    bool change = chunkWidens(p.inA ? *link : nullptr, p.cb, p.index, rows, width);
    if (!p.inA && change) *link = newChunk(p.index, width, *link);
    if (p.inA || change) {
      vk_dispChunk* own = owned(link);
      long first = 0, end = 0;
      if (change && rowsIn(p.index, rows, first, end)) {
        long base = p.index * VK_DISP_CHUNK_ROWS;
        for (long r = first; r < end; ++r)
          widen(own->values() + (r - base) * width,
                p.cb != nullptr ? p.cb->values() + (r - base) * width : nullptr, width);
      }
      link = &own->prev;
    }
    if (p.cb != nullptr) b = b->prev;
    if (p.index == deepest) return;
  }
}

vk_dispReader::vk_dispReader(const vk_dispChunk* head) : chunks_(nullptr), count_(0) {
  if (head == nullptr) return;
  count_ = head->index + 1;
  chunks_ = new const vk_dispChunk*[static_cast<size_t>(count_)]();
  for (; head != nullptr; head = head->prev) chunks_[head->index] = head;
}

vk_dispReader::~vk_dispReader() { delete[] chunks_; }

const double* vk_dispReader::row(long row) const {
  long index = row / VK_DISP_CHUNK_ROWS;
  if (row < 0 || index >= count_ || chunks_[index] == nullptr) return nullptr;
  const vk_dispChunk* c = chunks_[index];
  return c->values() + (row - index * VK_DISP_CHUNK_ROWS) * c->width;
}

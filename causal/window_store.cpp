// Shared, packed stores of the history windows of copied records. A store
// is one block: its header, the window's cell pointers, the alarm windows
// and, last, its room for cells. Cells in use are the first `used` places
// of the room. Only a suffix of a window shares a cell (the one its last
// entry points at), so a window needs at most n cells, and the room of a
// packed store starts with a margin and grows (the store moves) when a
// window move needs more. The store of a window owned part by part gives
// every entry a cell, as that window has; a store taken from a shared one
// is packed.
#include "vk_window_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "record_block.h"

namespace {

// Bytes of a store of n entries with the parts given and room for cells.
size_t storeBytes(long n, bool window, bool low, bool high, long cells) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  const size_t alarms = count * sizeof(long);
  size_t bytes = sizeof(s_WindowStore) + (low ? alarms : 0) + (high ? alarms : 0);
  if (window) bytes += count * sizeof(s_Objet*) + static_cast<size_t>(cells) * sizeof(s_Objet);
  return bytes;
}

s_WindowStore* newStore(long n, bool window, bool low, bool high, long cells) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  const size_t pointers = window ? count * sizeof(s_Objet*) : 0;
  const size_t alarms = count * sizeof(long);
  char* p = static_cast<char*>(vk_block::takeBlock(storeBytes(n, window, low, high, cells)));
  s_WindowStore* s = reinterpret_cast<s_WindowStore*>(p);
  p += sizeof(s_WindowStore);
  s->refs = 1;
  s->n = n;
  s->used = 0;
  s->rooms = window ? cells : 0;
  s->window = window ? reinterpret_cast<s_Objet**>(p) : nullptr;
  p += pointers;
  s->low = low ? reinterpret_cast<long*>(p) : nullptr;
  p += low ? alarms : 0;
  s->high = high ? reinterpret_cast<long*>(p) : nullptr;
  p += high ? alarms : 0;
  s->room = window ? reinterpret_cast<s_Objet*>(p) : nullptr;
  return s;
}

bool sameCell(const s_Objet* a, const s_Objet* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return std::memcmp(a, b, sizeof(s_Objet)) == 0;  // plain data: every byte
}

// Where the suffix of w that a packed store shares begins.
long sharedFrom(s_Objet* const* w, long n) {
  long shared = n - 1;
  while (shared > 0 && sameCell(w[shared - 1], w[n - 1])) --shared;
  return shared;
}

// Room for the cells in use and a margin for the window moves to come.
long roomFor(long used, long n) { return std::min(n, used + std::max(used, 16L)); }

// Fills s's window with w's cells: entries from `shared` on share one cell.
void fillWindow(s_WindowStore* s, s_Objet* const* w, long shared) {
  const long n = s->n;
  if (n <= 0) return;
  for (long k = 0; k < shared; ++k) {
    s->window[k] = nullptr;
    if (w[k] != nullptr) {
      s->room[k] = *w[k];
      s->window[k] = &s->room[k];
    }
  }
  s_Objet* last = nullptr;
  if (w[n - 1] != nullptr) {
    s->room[shared] = *w[n - 1];
    last = &s->room[shared];
  }
  for (long k = shared; k < n; ++k) s->window[k] = last;
  s->used = shared + 1;
}

void copyAlarms(long* to, const long* from, long n) {
  if (to != nullptr && n > 0) std::memcpy(to, from, static_cast<size_t>(n) * sizeof(long));
}

// A store of the window and alarm windows given (each may be null), or
// null when none is given.
s_WindowStore* storeOf(long n, s_Objet* const* window, const long* low, const long* high, bool packed) {
  if (window == nullptr && low == nullptr && high == nullptr) return nullptr;
  long shared = n > 0 ? n - 1 : 0;
  if (window != nullptr && packed && n > 0) shared = sharedFrom(window, n);
  const long cells = window == nullptr ? 0 : packed ? roomFor(shared + 1, n) : n;
  s_WindowStore* s = newStore(n, window != nullptr, low != nullptr, high != nullptr, cells);
  if (window != nullptr) fillWindow(s, window, shared);
  copyAlarms(s->low, low, n);
  copyAlarms(s->high, high, n);
  return s;
}

void drop(s_WindowStore* s) {
  if (s != nullptr && --s->refs == 0) std::free(s);
}

// A store of its own in place of a shared one.
s_WindowStore* own(s_WindowStore* s) {
  if (s == nullptr || s->refs == 1) return s;
  s_WindowStore* mine = storeOf(s->n, s->window, s->low, s->high, true);
  drop(s);
  return mine;
}

// The store s (held by one record) moved to a block with more room; its
// cell pointers follow their cells.
s_WindowStore* grow(s_WindowStore* s) {
  const long cells = roomFor(s->rooms, s->n);
  if (cells <= s->rooms) {
    // The packing rule guarantees a place: a fault of this file, not of the data.
    std::fputs("history window store: no room left for a cell\n", stderr);
    std::abort();
  }
  s_WindowStore* g = newStore(s->n, true, s->low != nullptr, s->high != nullptr, cells);
  g->used = s->used;
  copyAlarms(g->low, s->low, s->n);
  copyAlarms(g->high, s->high, s->n);
  std::memcpy(static_cast<void*>(g->room), s->room, static_cast<size_t>(s->used) * sizeof(s_Objet));
  for (long k = 0; k < s->n; ++k)
    g->window[k] = s->window[k] != nullptr ? g->room + (s->window[k] - s->room) : nullptr;
  std::free(s);
  return g;
}

// A cell of room for entry k, holding what its shared cell held; the store
// may move.
void separate(s_WindowStore*& s, long k) {
  if (s->used >= s->rooms) s = grow(s);
  s_Objet* c = &s->room[s->used++];
  *c = *s->window[k];
  s->window[k] = c;
}

void separateFirst(s_WindowStore*& s) {
  if (s == nullptr || s->window == nullptr || s->n < 2) return;
  s_Objet* first = s->window[0];
  if (first != nullptr && first == s->window[s->n - 1]) separate(s, 0);
}

void spread(s_WindowStore*& s) {
  if (s == nullptr || s->window == nullptr || s->n < 2) return;
  const s_Objet* last = s->window[s->n - 1];
  if (last == nullptr) return;
  for (long k = 0; k < s->n - 1; ++k)
    if (s->window[k] == last) separate(s, k);
}

// Whether every entry of s's window has a cell.
bool allCells(const s_WindowStore* s) {
  if (s->window == nullptr) return true;
  for (long k = 0; k < s->n; ++k)
    if (s->window[k] == nullptr) return false;
  return true;
}

// Alarms moved d entries back: entry k holds what entry k + d held, the
// last d entries 0.
void shiftAlarms(long* to, const long* from, long n, long d) {
  if (to == nullptr || n <= 0) return;
  const long kept = std::max(0L, n - d);
  if (kept > 0) std::memcpy(to, from + d, static_cast<size_t>(kept) * sizeof(long));
  std::memset(to + kept, 0, static_cast<size_t>(n - kept) * sizeof(long));
}

// A packed store of s moved d entries back (0 <= d): entry k holds what
// entry k + d held, the last d entries *zero and alarms 0; the store that
// storeOf makes of that window, made without the window. Its entries from
// the first of the zeros on share the last cell (as sharedFrom finds them),
// so every entry before that one is one of s's.
s_WindowStore* shifted(const s_WindowStore* s, long d, const s_Objet* zero) {
  const long n = s->n;
  s_WindowStore* t;
  if (s->window != nullptr) {
    s_Objet* const* w = s->window;
    const long kept = std::max(0L, n - d);  // the entries that come from s
    const s_Objet* last = kept < n ? zero : n > 0 ? w[n - 1] : nullptr;
    long shared = kept < n ? kept : std::max(n - 1, 0L);
    while (shared > 0 && sameCell(w[shared - 1 + d], last)) --shared;
    t = newStore(n, true, s->low != nullptr, s->high != nullptr, roomFor(shared + 1, n));
    if (n > 0) {
      for (long k = 0; k < shared; ++k) {
        t->window[k] = nullptr;
        if (const s_Objet* c = w[k + d]) {
          t->room[k] = *c;
          t->window[k] = &t->room[k];
        }
      }
      s_Objet* lastCell = nullptr;
      if (last != nullptr) {
        t->room[shared] = *last;
        lastCell = &t->room[shared];
      }
      for (long k = shared; k < n; ++k) t->window[k] = lastCell;
      t->used = shared + 1;
    }
  } else if (s->low != nullptr || s->high != nullptr) {
    t = newStore(n, false, s->low != nullptr, s->high != nullptr, 0);
  } else {
    return nullptr;
  }
  shiftAlarms(t->low, s->low, n, d);
  shiftAlarms(t->high, s->high, n, d);
  return t;
}

void pointAtHisto(s_Variable* v) { v->histo = v->histoStore->window; }

void pointAtMes(s_Variable* v) {
  v->histoMes = v->mesStore->window;
  v->histoLowAlrm = v->mesStore->low;
  v->histoHighAlrm = v->mesStore->high;
}

}  // namespace

void vk_shareWindows(s_Variable* c, const s_Variable* v) {
  if (v->histoStore != nullptr) {
    ++v->histoStore->refs;
    c->histoStore = v->histoStore;
  } else {
    c->histoStore = storeOf(v->histoLn, v->histo, nullptr, nullptr, false);
  }
  if (v->mesStore != nullptr) {
    ++v->mesStore->refs;
    c->mesStore = v->mesStore;
  } else {
    c->mesStore = storeOf(v->histoLn, v->histoMes, v->histoLowAlrm, v->histoHighAlrm, false);
  }
  c->histo = nullptr;
  c->histoMes = nullptr;
  c->histoLowAlrm = c->histoHighAlrm = nullptr;
  if (c->histoStore != nullptr) pointAtHisto(c);
  if (c->mesStore != nullptr) pointAtMes(c);
}

void vk_ownHisto(s_Variable* v) {
  if (v->histoStore == nullptr || v->histoStore->refs == 1) return;
  v->histoStore = own(v->histoStore);
  pointAtHisto(v);
}

void vk_ownHistoMes(s_Variable* v) {
  if (v->mesStore == nullptr || v->mesStore->refs == 1) return;
  v->mesStore = own(v->mesStore);
  pointAtMes(v);
}

void vk_separateFirstHisto(s_Variable* v) {
  if (v->histoStore == nullptr) return;
  separateFirst(v->histoStore);
  pointAtHisto(v);
}

void vk_separateFirstHistoMes(s_Variable* v) {
  if (v->mesStore == nullptr) return;
  separateFirst(v->mesStore);
  pointAtMes(v);
}

void vk_spreadWindows(s_Variable* v) {
  vk_ownHisto(v);
  vk_ownHistoMes(v);
  if (v->histoStore != nullptr) {
    spread(v->histoStore);
    pointAtHisto(v);
  }
  if (v->mesStore != nullptr) {
    spread(v->mesStore);
    pointAtMes(v);
  }
}

bool vk_shiftWindows(s_Variable* v, long d, bool withMes, const s_Objet* zero) {
  s_WindowStore* values = v->histoStore;
  s_WindowStore* measures = withMes ? v->mesStore : nullptr;
  if (values == nullptr || values->window == nullptr || !allCells(values)) return false;
  if (measures != nullptr && !allCells(measures)) return false;
  v->histoStore = shifted(values, d, zero);
  drop(values);
  pointAtHisto(v);
  if (measures != nullptr) {
    v->mesStore = shifted(measures, d, zero);
    drop(measures);
    pointAtMes(v);
  }
  return true;
}

void vk_dropWindows(s_Variable* v) {
  drop(v->histoStore);
  drop(v->mesStore);
  v->histoStore = nullptr;
  v->mesStore = nullptr;
}

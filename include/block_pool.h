// Blocks of one size kept for reuse: a class whose objects a search makes
// and drops by the hundred thousand takes its storage here, and a block
// given back is taken again by the next object at the cost of a step along
// a list, where the C library's allocator would sort it into its bins. New
// blocks are carved from chunks of several, so that a search's first
// growth costs a heap allocation per chunk, not per block. Blocks are never
// returned to the system: the pool holds as many as were ever alive at
// once. Under AddressSanitizer each block is a heap block of its own, so
// that a leaked object is still found and an overflow into a neighbour
// caught, and a block given back is poisoned until it is taken again, but
// for its first word, which links it to the next block kept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TIRVA_POISON_BLOCK(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TIRVA_UNPOISON_BLOCK(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TIRVA_POISON_BLOCK(p, n) ((void)(p), (void)(n))
#define TIRVA_UNPOISON_BLOCK(p, n) ((void)(p), (void)(n))
#endif

// The pools made so far, each known by a walk over the heap blocks it
// holds and by the bytes of the carved blocks it has lent: for a caller
// that counts the heap and leaves out what the pools keep.
namespace block_pools {

typedef void (*Visit)(const void* block, void* context);
typedef void (*Walk)(Visit visit, void* context);
typedef std::size_t (*Lent)();

struct Known {
  Walk walk;
  Lent lent;
};

// Never destroyed, as the pools' lists.
inline std::vector<Known>& known() {
  static std::vector<Known>* all = new std::vector<Known>();
  return *all;
}

// Calls f with every heap block that any pool holds (its chunks, the blocks
// kept that are not carved from one, and the pools' lists), then with the
// list of the pools and its buffer. The chunks hold the carved blocks now
// lent too: lentBytes() gives their bytes back.
template <class F>
void forEachHeld(F f) {
  const Visit visit = [](const void* block, void* context) { (*static_cast<F*>(context))(block); };
  for (const Known& k : known()) k.walk(visit, &f);
  if (known().capacity() > 0) f(static_cast<const void*>(known().data()));
  f(static_cast<const void*>(&known()));
}

// Bytes of the carved blocks that the pools have lent and not got back.
inline std::size_t lentBytes() {
  std::size_t n = 0;
  for (const Known& k : known()) n += k.lent();
  return n;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCarve = false;
#else
constexpr bool kCarve = true;
#endif

}  // namespace block_pools

template <std::size_t Size, bool Carve = block_pools::kCarve>
class BlockPool {
  static_assert(Size >= sizeof(void*), "a kept block holds the link to the next one");

 public:
  static void* take() {
    void* p = takeKept();
    return p != nullptr ? p : made();
  }
  // A block given back earlier, as it was given but for its first word,
  // which held the list's link and is zero; null when none is kept.
  static void* takeKept() {
    void* p = kept_.head;
    if (p == nullptr) return nullptr;
    TIRVA_UNPOISON_BLOCK(p, Size);
    kept_.head = *static_cast<void**>(p);
    *static_cast<void**>(p) = nullptr;
    --kept_.count;
    return p;
  }
  static void give(void* p) {
    if (p == nullptr) return;
    if (kept_.head == nullptr) registered();  // known from the first block it keeps
    *static_cast<void**>(p) = kept_.head;
    kept_.head = p;
    ++kept_.count;
    // The link stays readable: the leak check follows the list through it,
    // and reads no pointer in poisoned bytes.
    TIRVA_POISON_BLOCK(static_cast<char*>(p) + sizeof(void*), Size - sizeof(void*));
  }
  // Blocks given back and not taken again, carved ones not yet taken
  // included.
  static std::size_t kept() { return kept_.count; }
  // Calls f with every heap block the pool holds: its chunks, the blocks
  // kept that lie in none, then its list of chunks and that list's buffer
  // (none while it has never held one).
  template <class F>
  static void forEachHeld(F f) {
    const std::vector<char*>& whole = chunks();
    for (char* c : whole) f(static_cast<const void*>(c));
    const Starts starts = chunkStarts();
    for (void* p = kept_.head; p != nullptr; p = nextKept(p))
      if (!carved(starts, p)) f(static_cast<const void*>(p));
    if (whole.capacity() > 0) f(static_cast<const void*>(whole.data()));
    f(static_cast<const void*>(&whole));
  }
  // Bytes of the carved blocks taken and not given back.
  static std::size_t lentBytes() {
    const Starts starts = chunkStarts();
    std::size_t keptCarved = 0;
    if (!starts.empty())
      for (void* p = kept_.head; p != nullptr; p = nextKept(p)) keptCarved += carved(starts, p) ? 1 : 0;
    return (starts.size() * kPerChunk - keptCarved) * kStride;
  }

 private:
  // Carved blocks keep the alignment of any object; a chunk is about 8 KB.
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  static constexpr std::size_t kStride = (Size + kAlign - 1) / kAlign * kAlign;
  static constexpr std::size_t kChunkBytes = 8192;
  static constexpr std::size_t kPerChunk = Carve && kStride < kChunkBytes ? kChunkBytes / kStride : 1;

  // The blocks kept, linked through their first word, the last given
  // first. Set before any code runs and never destroyed: objects released
  // by static destructors at exit may still give their blocks back.
  struct Kept {
    void* head = nullptr;
    std::size_t count = 0;
  };
  static inline Kept kept_;

  // The block kept after p.
  static void* nextKept(void* p) { return *static_cast<void**>(p); }

  // A new block: the first of a new chunk, whose other blocks are kept,
  // the next one to be taken first; or a heap block of its own. A pool is
  // known to block_pools from the first block it lends or keeps on.
  static void* made() {
    registered();
    if (!Carve) return ::operator new(Size);
    char* chunk = static_cast<char*>(::operator new(kPerChunk * kStride));
    chunks().push_back(chunk);
    for (std::size_t k = kPerChunk; k-- > 1;) give(chunk + k * kStride);
    return chunk;
  }

  // The chunks' addresses, sorted, for telling a carved block from another.
  typedef std::vector<std::uintptr_t> Starts;
  static Starts chunkStarts() {
    Starts starts;
    for (const char* c : chunks()) starts.push_back(reinterpret_cast<std::uintptr_t>(c));
    std::sort(starts.begin(), starts.end());
    return starts;
  }
  static bool carved(const Starts& starts, const void* p) {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    auto after = std::upper_bound(starts.begin(), starts.end(), a);
    return after != starts.begin() && a - *(after - 1) < kPerChunk * kStride;
  }

  // Never destroyed, as the list of kept blocks.
  static std::vector<char*>& chunks() {
    static std::vector<char*>* all = new std::vector<char*>();
    return *all;
  }
  [[gnu::noinline, gnu::cold]] static void registered() {
    static const bool once = [] {
      block_pools::known().push_back(block_pools::Known{
          [](block_pools::Visit visit, void* context) {
            forEachHeld([&](const void* p) { visit(p, context); });
          },
          &lentBytes});
      return true;
    }();
    (void)once;
  }
};

// Blocks of one size kept for reuse: a class whose objects a search makes
// and drops by the hundred thousand takes its storage here, and a block
// given back is taken again by the next object at the cost of a vector
// step, where the C library's allocator would sort it into its bins. Blocks
// are never returned to the system: the pool holds as many as were ever
// alive at once. Under AddressSanitizer a block given back is poisoned
// until it is taken again, so that a use after release is still caught.
#pragma once

#include <cstddef>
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

// The pools made so far, each known by a walk over the blocks it holds:
// for a caller that counts the heap and leaves out what the pools keep.
namespace block_pools {

typedef void (*Visit)(const void* block, void* context);
typedef void (*Walk)(Visit visit, void* context);

// Never destroyed, as the pools' lists.
inline std::vector<Walk>& walks() {
  static std::vector<Walk>* all = new std::vector<Walk>();
  return *all;
}

// Calls f with every heap block that any pool holds (the blocks kept and
// the pools' lists), then with the list of the pools.
template <class F>
void forEachHeld(F f) {
  const Visit visit = [](const void* block, void* context) { (*static_cast<F*>(context))(block); };
  for (Walk walk : walks()) walk(visit, &f);
  if (walks().capacity() > 0) f(static_cast<const void*>(walks().data()));
}

}  // namespace block_pools

template <std::size_t Size>
class BlockPool {
 public:
  static void* take() {
    void* p = takeKept();
    return p != nullptr ? p : ::operator new(Size);
  }
  // A block given back earlier, as it was given; null when none is kept.
  static void* takeKept() {
    std::vector<void*>& free = blocks();
    if (free.empty()) return nullptr;
    void* p = free.back();
    free.pop_back();
    TIRVA_UNPOISON_BLOCK(p, Size);
    return p;
  }
  static void give(void* p) {
    if (p == nullptr) return;
    TIRVA_POISON_BLOCK(p, Size);
    blocks().push_back(p);
  }
  // Blocks given back and not taken again.
  static std::size_t kept() { return blocks().size(); }
  // Calls f with every heap block the pool holds: the blocks kept, then its
  // list of them (none while the list has never held one).
  template <class F>
  static void forEachHeld(F f) {
    std::vector<void*>& free = blocks();
    for (void* p : free) f(static_cast<const void*>(p));
    if (free.capacity() > 0) f(static_cast<const void*>(free.data()));
  }

 private:
  // Never destroyed: objects released by static destructors at exit may
  // still give their blocks back. Made once, when the pool is first used,
  // and then known to block_pools.
  static std::vector<void*>& blocks() {
    static std::vector<void*>* free = made();
    return *free;
  }
  static std::vector<void*>* made() {
    block_pools::walks().push_back([](block_pools::Visit visit, void* context) {
      forEachHeld([&](const void* p) { visit(p, context); });
    });
    return new std::vector<void*>();
  }
};

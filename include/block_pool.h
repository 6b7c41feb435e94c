// Blocks of one size kept for reuse: a class whose objects a search makes
// and drops by the hundred thousand takes its storage here, and a block
// given back is taken again by the next object at the cost of a list step,
// where the C library's allocator would sort it into its bins. Blocks are
// never returned to the system: the pool holds as many as were ever alive
// at once. Under AddressSanitizer every block comes from operator new, so
// that a use after release is still caught.
#pragma once

#include <cstddef>
#include <new>

template <std::size_t Size>
class BlockPool {
 public:
  static void* take() {
#if defined(__SANITIZE_ADDRESS__)
    return ::operator new(Size);
#else
    if (free_ == nullptr) return ::operator new(Size < sizeof(Free) ? sizeof(Free) : Size);
    Free* f = free_;
    free_ = f->next;
    return f;
#endif
  }
  static void give(void* p) {
    if (p == nullptr) return;
#if defined(__SANITIZE_ADDRESS__)
    ::operator delete(p);
#else
    Free* f = static_cast<Free*>(p);
    f->next = free_;
    free_ = f;
#endif
  }

 private:
  struct Free {
    Free* next;
  };
  static inline Free* free_ = nullptr;
};

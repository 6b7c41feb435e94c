// An allocator whose single objects and arrays of up to four come from the
// pools of blocks of their size (block_pool.h), for the nodes of a tree and
// the short arrays that every State copy makes and every release drops.
// Longer arrays come from operator new.
#pragma once

#include <cstddef>
#include <new>

#include "block_pool.h"

template <class T>
struct PoolAllocator {
  typedef T value_type;

  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    switch (n) {
      case 1: return static_cast<T*>(BlockPool<sizeof(T)>::take());
      case 2: return static_cast<T*>(BlockPool<2 * sizeof(T)>::take());
      case 3: return static_cast<T*>(BlockPool<3 * sizeof(T)>::take());
      case 4: return static_cast<T*>(BlockPool<4 * sizeof(T)>::take());
      default: return static_cast<T*>(::operator new(n * sizeof(T)));
    }
  }
  void deallocate(T* p, std::size_t n) noexcept {
    switch (n) {
      case 1: BlockPool<sizeof(T)>::give(p); break;
      case 2: BlockPool<2 * sizeof(T)>::give(p); break;
      case 3: BlockPool<3 * sizeof(T)>::give(p); break;
      case 4: BlockPool<4 * sizeof(T)>::give(p); break;
      default: ::operator delete(p);
    }
  }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const PoolAllocator<U>&) const noexcept {
    return false;
  }
};

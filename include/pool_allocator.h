// An allocator whose single objects come from the pool of blocks of their
// size (block_pool.h), for the nodes of a tree that every State copy makes
// and every release drops. Arrays of several objects come from operator new.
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
    return static_cast<T*>(n == 1 ? BlockPool<sizeof(T)>::take() : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n == 1)
      BlockPool<sizeof(T)>::give(p);
    else
      ::operator delete(p);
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

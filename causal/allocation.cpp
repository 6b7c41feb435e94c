// Allocation wrappers of the continuous runtime and of generated code. They
// never return null: when memory is exhausted they print one message on
// standard error and end the program with status 1. Blocks come from
// calloc, zeroed, so free and realloc accept them. Sizes are size_t, so a
// request reaches the allocator whole.

#include <cstdio>
#include <cstdlib>

#include "listvesk.h"

[[noreturn]] static void outOfMemory() {
  std::fputs("\nImpossible to allocate any more dynamic memory!!!\n\n", stderr);
  std::exit(1);
}

// A request of 0 bytes asks for 1 so that a null result always means that
// memory is exhausted (malloc(0) may return null). The block comes zeroed:
// a field that generated code never sets (blockBytes of a runtime record)
// reads 0 in what the start-up builds.
void* new_malloc(size_t size) {
  void* p = std::calloc(1, size != 0 ? size : 1);
  if (p == nullptr) outOfMemory();
  return p;
}

void* new_calloc(size_t count, size_t size) {
  if (count == 0 || size == 0) count = size = 1;
  // calloc refuses a count times size that overflows: a failure too.
  void* p = std::calloc(count, size);
  if (p == nullptr) outOfMemory();
  return p;
}

void new_free(void* p, size_t) {
  if (p != nullptr) std::free(p);
}

// Allocation wrappers of the continuous runtime and of generated code. They
// never return null: when memory is exhausted they print one message on
// standard error and end the program with status 1. Blocks come from
// malloc/calloc, so free and realloc accept them.

#include <cstdio>
#include <cstdlib>

#include "listvesk.h"

[[noreturn]] static void outOfMemory() {
  std::fputs("\nImpossible to allocate any more dynamic memory!!!\n\n", stderr);
  std::exit(1);
}

// A request of 0 bytes asks for 1 so that a null result always means that
// memory is exhausted (malloc(0) may return null).
void* new_malloc(unsigned size) {
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) outOfMemory();
  return p;
}

void* new_calloc(unsigned count, unsigned size) {
  if (count == 0 || size == 0) count = size = 1;
  void* p = std::calloc(count, size);
  if (p == nullptr) outOfMemory();
  return p;
}

void new_free(void* p, unsigned) {
  if (p != nullptr) std::free(p);
}

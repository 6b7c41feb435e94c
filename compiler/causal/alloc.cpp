// Zero-filled malloc for the compile-time records; memory exhaustion is
// reported and ends the program, so callers never check for null.
#include "vk_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void* vk_alloc(std::size_t size) {
  void* p = std::calloc(1, size == 0 ? 1 : size);
  if (p == nullptr) {
    std::fputs("\nImpossible to allocate any more dynamic memory!!!\n\n", stderr);
    std::fflush(nullptr);
    std::exit(1);
  }
  return p;
}

char* vk_strdup(const char* s) {
  std::size_t n = std::strlen(s) + 1;
  char* copy = static_cast<char*>(vk_alloc(n));
  std::memcpy(copy, s, n);
  return copy;
}

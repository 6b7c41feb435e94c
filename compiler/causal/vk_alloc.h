// Allocation of the compile-time continuous records. Records are malloc'd and
// live until the program ends; exhausted memory ends the program with status
// 1, so no caller ever sees a null block.
#pragma once

#include <cstddef>

void* vk_alloc(std::size_t size);
// A malloc'd copy of s (never null).
char* vk_strdup(const char* s);

template <typename T>
T* vk_new() {
  return static_cast<T*>(vk_alloc(sizeof(T)));
}

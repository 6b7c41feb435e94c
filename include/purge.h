// Deletes the objects a vector of pointers points to; the vector keeps its
// size and its slots become null.
#pragma once

#include <vector>

template <class T>
void purge(std::vector<T*>& v) {
  for (auto& slot : v) {
    delete slot;
    slot = nullptr;
  }
}

// The end of either program when memory is exhausted: the message of the
// runtime's own allocations and status 1, never an uncaught std::bad_alloc.
// exit, not _exit: what the streams hold is written out first.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "vk_shell.h"

void vkOutOfMemory() {
  std::fputs("\nImpossible to allocate any more dynamic memory!!!\n\n", stderr);
  std::exit(1);
}

namespace {

void noMemoryLeft() { vkOutOfMemory(); }

}  // namespace

void vkEndOnExhaustedMemory() { std::set_new_handler(noMemoryLeft); }

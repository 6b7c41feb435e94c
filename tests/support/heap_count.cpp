// Counts the live heap where no sanitizer does. Without AddressSanitizer
// this file replaces malloc and its family by thin wrappers around the C
// library's own allocator that add the usable size of every block handed
// out and take it off when the block goes back; the C library and C++'s
// new and delete reach them too. Under AddressSanitizer its allocator
// answers and nothing is replaced.
#include "heap_count.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)

extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

// The sanitizer's allocator calls the hooks for every block it hands out
// and takes back (it installs none unless both are given).
std::atomic<long> allocations{0};
void countAllocation(const volatile void*, size_t) { ++allocations; }
void ignoreRelease(const volatile void*) {}
const int hooked = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreRelease);

}  // namespace

long heapAllocations() { return hooked != 0 ? allocations.load() : -1; }

long heapBytes() { return static_cast<long>(__sanitizer_get_current_allocated_bytes()); }
long heapBlockBytes(const void* p) { return static_cast<long>(__sanitizer_get_allocated_size(p)); }

#else

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t n);
void* __libc_memalign(size_t alignment, size_t n);
void __libc_free(void* p);
}

namespace {

// Constant-initialised: valid before any constructor runs.
std::atomic<long> liveBytes{0};
std::atomic<long> allocations{0};

void* counted(void* p) {
  if (p != nullptr) {
    liveBytes += static_cast<long>(malloc_usable_size(p));
    ++allocations;
  }
  return p;
}

bool validAlignment(size_t a) { return a != 0 && (a & (a - 1)) == 0; }

}  // namespace

extern "C" {

void* malloc(size_t n) { return counted(__libc_malloc(n)); }

void* calloc(size_t n, size_t size) { return counted(__libc_calloc(n, size)); }

void free(void* p) {
  if (p == nullptr) return;
  liveBytes -= static_cast<long>(malloc_usable_size(p));
  __libc_free(p);
}

// A failed reallocation leaves the block as it was; a size of 0 frees it.
void* realloc(void* p, size_t n) {
  if (p == nullptr) return malloc(n);
  long before = static_cast<long>(malloc_usable_size(p));
  void* q = __libc_realloc(p, n);
  if (q != nullptr) {
    liveBytes += static_cast<long>(malloc_usable_size(q)) - before;
    if (q != p) ++allocations;
  } else if (n == 0) {
    liveBytes -= before;
  }
  return q;
}

void* reallocarray(void* p, size_t n, size_t size) {
  if (size != 0 && n > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, n * size);
}

void* memalign(size_t alignment, size_t n) { return counted(__libc_memalign(alignment, n)); }

void* aligned_alloc(size_t alignment, size_t n) {
  if (!validAlignment(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  return memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
  if (!validAlignment(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  void* p = memalign(alignment, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t n) { return memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), n); }

void* pvalloc(size_t n) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return memalign(page, (n + page - 1) / page * page);
}

}  // extern "C"

long heapBytes() { return liveBytes.load(); }
long heapAllocations() { return allocations.load(); }
long heapBlockBytes(const void* p) { return static_cast<long>(malloc_usable_size(const_cast<void*>(p))); }

#endif

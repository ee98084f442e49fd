// Outside the sanitizers the test executables replace malloc and its family,
// forwarding to glibc and keeping the usable bytes of every live block: the
// allocator's own statistics count blocks parked in its per-thread caches as
// in use, which hides what a test allocates and frees.
#include "Heap.hpp"

#if !defined(HEAP_UNDER_SANITIZER)
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// Unsigned on purpose: blocks made before counting began may be freed, and
// only differences are read.
std::atomic<std::size_t> live{0};

void* noted(void* p) noexcept {
  if (p) live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
  return p;
}

void forget(void* p) noexcept {
  if (p) live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

}  // namespace

namespace heap {
std::size_t countedHeapBytes() noexcept { return live.load(std::memory_order_relaxed); }
}  // namespace heap

extern "C" {

void* malloc(std::size_t n) { return noted(__libc_malloc(n)); }

void* calloc(std::size_t n, std::size_t size) { return noted(__libc_calloc(n, size)); }

void free(void* p) {
  forget(p);
  __libc_free(p);
}

void* realloc(void* p, std::size_t n) {
  const std::size_t old = p ? malloc_usable_size(p) : 0;
  void* q = __libc_realloc(p, n);
  if (q || n == 0) {
    live.fetch_sub(old, std::memory_order_relaxed);
    noted(q);
  }
  return q;
}

void* memalign(std::size_t align, std::size_t n) { return noted(__libc_memalign(align, n)); }

void* aligned_alloc(std::size_t align, std::size_t n) { return noted(__libc_memalign(align, n)); }

int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (align % sizeof(void*) != 0 || (align & (align - 1)) != 0) return EINVAL;
  void* p = noted(__libc_memalign(align, n));
  if (!p && n != 0) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(std::size_t n) { return noted(__libc_memalign(4096, n)); }

}  // extern "C"
#endif

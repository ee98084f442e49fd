#pragma once
// Test helpers for deferred structures: the bytes the process holds on the
// heap, and a runner with a small stack.
#include <pthread.h>

#include <cstddef>
#include <exception>

#include <Platform/Lazy.hpp>

// Under a sanitizer its allocator keeps the count. GCC names the sanitizers
// with macros, clang with feature tests.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HEAP_UNDER_SANITIZER 1
#endif
#endif

#if defined(HEAP_UNDER_SANITIZER)
// From the sanitizer runtime's allocator interface; the sanitizer's mallinfo
// reports nothing.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace heap {

#if !defined(HEAP_UNDER_SANITIZER)
// Usable bytes of the live blocks, kept by the test executable's malloc
// (HeapCount.cpp).
std::size_t countedHeapBytes() noexcept;
#endif

// Heap bytes in use right now (all threads), with the blocks of live
// deferred cells wherever the library takes them from.
inline std::size_t liveHeapBytes() {
#if defined(HEAP_UNDER_SANITIZER)
  const std::size_t held = __sanitizer_get_current_allocated_bytes();
#else
  const std::size_t held = countedHeapBytes();
#endif
  return held + Platform::detail::cellBytesOutsideMalloc();
}

// Runs f on a thread with a 256 KiB stack: far too little for one frame per
// cell of a 10^6-long chain or list. Rethrows what f throws.
template <class F>
void onSmallStack(F f) {
  struct Job {
    F* f;
    std::exception_ptr error;
  } job{&f, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    try {
      (*j->f)();
    } catch (...) {
      j->error = std::current_exception();
    }
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, &job) != 0) std::terminate();
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace heap

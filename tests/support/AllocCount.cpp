// Replacement operator new/delete that count the calling thread's allocations.
#include "AllocCount.hpp"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t count = 0;
thread_local std::size_t failIn = 0;
}

namespace alloccount {
std::size_t allocations() { return count; }
void failAllocation(std::size_t k) { failIn = k; }
}  // namespace alloccount

void* operator new(std::size_t n) {
  ++count;
  if (failIn != 0 && --failIn == 0) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The non-throwing forms too (std::stable_sort's buffer takes one): left to the
// runtime, they would allocate in its own way what the deletes below free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++count;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

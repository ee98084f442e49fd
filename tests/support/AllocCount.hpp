#pragma once
// Heap allocations made by the calling thread through operator new, counted by
// a replacement operator new in the test executable that includes
// AllocCount.cpp, which can also make one of them fail.
#include <cstddef>

namespace alloccount {
std::size_t allocations();
// The calling thread's k-th allocation through the throwing operator new from
// now on raises std::bad_alloc (k = 0: none does).
void failAllocation(std::size_t k);
}  // namespace alloccount

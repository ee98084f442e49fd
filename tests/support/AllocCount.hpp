#pragma once
// Heap allocations made by the calling thread through operator new, counted by
// a replacement operator new in the test executable that includes
// AllocCount.cpp.
#include <cstddef>

namespace alloccount {
std::size_t allocations();
}  // namespace alloccount

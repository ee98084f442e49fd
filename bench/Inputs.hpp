#pragma once
// The inputs the benchmarks share, made outside the timed loops: the same
// doubles on the library's side and on the hand-written side.
#include <cstddef>
#include <vector>

namespace bench {

// n doubles that repeat every `period` elements: (i % period) * scale + offset.
inline std::vector<double> repeating(long n, long period, double scale, double offset = 0.0) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<double>(i % period) * scale + offset;
  return v;
}

}  // namespace bench

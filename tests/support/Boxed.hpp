#pragma once
// Test helpers for boxed arrays: the values of an array, a failing element.
#include <stdexcept>
#include <vector>

#include <Data/Vector.hpp>

namespace boxed {

// The elements of v, each evaluated, in index order.
template <class T>
std::vector<T> values(const Data::Vector::Vector<T>& v) {
  std::vector<T> out;
  for (const Platform::Lazy<T>& x : Data::Vector::toList(v)) out.push_back(x.get());
  return out;
}

// A deferred element whose use raises std::runtime_error(what).
inline Platform::Lazy<int> failing(const char* what) {
  return Platform::Lazy<int>::defer([what]() -> int { throw std::runtime_error(what); });
}

}  // namespace boxed

#pragma once
// Test helpers for boxed arrays: the values of an array, a failing element.
#include <stdexcept>
#include <vector>

#include <Data/Vector.hpp>
#include <Platform/Ord.hpp>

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

// A value ordered by its key alone, so that elements of equal keys tie, while
// == also compares the tag that tells them apart (a case-blind order of
// names, say); == counts its calls in taggedEquals.
inline int taggedEquals = 0;
struct Tagged {
  int key;
  char tag;
  bool operator==(const Tagged& o) const { return ++taggedEquals, key == o.key && tag == o.tag; }
};

}  // namespace boxed

// Of two tied values max keeps the second and min the first.
template <>
struct Platform::Ord<boxed::Tagged> {
  using Tagged = boxed::Tagged;
  static Platform::Ordering compare(const Tagged& a, const Tagged& b) { return Platform::compare(a.key, b.key); }
  static Tagged max(const Tagged& a, const Tagged& b) { return a.key <= b.key ? b : a; }
  static Tagged min(const Tagged& a, const Tagged& b) { return a.key <= b.key ? a : b; }
};

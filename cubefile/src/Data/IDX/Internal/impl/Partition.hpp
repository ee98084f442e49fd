#pragma once
// Splitting a data set along its first dimension: partition i is the slice
// of the content from i*s of length s, where s is the product of all sizes
// (wrapping) divided by the first size n, rounded down. The partitions share
// the content's storage; content beyond n*s elements belongs to none.
#include <cubefile_export.h>

#include <utility>

#include <Data/IDX/Internal/impl/Model.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace Data::IDX::Internal {

namespace detail {

// The first size, checked like the array library's head: an empty dimension
// array raises "index out of bounds (0,0)".
CUBEFILE_API Int firstDimension(const UVector<Int>& dims);
// The partition size: the wrapped product of the sizes, divided by n > 0,
// rounded toward negative infinity.
CUBEFILE_API Int partitionSize(const UVector<Int>& dims, Int n);
// "invalid slice (t,s,len)", with the chain of the unboxed slice.
[[noreturn]] CUBEFILE_API void failPartitionSlice(Int t, Int s, Int len);

// The n partitions of one data set. The size and the content are computed
// at most once, when a partition first needs them.
template <class T>
struct Partitions {
  using V = UVector<T>;
  Int n;
  Platform::Lazy<Int> size;
  Platform::Lazy<V> content;

  Platform::Lazy<V> partition(Int i) const {
    return Platform::Lazy<V>::defer([size = size, content = content, i]() -> V {
      using Impl = Data::Vector::Generic::Base::VectorImpl<V>;
      const Int s = size.get();
      const V& c = content.get();
      const Int len = Impl::basicLength(c);
      const Int t = Platform::wrapMul(i, s);
      // t > len first, so that len - t cannot wrap.
      if (t < 0 || s < 0 || t > len || s > len - t) [[unlikely]]
        failPartitionSlice(t, s, len);
      return Impl::basicUnsafeSlice(t, s, c);
    });
  }
  // The partitions from i on, a cell at a time.
  Platform::List<V> from(Int i) const {
    if (i >= n) return Platform::List<V>();
    return Platform::List<V>::lazily([self = *this, i] { return Platform::List<V>::makeNode(self.partition(i), self.from(i + 1)); });
  }
};

template <class T, class F>
Partitions<T> partitionsOf(F f, const IDXData& d) {
  const UVector<Int>& dims = idxDimensions(d);
  const Int n = firstDimension(dims);
  if (n <= 0) return Partitions<T>{0, {}, {}};
  return Partitions<T>{n, Platform::Lazy<Int>::defer([dims, n] { return partitionSize(dims, n); }),
                       Platform::Lazy<UVector<T>>::defer([f = std::move(f), d]() -> UVector<T> { return f(d); })};
}

}  // namespace detail

// The partitions of d along its first dimension, with the content f(d) in T
// (f is idxIntContent or idxDoubleContent): max(n, 0) of them, produced on
// demand. Empty dimensions raise "index out of bounds (0,0)" here; a
// partition that does not fit the content raises "invalid slice (t,s,len)"
// when it is used, and the others stay usable.
template <class T, class F>
Platform::List<UVector<T>> partitionedData(F f, const IDXData& d) {
  return detail::partitionsOf<T>(std::move(f), d).from(0);
}

}  // namespace Data::IDX::Internal

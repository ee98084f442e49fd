#pragma once
// Fills, copies, moves and permutations of foreign-memory mutable arrays: the
// module's own versions. The others are the generic ones, reached through the
// module's using-directive.
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>
#include <Foreign/ForeignPtr.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable::Mutable {

// Fills n elements at fp with x: writes x once, reads its bytes back as one
// word W and repeats that word n - 1 times behind it (so every bit of x is
// copied, NaN payloads and negative zeros included). W's size is x's.
// n <= 0 writes nothing.
template <class W, class T>
void storableSetAsPrim(Int n, const ForeignPtr<T>& fp, const T& x) {
  Data::Vector::Storable::Mutable::detail::setWords<W>(fp.ptr, n, x);
}

}  // namespace Data::Vector::Storable::Mutable

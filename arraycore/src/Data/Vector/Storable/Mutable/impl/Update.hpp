#pragma once
// Fills, copies and moves of foreign-memory mutable arrays: the module's own
// versions. The others are the generic ones, reached through the module's
// using-directive.
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>
#include <Foreign/ForeignPtr.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable::Mutable {

// src's bytes into dst with one memcpy; "overlapping vectors" when the two
// address ranges meet, then "length mismatch", with the fixed chain that
// ends at `copy` in this module.
template <class T>
void copy(const MVector<T>& dst, const MVector<T>& src) {
  detail::Checked::copy(dst, src);
}

// src's bytes into dst with one memmove (the ranges may meet); "length
// mismatch", with the fixed chain that ends at `move` in this module.
template <class T>
void move(const MVector<T>& dst, const MVector<T>& src) {
  detail::Checked::move(dst, src);
}

// Fills n elements at fp with x: writes x once, reads its bytes back as one
// word W and repeats that word n - 1 times behind it (so every bit of x is
// copied, NaN payloads and negative zeros included). W's size is x's.
// n <= 0 writes nothing.
template <class W, class T>
void storableSetAsPrim(Int n, const ForeignPtr<T>& fp, const T& x) {
  Data::Vector::Storable::Mutable::detail::setWords<W>(fp.ptr, n, x);
}

}  // namespace Data::Vector::Storable::Mutable

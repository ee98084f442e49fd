#pragma once
// Fills, copies, moves and permutations of primitive mutable arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Type.hpp>

namespace Data::Vector::Primitive::Mutable {

// src's elements into dst as one memcpy (memmove within one byte array);
// "overlapping vectors" when the two share storage and overlap, then "length
// mismatch", with the fixed chain that ends at `copy` in this module.
template <class T>
void copy(const MVector<T>& dst, const MVector<T>& src) {
  detail::Checked::copy(dst, src);
}

// src's elements into dst as one memmove, as if through a temporary; "length
// mismatch", with the fixed chain that ends at `move` in this module.
template <class T>
void move(const MVector<T>& dst, const MVector<T>& src) {
  detail::Checked::move(dst, src);
}

}  // namespace Data::Vector::Primitive::Mutable

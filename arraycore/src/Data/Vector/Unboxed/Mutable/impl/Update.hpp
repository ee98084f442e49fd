#pragma once
// Fills, copies, moves and permutations of unboxed mutable arrays: the
// module's own versions. The others are the generic ones, reached through the
// module's using-directive.
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>

namespace Data::Vector::Unboxed::Mutable {

// src's elements into dst, column by column for a composite element;
// "overlapping vectors" when the two share storage and overlap, then "length
// mismatch", with the fixed chain that ends at `copy` in this module.
template <class T>
void copy(const MVector<T>& dst, const MVector<T>& src) {
  detail::Checked::copy(dst, src);
}

// src's elements into dst, as if through a temporary (overlap allowed);
// "length mismatch", with the fixed chain that ends at `move` in this module.
template <class T>
void move(const MVector<T>& dst, const MVector<T>& src) {
  detail::Checked::move(dst, src);
}

}  // namespace Data::Vector::Unboxed::Mutable

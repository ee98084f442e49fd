#pragma once
// Length, slicing, overlap and single elements of boxed mutable arrays: the
// module's own versions; the rest are the generic ones.
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>

namespace Data::Vector::Mutable {

// Whether a and b share storage and overlap (as basicOverlaps).
template <class T>
bool overlaps(const MVector<T>& a, const MVector<T>& b) noexcept {
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicOverlaps(a, b);
}

}  // namespace Data::Vector::Mutable

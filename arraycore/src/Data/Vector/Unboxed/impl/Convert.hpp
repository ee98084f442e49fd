#pragma once
// Passing between MVector and Vector: sharing the storage (unsafe forms) or
// copying it (one allocation, one block copy). thaw, unsafeThaw, unsafeCopy
// and the list conversions are the generic ones.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>

namespace Data::Vector::Unboxed {

// The immutable array over mv's storage; mv must not be written afterwards.
template <class T>
Vector<T> unsafeFreeze(const MVector<T>& mv) {
  return Generic::unsafeFreeze<Vector<T>>(mv);
}

// An immutable copy of mv in storage of its own.
template <class T>
Vector<T> freeze(const MVector<T>& mv) {
  return Generic::freeze<Vector<T>>(mv);
}

// Copies source into target; "length mismatch" unless the lengths are equal,
// raised before anything is copied, with the fixed chain that ends at `copy`
// in this module.
template <class T>
void copy(const MVector<T>& target, const Vector<T>& source) {
  Generic::detail::copyFrom(Data::Vector::Internal::FixedSite{"copy", site::copyInCopy}, target, source);
}

}  // namespace Data::Vector::Unboxed

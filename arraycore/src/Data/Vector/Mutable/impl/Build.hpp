#pragma once
// Creation and growth of boxed mutable arrays: the module's own versions;
// the rest are the generic ones.
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>

namespace Data::Vector::Mutable {

// n fresh slots, each the uninitialised element; "negative length n" for
// n < 0 with new's fixed chain. One allocation.
template <class T>
MVector<T> new_(Int n) {
  if (n < 0) [[unlikely]]
    Data::Vector::Mutable::detail::failNew(n);
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicUnsafeNew(n);
}

// new_ without the check; n must not be negative.
template <class T>
MVector<T> unsafeNew(Int n) {
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicUnsafeNew(n);
}

}  // namespace Data::Vector::Mutable

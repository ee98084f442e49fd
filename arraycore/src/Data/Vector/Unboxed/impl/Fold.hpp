#pragma once
// Folds of unboxed arrays: the truth-value reductions are the module's own,
// a walk over the bytes that store the elements; the other folds are the
// generic ones.
#include <concepts>
#include <cstdint>
#include <cstring>

#include <Data/Vector/Unboxed/impl/Type.hpp>

namespace Data::Vector::Unboxed {

// Whether some element is true: the first non-zero byte decides; the bytes
// after it are not read.
template <class B>
  requires std::same_as<B, bool> && Unboxable<B>
bool or_(const Vector<B>& v) {
  const std::uint8_t* const bytes = v.held().data();
  const Int n = v.held().length();
  for (Int i = 0; i < n; ++i)
    if (bytes[i] != 0) return true;
  return false;
}

// Whether every element is true: the first zero byte decides.
template <class B>
  requires std::same_as<B, bool> && Unboxable<B>
bool and_(const Vector<B>& v) {
  const Int n = v.held().length();
  return n == 0 || std::memchr(v.held().data(), 0, static_cast<std::size_t>(n)) == nullptr;
}

}  // namespace Data::Vector::Unboxed

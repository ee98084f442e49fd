#pragma once
// Fills, copies, moves and permutations of boxed mutable arrays: the
// module's own versions (the checked copy and move, with their fixed
// chains). The others are the generic ones, reached through the module's
// using-directive.
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>

namespace Data::Vector::Mutable {

// s's references into t, one block: "overlapping vectors" when they
// overlap, then "length mismatch" unless their lengths agree.
template <class T>
void copy(const MVector<T>& t, const MVector<T>& s) {
  Data::Vector::Generic::Mutable::detail::copyChecked(
      Data::Vector::Internal::FixedSite{"copy", Data::Vector::Mutable::site::copyInCopy}, t, s);
}

// s's references into t, correct when they overlap; "length mismatch"
// unless their lengths agree.
template <class T>
void move(const MVector<T>& t, const MVector<T>& s) {
  Data::Vector::Generic::Mutable::detail::moveChecked(
      Data::Vector::Internal::FixedSite{"move", Data::Vector::Mutable::site::moveInMove}, t, s);
}

}  // namespace Data::Vector::Mutable

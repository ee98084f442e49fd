#pragma once
// Slicing and single elements of unboxed mutable arrays: the module's own
// versions, whose failures carry fixed chains that end in this module. The
// others are the generic ones, reached through the module's using-directive.
#include <utility>

#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>

namespace Data::Vector::Unboxed::Mutable {

// The m elements from i; "invalid slice (i,m,n)" unless 0 <= i, 0 <= m and
// i + m <= n, with the fixed chain that ends at `slice` in this module.
// O(1), shares v's storage.
template <class T>
MVector<T> slice(Int i, Int m, const MVector<T>& v) {
  return detail::Checked::slice(i, m, v);
}

// Single elements: "index out of bounds (i,n)" unless 0 <= i < n, before
// anything is read or written, with the fixed chain that ends at the
// operation's entry in this module.

// Element i.
template <class T>
T read(const MVector<T>& v, Int i) {
  return detail::Checked::read(v, i);
}

// x stored at i.
template <class T, class X>
void write(const MVector<T>& v, Int i, const X& x) {
  detail::Checked::write(v, i, x);
}

// Element i replaced by f of it.
template <class T, class F>
void modify(const MVector<T>& v, F f, Int i) {
  detail::Checked::modify(v, std::move(f), i);
}

// Element i replaced by the result of the action f of it.
template <class T, class F>
void modifyM(const MVector<T>& v, F f, Int i) {
  detail::Checked::modifyM(v, std::move(f), i);
}

// Elements i and j exchanged; i is checked before j (each with its chain).
template <class T>
void swap(const MVector<T>& v, Int i, Int j) {
  detail::Checked::swap(v, i, j);
}

// x stored at i; the element that was there.
template <class T, class X>
T exchange(const MVector<T>& v, Int i, const X& x) {
  return detail::Checked::exchange(v, i, x);
}

}  // namespace Data::Vector::Unboxed::Mutable

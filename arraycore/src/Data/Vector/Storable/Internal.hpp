#pragma once
// Foreign pointers as the foreign-memory arrays use them: the address of
// element 0 paired with the owner that keeps the memory alive.
#include <tuple>
#include <utility>

#include <Foreign/ForeignPtr.hpp>
#include <Foreign/Ptr.hpp>
#include <Foreign/Storable.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable::Internal {

using Foreign::ForeignPtr;
using Foreign::Ptr;
using Platform::Int;

// The address of fp, without its owner.
template <class T>
Ptr<T> getPtr(const ForeignPtr<T>& fp) noexcept {
  return fp.ptr;
}

// p's address with fp's owner.
template <class T>
ForeignPtr<T> setPtr(const ForeignPtr<T>& fp, Ptr<T> p) {
  return ForeignPtr<T>{p, fp.owner};
}

// f applied to fp's address, with fp's owner.
template <class F, class T>
ForeignPtr<T> updPtr(F f, const ForeignPtr<T>& fp) {
  const Ptr<T> p = f(fp.ptr);
  return ForeignPtr<T>{p, fp.owner};
}

namespace detail {

// The raw-memory interop, written once for the mutable and the immutable
// array type (A has the fields length, ptr, owner, in that order). Nothing is
// checked or copied; every array built shares the memory it is made from.

// An array of n elements over fp (its owner moved in when fp is given as a
// temporary, so wrapping touches no count).
template <class A, class T>
A fromForeignPtr0(ForeignPtr<T> fp, Int n) {
  return A{n, fp.ptr, std::move(fp.owner)};
}

// An array of n elements whose element 0 is element i of fp; the address
// moves by i * sizeOf (wrapping, i may be negative).
template <class A, class T>
A fromForeignPtr(const ForeignPtr<T>& fp, Int i, Int n) {
  return A{n, fp.ptr.plusPtr(Platform::wrapMul(i, Foreign::sizeOf<T>())), fp.owner};
}

// (the foreign pointer of element 0, 0, the length): a slice's address is
// already its first element's, so the offset is always 0.
template <class A>
auto toForeignPtr(const A& v) {
  using T = typename decltype(v.ptr)::element_type;
  return std::tuple<ForeignPtr<T>, Int, Int>(ForeignPtr<T>{v.ptr, v.owner}, 0, v.length);
}

// (the foreign pointer of element 0, the length); the owner moves out of an
// array given as a temporary.
template <class A>
auto toForeignPtr0(A&& v) {
  using T = typename decltype(v.ptr)::element_type;
  return std::pair<ForeignPtr<T>, Int>(ForeignPtr<T>{v.ptr, std::forward<A>(v).owner}, v.length);
}

// f applied to the address of element 0, the owner held until f returns even
// when nothing else refers to v any more.
template <class A, class F>
decltype(auto) with(const A& v, F&& f) {
  const auto keep = v.owner;
  const auto p = v.ptr;
  return std::forward<F>(f)(p);
}

}  // namespace detail

}  // namespace Data::Vector::Storable::Internal

#pragma once
// The immutable foreign-memory array and its class implementation.
#include <utility>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>
#include <Data/Vector/Storable/impl/Module.hpp>
#include <Foreign/ForeignPtr.hpp>
#include <Foreign/Ptr.hpp>
#include <Foreign/Storable.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable {

using Foreign::ForeignPtr;
using Foreign::Ptr;

// The immutable array: length, address of element 0, owner. Built from the
// three parts unchanged, nothing checked. A loop over it is a loop over ptr.
template <class T>
struct Vector {
  static_assert(Foreign::IsStorable<T>, "a foreign-memory array needs an element layout: specialise Foreign::Storable");
  Int length = 0;
  Ptr<T> ptr;
  Foreign::Owner owner;
};

}  // namespace Data::Vector::Storable

// The immutable-array class for foreign-memory arrays. Freezing and thawing
// move the three fields across unchanged; indexing reads the element's bytes.
template <class T>
struct Data::Vector::Generic::Base::VectorImpl<Data::Vector::Storable::Vector<T>>
    : VectorDefaults<Data::Vector::Storable::Vector<T>, VectorImpl<Data::Vector::Storable::Vector<T>>> {
  using V = Data::Vector::Storable::Vector<T>;
  using Mutable = Data::Vector::Storable::Mutable::MVector<T>;
  using Elem = T;
  template <class U>
  using Rebind = Data::Vector::Storable::Vector<U>;

  // O(1), no copy; mv must not be written afterwards.
  static V basicUnsafeFreeze(const Mutable& mv) { return V{mv.length, mv.ptr, mv.owner}; }
  // A dying array hands its owner on: no count taken and dropped (two atomic
  // operations once a second thread exists).
  static V basicUnsafeFreeze(Mutable&& mv) noexcept { return V{mv.length, mv.ptr, std::move(mv.owner)}; }
  // O(1), no copy.
  static Mutable basicUnsafeThaw(const V& v) { return Mutable{v.length, v.ptr, v.owner}; }
  static Int basicLength(const V& v) noexcept { return v.length; }
  // Address + i * sizeOf, same owner. O(1).
  static V basicUnsafeSlice(Int i, Int m, const V& v) {
    return V{m, Data::Vector::Storable::Mutable::detail::elemPtr(v.ptr, i), v.owner};
  }
  static Data::Stream::Monadic::Box<T> basicUnsafeIndexM(const V& v, Int i) {
    return {Foreign::Storable<T>::peekElemOff(v.ptr, i)};
  }
  // One memcpy of the target's length.
  static void basicUnsafeCopy(const Mutable& t, const V& v) noexcept {
    Data::Vector::Storable::Mutable::detail::copyElems(t.ptr, v.ptr, t.length);
  }
  // v's elements to t from position at, as one memcpy; no slice of t (and so
  // no count of its owner) is made.
  static void basicUnsafeCopyAt(const Mutable& t, Int at, const V& v) noexcept {
    namespace D = Data::Vector::Storable::Mutable::detail;
    D::copyElems(D::elemPtr(t.ptr, at), v.ptr, v.length);
  }
};

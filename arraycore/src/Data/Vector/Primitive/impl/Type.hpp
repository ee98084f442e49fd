#pragma once
// The immutable primitive array and its class implementation.
#include <initializer_list>
#include <utility>

#include <Data/Primitive/ByteArray.hpp>
#include <Data/Primitive/Types.hpp>
#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Type.hpp>
#include <Data/Vector/Primitive/impl/Module.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Primitive {

using Data::Primitive::ByteArray;
using Data::Primitive::Prim;
using Data::Primitive::PrimType;
using Data::Vector::Primitive::Mutable::MVector;

// The immutable primitive array: elements offset .. offset + length - 1 of a
// byte array that is never written again. Slices share the byte array.
template <class T>
class Vector {
  static_assert(PrimType<T>, "a primitive array's element type needs Data::Primitive::Prim: specialise it");

 public:
  // The empty array over no storage.
  Vector() noexcept = default;
  // The elements of the list, in order, at offset 0 of storage of exactly
  // their number: P::Vector<int> v = {1, 2, 3}. (Defined with the builders.)
  Vector(std::initializer_list<T> xs);
  Vector(Int offset, Int length, ByteArray bytes) noexcept
      : bytes_(std::move(bytes)),
        ptr_(reinterpret_cast<const T*>(bytes_.contents() + offset * Prim<T>::sizeOf)),
        offset_(offset),
        length_(length) {}

  Int offset() const noexcept { return offset_; }
  Int length() const noexcept { return length_; }
  const ByteArray& byteArray() const noexcept { return bytes_; }
  // Element 0.
  const T* data() const noexcept { return ptr_; }

 private:
  ByteArray bytes_;
  const T* ptr_ = nullptr;
  Int offset_ = 0;
  Int length_ = 0;
};

}  // namespace Data::Vector::Primitive

// The class implementation: every slot its own, none from the defaults.
template <class T>
struct Data::Vector::Generic::Base::VectorImpl<Data::Vector::Primitive::Vector<T>>
    : VectorDefaults<Data::Vector::Primitive::Vector<T>, VectorImpl<Data::Vector::Primitive::Vector<T>>> {
  using V = Data::Vector::Primitive::Vector<T>;
  using Mutable = Data::Vector::Primitive::Mutable::MVector<T>;
  using Elem = T;
  template <class U>
  using Rebind = Data::Vector::Primitive::Vector<U>;
  static constexpr Int size = Data::Primitive::Prim<T>::sizeOf;
  // A copy writes every byte of the elements it covers: the clone pattern
  // needs no zero fill before it (one memcpy, not a memset and a memcpy).
  static constexpr bool copyOverwritesInitialize = true;

  // O(1), no copy: the same offset, length and byte array.
  static V basicUnsafeFreeze(const Mutable& mv) noexcept {
    return V(mv.offset(), mv.length(), Data::Primitive::unsafeFreezeByteArray(mv.byteArray()));
  }
  static V basicUnsafeFreeze(Mutable&& mv) noexcept {
    const Int offset = mv.offset(), length = mv.length();
    return V(offset, length, Data::Primitive::unsafeFreezeByteArray(std::move(mv).byteArray()));
  }
  static Mutable basicUnsafeThaw(const V& v) noexcept {
    return Mutable(v.offset(), v.length(), Data::Primitive::unsafeThawByteArray(v.byteArray()));
  }
  static Int basicLength(const V& v) noexcept { return v.length(); }
  static V basicUnsafeSlice(Int j, Int m, const V& v) noexcept { return V(v.offset() + j, m, v.byteArray()); }
  // The element is read now, not when the box is opened.
  static Box<T> basicUnsafeIndexM(const V& v, Int i) noexcept {
    return Box<T>{Data::Primitive::Prim<T>::indexOffAddr(v.data(), i)};
  }
  // target.length elements as one memcpy: an immutable source never overlaps
  // a live mutable target.
  static void basicUnsafeCopy(const Mutable& target, const V& source) noexcept {
    Data::Primitive::copyByteArray(target.byteArray(), target.offset() * size, source.byteArray(),
                                   source.offset() * size, target.length() * size);
  }
  // x computed, then b: a deferred x is forced here, so its failure is
  // raised even when nothing else uses it.
  template <class E, class B>
  static B&& elemseq(const E& x, B&& b) {
    if constexpr (Platform::IsLazy<E>) x.force();
    return std::forward<B>(b);
  }
  // source's elements to target from position at, as one memcpy; no slice of
  // target is made.
  static void basicUnsafeCopyAt(const Mutable& target, Int at, const V& source) noexcept {
    Data::Primitive::copyByteArray(target.byteArray(), (target.offset() + at) * size, source.byteArray(),
                                   source.offset() * size, source.length() * size);
  }
};

#pragma once
// The primitive mutable array and its class implementation: a slice (offset
// and length, counted in elements) of one mutable byte array in which the
// elements lie back to back, Prim<T>::sizeOf bytes each. The array also holds
// a pointer to its first element, so a loop over it is a loop over a pointer.
//
// Every bulk slot of the class implementation is one block routine over the
// whole range (memset, typed fill, memcpy or memmove); a copy between two
// slices of the same byte array uses memmove.
#include <utility>

#include <Data/Primitive/ByteArray.hpp>
#include <Data/Primitive/Types.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Module.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Primitive::Mutable {

// The mutable primitive array: elements offset .. offset + length - 1 of its
// byte array.
template <class T>
class MVector {
  static_assert(PrimType<T>, "a primitive array's element type needs Data::Primitive::Prim: specialise it");

 public:
  // The empty array over no storage.
  MVector() noexcept = default;
  MVector(Int offset, Int length, MutableByteArray bytes) noexcept
      : bytes_(std::move(bytes)), ptr_(elementAt(bytes_, offset)), offset_(offset), length_(length) {}

  Int offset() const noexcept { return offset_; }
  Int length() const noexcept { return length_; }
  const MutableByteArray& byteArray() const& noexcept { return bytes_; }
  // The byte array taken out of an array that is not used again: freezing or
  // slicing a dying array hands its count on instead of taking another.
  MutableByteArray&& byteArray() && noexcept { return std::move(bytes_); }
  // Element 0.
  T* data() const noexcept { return ptr_; }

 private:
  static T* elementAt(const MutableByteArray& b, Int offset) noexcept {
    return reinterpret_cast<T*>(b.contents() + offset * Prim<T>::sizeOf);
  }
  MutableByteArray bytes_;
  T* ptr_ = nullptr;
  Int offset_ = 0;
  Int length_ = 0;
};

}  // namespace Data::Vector::Primitive::Mutable

// The class implementation: every slot its own, none from the defaults.
template <class T>
struct Data::Vector::Generic::Mutable::Base::MVectorImpl<Data::Vector::Primitive::Mutable::MVector<T>>
    : MVectorDefaults<Data::Vector::Primitive::Mutable::MVector<T>,
                      MVectorImpl<Data::Vector::Primitive::Mutable::MVector<T>>> {
  using MV = Data::Vector::Primitive::Mutable::MVector<T>;
  using Elem = T;
  template <class U>
  using Rebind = Data::Vector::Primitive::Mutable::MVector<U>;
  using P = Data::Primitive::Prim<T>;
  static constexpr Int size = P::sizeOf;

  static Int basicLength(const MV& v) noexcept { return v.length(); }
  static MV basicUnsafeSlice(Int j, Int m, const MV& v) noexcept { return MV(v.offset() + j, m, v.byteArray()); }
  static MV basicUnsafeSlice(Int j, Int m, MV&& v) noexcept {
    const Int offset = v.offset() + j;
    return MV(offset, m, std::move(v).byteArray());
  }
  // Same byte array (identity, not contents) and one slice starts inside the
  // other.
  static bool basicOverlaps(const MV& a, const MV& b) noexcept {
    if (!Data::Primitive::sameMutableByteArray(a.byteArray(), b.byteArray())) return false;
    const Int i = a.offset(), m = a.length(), j = b.offset(), n = b.length();
    return (j <= i && i < j + n) || (i <= j && j < i + m);
  }
  static MV basicUnsafeNew(Int n) { return MV(0, n, Data::Vector::Primitive::Mutable::allocate<T>(n)); }
  static void basicInitialize(const MV& v) noexcept {
    Data::Primitive::fillByteArray(v.byteArray(), v.offset() * size, v.length() * size, 0);
  }
  static MV basicUnsafeReplicate(Int n, const T& x) {
    MV v = basicUnsafeNew(n);
    P::setOffAddr(v.data(), n, x);
    return v;
  }
  static T basicUnsafeRead(const MV& v, Int i) noexcept { return P::indexOffAddr(v.data(), i); }
  static void basicUnsafeWrite(const MV& v, Int i, const T& x) noexcept { P::writeOffAddr(v.data(), i, x); }
  static void basicClear(const MV&) noexcept {}
  static void basicSet(const MV& v, const T& x) noexcept { P::setOffAddr(v.data(), v.length(), x); }
  // target.length elements; memmove within one byte array, memcpy otherwise.
  static void basicUnsafeCopy(const MV& target, const MV& source) noexcept {
    Data::Primitive::copyMutableByteArray(target.byteArray(), target.offset() * size, source.byteArray(),
                                          source.offset() * size, target.length() * size);
  }
  static void basicUnsafeMove(const MV& target, const MV& source) noexcept {
    Data::Primitive::moveByteArray(target.byteArray(), target.offset() * size, source.byteArray(),
                                   source.offset() * size, target.length() * size);
  }
  // A fresh array of length + by (the plain, wrapping sum, then the allocation
  // rule), the old elements copied to its front; v is unchanged. A negative
  // `by` (only the unchecked grow lets one through) keeps the elements that
  // fit rather than writing past the new array.
  static MV basicUnsafeGrow(const MV& v, Int by) {
    const Int n = Platform::wrapAdd(v.length(), by);
    MV w = basicUnsafeNew(n);
    Data::Primitive::copyMutableByteArray(w.byteArray(), 0, v.byteArray(), v.offset() * size,
                                          (v.length() < n ? v.length() : n) * size);
    return w;
  }
};

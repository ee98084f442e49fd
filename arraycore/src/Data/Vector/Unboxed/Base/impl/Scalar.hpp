#pragma once
// Scalars: an unboxed array of a scalar type is the primitive array of that
// type under the unboxed name: offset and length in elements over a byte
// array. Every slot is the primitive family's, so the allocation rule, its
// messages and chains, and the block routines are that family's.
#include <utility>

#include <Data/Primitive/ByteArray.hpp>
#include <Data/Vector/Primitive/impl/Type.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Type.hpp>
#include <Data/Vector/Unboxed/Base/impl/Family.hpp>

namespace Data::Vector::Unboxed::Base {

// The mutable scalar array: the primitive mutable array it holds.
template <Scalar T>
class MVector<T> {
 public:
  using Held = Data::Vector::Primitive::Mutable::MVector<T>;
  MVector() noexcept = default;
  explicit MVector(Held p) noexcept : p_(std::move(p)) {}
  MVector(Int offset, Int length, Data::Primitive::MutableByteArray bytes) noexcept
      : p_(offset, length, std::move(bytes)) {}

  Int offset() const noexcept { return p_.offset(); }
  Int length() const noexcept { return p_.length(); }
  const Data::Primitive::MutableByteArray& byteArray() const noexcept { return p_.byteArray(); }
  // Element 0.
  T* data() const noexcept { return p_.data(); }
  const Held& held() const& noexcept { return p_; }
  Held&& held() && noexcept { return std::move(p_); }

 private:
  Held p_;
};

// The immutable scalar array: the primitive array it holds.
template <Scalar T>
class Vector<T> {
 public:
  using Held = Data::Vector::Primitive::Vector<T>;
  Vector() noexcept = default;
  explicit Vector(Held p) noexcept : p_(std::move(p)) {}
  Vector(Int offset, Int length, Data::Primitive::ByteArray bytes) noexcept : p_(offset, length, std::move(bytes)) {}

  Int offset() const noexcept { return p_.offset(); }
  Int length() const noexcept { return p_.length(); }
  const Data::Primitive::ByteArray& byteArray() const noexcept { return p_.byteArray(); }
  // Element 0.
  const T* data() const noexcept { return p_.data(); }
  const Held& held() const& noexcept { return p_; }
  Held&& held() && noexcept { return std::move(p_); }

 private:
  Held p_;
};

template <Scalar T>
struct Unbox<T> : UnboxFrom<T> {};

}  // namespace Data::Vector::Unboxed::Base

template <Data::Vector::Unboxed::Base::Scalar T>
struct Data::Vector::Generic::Mutable::Base::MVectorImpl<Data::Vector::Unboxed::Base::MVector<T>>
    : Data::Vector::Unboxed::Base::detail::WrappedMVectorImpl<Data::Vector::Unboxed::Base::MVector<T>,
                                                              Data::Vector::Primitive::Mutable::MVector<T>, T> {
  template <class U>
  using Rebind = Data::Vector::Unboxed::Base::MVector<U>;
};

template <Data::Vector::Unboxed::Base::Scalar T>
struct Data::Vector::Generic::Base::VectorImpl<Data::Vector::Unboxed::Base::Vector<T>>
    : Data::Vector::Unboxed::Base::detail::WrappedVectorImpl<Data::Vector::Unboxed::Base::Vector<T>,
                                                             Data::Vector::Unboxed::Base::MVector<T>,
                                                             Data::Vector::Primitive::Vector<T>, T> {
  template <class U>
  using Rebind = Data::Vector::Unboxed::Base::Vector<U>;
};

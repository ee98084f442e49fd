#pragma once
// Maps. map, imap and concatMap are the generic ones; indexed builds its pair
// array column by column.
#include <utility>

#include <Data/Primitive/ByteArray.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>

namespace Data::Vector::Unboxed {

// The pairs (i, element i). The index column is written straight into a
// fresh byte array of 8n bytes (offset 0 whatever v's offset), allocated
// first under the Int allocation rule; then the element column of n by the
// element type's own rule. One pass, in index order.
template <class T>
Vector<std::pair<Int, T>> indexed(const Vector<T>& v) {
  using VI = Generic::Base::VectorImpl<Vector<T>>;
  using MI = Generic::Mutable::Base::MVectorImpl<MVector<T>>;
  const Int n = VI::basicLength(v);
  const Data::Primitive::MutableByteArray ints = Data::Vector::Primitive::Mutable::allocate<Int>(n);
  MVector<T> elems = MI::basicUnsafeNew(n);
  Int* const is = reinterpret_cast<Int*>(ints.contents());
  for (Int i = 0; i < n; ++i) {
    is[i] = i;
    MI::basicUnsafeWrite(elems, i, VI::basicUnsafeIndexM(v, i).unBox);
  }
  return Vector<std::pair<Int, T>>{n, Vector<Int>(0, n, Data::Primitive::unsafeFreezeByteArray(ints)),
                                   VI::basicUnsafeFreeze(MI::basicUnsafeSlice(0, n, std::move(elems)))};
}

}  // namespace Data::Vector::Unboxed

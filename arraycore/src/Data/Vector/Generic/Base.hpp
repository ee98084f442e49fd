#pragma once
// The class of immutable arrays.
//
// An immutable array type V is a copyable handle to shared storage. Its class
// implementation is the traits struct VectorImpl<V>, specialised per type:
//
//   template <class T>
//   struct VectorImpl<MyVector<T>> : VectorDefaults<MyVector<T>, VectorImpl<MyVector<T>>> {
//     using Mutable = MyMVector<T>;          // the twin mutable type
//     using Elem = T;                        // what one slot stores
//     static V basicUnsafeFreeze(const Mutable&);   // O(1), no copy
//     static Mutable basicUnsafeThaw(const V&);     // O(1), no copy
//     static Int basicLength(const V&);
//     static V basicUnsafeSlice(Int j, Int m, const V&);
//     static Box<Elem> basicUnsafeIndexM(const V&, Int i);
//     // optional overrides: basicUnsafeCopy, elemseq
//     // optional: basicUnsafeCopyAt(const Mutable& t, Int at, const V& v),
//     //   v's elements written to t from position at as one block copy,
//     //   without a slice of t (whose shared storage a slice would count)
//     // optional: basicColumns(const V&), the tuple of arrays an array of
//     //   records is stored as (element i is their elements i)
//     // optional: basicUnsafeSlots(const V&) and basicUnsafeIndexRef(const
//     //   V&, Int i), the window's slots where they lie, so that a read
//     //   copies no handle
//   };
//
// Laziness lives in the element type: a family whose slots hold deferred
// values has Elem = Platform::Lazy<T>; the strict families store plain T.
#include <type_traits>
#include <utility>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Generic::Base {

using Data::Stream::Monadic::Box;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::Int;

// The primary template marks a type that is not an immutable array (see
// MVectorImpl).
template <class V>
struct VectorImpl {
  using Unspecialised = void;
  template <class... A>
  static void basicLength(A&&...) {
    static_assert(Platform::dependentFalse<V>,
                  "this type is not an immutable array: specialise "
                  "Data::Vector::Generic::Base::VectorImpl for it");
  }
};

// The two defaults, written once against the derived implementation D.
template <class V, class D>
struct VectorDefaults {
  // Element by element through the twin's basicUnsafeWrite; elements move
  // unevaluated. The target's length is not consulted.
  template <class MV>
  static void basicUnsafeCopy(const MV& target, const V& source) {
    const Int n = D::basicLength(source);
    for (Int i = 0; i < n; ++i) MVectorImpl<MV>::basicUnsafeWrite(target, i, D::basicUnsafeIndexM(source, i).unBox);
  }

  // Returns b. Strict families have evaluated x before it got here, so there
  // is nothing left to force.
  template <class E, class B>
  static B&& elemseq(const E&, B&& b) {
    return std::forward<B>(b);
  }
};

// An implementation of the immutable-array class for V.
template <class V>
concept Vector = !requires { typename VectorImpl<V>::Unspecialised; } &&
                 Data::Vector::Generic::Mutable::Base::MVector<typename VectorImpl<V>::Mutable> &&
                 requires(const V& v, const typename VectorImpl<V>::Mutable& mv, Int i) {
                   typename VectorImpl<V>::Elem;
                   { VectorImpl<V>::basicUnsafeFreeze(mv) } -> std::same_as<V>;
                   { VectorImpl<V>::basicUnsafeThaw(v) } -> std::same_as<typename VectorImpl<V>::Mutable>;
                   { VectorImpl<V>::basicLength(v) } -> std::same_as<Int>;
                   { VectorImpl<V>::basicUnsafeSlice(i, i, v) } -> std::same_as<V>;
                   { VectorImpl<V>::basicUnsafeIndexM(v, i) } -> std::same_as<Box<typename VectorImpl<V>::Elem>>;
                   VectorImpl<V>::basicUnsafeCopy(mv, v);
                 };

// The twin mutable type and the element a slot stores.
template <class V>
using MutableOf = typename VectorImpl<V>::Mutable;
template <class V>
using ElemOf = typename VectorImpl<V>::Elem;

// How a computed element enters a slot of element type E: a plain value goes
// into a deferred slot as an evaluated handle; a deferred value goes into a
// strict slot forced.
template <class E, class X>
decltype(auto) toSlot(X&& x) {
  using XD = std::remove_cvref_t<X>;
  if constexpr (std::is_same_v<XD, E>) {
    return std::forward<X>(x);
  } else if constexpr (Platform::IsLazy<E> && !Platform::IsLazy<XD>) {
    return E::value(std::forward<X>(x));
  } else if constexpr (!Platform::IsLazy<E> && Platform::IsLazy<XD>) {
    return static_cast<E>(x.get());
  } else {
    return static_cast<E>(std::forward<X>(x));
  }
}

// The element-to-slot rule for computed elements: whether f applied to x...
// is deferred is decided by the slot type E alone, on every path that writes
// one. The user's function is held as slots of type E need it: shared by the
// cells of a deferred family, as it is for a strict one.
template <class E, class F>
auto holdFn(F f) {
  if constexpr (Platform::IsLazy<E>)
    return Platform::Shared<F>(std::move(f));
  else
    return f;
}
template <class F>
const F& fnOf(const F& f) noexcept {
  return f;
}
template <class F>
const F& fnOf(const Platform::Shared<F>& f) noexcept {
  return f.get();
}
template <class H>
using HeldFn = std::remove_cvref_t<decltype(fnOf(std::declval<const H&>()))>;

// f (held as holdFn holds it, or plain) applied to x... as a slot of type E:
// a deferred application for a deferred slot (which declares the argument the
// call forces first, so chains of them force in constant stack), the result
// at once otherwise.
// A bulk builder passes its batch, so that its deferred cells are made in
// runs.
template <class E, class H, class... X>
E applyToSlot(Platform::CellBatch* batch, const H& held, const X&... x) {
  if constexpr (Platform::IsLazy<E>) {
    if constexpr (std::is_same_v<H, Platform::Shared<HeldFn<H>>>)
      return Platform::deferCall<typename E::value_type>(batch, held, x...);
    else
      return Platform::deferCall<typename E::value_type>(batch, Platform::Shared<H>(held), x...);
  } else {
    return toSlot<E>(Platform::call(fnOf(held), x...));
  }
}
template <class E, class H, class... X>
E applyToSlot(const H& held, const X&... x) {
  return applyToSlot<E>(static_cast<Platform::CellBatch*>(nullptr), held, x...);
}

}  // namespace Data::Vector::Generic::Base

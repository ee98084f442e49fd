#pragma once
// The class of mutable arrays.
//
// A mutable array type MV is a copyable handle to shared storage. Its class
// implementation is the traits struct MVectorImpl<MV>, specialised per type:
//
//   template <class T>
//   struct MVectorImpl<MyMVector<T>> : MVectorDefaults<MyMVector<T>, MVectorImpl<MyMVector<T>>> {
//     using Elem = T;                       // what one slot stores
//     static Int basicLength(const MV&);
//     static MV basicUnsafeSlice(Int j, Int m, const MV&);
//     static bool basicOverlaps(const MV&, const MV&);
//     static MV basicUnsafeNew(Int n);
//     static void basicInitialize(const MV&);
//     static Elem basicUnsafeRead(const MV&, Int i);
//     static void basicUnsafeWrite(const MV&, Int i, Elem x);
//     // optional overrides: basicUnsafeReplicate, basicClear, basicSet,
//     // basicUnsafeCopy, basicUnsafeMove, basicUnsafeGrow
//     // optional: basicColumns(const MV&), the tuple of mutable arrays an
//     // array of records is stored as (element i is their elements i), for
//     // the operations that move elements without looking at them
//     // optional: basicUnsafeFreshSlot(const MV&, Int i), the address of a
//     // slot nothing has written, so an element is made in place there
//   };
//
// The defaults call back into the derived traits, so overriding one slot
// changes every default built on it. No slot checks anything: indices, slices,
// lengths and overlaps are the caller's obligation. Actions run as plain calls
// (the state-threading contexts are direct C++ calls).
#include <type_traits>
#include <utility>

#include <Platform/Int.hpp>
#include <Platform/Trait.hpp>

namespace Data::Vector::Generic::Mutable::Base {

using Platform::Int;

// The primary template marks a type that is not a mutable array, so the
// MVector concept simply does not hold for it; using one of its slots stops
// compilation with a message naming the trait to specialise.
template <class MV>
struct MVectorImpl {
  using Unspecialised = void;
  template <class... A>
  static void basicLength(A&&...) {
    static_assert(Platform::dependentFalse<MV>,
                  "this type is not a mutable array: specialise "
                  "Data::Vector::Generic::Mutable::Base::MVectorImpl for it");
  }
};

// The six defaults, written once against the derived implementation D.
template <class MV, class D>
struct MVectorDefaults {
  // A fresh array of n elements, each x: allocate, then fill.
  template <class E>
  static MV basicUnsafeReplicate(Int n, const E& x) {
    MV v = D::basicUnsafeNew(n);
    D::basicSet(v, x);
    return v;
  }

  // Arrays whose slots hold no references need nothing.
  static void basicClear(const MV&) {}

  // Fill by doubling copies: write slot 0, then copy the filled prefix behind
  // itself; the last piece is cut to what remains. O(log n) copies. Each
  // copy's target is cut before its source (named first: the order of two
  // arguments would be the compiler's).
  template <class E>
  static void basicSet(const MV& v, const E& x) {
    const Int n = D::basicLength(v);
    if (n == 0) return;
    D::basicUnsafeWrite(v, 0, x);
    Int k = 1;
    while (k < n - k) {  // 2k < n, without forming 2k
      const MV doubled = D::basicUnsafeSlice(k, k, v);
      D::basicUnsafeCopy(doubled, D::basicUnsafeSlice(0, k, v));
      k *= 2;
    }
    const MV rest = D::basicUnsafeSlice(k, n - k, v);
    D::basicUnsafeCopy(rest, D::basicUnsafeSlice(0, n - k, v));
  }

  // Element by element, ascending; the target's length is not consulted.
  static void basicUnsafeCopy(const MV& target, const MV& source) {
    const Int n = D::basicLength(source);
    for (Int i = 0; i < n; ++i) D::basicUnsafeWrite(target, i, D::basicUnsafeRead(source, i));
  }

  // Overlapping operands go through a temporary copy of the source.
  static void basicUnsafeMove(const MV& target, const MV& source) {
    if (D::basicOverlaps(target, source)) {
      MV tmp = D::basicUnsafeNew(D::basicLength(source));
      D::basicUnsafeCopy(tmp, source);
      D::basicUnsafeCopy(target, tmp);
    } else {
      D::basicUnsafeCopy(target, source);
    }
  }

  // A new array of length + by whose prefix is the argument; the tail is left
  // as basicUnsafeNew left it. The argument stays valid and unchanged. A
  // negative `by` (only the unchecked grow lets one through) keeps the
  // elements that fit rather than writing past the new array.
  static MV basicUnsafeGrow(const MV& v, Int by) {
    const Int n = D::basicLength(v);
    const Int m = Platform::wrapAdd(n, by);
    MV w = D::basicUnsafeNew(m);
    if (n <= m)
      D::basicUnsafeCopy(D::basicUnsafeSlice(0, n, w), v);
    else if (m > 0)
      D::basicUnsafeCopy(w, D::basicUnsafeSlice(0, m, v));
    return w;
  }
};

// An implementation of the mutable-array class for MV.
template <class MV>
concept MVector = !requires { typename MVectorImpl<MV>::Unspecialised; } &&
                  requires(const MV& v, Int i, const typename MVectorImpl<MV>::Elem& x) {
  typename MVectorImpl<MV>::Elem;
  { MVectorImpl<MV>::basicLength(v) } -> std::same_as<Int>;
  { MVectorImpl<MV>::basicUnsafeSlice(i, i, v) } -> std::same_as<MV>;
  { MVectorImpl<MV>::basicOverlaps(v, v) } -> std::same_as<bool>;
  { MVectorImpl<MV>::basicUnsafeNew(i) } -> std::same_as<MV>;
  MVectorImpl<MV>::basicInitialize(v);
  { MVectorImpl<MV>::basicUnsafeReplicate(i, x) } -> std::same_as<MV>;
  { MVectorImpl<MV>::basicUnsafeRead(v, i) } -> std::convertible_to<typename MVectorImpl<MV>::Elem>;
  MVectorImpl<MV>::basicUnsafeWrite(v, i, x);
  MVectorImpl<MV>::basicClear(v);
  MVectorImpl<MV>::basicSet(v, x);
  MVectorImpl<MV>::basicUnsafeCopy(v, v);
  MVectorImpl<MV>::basicUnsafeMove(v, v);
  { MVectorImpl<MV>::basicUnsafeGrow(v, i) } -> std::same_as<MV>;
};

// The element a slot of MV stores.
template <class MV>
using ElemOf = typename MVectorImpl<MV>::Elem;

}  // namespace Data::Vector::Generic::Mutable::Base

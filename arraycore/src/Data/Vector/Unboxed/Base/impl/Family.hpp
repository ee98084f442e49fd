#pragma once
// The two families, the element class and the forwarding shared by every
// representation that is another array under a new name.
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>
#include <Platform/Trait.hpp>

namespace Data::Vector::Unboxed::Base {

using Data::Stream::Monadic::Box;
using Platform::Int;
using Platform::Unit;

// The element class. Unbox<T> names the two class implementations through
// which every unboxed operation reaches arrays of T:
//
//   template <> struct Unbox<T> {
//     using Vector = Generic::Base::VectorImpl<Unboxed::Base::Vector<T>>;
//     using MVector = Generic::Mutable::Base::MVectorImpl<Unboxed::Base::MVector<T>>;
//   };
//
// An element type gets its implementation from its representation (scalar,
// unit, one column per component, or the array of the type it wraps); the
// unspecialised trait marks a type with none.
template <class T>
struct Unbox : Platform::Marker {};

// Whether T has an unboxed representation.
template <class T>
concept Unboxable = Platform::Specialised<Unbox<T>>;

namespace detail {
template <class T>
struct NoRepresentation {
  static_assert(Platform::dependentFalse<T>,
                "this element type has no unboxed representation: specialise "
                "Data::Vector::Unboxed::Base::Unbox for it");
};
}  // namespace detail

// The immutable and mutable unboxed arrays of T. Each representation is a
// partial specialisation; the primary template says which trait is missing.
template <class T>
class Vector : detail::NoRepresentation<T> {};
template <class T>
class MVector : detail::NoRepresentation<T> {};

// The Unbox record of T: the class implementations of its two array types.
template <class T>
struct UnboxFrom {
  using Vector = Data::Vector::Generic::Base::VectorImpl<Base::Vector<T>>;
  using MVector = Data::Vector::Generic::Mutable::Base::MVectorImpl<Base::MVector<T>>;
};

// The scalar element types: stored back to back in a byte array, exactly as
// the primitive array of the same type. Int and Int64 are one type here, as
// are Word and Word64; Char is char32_t.
template <class T>
concept Scalar = std::same_as<T, std::int8_t> || std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t> ||
                 std::same_as<T, std::int64_t> || std::same_as<T, std::uint8_t> || std::same_as<T, std::uint16_t> ||
                 std::same_as<T, std::uint32_t> || std::same_as<T, std::uint64_t> || std::same_as<T, float> ||
                 std::same_as<T, double> || std::same_as<T, char32_t>;

namespace detail {

// A representation that is another array H under a new name: the array holds
// H and nothing else (held()), and is made from it. Its elements are those of
// H, passed through Coerce (identity for a scalar; the wrapper's constructor
// and field for a wrapper type).
template <class E>
struct SameElem {
  template <class X>
  static const X& in(const X& x) noexcept {
    return x;
  }
  template <class X>
  static const X& out(const X& x) noexcept {
    return x;
  }
};

// The mutable class implementation of MV = a wrapper over the mutable array H:
// every slot is H's, on the held array. Nothing is copied per element and no
// count is touched: held() is a reference.
template <class MV, class H, class E, class Coerce = SameElem<E>>
struct WrappedMVectorImpl {
  using I = Data::Vector::Generic::Mutable::Base::MVectorImpl<H>;
  using Elem = E;
  static Int basicLength(const MV& v) noexcept { return I::basicLength(v.held()); }
  static MV basicUnsafeSlice(Int j, Int m, const MV& v) noexcept { return MV(I::basicUnsafeSlice(j, m, v.held())); }
  static MV basicUnsafeSlice(Int j, Int m, MV&& v) noexcept {
    return MV(I::basicUnsafeSlice(j, m, std::move(v).held()));
  }
  static bool basicOverlaps(const MV& a, const MV& b) noexcept { return I::basicOverlaps(a.held(), b.held()); }
  static MV basicUnsafeNew(Int n) { return MV(I::basicUnsafeNew(n)); }
  static void basicInitialize(const MV& v) { I::basicInitialize(v.held()); }
  // The length is tested before the element is converted: a conversion that
  // can fail (a deferred value, a client's own) runs only once the array is
  // allocated, and fills it, as H's replicate takes its element after the
  // allocation.
  static MV basicUnsafeReplicate(Int n, const E& x) {
    if constexpr (noexcept(Coerce::in(x))) {
      return MV(I::basicUnsafeReplicate(n, Coerce::in(x)));
    } else {
      MV v(I::basicUnsafeNew(n));
      I::basicSet(v.held(), Coerce::in(x));
      return v;
    }
  }
  // Raise only where H's slot or the conversion can.
  static E basicUnsafeRead(const MV& v, Int i) noexcept(noexcept(E(Coerce::out(I::basicUnsafeRead(v.held(), i))))) {
    return Coerce::out(I::basicUnsafeRead(v.held(), i));
  }
  static void basicUnsafeWrite(const MV& v, Int i, const E& x) noexcept(
      noexcept(I::basicUnsafeWrite(v.held(), i, Coerce::in(x)))) {
    I::basicUnsafeWrite(v.held(), i, Coerce::in(x));
  }
  static void basicClear(const MV& v) { I::basicClear(v.held()); }
  static void basicSet(const MV& v, const E& x) { I::basicSet(v.held(), Coerce::in(x)); }
  static void basicUnsafeCopy(const MV& t, const MV& s) { I::basicUnsafeCopy(t.held(), s.held()); }
  static void basicUnsafeMove(const MV& t, const MV& s) { I::basicUnsafeMove(t.held(), s.held()); }
  static MV basicUnsafeGrow(const MV& v, Int by) { return MV(I::basicUnsafeGrow(v.held(), by)); }
};

// Whether a block copy by the immutable class implementation I leaves
// nothing of an initialisation to see (the clone pattern then skips it).
template <class I>
inline constexpr bool copyOverwrites = requires { requires I::copyOverwritesInitialize; };

// The immutable class implementation of V = a wrapper over the immutable
// array H, whose twin wraps H's twin.
template <class V, class MV, class H, class E, class Coerce = SameElem<E>>
struct WrappedVectorImpl {
  using I = Data::Vector::Generic::Base::VectorImpl<H>;
  using Mutable = MV;
  using Elem = E;
  static constexpr bool copyOverwritesInitialize = copyOverwrites<I>;
  static V basicUnsafeFreeze(const MV& mv) { return V(I::basicUnsafeFreeze(mv.held())); }
  static V basicUnsafeFreeze(MV&& mv) { return V(I::basicUnsafeFreeze(std::move(mv).held())); }
  static MV basicUnsafeThaw(const V& v) { return MV(I::basicUnsafeThaw(v.held())); }
  static Int basicLength(const V& v) noexcept { return I::basicLength(v.held()); }
  static V basicUnsafeSlice(Int j, Int m, const V& v) noexcept { return V(I::basicUnsafeSlice(j, m, v.held())); }
  static Box<E> basicUnsafeIndexM(const V& v, Int i) {
    return Box<E>{Coerce::out(I::basicUnsafeIndexM(v.held(), i).unBox)};
  }
  static void basicUnsafeCopy(const MV& t, const V& s) { I::basicUnsafeCopy(t.held(), s.held()); }
  static void basicUnsafeCopyAt(const MV& t, Int at, const V& s)
    requires requires { I::basicUnsafeCopyAt(t.held(), at, s.held()); }
  {
    I::basicUnsafeCopyAt(t.held(), at, s.held());
  }
  // x forced as H forces its own elements, through the conversion (which is
  // where a deferred value or a client's conversion fails); then b.
  template <class X, class B>
  static B&& elemseq(const X& x, B&& b) {
    return I::elemseq(Coerce::in(x), std::forward<B>(b));
  }
};

}  // namespace detail

}  // namespace Data::Vector::Unboxed::Base

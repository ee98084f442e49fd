#pragma once
// Shared pieces of the array operations: failure sites, build steps, Rebind, numbers.
#include <arraycore_export.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <source_location>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Generic/New.hpp>
#include <Data/Vector/Internal/Check.hpp>
#include <Data/Vector/Internal/Growth.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Internal/Slices.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Platform/Call.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Generic {


using Data::Vector::Generic::Base::ElemOf;
using Data::Vector::Generic::Base::MutableOf;
using Data::Vector::Generic::Base::toSlot;
using Data::Vector::Generic::Base::Vector;
using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;

inline constexpr std::string_view moduleName = "Data.Vector.Generic";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Generic";

// The entries this module's operations put on failure chains, by who puts them.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
inline constexpr Data::Vector::Internal::Module mutableModule{packageId, Data::Vector::Generic::Mutable::moduleName,
                                                              Data::Vector::Generic::Mutable::sourceFile};
// `checkIndex`, pushed by ! and by indexM.
inline constexpr SrcLoc checkIndexInIndex = here.at(245, 11, 245, 21);
inline constexpr SrcLoc checkIndexInIndexM = here.at(329, 14, 329, 24);
// `!`, the bottom of the fixed chains of head and last.
inline constexpr SrcLoc indexInHead = here.at(259, 12, 259, 13);
inline constexpr SrcLoc indexInLast = here.at(264, 12, 264, 13);
// `indexM`, the bottom of the fixed chains of headM and lastM.
inline constexpr SrcLoc indexMInHeadM = here.at(335, 11, 335, 17);
inline constexpr SrcLoc indexMInLastM = here.at(341, 11, 341, 17);
// `checkSlice`, pushed by slice.
inline constexpr SrcLoc checkSliceInSlice = here.at(396, 15, 396, 25);
// `slice`, the bottom of the fixed chains of init and tail.
inline constexpr SrcLoc sliceInInit = here.at(402, 10, 402, 15);
inline constexpr SrcLoc sliceInTail = here.at(408, 10, 408, 15);
// `new`, the bottom of the fixed chains of constructN, constructrN and clone.
inline constexpr SrcLoc newInConstructN = here.at(627, 11, 627, 16);
inline constexpr SrcLoc newInConstructrN = here.at(652, 19, 652, 24);
inline constexpr SrcLoc newInClone = here.at(2567, 11, 2567, 16);
// `checkLength`, pushed by the mutable `new` on a negative length.
inline constexpr SrcLoc checkLengthInNew = mutableModule.at(465, 9, 465, 20);
// `check`, pushed by copy.
inline constexpr SrcLoc checkInCopy = here.at(2432, 16, 2432, 21);
// `internalError`, pushed when unstreamR is given more elements than its hint.
inline constexpr SrcLoc internalErrorInUnstreamR = here.at(1690, 21, 1690, 34);

}  // namespace site

// The three forms of the empty-array fold error are those of the bundle
// folds: the empty-stream message with the fold's fixed two-entry chain.
using EmptyFold = Data::Vector::Fusion::Bundle::Monadic::EndedEarly;
[[noreturn]] inline void emptyFoldError(EmptyFold form) { Data::Vector::Fusion::Bundle::Monadic::endedEarly(form); }

namespace detail {

using Data::Vector::Internal::CallerLocation;
using Data::Vector::Internal::GivenChain;
// What the family modules raise for copy: "length mismatch" with `check` pushed.
[[noreturn]] inline void failCopyLength(const CallStack& chain) {
  Data::Vector::Internal::failCheck(chain, site::checkInCopy, "length mismatch");
}

using Platform::ValueOf;


// x as a deferred T, without forcing it.
template <class T, class X>
Lazy<T> lazyAs(X&& x) {
  if constexpr (std::is_same_v<std::remove_cvref_t<X>, Lazy<T>>)
    return std::forward<X>(x);
  else if constexpr (Platform::IsLazy<X>)
    return Lazy<T>::deferAfter(x, [x]() -> T { return static_cast<T>(x.get()); });
  else
    return Lazy<T>::value(static_cast<T>(std::forward<X>(x)));
}

template <class V>
using MI = MVectorImpl<MutableOf<V>>;

// Element i of v, out of its box, unevaluated.
template <class V>
ElemOf<V> read(const V& v, Int i) {
  return VectorImpl<V>::basicUnsafeIndexM(v, i).unBox;
}

// The build steps: allocate, write one element, grow to fit, cut and freeze.
template <class V>
MutableOf<V> alloc(Int n) {
  return MI<V>::basicUnsafeNew(n);
}
template <class V, class X>
void put(const MutableOf<V>& mv, Int j, X&& x) {
  MI<V>::basicUnsafeWrite(mv, j, toSlot<ElemOf<V>>(std::forward<X>(x)));
}
template <class V>
V finish(const MutableOf<V>& mv, Int j) {
  return VectorImpl<V>::basicUnsafeFreeze(MI<V>::basicUnsafeSlice(0, j, mv));
}
using Data::Vector::Internal::addLengths;
// The growing build's step: room for the elements up to `end`.
template <class V>
void growTo(MutableOf<V>& mv, Int end) {
  Data::Vector::Internal::growToFit(mv, end);
}

inline constexpr Int clampCount(Int n) noexcept { return n > 0 ? n : 0; }

// Whether the call adapter passes the K-th of arguments X... to F deferred.
template <class F, std::size_t K, class... X>
inline constexpr bool lazyAt =
    ((Platform::lazyPositions<const F&, const X&...> >> (sizeof...(X) - 1 - K)) & 1u) != 0;

using Data::Vector::Generic::Base::applyToSlot;
using Data::Vector::Generic::Base::holdFn;

}  // namespace detail

// The array type of V's family at value type T, as V's class implementation
// names it: every VectorImpl declares `template <class U> using Rebind = ...;`
// (a family whose slots are deferred names its array of deferred U).
namespace detail {
template <class V, class T>
using RebindMember = typename VectorImpl<V>::template Rebind<T>;
}  // namespace detail
template <class V, class T>
concept Rebindable = requires { typename detail::RebindMember<V, T>; };
template <class V, class T>
  requires Rebindable<V, T>
using RebindT = detail::RebindMember<V, T>;

namespace detail {
template <class V, class T>
struct RebindOf {
  static_assert(Rebindable<V, T>,
                "this array type cannot be named at another element type: its VectorImpl declares no "
                "`template <class U> using Rebind`; pass the result type explicitly");
  using type = RebindT<V, T>;
};
// W when given, else V's family at T.
template <class W, class V, class T>
using ResultArray = typename std::conditional_t<std::is_void_v<W>, RebindOf<V, T>, std::type_identity<W>>::type;

// An integer literal handed to a number implementation's fromInteger: an
// unbounded integer type (or any type made from a long) is made from it.
struct IntegerLiteral {
  long value;
  template <class Z>
    requires std::is_constructible_v<Z, long>
  operator Z() const {
    return Z(value);
  }
};
}  // namespace detail

// The number operations sum, product, enumFromN and enumFromStepN use:
// plus, times and fromInteger. StdNum is the machine's own arithmetic; integer
// arithmetic wraps, as fixed-width integers do.
template <class T>
struct StdNum {
  static T plus(const T& a, const T& b) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
      return static_cast<T>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
    else
      return a + b;
  }
  static T times(const T& a, const T& b) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
      return static_cast<T>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
    else
      return a * b;
  }
  static T fromInteger(detail::IntegerLiteral k) { return static_cast<T>(k.value); }
  // k of an unbounded integer type (an mpz_class: its header is the caller's):
  // k modulo 2^64, then the machine's own narrowing, for an integer type.
  template <class K>
    requires(!std::is_same_v<K, detail::IntegerLiteral> && requires(const K& x) { x.get_ui(); })
  static T fromInteger(const K& k) {
    if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(k.get_d());
    } else if constexpr (std::is_integral_v<T>) {
      const K two32 = K(1) << 32;
      K low = k % (two32 * two32);
      if (low < 0) low += two32 * two32;
      const K high = low / two32;
      const K rest = low % two32;
      const std::uint64_t word = (static_cast<std::uint64_t>(high.get_ui()) << 32) | rest.get_ui();
      return static_cast<T>(word);
    } else {
      return T(k);
    }
  }
};

namespace detail {

// The enumeration of a fixed-width integer type: from x by a step (its
// direction and magnitude) while not past `to`, never wrapping; a step of
// magnitude 0 repeats x. Distances are taken modulo 2^64, where every
// difference of two values of T fits.
template <class T>
class IntEnum {
 public:
  IntEnum(T from, bool down, std::uint64_t magnitude, T to, bool empty)
      : from_(from), down_(down), magnitude_(magnitude), to_(to), empty_(empty) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const IntEnum* e, bool end) : e_(e), cur_(e->from_), end_(end || e->empty_) {}
    T operator*() const { return cur_; }
    iterator& operator++() {
      const std::uint64_t m = e_->magnitude_;
      if (m == 0) return *this;
      const auto u = [](T x) { return static_cast<std::uint64_t>(x); };
      const std::uint64_t room = e_->down_ ? u(cur_) - u(e_->to_) : u(e_->to_) - u(cur_);
      if (room < m)
        end_ = true;
      else
        cur_ = static_cast<T>(e_->down_ ? u(cur_) - m : u(cur_) + m);
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return it.end_; }

   private:
    const IntEnum* e_ = nullptr;
    T cur_{};
    bool end_ = true;
  };
  iterator begin() const { return iterator(this, false); }
  std::default_sentinel_t end() const noexcept { return {}; }

 private:
  T from_;
  bool down_;
  std::uint64_t magnitude_;
  T to_;
  bool empty_;
};

// The enumeration of a floating-point type: x + k * step for k = 0, 1, ...
// (each value from the count, so no error accumulates) while the value is
// not more than half a step past `to` in the step's direction. A NaN bound
// gives nothing; an infinite one never ends, like the list it stands for.
template <class T>
class FloatEnum {
 public:
  FloatEnum(T from, T step, T to) : from_(from), step_(step), lim_(to + step / T(2)) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const FloatEnum* e, bool end) : e_(e), end_(end) {
      if (!end_) settle();
    }
    T operator*() const { return cur_; }
    iterator& operator++() {
      k_ += T(1);
      settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return it.end_; }

   private:
    void settle() {
      cur_ = e_->from_ + k_ * e_->step_;
      end_ = !(e_->step_ >= T(0) ? cur_ <= e_->lim_ : cur_ >= e_->lim_);
    }
    const FloatEnum* e_ = nullptr;
    T k_ = T(0);
    T cur_{};
    bool end_ = true;
  };
  iterator begin() const { return iterator(this, false); }
  std::default_sentinel_t end() const noexcept { return {}; }

 private:
  T from_, step_, lim_;
};

}  // namespace detail

// The enumerations enumFromTo and enumFromThenTo use. StdEnum covers the
// fixed-width integer types and floating point; other element types bring
// their own, with the same two list producers.
template <class T>
struct StdEnum;

template <std::floating_point T>
struct StdEnum<T> {
  // x, x+1, ... while at most y + 1/2.
  static detail::FloatEnum<T> enumFromTo(T x, T y) { return detail::FloatEnum<T>(x, T(1), y); }
  // x, y, x + 2(y - x), ... while not more than half a step past z.
  static detail::FloatEnum<T> enumFromThenTo(T x, T y, T z) { return detail::FloatEnum<T>(x, y - x, z); }
};

template <class T>
struct StdEnum {
  static_assert(std::is_integral_v<T>, "no standard enumeration for this element type: pass an enumeration");
  // x, x+1, ..., y (empty when x > y).
  static detail::IntEnum<T> enumFromTo(T x, T y) { return detail::IntEnum<T>(x, false, 1, y, x > y); }
  // x, y, y + (y - x), ... while not past z in the direction from x to y.
  static detail::IntEnum<T> enumFromThenTo(T x, T y, T z) {
    const bool down = y < x;
    const std::uint64_t magnitude =
        down ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
             : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
    return detail::IntEnum<T>(x, down, magnitude, z, down ? x < z : x > z);
  }
};

}  // namespace Data::Vector::Generic

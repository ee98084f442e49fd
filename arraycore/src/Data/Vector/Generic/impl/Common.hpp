#pragma once
// Shared pieces of the array operations: failure sites, build steps, Rebind, numbers.
#include <arraycore_export.h>

#include <algorithm>
#include <array>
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

#include <gmpxx.h>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Generic/New.hpp>
#include <Data/Vector/Internal/Check.hpp>
#include <Data/Vector/Internal/Growth.hpp>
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
// `checkIndex`, pushed by ! and by indexM.
inline constexpr SrcLoc checkIndexInIndex{packageId, moduleName, sourceFile, 245, 11, 245, 21};
inline constexpr SrcLoc checkIndexInIndexM{packageId, moduleName, sourceFile, 329, 14, 329, 24};
// `!`, the bottom of the fixed chains of head and last.
inline constexpr SrcLoc indexInHead{packageId, moduleName, sourceFile, 259, 12, 259, 13};
inline constexpr SrcLoc indexInLast{packageId, moduleName, sourceFile, 264, 12, 264, 13};
// `indexM`, the bottom of the fixed chains of headM and lastM.
inline constexpr SrcLoc indexMInHeadM{packageId, moduleName, sourceFile, 335, 11, 335, 17};
inline constexpr SrcLoc indexMInLastM{packageId, moduleName, sourceFile, 341, 11, 341, 17};
// `checkSlice`, pushed by slice.
inline constexpr SrcLoc checkSliceInSlice{packageId, moduleName, sourceFile, 396, 15, 396, 25};
// `slice`, the bottom of the fixed chains of init and tail.
inline constexpr SrcLoc sliceInInit{packageId, moduleName, sourceFile, 402, 10, 402, 15};
inline constexpr SrcLoc sliceInTail{packageId, moduleName, sourceFile, 408, 10, 408, 15};
// `new`, the bottom of the fixed chains of constructN, constructrN and clone.
inline constexpr SrcLoc newInConstructN{packageId, moduleName, sourceFile, 627, 11, 627, 16};
inline constexpr SrcLoc newInConstructrN{packageId, moduleName, sourceFile, 652, 19, 652, 24};
inline constexpr SrcLoc newInClone{packageId, moduleName, sourceFile, 2567, 11, 2567, 16};
// `checkLength`, pushed by the mutable `new` on a negative length.
inline constexpr SrcLoc checkLengthInNew{packageId, Data::Vector::Generic::Mutable::moduleName,
                                         Data::Vector::Generic::Mutable::sourceFile, 465, 9, 465, 20};
// `check`, pushed by copy.
inline constexpr SrcLoc checkInCopy{packageId, moduleName, sourceFile, 2432, 16, 2432, 21};
// `internalError`, pushed when unstreamR is given more elements than its hint.
inline constexpr SrcLoc internalErrorInUnstreamR{packageId, moduleName, sourceFile, 1690, 21, 1690, 34};

}  // namespace site

// The three forms of the empty-array fold error are those of the bundle
// folds: the empty-stream message with the fold's fixed two-entry chain.
using EmptyFold = Data::Vector::Fusion::Bundle::Monadic::EndedEarly;
[[noreturn]] inline void emptyFoldError(EmptyFold form) { Data::Vector::Fusion::Bundle::Monadic::endedEarly(form); }

namespace detail {

// Cold raisers. The caller's chain gets this module's entry pushed; the
// check's own entries go on top.
[[noreturn]] ARRAYCORE_API void failIndexFrom(const CallStack& chain, const Platform::SrcLoc& own, Int i, Int n);
[[noreturn]] ARRAYCORE_API void failSliceFrom(const CallStack& chain, Int i, Int m, Int n);
[[noreturn]] ARRAYCORE_API void failCopyLength(const CallStack& chain);
// The fixed chains: `checkIndex` at `own` over `fn` at `bottom`; `checkSlice`
// over `slice` at `bottom`; `checkLength` over `new` at `bottom`.
[[noreturn]] ARRAYCORE_API void failFixedIndex(std::string_view fn, const Platform::SrcLoc& bottom,
                                               const Platform::SrcLoc& own, Int i, Int n);
[[noreturn]] ARRAYCORE_API void failFixedSlice(const Platform::SrcLoc& bottom, Int i, Int m, Int n);
[[noreturn]] ARRAYCORE_API void failFixedLength(const Platform::SrcLoc& bottom, Int n);
[[noreturn]] ARRAYCORE_API void failOverfilled(std::string_view op, const Platform::SrcLoc& at, Int n);

// Where a failing check gets its caller's chain: given, or made from the
// caller's location only when it fails.
struct GivenChain {
  const CallStack& chain;
  const CallStack& get() const noexcept { return chain; }
};
struct CallerLocation {
  std::string_view function;
  std::source_location where;
  CallStack get() const { return CallStack::fromCaller(function, where); }
};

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

// The array type of V's family at value type T: the family's template with
// its first argument replaced (by Lazy<T> when that argument is itself a
// Lazy, i.e. the family names its slot type). A family whose template does not
// fit this shape specialises Rebind.
template <class V, class T>
struct Rebind {
  static_assert(Platform::dependentFalse<V>,
                "cannot name this array type at another element type: specialise Data::Vector::Generic::Rebind");
};
template <template <class, auto...> class F, class A, auto... P, class T>
struct Rebind<F<A, P...>, T> {
  using type = F<std::conditional_t<Platform::IsLazy<A>, Lazy<T>, T>, P...>;
};
template <template <class, class...> class F, class A, class... P, class T>
  requires(sizeof...(P) > 0)
struct Rebind<F<A, P...>, T> {
  using type = F<std::conditional_t<Platform::IsLazy<A>, Lazy<T>, T>, P...>;
};
template <class V, class T>
using RebindT = typename Rebind<V, T>::type;

namespace detail {
// W when given, else V's family at T.
template <class W, class V, class T>
using ResultArray = typename std::conditional_t<std::is_void_v<W>, Rebind<V, T>, std::type_identity<W>>::type;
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
  static T fromInteger(const mpz_class& k) {
    if constexpr (std::is_floating_point_v<T>)
      return static_cast<T>(k.get_d());
    else if constexpr (std::is_integral_v<T>) {
      // k modulo 2^64, then the machine's own narrowing.
      mpz_class low;
      mpz_fdiv_r_2exp(low.get_mpz_t(), k.get_mpz_t(), 64);
      return static_cast<T>(static_cast<std::uint64_t>(mpz_get_ui(low.get_mpz_t())));
    }
    else
      return T(k);
  }
};

namespace detail {

// The enumeration of a fixed-width integer type: from x by step while not
// past `to` (in the step's direction), never wrapping; step 0 repeats x.
template <class T>
class IntEnum {
 public:
  IntEnum(T from, __int128 step, T to, bool empty) : from_(from), step_(step), to_(to), empty_(empty) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const IntEnum* e, bool end) : e_(e), cur_(e->from_), end_(end || e->empty_) {}
    T operator*() const { return static_cast<T>(cur_); }
    iterator& operator++() {
      const __int128 next = cur_ + e_->step_;
      if (e_->step_ > 0 ? next > e_->to_ : (e_->step_ < 0 && next < e_->to_)) end_ = true;
      cur_ = next;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return it.end_; }

   private:
    const IntEnum* e_ = nullptr;
    __int128 cur_ = 0;
    bool end_ = true;
  };
  iterator begin() const { return iterator(this, false); }
  std::default_sentinel_t end() const noexcept { return {}; }

 private:
  T from_;
  __int128 step_;
  T to_;
  bool empty_;
};

}  // namespace detail

// The enumerations enumFromTo and enumFromThenTo use. StdEnum covers the
// fixed-width integer types; other element types bring their own, with the
// same two list producers.
template <class T>
struct StdEnum {
  static_assert(std::is_integral_v<T>, "no standard enumeration for this element type: pass an enumeration");
  // x, x+1, ..., y (empty when x > y).
  static detail::IntEnum<T> enumFromTo(T x, T y) { return detail::IntEnum<T>(x, 1, y, x > y); }
  // x, y, y + (y - x), ... while not past z in the direction from x to y.
  static detail::IntEnum<T> enumFromThenTo(T x, T y, T z) {
    const __int128 step = static_cast<__int128>(y) - static_cast<__int128>(x);
    return detail::IntEnum<T>(x, step, z, step >= 0 ? x > z : x < z);
  }
};

}  // namespace Data::Vector::Generic

#pragma once
// Operations on immutable arrays, written once against the array classes:
// VectorImpl<V> for every array read or built, and the twin's MVectorImpl
// reached through VectorImpl<V>::Mutable. No operation names a family.
//
// How results are built. An operation allocates a fresh mutable array of the
// twin type, writes its elements, cuts the written prefix and freezes it in
// place (no copy):
//   - known size n: one basicUnsafeNew n, writes at 0, 1, ..., n-1;
//   - bounded by n: one basicUnsafeNew n, the result covers what was written
//     and the spare tail stays unused behind it;
//   - growing: basicUnsafeNew 0, and before a write that does not fit,
//     basicUnsafeGrow by max(max(c, vunstream1), end - c): capacities 0, 1, 2,
//     4, 8, ... for one element at a time, grown part not initialised.
// A one-element write goes straight to its index; by the class laws that is
// the write at index 0 of the one-element slice, without a handle per element.
//
// Elements. Reading never evaluates an element. A computed element is handed
// to the target family as its slot type wants it: a deferred application that
// shares the one copy of the user's function for a family whose slots are
// Platform::Lazy, the value at once for the strict families. User functions go
// through the call adapter (Platform::call): a parameter declared as
// Platform::Lazy<T> receives the element or accumulator unevaluated.
//
// Lists. A list argument is any input range, read no further than the
// operation needs. toList gives a lazy view over the array (element i is read
// when reached; nothing is allocated).
//
// Call-site chains. `at` (!), `indexM`, `slice` and `copy` take their caller's
// chain: one overload takes it explicitly, the other captures the caller's
// std::source_location and makes a one-entry chain of it only on failure.
// head, last, headM, lastM, init, tail, constructN and constructrN report the
// fixed chains of the records below. Failures are raised out of line.
//
// Folds that need an element raise, on an empty array, the stream layer's
// empty-stream message with one of three fixed two-entry chains (EmptyFold).
//
// Stack. Deferred left folds and iterated elements declare the cell they
// force first, so long chains force in constant stack. A right fold whose
// function takes its rest as a value is run from the right end in a loop
// (after forcing, left to right, what the nested calls would force first);
// one that takes its rest as Platform::Lazy and forces it recursively uses
// stack per element, like any user function that recurses.
//
// Fixed chain of the one internal error raised here (a bundle that yields
// more elements than its Exact/Max hint in unstreamR), innermost first, then
// `error` at src/Data/Vector/Internal/Check 89:5-89:12 on top:
//   `internalError` at src/Data/Vector/Generic 1690:21-1690:34.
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

// The empty-array fold errors: `error` in the stream layer, then the bundle
// fold that raised it.
inline constexpr std::string_view bundleModule = "Data.Vector.Fusion.Bundle.Monadic";
inline constexpr std::string_view bundleFile = "src/Data/Vector/Fusion/Bundle/Monadic";
inline constexpr std::string_view streamFile = "src/Data/Stream/Monadic";
inline constexpr SrcLoc errorInFoldl1M{Data::Stream::Monadic::packageId, Data::Stream::Monadic::moduleName, streamFile,
                                       947, 27, 947, 32};
inline constexpr SrcLoc errorInFoldl1MPrime{Data::Stream::Monadic::packageId, Data::Stream::Monadic::moduleName,
                                            streamFile, 995, 27, 995, 32};
inline constexpr SrcLoc errorInFoldr1M{Data::Stream::Monadic::packageId, Data::Stream::Monadic::moduleName, streamFile,
                                       1036, 27, 1036, 32};
inline constexpr SrcLoc foldl1MInBundle{packageId, bundleModule, bundleFile, 566, 13, 566, 22};
inline constexpr SrcLoc foldl1MPrimeInBundle{packageId, bundleModule, bundleFile, 597, 14, 597, 24};
inline constexpr SrcLoc foldr1MInBundle{packageId, bundleModule, bundleFile, 622, 13, 622, 22};
}  // namespace site

// The three forms of the empty-array fold error, named by their second entry.
enum class EmptyFold : std::uint8_t { Foldl1M, Foldl1MPrime, Foldr1M };

// The fixed two-entry chain of a form (built once, on first use).
ARRAYCORE_API const CallStack& emptyFoldChain(EmptyFold form);
// Raises the empty-stream message with the form's chain.
[[noreturn]] ARRAYCORE_API void emptyFoldError(EmptyFold form);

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
// Lengths that are added never wrap: an overflowing sum is reported as such.
inline Int addLengths(Int a, Int b) {
  const auto r = Platform::checkedAdd(a, b);
  if (!r) [[unlikely]]
    Data::Vector::Fusion::Bundle::Size::overflowError(Platform::wrapAdd(a, b));
  return *r;
}
// The growing build's step: room for the elements up to `end`.
template <class V>
void growTo(MutableOf<V>& mv, Int end) {
  const Int c = MI<V>::basicLength(mv);
  if (c < end) {
    const Int by = std::max(std::max(c, Data::Vector::Generic::Mutable::vunstream1), end - c);
    (void)addLengths(c, by);
    mv = MI<V>::basicUnsafeGrow(mv, by);
  }
}

inline constexpr Int clampCount(Int n) noexcept { return n > 0 ? n : 0; }

// Whether the call adapter passes the K-th of arguments X... to F deferred.
template <class F, std::size_t K, class... X>
inline constexpr bool lazyAt =
    ((Platform::lazyPositions<const F&, const X&...> >> (sizeof...(X) - 1 - K)) & 1u) != 0;

// The user's function as slots of type E need it: shared by the cells of a
// deferred family, held as it is for a strict one.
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

// f applied to x... as a slot of type E: a deferred application for a
// deferred slot (which forces first the argument the call forces first, so
// chains of them force in constant stack), the result at once otherwise.
template <class E, class H, class... X>
E applySlot(const H& held, X... x) {
  if constexpr (Platform::IsLazy<E>) {
    if constexpr (std::is_same_v<H, Platform::Shared<HeldFn<H>>>)
      return Platform::deferCall<typename E::value_type>(held, x...);
    else
      return Platform::deferCall<typename E::value_type>(Platform::Shared<H>(held), x...);
  } else {
    return toSlot<E>(Platform::call(fnOf(held), x...));
  }
}

}  // namespace detail

// The array type of V's family at value type T: the family's template with
// its first argument replaced (by Lazy<T> when that argument is itself a
// Lazy, i.e. the family names its slot type). A family whose template does not
// fit this shape specialises Rebind.
template <class V, class T>
struct Rebind {
  static_assert(Data::Vector::Generic::Mutable::Base::detail::dependentFalse<V>,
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

// ===========================================================================
// Builds and conversions

// The immutable array over mv's storage. O(1), no copy; mv must not be
// written afterwards.
template <Vector V>
V unsafeFreeze(const MutableOf<V>& mv) {
  return VectorImpl<V>::basicUnsafeFreeze(mv);
}

// An immutable copy of mv. One allocation; later writes to mv do not reach it.
template <Vector V>
V freeze(const MutableOf<V>& mv) {
  using M = detail::MI<V>;
  MutableOf<V> c = M::basicUnsafeNew(M::basicLength(mv));
  M::basicUnsafeCopy(c, mv);
  return VectorImpl<V>::basicUnsafeFreeze(c);
}

// A mutable array over v's storage. O(1), no copy; v must not be used while
// it is written.
template <Vector V>
MutableOf<V> unsafeThaw(const V& v) {
  return VectorImpl<V>::basicUnsafeThaw(v);
}

// Copies source into target; requires equal lengths (unchecked).
template <Vector V>
void unsafeCopy(const MutableOf<V>& target, const V& source) {
  VectorImpl<V>::basicUnsafeCopy(target, source);
}

// A fresh mutable copy of v. One allocation.
template <Vector V>
MutableOf<V> thaw(const V& v) {
  MutableOf<V> mv = detail::alloc<V>(VectorImpl<V>::basicLength(v));
  unsafeCopy(mv, v);
  return mv;
}

namespace detail {
template <class O, class V>
void copyFrom(const O& origin, const MutableOf<V>& target, const V& source) {
  const Int m = MI<V>::basicLength(target);
  const Int n = VectorImpl<V>::basicLength(source);
  if (m != n) [[unlikely]]
    failCopyLength(origin.get());
  unsafeCopy(target, source);
}
}  // namespace detail

// Copies source into target; "length mismatch" unless their lengths are equal
// (checked before anything is copied).
template <Vector V>
void copy(const CallStack& chain, const MutableOf<V>& target, const V& source) {
  detail::copyFrom(detail::GivenChain{chain}, target, source);
}
template <class MV, Vector V>
  requires(!std::is_same_v<std::remove_cvref_t<MV>, CallStack>)
void copy(const MV& target, const V& source, std::source_location where = std::source_location::current()) {
  static_assert(std::is_same_v<MV, MutableOf<V>>, "copy's target is the source type's twin mutable array");
  detail::copyFrom(detail::CallerLocation{"copy", where}, target, source);
}

namespace detail {
// The clone pattern: a fresh, initialised mutable copy of v.
template <class V>
MutableOf<V> cloneMutable(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  if (n < 0) [[unlikely]]
    failFixedLength(site::newInClone, n);
  MutableOf<V> mv = MI<V>::basicUnsafeNew(n);
  MI<V>::basicInitialize(mv);
  VectorImpl<V>::basicUnsafeCopy(mv, v);
  return mv;
}
}  // namespace detail

// A recipe for a fresh, initialised mutable copy of v. Nothing is allocated
// until it runs; every run copies afresh (one allocation).
template <Vector V>
auto clone(const V& v) {
  return New::create<V>([v] { return detail::cloneMutable(v); });
}

// The array the recipe builds, frozen in place (no copy).
template <class V, class Act>
V new_(const New::New<V, Act>& r) {
  return VectorImpl<V>::basicUnsafeFreeze(r.action()());
}

// The array that action() builds, frozen in place.
template <Vector V, class Act>
V create(Act&& action) {
  return VectorImpl<V>::basicUnsafeFreeze(std::forward<Act>(action)());
}

namespace detail {
template <class X>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class X>
struct IsTuple : std::false_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};
template <class X>
struct IsStdArray : std::false_type {};
template <class A, std::size_t N>
struct IsStdArray<std::array<A, N>> : std::true_type {};

// Each array of the structure frozen in place, in the structure's order
// (braced initialisation runs left to right).
template <class V, class S>
auto freezeEach(const S& s) {
  if constexpr (std::is_same_v<S, MutableOf<V>>) {
    return VectorImpl<V>::basicUnsafeFreeze(s);
  } else if constexpr (IsPair<S>::value) {
    using P = std::pair<decltype(freezeEach<V>(s.first)), decltype(freezeEach<V>(s.second))>;
    return P{freezeEach<V>(s.first), freezeEach<V>(s.second)};
  } else if constexpr (IsTuple<S>::value) {
    return std::apply([](const auto&... m) { return std::tuple<decltype(freezeEach<V>(m))...>{freezeEach<V>(m)...}; },
                      s);
  } else if constexpr (IsStdArray<S>::value) {
    return std::apply(
        [](const auto&... m) { return std::array<V, sizeof...(m)>{freezeEach<V>(m)...}; }, s);
  } else if constexpr (requires { s.has_value(); *s; }) {
    using O = std::optional<decltype(freezeEach<V>(*s))>;
    return s ? O(freezeEach<V>(*s)) : O();
  } else {
    static_assert(std::ranges::input_range<S>, "createT freezes pairs, tuples, arrays, optionals and ranges of arrays");
    std::vector<decltype(freezeEach<V>(*std::ranges::begin(s)))> out;
    for (const auto& m : s) out.push_back(freezeEach<V>(m));
    return out;
  }
}

// Steps a pure stream to its end, handing each element to onYield.
template <class St, class OnYield>
void forEachElem(const St& st, OnYield&& onYield) {
  auto s = st.start;
  for (;;) {
    auto r = st.step(s);
    if (r.isDone()) return;
    if (r.isYield()) onYield(std::move(r).elem());
    s = std::move(r).state();
  }
}
}  // namespace detail

// The structure of arrays that action() builds (a pair, tuple, std::array,
// std::optional or range of mutable arrays), each frozen in place in the
// structure's order.
template <Vector V, class Act>
auto createT(Act&& action) {
  return detail::freezeEach<V>(std::forward<Act>(action)());
}

// The bundle of v: its elements, one block-copy chunk, v as the source, Exact n.
template <Vector V>
auto stream(const V& v) {
  return Data::Vector::Fusion::Bundle::Monadic::fromVector<Platform::Id>(v);
}

// The bundle of v's elements from the last to the first: one-element chunks,
// no source array, Exact n.
template <Vector V>
auto streamR(const V& v) {
  using E = ElemOf<V>;
  using Out = Data::Stream::Monadic::Step<E, Int>;
  const Int n = VectorImpl<V>::basicLength(v);
  auto elems = Data::Stream::Monadic::makeStream<Platform::Id>(
      [v](Int i) {
        if (i <= 0) return Out::done();
        return Out::yield(detail::read(v, i - 1), i - 1);
      },
      n);
  return Data::Vector::Fusion::Bundle::Monadic::fromStream<V>(std::move(elems),
                                                              Data::Vector::Fusion::Bundle::Size::Exact(n));
}

namespace detail {
template <class V, class B>
using BundleTarget = std::conditional_t<std::is_void_v<V>, typename B::Vec, V>;
}  // namespace detail

// The array of a pure bundle's elements, filled chunk by chunk (a block copy
// per array chunk). Exact/Max n: one allocation; Unknown: growing.
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstream(const B& b) {
  using Out = detail::BundleTarget<V, B>;
  return VectorImpl<Out>::basicUnsafeFreeze(Data::Vector::Generic::Mutable::vunstream<Out>(b));
}

// The array of a pure bundle's elements in reverse order, written from the
// back. Exact/Max n: one allocation of n, the filled suffix is the result;
// Unknown: grows at the front by max(length, 1), initialising the new part.
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstreamR(const B& b) {
  using Out = detail::BundleTarget<V, B>;
  using M = detail::MI<Out>;
  static_assert(std::is_same_v<typename B::Context, Platform::Id> || std::is_same_v<typename B::Context, Platform::Direct>,
                "unstreamR runs bundles whose steps are plain calls (Id or Direct)");
  const auto hint = b.sSize();
  if (!hint.isUnknown()) {
    const Int n = hint.bound().get();
    MutableOf<Out> mv = M::basicUnsafeNew(n);
    Int i = n;
    detail::forEachElem(b.sElems, [&](auto&& x) {
      if (i <= 0) [[unlikely]]
        detail::failOverfilled("unstreamR", site::internalErrorInUnstreamR, n);
      --i;
      detail::put<Out>(mv, i, std::forward<decltype(x)>(x));
    });
    return VectorImpl<Out>::basicUnsafeFreeze(M::basicUnsafeSlice(i, n - i, mv));
  }
  MutableOf<Out> mv = M::basicUnsafeNew(0);
  Int i = 0;
  detail::forEachElem(b.sElems, [&](auto&& x) {
    if (i == 0) {
      const Int len = M::basicLength(mv);
      const Int by = std::max(len, Int{1});
      MutableOf<Out> grown = M::basicUnsafeNew(detail::addLengths(len, by));
      M::basicUnsafeCopy(M::basicUnsafeSlice(by, len, grown), mv);
      M::basicInitialize(M::basicUnsafeSlice(0, by, grown));
      mv = std::move(grown);
      i = by;
    }
    --i;
    detail::put<Out>(mv, i, std::forward<decltype(x)>(x));
  });
  return VectorImpl<Out>::basicUnsafeFreeze(M::basicUnsafeSlice(i, M::basicLength(mv) - i, mv));
}

// The array of a bundle whose steps run in the caller's context C: every step
// runs first, in order (stopping at the context's failure); then the array is
// built from the gathered elements under the bundle's hint. Gives C::M<V>.
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstreamM(const B& b) {
  namespace BM = Data::Vector::Fusion::Bundle::Monadic;
  using Out = detail::BundleTarget<V, B>;
  using C = typename B::Context;
  using E = typename B::Elem;
  using Run = Platform::RunOf<C>;
  using Result = typename C::template M<Out>;
  auto items = std::make_shared<std::vector<E>>();
  auto s = b.sElems.start;
  for (;;) {
    auto m = b.sElems.step(s);
    if (!Run::ok(m)) return Run::template failAs<Result>(std::move(m));
    auto&& r = Run::value(m);
    if (r.isDone()) break;
    if (r.isYield()) items->push_back(std::move(r).elem());
    s = std::move(r).state();
  }
  using Out1 = Data::Stream::Monadic::Step<E, std::size_t>;
  std::shared_ptr<const std::vector<E>> gathered = std::move(items);
  auto list = Data::Stream::Monadic::makeStream<Platform::Id>(
      [gathered](std::size_t k) {
        if (k >= gathered->size()) return Out1::done();
        return Out1::yield((*gathered)[k], k + 1);
      },
      std::size_t{0});
  return Result(C::pure(unstream<Out>(BM::fromStream<Out>(std::move(list), b.sizeFn))));
}

// The array of a bundle whose steps are plain calls of the state-threading
// context, element by element (Unknown: append growth with initialisation).
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstreamPrimM(const B& b) {
  using Out = detail::BundleTarget<V, B>;
  return VectorImpl<Out>::basicUnsafeFreeze(Data::Vector::Generic::Mutable::munstream<MutableOf<Out>>(b));
}

// v's elements in an array of type W (same elements, element by element, no
// block copy). One allocation.
template <Vector W, Vector V>
W convert(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<W> mv = detail::alloc<W>(n);
  for (Int i = 0; i < n; ++i) detail::put<W>(mv, i, detail::read(v, i));
  return detail::finish<W>(mv, n);
}

// The list of an array's elements: a view that reads element i when an
// iterator reaches it (not evaluating it). Holds the array; allocates nothing.
template <Vector V>
class ListView : public std::ranges::view_interface<ListView<V>> {
 public:
  ListView() = default;
  ListView(V v, Int n) : v_(std::move(v)), n_(n) {}

  class iterator {
   public:
    using value_type = ElemOf<V>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::input_iterator_tag;  // elements come by value
    using iterator_concept = std::forward_iterator_tag;
    iterator() = default;
    iterator(const V* v, Int i) : v_(v), i_(i) {}
    value_type operator*() const { return VectorImpl<V>::basicUnsafeIndexM(*v_, i_).unBox; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++i_;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.i_ == b.i_; }

   private:
    const V* v_ = nullptr;
    Int i_ = 0;
  };

  iterator begin() const { return iterator(&v_, 0); }
  iterator end() const { return iterator(&v_, n_); }
  std::size_t size() const noexcept { return static_cast<std::size_t>(n_); }

 private:
  V v_;
  Int n_ = 0;
};

// The elements of v as a lazy view: element i is read when it is reached, not
// evaluated. Nothing is allocated.
template <Vector V>
ListView<V> toList(const V& v) {
  return ListView<V>(v, VectorImpl<V>::basicLength(v));
}

// ===========================================================================
// Length, indexing and slicing. O(1) except dropWhile; sub-arrays share v's
// storage.

// The number of elements.
template <Vector V>
Int length(const V& v) {
  return VectorImpl<V>::basicLength(v);
}

// Whether v has no elements.
template <Vector V>
bool null(const V& v) {
  return VectorImpl<V>::basicLength(v) == 0;
}

namespace detail {
template <class O, class V>
ElemOf<V> indexFrom(const O& origin, const Platform::SrcLoc& own, const V& v, Int i) {
  const Int n = VectorImpl<V>::basicLength(v);
  if (!Platform::inRangeUnsigned(i, n)) [[unlikely]]
    failIndexFrom(origin.get(), own, i, n);
  return read(v, i);
}
}  // namespace detail

// Element i (operator !); "index out of bounds (i,n)" unless 0 <= i < n.
template <Vector V>
ElemOf<V> at(const CallStack& chain, const V& v, Int i) {
  return detail::indexFrom(detail::GivenChain{chain}, site::checkIndexInIndex, v, i);
}
template <Vector V>
ElemOf<V> at(const V& v, Int i, std::source_location where = std::source_location::current()) {
  return detail::indexFrom(detail::CallerLocation{"!", where}, site::checkIndexInIndex, v, i);
}

// Element i (operator !?), or nothing when i is out of range. Never fails.
template <Vector V>
std::optional<ElemOf<V>> atMaybe(const V& v, Int i) {
  if (!Platform::inRangeUnsigned(i, VectorImpl<V>::basicLength(v))) return std::nullopt;
  return detail::read(v, i);
}

// The first element; fails on an empty array with a fixed chain.
template <Vector V>
ElemOf<V> head(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  if (!Platform::inRangeUnsigned(0, n)) [[unlikely]]
    detail::failFixedIndex("!", site::indexInHead, site::checkIndexInIndex, 0, n);
  return detail::read(v, 0);
}

// The last element; fails on an empty array with a fixed chain.
template <Vector V>
ElemOf<V> last(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int i = Platform::wrapSub(n, 1);
  if (!Platform::inRangeUnsigned(i, n)) [[unlikely]]
    detail::failFixedIndex("!", site::indexInLast, site::checkIndexInIndex, i, n);
  return detail::read(v, i);
}

// Element i, unchecked.
template <Vector V>
ElemOf<V> unsafeIndex(const V& v, Int i) {
  return detail::read(v, i);
}

// The first element, unchecked.
template <Vector V>
ElemOf<V> unsafeHead(const V& v) {
  return detail::read(v, 0);
}

// The last element, unchecked.
template <Vector V>
ElemOf<V> unsafeLast(const V& v) {
  return detail::read(v, Platform::wrapSub(VectorImpl<V>::basicLength(v), 1));
}

// The context C's action giving element i, unevaluated; the index is checked
// as for `at`, with indexM's own entry.
template <class C, Vector V>
auto indexM(const CallStack& chain, const V& v, Int i) -> typename C::template M<ElemOf<V>> {
  return C::pure(detail::indexFrom(detail::GivenChain{chain}, site::checkIndexInIndexM, v, i));
}
template <class C, Vector V>
auto indexM(const V& v, Int i, std::source_location where = std::source_location::current())
    -> typename C::template M<ElemOf<V>> {
  return C::pure(detail::indexFrom(detail::CallerLocation{"indexM", where}, site::checkIndexInIndexM, v, i));
}

// The action giving the first element; fails on an empty array (fixed chain).
template <class C, Vector V>
auto headM(const V& v) -> typename C::template M<ElemOf<V>> {
  const Int n = VectorImpl<V>::basicLength(v);
  if (!Platform::inRangeUnsigned(0, n)) [[unlikely]]
    detail::failFixedIndex("indexM", site::indexMInHeadM, site::checkIndexInIndexM, 0, n);
  return C::pure(detail::read(v, 0));
}

// The action giving the last element; fails on an empty array (fixed chain).
template <class C, Vector V>
auto lastM(const V& v) -> typename C::template M<ElemOf<V>> {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int i = Platform::wrapSub(n, 1);
  if (!Platform::inRangeUnsigned(i, n)) [[unlikely]]
    detail::failFixedIndex("indexM", site::indexMInLastM, site::checkIndexInIndexM, i, n);
  return C::pure(detail::read(v, i));
}

// The action giving element i, unchecked.
template <class C, Vector V>
auto unsafeIndexM(const V& v, Int i) -> typename C::template M<ElemOf<V>> {
  return C::pure(detail::read(v, i));
}

// The action giving the first element, unchecked.
template <class C, Vector V>
auto unsafeHeadM(const V& v) -> typename C::template M<ElemOf<V>> {
  return C::pure(detail::read(v, 0));
}

// The action giving the last element, unchecked.
template <class C, Vector V>
auto unsafeLastM(const V& v) -> typename C::template M<ElemOf<V>> {
  return C::pure(detail::read(v, Platform::wrapSub(VectorImpl<V>::basicLength(v), 1)));
}

namespace detail {
template <class O, class V>
V sliceFrom(const O& origin, Int i, Int m, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  // In this order: i >= 0, m >= 0, n - i >= m (i <= n first, so n - i cannot wrap).
  if (i < 0 || m < 0 || i > n || n - i < m) [[unlikely]]
    failSliceFrom(origin.get(), i, m, n);
  return VectorImpl<V>::basicUnsafeSlice(i, m, v);
}
}  // namespace detail

// The m elements from i; "invalid slice (i,m,n)" unless 0 <= i, 0 <= m and
// i + m <= n.
template <Vector V>
V slice(const CallStack& chain, Int i, Int m, const V& v) {
  return detail::sliceFrom(detail::GivenChain{chain}, i, m, v);
}
template <Vector V>
V slice(Int i, Int m, const V& v, std::source_location where = std::source_location::current()) {
  return detail::sliceFrom(detail::CallerLocation{"slice", where}, i, m, v);
}

// All but the last element; fails on an empty array with a fixed chain.
template <Vector V>
V init(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int m = Platform::wrapSub(n, 1);
  if (m < 0) [[unlikely]]
    detail::failFixedSlice(site::sliceInInit, 0, m, n);
  return VectorImpl<V>::basicUnsafeSlice(0, m, v);
}

// All but the first element; fails on an empty array with a fixed chain.
template <Vector V>
V tail(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int m = Platform::wrapSub(n, 1);
  if (m < 0) [[unlikely]]
    detail::failFixedSlice(site::sliceInTail, 1, m, n);
  return VectorImpl<V>::basicUnsafeSlice(1, m, v);
}

// The m elements from i, unchecked.
template <Vector V>
V unsafeSlice(Int i, Int m, const V& v) {
  return VectorImpl<V>::basicUnsafeSlice(i, m, v);
}

// The first k elements, unchecked.
template <Vector V>
V unsafeTake(Int k, const V& v) {
  return VectorImpl<V>::basicUnsafeSlice(0, k, v);
}

// All but the first k elements, unchecked.
template <Vector V>
V unsafeDrop(Int k, const V& v) {
  return VectorImpl<V>::basicUnsafeSlice(k, Platform::wrapSub(VectorImpl<V>::basicLength(v), k), v);
}

// All but the last element, unchecked.
template <Vector V>
V unsafeInit(const V& v) {
  return VectorImpl<V>::basicUnsafeSlice(0, Platform::wrapSub(VectorImpl<V>::basicLength(v), 1), v);
}

// All but the first element, unchecked.
template <Vector V>
V unsafeTail(const V& v) {
  return VectorImpl<V>::basicUnsafeSlice(1, Platform::wrapSub(VectorImpl<V>::basicLength(v), 1), v);
}

// The first k elements, k clamped to 0..n. Never fails.
template <Vector V>
V take(Int k, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  return VectorImpl<V>::basicUnsafeSlice(0, std::min(detail::clampCount(k), n), v);
}

// All but the first k elements, k clamped to 0..n. Never fails.
template <Vector V>
V drop(Int k, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int s = std::min(detail::clampCount(k), n);
  return VectorImpl<V>::basicUnsafeSlice(s, n - s, v);
}

// (take k v, drop k v). Never fails.
template <Vector V>
std::pair<V, V> splitAt(Int k, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int s = std::min(detail::clampCount(k), n);
  return {VectorImpl<V>::basicUnsafeSlice(0, s, v), VectorImpl<V>::basicUnsafeSlice(s, n - s, v)};
}

// The first element and the rest, or nothing for an empty array.
template <Vector V>
std::optional<std::pair<ElemOf<V>, V>> uncons(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) return std::nullopt;
  ElemOf<V> x = detail::read(v, 0);
  return std::pair<ElemOf<V>, V>(std::move(x), VectorImpl<V>::basicUnsafeSlice(1, n - 1, v));
}

// All but the last element and the last, or nothing for an empty array.
template <Vector V>
std::optional<std::pair<V, ElemOf<V>>> unsnoc(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int i = Platform::wrapSub(n, 1);
  if (!Platform::inRangeUnsigned(i, n)) return std::nullopt;
  return std::pair<V, ElemOf<V>>(VectorImpl<V>::basicUnsafeSlice(0, i, v), detail::read(v, i));
}

// v without its longest prefix whose elements satisfy p; p is applied to no
// element after the first that fails it. When every element passes, a fresh
// empty array (not a slice of v).
template <class P, Vector V>
V dropWhile(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (!static_cast<bool>(Platform::call(p, detail::read(v, i)))) return VectorImpl<V>::basicUnsafeSlice(i, n - i, v);
  return detail::finish<V>(detail::alloc<V>(0), 0);
}

// ===========================================================================
// Pure construction. Negative counts behave as 0, except in constructN and
// constructrN, which raise the length error.

// The array of no elements.
template <Vector V>
V empty() {
  return detail::finish<V>(detail::alloc<V>(0), 0);
}

// The array [x]. A strict family evaluates x first.
template <Vector V, class X>
V singleton(X&& x) {
  ElemOf<V> y = toSlot<ElemOf<V>>(std::forward<X>(x));
  MutableOf<V> mv = detail::alloc<V>(1);
  detail::put<V>(mv, 0, std::move(y));
  return detail::finish<V>(mv, 1);
}

// max(n, 0) copies of x, filled by one basicSet. A strict family evaluates x
// first, even when n <= 0; a deferred one shares the one x in every slot.
template <Vector V, class X>
V replicate(Int n, X&& x) {
  const ElemOf<V> y = toSlot<ElemOf<V>>(std::forward<X>(x));
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  detail::MI<V>::basicSet(detail::MI<V>::basicUnsafeSlice(0, m, mv), y);
  return detail::finish<V>(mv, m);
}

// [f 0, f 1, ..., f (n-1)]. One allocation.
template <Vector V, class F>
V generate(Int n, F f) {
  using E = ElemOf<V>;
  const Int m = detail::clampCount(n);
  auto fn = detail::holdFn<E>(std::move(f));
  MutableOf<V> mv = detail::alloc<V>(m);
  for (Int i = 0; i < m; ++i) detail::put<V>(mv, i, detail::applySlot<E>(fn, i));
  return detail::finish<V>(mv, m);
}

// [x, f x, f (f x), ...], max(n, 0) elements, each applying f to the one
// before it (shared, in a deferred family). One allocation.
template <Vector V, class F, class X>
V iterateN(Int n, F f, X&& x) {
  using E = ElemOf<V>;
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  if (m > 0) {
    auto fn = detail::holdFn<E>(std::move(f));
    E prev = toSlot<E>(std::forward<X>(x));
    detail::put<V>(mv, 0, prev);
    for (Int j = 1; j < m; ++j) {
      prev = detail::applySlot<E>(fn, prev);
      detail::put<V>(mv, j, prev);
    }
  }
  return detail::finish<V>(mv, m);
}

// The elements of the pairs f gives (an optional pair of element and next
// state), from s, until f gives none. Growing build.
template <Vector V, class F, class S>
V unfoldr(F f, S s) {
  MutableOf<V> mv = detail::alloc<V>(0);
  Int j = 0;
  for (;;) {
    auto r = Platform::call(f, std::as_const(s));
    if (!r) break;
    auto&& [x, next] = *std::move(r);
    detail::growTo<V>(mv, detail::addLengths(j, 1));
    detail::put<V>(mv, j, std::move(x));
    ++j;
    s = std::move(next);
  }
  return detail::finish<V>(mv, j);
}

// As unfoldr, with at most max(n, 0) elements: f is not called once n
// elements are taken. Growing build (the bound is not allocated up front).
template <Vector V, class F, class S>
V unfoldrN(Int n, F f, S s) {
  MutableOf<V> mv = detail::alloc<V>(0);
  Int j = 0;
  for (Int k = n; k > 0; --k) {
    auto r = Platform::call(f, std::as_const(s));
    if (!r) break;
    auto&& [x, next] = *std::move(r);
    detail::growTo<V>(mv, j + 1);
    detail::put<V>(mv, j, std::move(x));
    ++j;
    s = std::move(next);
  }
  return detail::finish<V>(mv, j);
}

// Exactly max(n, 0) elements of the pairs (element, next state) that f
// gives from s; f is called that many times. One allocation.
template <Vector V, class F, class S>
V unfoldrExactN(Int n, F f, S s) {
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  for (Int j = 0; j < m; ++j) {
    auto&& [x, next] = Platform::call(f, std::as_const(s));
    detail::put<V>(mv, j, std::move(x));
    s = std::move(next);
  }
  return detail::finish<V>(mv, m);
}

namespace detail {
// constructN and constructrN: element i is f of the view of the elements
// already built (the prefix, or the suffix when fromEnd), written into the
// one storage between a thaw and a freeze.
template <class V, bool FromEnd, class F>
V construct(Int n, F f, const Platform::SrcLoc& bottom) {
  using E = ElemOf<V>;
  using VI = VectorImpl<V>;
  if (n < 0) [[unlikely]]
    failFixedLength(bottom, n);
  MutableOf<V> mv = MI<V>::basicUnsafeNew(n);
  MI<V>::basicInitialize(mv);
  V v = VI::basicUnsafeFreeze(mv);
  auto fn = holdFn<E>(std::move(f));
  for (Int i = 0; i < n; ++i) {
    const V built = FromEnd ? VI::basicUnsafeSlice(n - i, i, v) : VI::basicUnsafeSlice(0, i, v);
    E x = applySlot<E>(fn, built);
    MutableOf<V> w = VI::basicUnsafeThaw(v);
    MI<V>::basicUnsafeWrite(w, FromEnd ? n - 1 - i : i, std::move(x));
    v = VI::basicUnsafeFreeze(w);
  }
  return v;
}
}  // namespace detail

// Element i = f (the array of elements 0 .. i-1). "negative length n" for
// n < 0, before anything is allocated.
template <Vector V, class F>
V constructN(Int n, F f) {
  return detail::construct<V, false>(n, std::move(f), site::newInConstructN);
}

// Element j = f (the array of elements j+1 .. n-1), built from the end.
// "negative length n" for n < 0.
template <Vector V, class F>
V constructrN(Int n, F f) {
  return detail::construct<V, true>(n, std::move(f), site::newInConstructrN);
}

// The elements of the list xs (any input range) in order. Growing build.
template <Vector V, std::ranges::input_range R>
V fromList(R&& xs) {
  MutableOf<V> mv = detail::alloc<V>(0);
  Int j = 0;
  for (auto it = std::ranges::begin(xs); it != std::ranges::end(xs); ++it) {
    detail::growTo<V>(mv, detail::addLengths(j, 1));
    detail::put<V>(mv, j, *it);
    ++j;
  }
  return detail::finish<V>(mv, j);
}
template <Vector V, class X>
V fromList(std::initializer_list<X> xs) {
  return fromList<V>(std::views::all(xs));
}

// The first min(max(n, 0), length) elements of xs; no list cell after the
// n-th is read. One allocation of max(n, 0).
template <Vector V, std::ranges::input_range R>
V fromListN(Int n, R&& xs) {
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  Int j = 0;
  if (m > 0) {
    auto it = std::ranges::begin(xs);
    const auto end = std::ranges::end(xs);
    for (; j < m; ++j) {
      // Move on only when another element is wanted.
      if (j > 0) ++it;
      if (it == end) break;
      detail::put<V>(mv, j, *it);
    }
  }
  return detail::finish<V>(mv, j);
}
template <Vector V, class X>
V fromListN(Int n, std::initializer_list<X> xs) {
  return fromListN<V>(n, std::views::all(xs));
}

// [x, x+y, (x+y)+y, ...], max(n, 0) elements, the element so far on the left
// of N::plus. x and y are evaluated first, in this order, whatever n is.
template <Vector V, class N = void, class X, class Y>
V enumFromStepN(X&& x, Y&& y, Int n) {
  using E = ElemOf<V>;
  using T = detail::ValueOf<E>;
  using Num = std::conditional_t<std::is_void_v<N>, StdNum<T>, N>;
  if constexpr (Platform::IsLazy<X>) x.force();
  const T step = Platform::forcedAs<T>(std::forward<Y>(y));
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  if (m > 0) {
    E prev = toSlot<E>(std::forward<X>(x));
    detail::put<V>(mv, 0, prev);
    for (Int j = 1; j < m; ++j) {
      if constexpr (Platform::IsLazy<E>)
        prev = E::deferAfter(prev, [prev, step]() -> T { return Num::plus(prev.get(), step); });
      else
        prev = Num::plus(prev, step);
      detail::put<V>(mv, j, prev);
    }
  }
  return detail::finish<V>(mv, m);
}

// [x, x+1, (x+1)+1, ...], max(n, 0) elements; the step is N::fromInteger(1).
template <Vector V, class N = void, class X>
V enumFromN(X&& x, Int n) {
  using T = detail::ValueOf<ElemOf<V>>;
  using Num = std::conditional_t<std::is_void_v<N>, StdNum<T>, N>;
  return enumFromStepN<V, Num>(std::forward<X>(x), Num::fromInteger(mpz_class(1)), n);
}

// The element type's enumeration from x to y (En::enumFromTo). Growing build.
template <Vector V, class En = void, class X>
V enumFromTo(const X& x, const X& y) {
  using T = detail::ValueOf<ElemOf<V>>;
  using Enum = std::conditional_t<std::is_void_v<En>, StdEnum<T>, En>;
  return fromList<V>(Enum::enumFromTo(Platform::forcedAs<T>(x), Platform::forcedAs<T>(y)));
}

// The element type's enumeration from x, then y, to z (En::enumFromThenTo).
// Growing build.
template <Vector V, class En = void, class X>
V enumFromThenTo(const X& x, const X& y, const X& z) {
  using T = detail::ValueOf<ElemOf<V>>;
  using Enum = std::conditional_t<std::is_void_v<En>, StdEnum<T>, En>;
  return fromList<V>(Enum::enumFromThenTo(Platform::forcedAs<T>(x), Platform::forcedAs<T>(y), Platform::forcedAs<T>(z)));
}

// ===========================================================================
// Maps. Each builds a fresh array; the source is only read.

// Element i = f (element i of v). W defaults to v's family at f's result
// type. One allocation of n; f is applied as the target's slots want it.
template <class W = void, Vector V, class F>
auto map(F f, const V& v) {
  using E = ElemOf<V>;
  using Out = detail::ResultArray<W, V, detail::ValueOf<Platform::CallResult<const F&, const E&>>>;
  using EO = ElemOf<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  auto fn = detail::holdFn<EO>(std::move(f));
  MutableOf<Out> mv = detail::alloc<Out>(n);
  for (Int i = 0; i < n; ++i) detail::put<Out>(mv, i, detail::applySlot<EO>(fn, detail::read(v, i)));
  return detail::finish<Out>(mv, n);
}

// Element i = f i (element i of v). One allocation of n.
template <class W = void, Vector V, class F>
auto imap(F f, const V& v) {
  using E = ElemOf<V>;
  using Out = detail::ResultArray<W, V, detail::ValueOf<Platform::CallResult<const F&, const Int&, const E&>>>;
  using EO = ElemOf<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  auto fn = detail::holdFn<EO>(std::move(f));
  MutableOf<Out> mv = detail::alloc<Out>(n);
  for (Int i = 0; i < n; ++i) detail::put<Out>(mv, i, detail::applySlot<EO>(fn, i, detail::read(v, i)));
  return detail::finish<Out>(mv, n);
}

// Element i = the pair (i, element i of v), the element as read. W defaults
// to v's family at pairs of Int and the element's value type; a family whose
// slots are deferred holds each pair as a deferred value over the element.
template <class W = void, Vector V>
auto indexed(const V& v) {
  using E = ElemOf<V>;
  using T = detail::ValueOf<E>;
  using Out = detail::ResultArray<W, V, std::pair<Int, T>>;
  using EO = ElemOf<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<Out> mv = detail::alloc<Out>(n);
  if constexpr (std::is_constructible_v<EO, std::pair<Int, E>>) {
    for (Int i = 0; i < n; ++i) detail::put<Out>(mv, i, EO(std::pair<Int, E>(i, detail::read(v, i))));
  } else {
    auto fn = detail::holdFn<EO>([](Int i, const T& x) { return std::pair<Int, T>(i, x); });
    for (Int i = 0; i < n; ++i) detail::put<Out>(mv, i, detail::applySlot<EO>(fn, i, detail::read(v, i)));
  }
  return detail::finish<Out>(mv, n);
}

// The elements of the arrays f gives for element 0, 1, ... of v, in order.
// Growing build; each inner array is copied as one block.
template <Vector V, class F>
auto concatMap(F f, const V& v) {
  using E = ElemOf<V>;
  using Out = detail::ValueOf<Platform::CallResult<const F&, const E&>>;
  static_assert(Vector<Out>, "concatMap's function gives arrays");
  using M = detail::MI<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<Out> mv = detail::alloc<Out>(0);
  Int j = 0;
  for (Int i = 0; i < n; ++i) {
    E x = detail::read(v, i);
    const Int c = M::basicLength(mv);
    const Out w = Platform::forcedAs<Out>(Platform::call(f, x));
    const Int m = VectorImpl<Out>::basicLength(w);
    const Int end = detail::addLengths(j, m);
    if (c < end) {
      const Int by = std::max(std::max(c, Data::Vector::Generic::Mutable::vunstream1), end - c);
      (void)detail::addLengths(c, by);
      mv = M::basicUnsafeGrow(mv, by);
    }
    VectorImpl<Out>::basicUnsafeCopy(M::basicUnsafeSlice(j, m, mv), w);
    j = end;
  }
  return detail::finish<Out>(mv, j);
}

// ===========================================================================
// Folds. None allocates an array. The deferring folds give a Platform::Lazy
// of the result and allocate one deferred value per element (left folds) or
// per element reached (right folds); the strict (Prime) folds evaluate every
// accumulator as they go and give the value.

// f (... (f (f z x0) x1) ...) x(n-1), deferred: f runs when the result is used.
template <class F, class Z, Vector V>
Lazy<detail::ValueOf<Z>> foldl(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  Lazy<A> acc = detail::lazyAs<A>(std::move(z));
  auto fn = Platform::Shared<F>(std::move(f));
  for (Int i = 0; i < n; ++i) acc = detail::applySlot<Lazy<A>>(fn, acc, detail::read(v, i));
  return acc;
}

// The same value, z and every accumulator evaluated in turn.
template <class F, class Z, Vector V>
detail::ValueOf<Z> foldlPrime(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Platform::forcedAs<A>(std::move(z));
  for (Int i = 0; i < n; ++i) acc = Platform::forcedAs<A>(Platform::call(f, acc, detail::read(v, i)));
  return acc;
}

// f (... (f x0 x1) ...) x(n-1), deferred; the empty-array fold error
// (Foldl1M form) on an empty array.
template <class F, Vector V>
Lazy<detail::ValueOf<ElemOf<V>>> foldl1(F f, const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldl1M);
  Lazy<A> acc = detail::lazyAs<A>(detail::read(v, 0));
  auto fn = Platform::Shared<F>(std::move(f));
  for (Int i = 1; i < n; ++i) acc = detail::applySlot<Lazy<A>>(fn, acc, detail::read(v, i));
  return acc;
}

// The same value, x0 and every accumulator evaluated; Foldl1MPrime form on
// an empty array.
template <class F, Vector V>
detail::ValueOf<ElemOf<V>> foldl1Prime(F f, const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldl1MPrime);
  A acc = Platform::forcedAs<A>(detail::read(v, 0));
  for (Int i = 1; i < n; ++i) acc = Platform::forcedAs<A>(Platform::call(f, acc, detail::read(v, i)));
  return acc;
}

// f (... (f (f z 0 x0) 1 x1) ...) (n-1) x(n-1), deferred.
template <class F, class Z, Vector V>
Lazy<detail::ValueOf<Z>> ifoldl(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  Lazy<A> acc = detail::lazyAs<A>(std::move(z));
  auto fn = Platform::Shared<F>(std::move(f));
  for (Int i = 0; i < n; ++i) acc = detail::applySlot<Lazy<A>>(fn, acc, i, detail::read(v, i));
  return acc;
}

// The same value, z and every accumulator evaluated in turn.
template <class F, class Z, Vector V>
detail::ValueOf<Z> ifoldlPrime(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Platform::forcedAs<A>(std::move(z));
  for (Int i = 0; i < n; ++i) acc = Platform::forcedAs<A>(Platform::call(f, acc, i, detail::read(v, i)));
  return acc;
}

namespace detail {

// The deferred right folds. rest(i) is z past the end, else a deferred cell
// that reads x_i and calls f with the deferred rest(i + 1); Indexed passes i
// first.
template <bool Indexed, class A, class V, class F>
struct RightRest {
  Platform::Shared<F> f;
  V v;
  Int n;
  Lazy<A> z;

  Lazy<A> at(Int i) const {
    if (i >= n) return z;
    return Lazy<A>::defer([self = *this, i]() -> A { return self.step(i); });
  }
  A step(Int i) const {
    if constexpr (Indexed)
      return Platform::forcedAs<A>(Platform::call(f.get(), i, read(v, i), at(i + 1)));
    else
      return Platform::forcedAs<A>(Platform::call(f.get(), read(v, i), at(i + 1)));
  }
};

// Whether a right fold's function takes its element (K = 0) or its rest
// (K = 1) deferred; the indexed forms take the index first.
template <bool Indexed, class F, class E, class A, std::size_t K>
constexpr bool rightLazyAt() {
  if constexpr (Indexed)
    return lazyAt<F, K + 1, Int, E, Lazy<A>>;
  else
    return lazyAt<F, K, E, Lazy<A>>;
}

// A right fold whose function takes the rest as a value forces, nested, each
// element it takes as a value and then the rest, and calls f only on the way
// back: the same order, run as two loops.
template <bool Indexed, class A, class V, class F, class Z>
Lazy<A> rightFoldByValue(F f, Z z, const V& v, Int n) {
  using E = ElemOf<V>;
  constexpr bool elemForced = !rightLazyAt<Indexed, F, E, A, 0>();
  return Lazy<A>::defer([f = std::move(f), z = std::move(z), v, n]() -> A {
    if constexpr (Platform::IsLazy<E> && elemForced)
      for (Int i = 0; i < n; ++i) read(v, i).force();
    A acc = Platform::forcedAs<A>(z);
    for (Int i = n; i-- > 0;) {
      if constexpr (Indexed)
        acc = Platform::forcedAs<A>(Platform::call(f, i, read(v, i), acc));
      else
        acc = Platform::forcedAs<A>(Platform::call(f, read(v, i), acc));
    }
    return acc;
  });
}

template <bool Indexed, class F, class Z, class V>
Lazy<ValueOf<Z>> foldrWith(F f, Z z, const V& v) {
  using A = ValueOf<Z>;
  using E = ElemOf<V>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) return lazyAs<A>(std::move(z));
  constexpr bool restDeferred = rightLazyAt<Indexed, F, E, A, 1>();
  if constexpr (restDeferred)
    return RightRest<Indexed, A, V, F>{Platform::Shared<F>(std::move(f)), v, n, lazyAs<A>(std::move(z))}.at(0);
  else
    return rightFoldByValue<Indexed, A>(std::move(f), std::move(z), v, n);
}

// foldr1's cells: go(i, y) is y past the end, else reads x_i and calls
// f y (deferred go(i + 1, x_i)).
template <class A, class V, class F>
struct Right1Rest {
  Platform::Shared<F> f;
  V v;
  Int n;

  Lazy<A> go(Int i, ElemOf<V> y) const {
    if (i >= n) return lazyAs<A>(std::move(y));
    return Lazy<A>::defer([self = *this, i, y = std::move(y)]() -> A {
      ElemOf<V> x = read(self.v, i);
      return Platform::forcedAs<A>(Platform::call(self.f.get(), y, self.go(i + 1, std::move(x))));
    });
  }
};

}  // namespace detail

// f x0 (f x1 (... (f x(n-1) z))), each rest deferred: an f that takes its
// rest as Platform::Lazy and ignores it reads no element past the one it is
// given.
template <class F, class Z, Vector V>
Lazy<detail::ValueOf<Z>> foldr(F f, Z z, const V& v) {
  return detail::foldrWith<false>(std::move(f), std::move(z), v);
}

// The same value computed from the right end, z and every accumulator
// evaluated.
template <class F, class Z, Vector V>
detail::ValueOf<Z> foldrPrime(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Platform::forcedAs<A>(std::move(z));
  for (Int i = n; i-- > 0;) acc = Platform::forcedAs<A>(Platform::call(f, detail::read(v, i), acc));
  return acc;
}

// f x0 (f x1 (... (f x(n-2) x(n-1)))), each rest deferred; Foldr1M form on
// an empty array.
template <class F, Vector V>
Lazy<detail::ValueOf<ElemOf<V>>> foldr1(F f, const V& v) {
  using E = ElemOf<V>;
  using A = detail::ValueOf<E>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldr1M);
  if constexpr (detail::lazyAt<F, 1, E, Lazy<A>>) {
    return detail::Right1Rest<A, V, F>{Platform::Shared<F>(std::move(f)), v, n}.go(1, detail::read(v, 0));
  } else {
    // The nested calls force x0 .. x(n-2) as they take them, then x(n-1) as
    // the innermost rest; f runs on the way back.
    return Lazy<A>::defer([f = std::move(f), v, n]() -> A {
      if constexpr (Platform::IsLazy<E> && !detail::lazyAt<F, 0, E, Lazy<A>>)
        for (Int i = 0; i + 1 < n; ++i) detail::read(v, i).force();
      A acc = Platform::forcedAs<A>(detail::read(v, n - 1));
      for (Int i = n - 1; i-- > 0;) acc = Platform::forcedAs<A>(Platform::call(f, detail::read(v, i), acc));
      return acc;
    });
  }
}

// The same value from the right end, x(n-1) and every accumulator evaluated;
// the Foldl1MPrime form on an empty array.
template <class F, Vector V>
detail::ValueOf<ElemOf<V>> foldr1Prime(F f, const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldl1MPrime);
  A acc = Platform::forcedAs<A>(detail::read(v, n - 1));
  for (Int i = n - 1; i-- > 0;) acc = Platform::forcedAs<A>(Platform::call(f, detail::read(v, i), acc));
  return acc;
}

// f 0 x0 (f 1 x1 (... (f (n-1) x(n-1) z))), each rest deferred.
template <class F, class Z, Vector V>
Lazy<detail::ValueOf<Z>> ifoldr(F f, Z z, const V& v) {
  return detail::foldrWith<true>(std::move(f), std::move(z), v);
}

// The same value from the right end (indices n-1 down to 0), z and every
// accumulator evaluated.
template <class F, class Z, Vector V>
detail::ValueOf<Z> ifoldrPrime(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Platform::forcedAs<A>(std::move(z));
  for (Int i = n; i-- > 0;) acc = Platform::forcedAs<A>(Platform::call(f, i, detail::read(v, i), acc));
  return acc;
}

namespace detail {
// Mon's mappend as a function object the call adapter can probe.
template <class Mon>
struct Mappend {
  template <class X, class Y>
  auto operator()(const X& x, const Y& y) const -> decltype(Mon::mappend(x, y)) {
    return Mon::mappend(x, y);
  }
};

template <class Mon, class M, class V, class F>
struct MonoidRest {
  Platform::Shared<F> f;
  V v;
  Int n;

  Lazy<M> at(Int i) const {
    if (i >= n) return Lazy<M>::defer([]() -> M { return Platform::forcedAs<M>(Mon::mempty()); });
    return Lazy<M>::defer([self = *this, i]() -> M {
      Lazy<M> fx = applySlot<Lazy<M>>(self.f, read(self.v, i));
      return Platform::forcedAs<M>(Platform::call(Mappend<Mon>{}, fx, self.at(i + 1)));
    });
  }
};
}  // namespace detail

// mappend (f x0) (mappend (f x1) (... (mappend (f x(n-1)) mempty))),
// right-nested and deferred. Mon supplies mempty() and mappend(a, b); a
// mappend that takes Platform::Lazy arguments can stop early.
template <class Mon, class F, Vector V>
auto foldMap(F f, const V& v) {
  using E = ElemOf<V>;
  using M = detail::ValueOf<Platform::CallResult<const F&, const E&>>;
  using MA = detail::Mappend<Mon>;
  const Int n = VectorImpl<V>::basicLength(v);
  if constexpr (detail::lazyAt<MA, 1, Lazy<M>, Lazy<M>>) {
    return detail::MonoidRest<Mon, M, V, F>{Platform::Shared<F>(std::move(f)), v, n}.at(0);
  } else {
    // A mappend that takes the rest as a value: the nested calls compute
    // f x0, f x1, ... (where mappend takes them as values), then mempty, and
    // combine on the way back.
    return Lazy<M>::defer([f = Platform::Shared<F>(std::move(f)), v, n]() -> M {
      std::vector<Lazy<M>> fx;
      fx.reserve(static_cast<std::size_t>(n));
      for (Int i = 0; i < n; ++i) {
        if constexpr (detail::lazyAt<MA, 0, Lazy<M>, Lazy<M>>)
          fx.push_back(detail::applySlot<Lazy<M>>(f, detail::read(v, i)));
        else
          fx.push_back(Lazy<M>::value(Platform::forcedAs<M>(Platform::call(f.get(), detail::read(v, i)))));
      }
      M acc = Platform::forcedAs<M>(Mon::mempty());
      for (Int i = n; i-- > 0;) acc = Platform::forcedAs<M>(Platform::call(MA{}, fx[static_cast<std::size_t>(i)], acc));
      return acc;
    });
  }
}

// mappend (... (mappend (mappend mempty (f x0)) (f x1)) ...) (f x(n-1)),
// left-nested, every accumulator evaluated; f x is computed only if mappend
// uses it.
template <class Mon, class F, Vector V>
auto foldMapPrime(F f, const V& v) {
  using E = ElemOf<V>;
  using M = detail::ValueOf<Platform::CallResult<const F&, const E&>>;
  using MA = detail::Mappend<Mon>;
  const Int n = VectorImpl<V>::basicLength(v);
  M acc = Platform::forcedAs<M>(Mon::mempty());
  if constexpr (detail::lazyAt<MA, 1, M, Lazy<M>>) {
    auto fn = Platform::Shared<F>(std::move(f));
    for (Int i = 0; i < n; ++i)
      acc = Platform::forcedAs<M>(Platform::call(MA{}, acc, detail::applySlot<Lazy<M>>(fn, detail::read(v, i))));
  } else {
    for (Int i = 0; i < n; ++i)
      acc = Platform::forcedAs<M>(Platform::call(MA{}, acc, Platform::forcedAs<M>(Platform::call(f, detail::read(v, i)))));
  }
  return acc;
}

// Whether p holds for every element; stops at the first that fails it.
template <class P, Vector V>
bool all(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (!static_cast<bool>(Platform::call(p, detail::read(v, i)))) return false;
  return true;
}

// Whether p holds for some element; stops at the first that satisfies it.
template <class P, Vector V>
bool any(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (static_cast<bool>(Platform::call(p, detail::read(v, i)))) return true;
  return false;
}

// Whether every element is true; stops at the first false one.
template <Vector V>
bool and_(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (!Platform::forcedAs<bool>(detail::read(v, i))) return false;
  return true;
}

// Whether some element is true; stops at the first true one.
template <Vector V>
bool or_(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (Platform::forcedAs<bool>(detail::read(v, i))) return true;
  return false;
}

// ((fromInteger 0 + x0) + x1) + ... + x(n-1), the accumulator on the left and
// evaluated at each step. N defaults to StdNum of the element's value type.
template <class N = void, Vector V>
auto sum(const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  using Num = std::conditional_t<std::is_void_v<N>, StdNum<A>, N>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Num::fromInteger(mpz_class(0));
  for (Int i = 0; i < n; ++i) acc = Num::plus(acc, Platform::forcedAs<A>(detail::read(v, i)));
  return acc;
}

// ((fromInteger 1 * x0) * x1) * ... * x(n-1), as sum.
template <class N = void, Vector V>
auto product(const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  using Num = std::conditional_t<std::is_void_v<N>, StdNum<A>, N>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Num::fromInteger(mpz_class(1));
  for (Int i = 0; i < n; ++i) acc = Num::times(acc, Platform::forcedAs<A>(detail::read(v, i)));
  return acc;
}

}  // namespace Data::Vector::Generic

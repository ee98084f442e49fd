#pragma once
// The bulk traversals of boxed arrays that the generic layer does not have.
// Zips, unzips, filters, partitions, searches, folds, scans and the
// traversals in a caller's context are the generic ones: each stores its
// computed elements as deferred applications (unzips as deferred selections
// of one field), builds its result in one allocation of the input's length
// or of the exact result length, and raises the fixed empty-array failures.
#include <optional>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>

namespace Data::Vector {

namespace detail {

// Whether f takes Args and then an element of T all as values, so that a
// call forces the element anyway (the call adapter prefers values).
template <class F, class T, class... Args>
inline constexpr bool takesValues = std::is_invocable_v<const F&, const Args&..., const T&>;

// f(args..., element in slot x) through its handle (an unwritten slot is
// the uninitialised element): out of the loops, which call f straight on the
// value of an evaluated element and keep their state in registers.
template <class F, class T, class... Args>
[[gnu::noinline]] auto callOnHandle(const F& f, const Lazy<T>& x, const Args... args) {
  return Platform::call(f, args..., Data::Vector::Mutable::detail::element(x));
}

// f(args..., element in slot x): straight from the slot when the element is
// evaluated and f takes its value.
template <bool ByValue, class F, class T, class... Args>
auto callOnSlot(const F& f, const Lazy<T>& x, const Args&... args) {
  if constexpr (ByValue) {
    if (x.hasValue()) [[likely]]
      return Platform::call(f, args..., x.get());
  }
  return callOnHandle(f, x, args...);
}

// One step of a strict scan on an element that is not evaluated yet: out of
// the loop, so that the accumulator stays in a register there.
template <bool Right, bool Indexed, class F, class A, class T>
[[gnu::noinline]] A scanStepOnHandle(const F& f, const A a, Int i, const Lazy<T>& x) {
  return Platform::forcedAs<A>(
      Data::Vector::Generic::detail::scanCall<Right, Indexed>(f, a, i, Data::Vector::Mutable::detail::element(x)));
}

// The scans one element longer than v whose every accumulator is evaluated
// before it is stored: z (evaluated) at the end they start from, then f's
// accumulators, f called in fill order. One allocation of n + 1 slots (the
// size-overflow error, before it, when n + 1 wraps); the values are stored
// in their handles.
template <bool Right, bool Indexed, class F, class A, class T>
Vector<A> strictFullScan(const F& f, A acc, const Vector<T>& v) {
  const Int n = v.length;
  const Int m = Data::Vector::Generic::detail::addLengths(n, 1);
  const MVector<A> out = Data::Vector::Mutable::unsafeNew<A>(m);
  Lazy<A>* s = out._array.data();
  const Lazy<T>* x = v.array.data() + v.offset;
  // f's arguments in its order are values: the element is handed over from
  // its slot when it is evaluated.
  constexpr bool byValue = Right ? (Indexed ? std::is_invocable_v<const F&, const Int&, const T&, const A&>
                                            : std::is_invocable_v<const F&, const T&, const A&>)
                                 : (Indexed ? std::is_invocable_v<const F&, const Int&, const A&, const T&>
                                            : std::is_invocable_v<const F&, const A&, const T&>);
  const auto step = [&f, x](Int i, const A a) -> A {
    if constexpr (byValue) {
      if (x[i].hasValue()) [[likely]]
        return Platform::forcedAs<A>(Data::Vector::Generic::detail::scanCall<Right, Indexed>(f, a, i, x[i].get()));
    }
    return scanStepOnHandle<Right, Indexed>(f, a, i, x[i]);
  };
  if constexpr (Right) {
    s[n] = Lazy<A>::value(acc);
    for (Int i = n; i-- > 0;) {
      acc = step(i, acc);
      s[i] = Lazy<A>::value(acc);
    }
  } else {
    s[0] = Lazy<A>::value(acc);
    for (Int i = 0; i < n; ++i) {
      acc = step(i, acc);
      s[i + 1] = Lazy<A>::value(acc);
    }
  }
  return unsafeFreeze(out);
}
}  // namespace detail

// z, f z v[0], ...: n + 1 accumulators, z and each one evaluated before it
// is stored (f runs left to right during the call).
template <class F, class Z, class T>
Vector<Platform::ValueOf<Z>> scanlPrime(F f, Z z, const Vector<T>& v) {
  return detail::strictFullScan<false, false>(f, Platform::forcedAs<Platform::ValueOf<Z>>(std::move(z)), v);
}

// As scanlPrime with f also given the element's position.
template <class F, class Z, class T>
Vector<Platform::ValueOf<Z>> iscanlPrime(F f, Z z, const Vector<T>& v) {
  return detail::strictFullScan<false, true>(f, Platform::forcedAs<Platform::ValueOf<Z>>(std::move(z)), v);
}

// ..., f v[n-1] z, z: n + 1 accumulators from the right, each evaluated
// before it is stored (f runs right to left during the call).
template <class F, class Z, class T>
Vector<Platform::ValueOf<Z>> scanrPrime(F f, Z z, const Vector<T>& v) {
  return detail::strictFullScan<true, false>(f, Platform::forcedAs<Platform::ValueOf<Z>>(std::move(z)), v);
}

// As scanrPrime with f also given the element's position.
template <class F, class Z, class T>
Vector<Platform::ValueOf<Z>> iscanrPrime(F f, Z z, const Vector<T>& v) {
  return detail::strictFullScan<true, true>(f, Platform::forcedAs<Platform::ValueOf<Z>>(std::move(z)), v);
}

// The elements x of v with p x, in order, stored as they are (evaluated only
// as far as p evaluates them). One allocation of v's length, the result its
// filled prefix.
template <class P, class T>
Vector<T> filter(P p, const Vector<T>& v) {
  constexpr bool byValue = detail::takesValues<P, T>;
  const MVector<T> out = Data::Vector::Mutable::unsafeNew<T>(v.length);
  Lazy<T>* o = out._array.data();
  const Lazy<T>* x = v.array.data() + v.offset;
  Int k = 0;
  for (Int i = 0; i < v.length; ++i)
    if (static_cast<bool>(detail::callOnSlot<byValue>(p, x[i]))) o[k++] = Data::Vector::Mutable::detail::element(x[i]);
  return Vector<T>{0, k, unsafeFreezeArray(out._array)};
}

namespace detail {
// The element that cmp best x selects, scanning from element 0 (evaluated)
// and evaluating every new best; cmp gets the best as a value.
template <class Better, class Cmp, class T>
T selectBy(const Cmp& cmp, const Vector<T>& v) {
  const Int n = Data::Vector::Generic::detail::nonEmptyLength(v);
  constexpr bool byValue = takesValues<Cmp, T, T>;
  const Lazy<T>* x = v.array.data() + v.offset;
  T best = Data::Vector::Mutable::detail::element(x[0]).get();
  for (Int i = 1; i < n; ++i)
    if (Better{}(Platform::toOrdering(callOnSlot<byValue>(cmp, x[i], best))))
      best = Data::Vector::Mutable::detail::element(x[i]).get();
  return best;
}
struct IsLT {
  bool operator()(Platform::Ordering o) const noexcept { return o == Platform::Ordering::LT; }
};
struct IsGT {
  bool operator()(Platform::Ordering o) const noexcept { return o == Platform::Ordering::GT; }
};
}  // namespace detail

// The first greatest element under cmp (cmp best x, the best so far first;
// a later element wins only when the best compares LT with it). The element
// type's empty-array failure on an empty v.
template <class Cmp, class T>
T maximumBy(Cmp cmp, const Vector<T>& v) {
  return detail::selectBy<detail::IsLT>(cmp, v);
}

// The first least element under cmp (a later element wins only when the best
// compares GT with it).
template <class Cmp, class T>
T minimumBy(Cmp cmp, const Vector<T>& v) {
  return detail::selectBy<detail::IsGT>(cmp, v);
}

// The values that v's optional elements hold, in order. Every element is
// evaluated (to see whether it holds a value); the values are stored as they
// are. One allocation of v's length, the result its filled prefix.
template <class T>
Vector<T> catMaybes(const Vector<std::optional<T>>& v) {
  return Data::Vector::Generic::mapMaybe([](const std::optional<T>& x) { return x; }, v);
}

}  // namespace Data::Vector

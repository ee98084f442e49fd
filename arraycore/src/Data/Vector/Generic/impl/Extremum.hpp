#pragma once
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Platform/Ord.hpp>


namespace Data::Vector::Generic {

// ===========================================================================
// Extremum folds. They need an element: on an empty array they raise the
// empty-array fold error in its foldl1M' form before anything is read. The
// ordering O defaults to Platform::Ord of the element's value type.
//
// The selecting forms compare the current best (first argument) with the
// next element and replace it only on LT (maximum forms) or GT (minimum
// forms), so of several equal extremes the first wins. maximum and minimum
// fold the ordering's own max and min, which decide between equal elements.

namespace detail {
template <class O, class T>
struct OrdFor {
  using type = std::conditional_t<std::is_void_v<O>, Platform::Ord<T>, O>;
  static_assert(!std::is_void_v<O> || Platform::OrdOf<T>,
                "no ordering for this element type: specialise Platform::Ord<T> or pass one");
};
template <class O, class T>
using OrdOfT = typename OrdFor<O, T>::type;

template <class V>
Int nonEmptyLength(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  // A unit array of negative length has no element either.
  if (n <= 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldl1MPrime);
  return n;
}

// acc = x0, then acc = pick(acc, x) for each later x, every accumulator
// evaluated before the next element is read.
template <class A, class V, class Pick>
A foldPick(const V& v, Pick pick) {
  nonEmptyLength(v);
  return foldValues<A>(v, 1, valueAt<A>(v, 0), pick);
}

// The position of the selected element: `better(ordering)` says whether the
// ordering of (best, x) makes x the new best. cmp is called as cmp best x,
// the elements as read.
template <class V, class Cmp, class Better>
Int selectIndex(const V& v, const Cmp& cmp, Better better) {
  const Int n = nonEmptyLength(v);
  ElemOf<V> best = read(v, 0);
  Int at = 0;
  for (Int i = 1; i < n; ++i) {
    ElemOf<V> x = read(v, i);
    if (better(Platform::toOrdering(Platform::call(cmp, best, x)))) {
      best = std::move(x);
      at = i;
    }
  }
  return at;
}

inline constexpr auto isLT = [](Platform::Ordering o) { return o == Platform::Ordering::LT; };
inline constexpr auto isGT = [](Platform::Ordering o) { return o == Platform::Ordering::GT; };

// The selected element itself, x0 and every chosen best evaluated.
template <class V, class Cmp, class Better>
ValueOf<ElemOf<V>> selectBy(const V& v, const Cmp& cmp, Better better) {
  using A = ValueOf<ElemOf<V>>;
  const Int n = nonEmptyLength(v);
  A best = Platform::forcedAs<A>(read(v, 0));
  for (Int i = 1; i < n; ++i) {
    ElemOf<V> x = read(v, i);
    if (better(Platform::toOrdering(Platform::call(cmp, best, x)))) best = Platform::forcedAs<A>(std::move(x));
  }
  return best;
}

// The element whose key is selected, as read; the best keeps its key, and a
// one-element array computes none.
template <class O, class V, class F, class Better>
ElemOf<V> selectOn(const V& v, const F& f, Better better) {
  using K = ValueOf<Platform::CallResult<const F&, const ElemOf<V>&>>;
  using Ord = OrdOfT<O, K>;
  const Int n = nonEmptyLength(v);
  ElemOf<V> best = read(v, 0);
  if (n == 1) return best;
  K bestKey = Platform::forcedAs<K>(Platform::call(f, best));
  for (Int i = 1; i < n; ++i) {
    ElemOf<V> x = read(v, i);
    K key = Platform::forcedAs<K>(Platform::call(f, x));
    if (better(Ord::compare(bestKey, key))) {
      best = std::move(x);
      bestKey = std::move(key);
    }
  }
  return best;
}

// The plain path of maximum, minimum, maxIndex and minIndex: machine numbers
// stored as themselves, under the standard ordering. Independent lanes keep
// the running extreme of their share of the elements, in 16-byte vectors
// (GCC's and Clang's vector extension, so the loop is vector code whatever
// the compiler makes of a scalar one); the lanes then meet, and the tie rules
// pick among equal values. Only ±0 are equal without being the same value,
// so the tie rules need a second look only when the extreme is 0. A NaN
// changes the folds' course (and the lanes cannot see where it lies): an
// array holding one, or an infinity (the check sums x - x, which is 0 only
// for finite x), is folded element by element instead.
// A family whose slots are deferred handles (basicUnsafeSlots) takes the
// same path: its evaluated elements are read in place, and one that is not
// is evaluated where the fold would, in order.
template <class O, class V>
inline constexpr bool plainExtrema = [] {
  using A = ValueOf<ElemOf<V>>;
  constexpr bool inPlace =
      std::is_same_v<ElemOf<V>, A> || requires(const V& v) { VectorImpl<V>::basicUnsafeSlots(v)->evaluated(); };
  return inPlace && std::is_arithmetic_v<A> && !std::is_same_v<A, bool> && sizeof(A) <= 8 &&
         (std::is_void_v<O> || std::is_same_v<O, Platform::Ord<A>>);
}();

// The value of element i of v on the plain path.
template <class V>
auto plainAt(const V& v) {
  using A = ValueOf<ElemOf<V>>;
  if constexpr (std::is_same_v<ElemOf<V>, A>)
    return [&v](Int i) -> A { return read(v, i); };
  else
    return [&v, s = VectorImpl<V>::basicUnsafeSlots(v)](Int i) -> A {
      if (const A* x = s[i].evaluated()) [[likely]]
        return *x;
      return forcedValueAt<A>(v, i);
    };
}

template <class A>
struct Lanes {
  typedef A type __attribute__((vector_size(16)));
  static constexpr Int width = 16 / static_cast<Int>(sizeof(A));
  static constexpr Int vectors = 4;  // independent chains in flight
  static constexpr Int block = width * vectors;
};

// For a family whose slots are handles, the window's first slot (the lanes
// read evaluated ones in place); nothing for the others.
template <class V>
auto plainSlots(const V& v) {
  if constexpr (std::is_same_v<ElemOf<V>, ValueOf<ElemOf<V>>>)
    return nullptr;
  else
    return VectorImpl<V>::basicUnsafeSlots(v);
}

// One step of the running extreme (of a lane, or of a single value) and,
// when floating, of the sum of x - x.
template <bool Greatest, class W>
void laneStep(W& best, W& spread, W x, bool floating) {
  if constexpr (Greatest)
    best = x > best ? x : best;
  else
    best = x < best ? x : best;
  if (floating) spread += x - x;
}

// The lanes over the handles from slot i on, block by block while every
// handle of a block is evaluated: a loop without calls, so the lanes stay in
// registers. The position of the first block it did not take.
template <bool Greatest, class A, class S>
[[gnu::noinline]] Int lanesOverSlots(typename Lanes<A>::type (&best)[Lanes<A>::vectors],
                                     typename Lanes<A>::type (&spread)[Lanes<A>::vectors], const S* s, Int i,
                                     Int n) {
  using W = typename Lanes<A>::type;
  constexpr Int K = Lanes<A>::width;
  constexpr Int U = Lanes<A>::vectors;
  W b[Lanes<A>::vectors], sp[Lanes<A>::vectors];
  for (Int u = 0; u < U; ++u) {
    b[u] = best[u];
    sp[u] = spread[u];
  }
  for (; i + U * K <= n; i += U * K) {
    const A* p[Lanes<A>::block];
    bool all = true;
    for (Int j = 0; j < U * K; ++j) {
      p[j] = s[i + j].evaluated();
      all = all & (p[j] != nullptr);
    }
    if (!all) [[unlikely]]
      break;
    for (Int u = 0; u < U; ++u) {
      W x;
      for (Int k = 0; k < K; ++k) x[k] = *p[u * K + k];
      laneStep<Greatest>(b[u], sp[u], x, std::is_floating_point_v<A>);
    }
  }
  for (Int u = 0; u < U; ++u) {
    best[u] = b[u];
    spread[u] = sp[u];
  }
  return i;
}

// The greatest (Greatest) or least of the n >= Lanes<A>::block values at(i),
// or nothing when one is a NaN or an infinity. With slots, runs of evaluated
// handles are read in place; a block holding one that is not is read through
// at, which evaluates its elements in order.
template <bool Greatest, class A, class At, class Slots = std::nullptr_t>
std::optional<A> lanesExtreme(Int n, const At& at, Slots slots = nullptr) {
  using W = typename Lanes<A>::type;
  constexpr Int K = Lanes<A>::width;
  constexpr Int U = Lanes<A>::vectors;
  constexpr bool floating = std::is_floating_point_v<A>;
  const A x0 = at(0);
  W acc[Lanes<A>::vectors];
  W spread[Lanes<A>::vectors];  // the sums of x - x
  for (Int u = 0; u < U; ++u) {
    acc[u] = W{} + x0;
    spread[u] = W{};
  }
  const auto throughAt = [&](Int i) {
    for (Int u = 0; u < U; ++u) {
      W x;
      if constexpr (std::is_pointer_v<Slots>) {
        // at may evaluate an element: one lane at a time, in order.
        for (Int k = 0; k < K; ++k) x[k] = at(i + u * K + k);
      } else {
        // Plain reads, as one list: written lane by lane, GCC built the last
        // of the four int32_t vectors from scalar loads and shuffles.
        x = [&]<std::size_t... k>(std::index_sequence<k...>) {
          return W{at(i + u * K + static_cast<Int>(k))...};
        }(std::make_index_sequence<static_cast<std::size_t>(K)>{});
      }
      laneStep<Greatest>(acc[u], spread[u], x, floating);
    }
  };
  Int i = 0;
  if constexpr (std::is_pointer_v<Slots>) {
    while ((i = lanesOverSlots<Greatest, A>(acc, spread, slots, i, n)) + U * K <= n) {
      throughAt(i);
      i += U * K;
    }
  } else {
    for (; i + U * K <= n; i += U * K) throughAt(i);
  }
  A best = x0;
  A check = A(0);
  for (; i < n; ++i) laneStep<Greatest>(best, check, at(i), floating);
  for (Int u = 0; u < U; ++u)
    for (Int k = 0; k < K; ++k) {
      A unused = A(0);
      laneStep<Greatest>(best, unused, A(acc[u][k]), false);
      if constexpr (floating) check += spread[u][k];
    }
  if constexpr (floating)
    if (check != A(0)) return std::nullopt;
  return best;
}

// The first (Forward) or the last position whose value at(i) equals m; one
// exists.
template <bool Forward, class A, class At>
Int positionOf(Int n, const At& at, const A& m) {
  if constexpr (Forward) {
    Int i = 0;
    while (!(at(i) == m)) ++i;
    return i;
  } else {
    Int i = n - 1;
    while (!(at(i) == m)) --i;
    return i;
  }
}

// Ord's compare over the element values.
template <class Ord>
struct CompareBy {
  template <class A>
  Platform::Ordering operator()(const A& x, const A& y) const {
    return Ord::compare(x, y);
  }
};
}  // namespace detail

// The ordering's max folded from the left: max acc x, the accumulator first.
template <class O = void, Vector V>
detail::ValueOf<ElemOf<V>> maximum(const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  using Ord = detail::OrdOfT<O, A>;
  if constexpr (detail::plainExtrema<O, V>) {
    // Of equal values the last is kept: it decides between -0 and +0.
    if (const Int n = detail::nonEmptyLength(v); n >= detail::Lanes<A>::block) {
      const auto at = detail::plainAt(v);
      if (const auto m = detail::lanesExtreme<true, A>(n, at, detail::plainSlots(v))) {
        if (std::is_integral_v<A> || *m != A(0)) return *m;
        return at(detail::positionOf<false>(n, at, *m));
      }
    }
  }
  return detail::foldPick<A>(v, [](const A& acc, const A& x) { return Ord::max(acc, x); });
}

// The ordering's min folded from the left: min acc x, the accumulator first.
template <class O = void, Vector V>
detail::ValueOf<ElemOf<V>> minimum(const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  using Ord = detail::OrdOfT<O, A>;
  if constexpr (detail::plainExtrema<O, V>) {
    // Of equal values the first is kept.
    if (const Int n = detail::nonEmptyLength(v); n >= detail::Lanes<A>::block) {
      const auto at = detail::plainAt(v);
      if (const auto m = detail::lanesExtreme<false, A>(n, at, detail::plainSlots(v))) {
        if (std::is_integral_v<A> || *m != A(0)) return *m;
        return at(detail::positionOf<true>(n, at, *m));
      }
    }
  }
  return detail::foldPick<A>(v, [](const A& acc, const A& x) { return Ord::min(acc, x); });
}

// The first greatest element under cmp (called as cmp best x), evaluated.
template <class Cmp, Vector V>
detail::ValueOf<ElemOf<V>> maximumBy(Cmp cmp, const V& v) {
  return detail::selectBy(v, cmp, detail::isLT);
}

// The first least element under cmp (called as cmp best x), evaluated.
template <class Cmp, Vector V>
detail::ValueOf<ElemOf<V>> minimumBy(Cmp cmp, const V& v) {
  return detail::selectBy(v, cmp, detail::isGT);
}

// The first element whose key f x is greatest under O (the key type's
// ordering by default); f runs once per element, not for a lone element.
// The element is given as stored, not evaluated.
template <class O = void, class F, Vector V>
ElemOf<V> maximumOn(F f, const V& v) {
  return detail::selectOn<O>(v, f, detail::isLT);
}

// The first element whose key is least; as maximumOn.
template <class O = void, class F, Vector V>
ElemOf<V> minimumOn(F f, const V& v) {
  return detail::selectOn<O>(v, f, detail::isGT);
}

// The position of the first greatest element under O's compare.
template <class O = void, Vector V>
Int maxIndex(const V& v) {
  using Ord = detail::OrdOfT<O, detail::ValueOf<ElemOf<V>>>;
  if constexpr (detail::plainExtrema<O, V>) {
    using A = detail::ValueOf<ElemOf<V>>;
    if (const Int n = detail::nonEmptyLength(v); n >= detail::Lanes<A>::block) {
      const auto at = detail::plainAt(v);
      if (const auto m = detail::lanesExtreme<true, A>(n, at, detail::plainSlots(v))) return detail::positionOf<true>(n, at, *m);
    }
  }
  return detail::selectIndex(v, detail::CompareBy<Ord>{}, detail::isLT);
}

// The position of the first least element under O's compare.
template <class O = void, Vector V>
Int minIndex(const V& v) {
  using Ord = detail::OrdOfT<O, detail::ValueOf<ElemOf<V>>>;
  if constexpr (detail::plainExtrema<O, V>) {
    using A = detail::ValueOf<ElemOf<V>>;
    if (const Int n = detail::nonEmptyLength(v); n >= detail::Lanes<A>::block) {
      const auto at = detail::plainAt(v);
      if (const auto m = detail::lanesExtreme<false, A>(n, at, detail::plainSlots(v))) return detail::positionOf<true>(n, at, *m);
    }
  }
  return detail::selectIndex(v, detail::CompareBy<Ord>{}, detail::isGT);
}

// The position of the first greatest element under cmp (called as cmp best x).
template <class Cmp, Vector V>
Int maxIndexBy(Cmp cmp, const V& v) {
  return detail::selectIndex(v, cmp, detail::isLT);
}

// The position of the first least element under cmp.
template <class Cmp, Vector V>
Int minIndexBy(Cmp cmp, const V& v) {
  return detail::selectIndex(v, cmp, detail::isGT);
}

}  // namespace Data::Vector::Generic

#pragma once
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/impl/Build.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Construction with actions. The actions run in order in the caller's context
// C (each continuation runs at once, so this is a plain loop) and stop at the
// context's failure; their results are stored as they come, not evaluated.
// An action is a call: f i, f x, f s, or act() for replicateM. The array is
// built at the call (the contexts here never resume), known-size or growing
// as its plain counterpart. Gives C::M<V>.

namespace detail {
// The value an action of C gives.
template <class C, class MA>
using ActionValue = typename C::template Value<std::remove_cvref_t<MA>>;
}  // namespace detail

namespace detail {
// The known-size build with actions: for i = 0 .. max(n, 0) - 1, runs act(i)
// and stores take(its value); stops at the context's failure.
template <class V, class C, class Act, class Take>
auto gatherKnown(Int n, Act&& act, Take&& take) -> typename C::template M<V> {
  using R = typename C::template M<V>;
  using Run = Platform::RunOf<C>;
  const Int m = clampCount(n);
  MutableOf<V> mv = alloc<V>(m);
  for (Int i = 0; i < m; ++i) {
    auto r = act(i);
    if (!Run::ok(r)) return Run::template failAs<R>(std::move(r));
    put<V>(mv, i, take(Run::value(std::move(r))));
  }
  return R(C::pure(finish<V>(mv, m)));
}
struct AsIs {
  template <class X>
  X&& operator()(X&& x) const noexcept {
    return std::forward<X>(x);
  }
};
}  // namespace detail

// The results of f 0, f 1, ..., f (n-1). One allocation of max(n, 0).
template <Vector V, class C, class F>
auto generateM(Int n, F f) -> typename C::template M<V> {
  return detail::gatherKnown<V, C>(n, [&f](Int i) { return Platform::call(f, i); }, detail::AsIs{});
}

// x, then the results of f x, f (that), ...: max(n, 0) elements, n - 1 actions
// when n >= 1 (none for n = 1). One allocation.
template <Vector V, class C, class F, class X>
auto iterateNM(Int n, F f, X&& x) -> typename C::template M<V> {
  using R = typename C::template M<V>;
  using Run = Platform::RunOf<C>;
  using E = ElemOf<V>;
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  if (m > 0) {
    E prev = toSlot<E>(std::forward<X>(x));
    detail::put<V>(mv, 0, prev);
    for (Int j = 1; j < m; ++j) {
      auto r = Platform::call(f, std::as_const(prev));
      if (!Run::ok(r)) return Run::template failAs<R>(std::move(r));
      prev = toSlot<E>(Run::value(std::move(r)));
      detail::put<V>(mv, j, prev);
    }
  }
  return R(C::pure(detail::finish<V>(mv, m)));
}

// The results of max(n, 0) runs of act(). One allocation.
template <Vector V, class C, class Act>
auto replicateM(Int n, Act act) -> typename C::template M<V> {
  return detail::gatherKnown<V, C>(n, [&act](Int) { return std::invoke(act); }, detail::AsIs{});
}

// The elements of the pairs (element, next state) that exactly max(n, 0)
// actions f s, f s1, ... give. One allocation.
template <Vector V, class C, class F, class S>
auto unfoldrExactNM(Int n, F f, S s) -> typename C::template M<V> {
  return detail::gatherKnown<V, C>(
      n, [&f, &s](Int) { return Platform::call(f, std::as_const(s)); },
      [&s](auto&& pair) {
        auto&& [x, next] = std::forward<decltype(pair)>(pair);
        s = std::move(next);
        return std::move(x);
      });
}

namespace detail {
// The growing unfold with actions: at most `bound` actions (none when the
// bound is not positive), stopping at the first that gives no pair.
template <class V, class C, bool Bounded, class F, class S>
auto unfoldrWithM(Int bound, F& f, S s) -> typename C::template M<V> {
  using R = typename C::template M<V>;
  using Run = Platform::RunOf<C>;
  MutableOf<V> mv = alloc<V>(0);
  Int j = 0;
  for (;;) {
    if constexpr (Bounded)
      if (j >= bound) break;
    auto r = Platform::call(f, std::as_const(s));
    if (!Run::ok(r)) return Run::template failAs<R>(std::move(r));
    auto&& o = Run::value(std::move(r));
    if (!o) break;
    auto&& [x, next] = *std::move(o);
    growTo<V>(mv, addLengths(j, 1));
    put<V>(mv, j, std::move(x));
    ++j;
    s = std::move(next);
  }
  return R(C::pure(finish<V>(mv, j)));
}
}  // namespace detail

// The elements of the optional pairs that the actions f s, f s1, ... give,
// until one gives none or max(n, 0) have run. Growing build.
template <Vector V, class C, class F, class S>
auto unfoldrNM(Int n, F f, S s) -> typename C::template M<V> {
  return detail::unfoldrWithM<V, C, true>(n, f, std::move(s));
}

// As unfoldrNM without a bound. Growing build.
template <Vector V, class C, class F, class S>
auto unfoldrM(F f, S s) -> typename C::template M<V> {
  return detail::unfoldrWithM<V, C, false>(0, f, std::move(s));
}

}  // namespace Data::Vector::Generic

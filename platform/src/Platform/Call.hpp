#pragma once
// The call adapter: how a user function receives the elements it is given.
//
// Each argument is a plain value or a Lazy. Each parameter position is probed
// as `const A&` first and as `const Lazy<A>&` second, the first position
// decided first; the first invocable combination wins and the others are never
// instantiated. So [](int) and [](const auto&) receive values, [](Lazy<int>)
// receives the deferred argument, and a right fold with (A, Lazy<B>) can stop
// early. Arguments passed as values are forced left to right before the call.
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Platform/Lazy.hpp>

namespace Platform {

namespace detail {

template <class X>
struct ArgValue {
  using type = std::remove_cvref_t<X>;
};
template <class T>
struct ArgValue<Lazy<T>> {
  using type = T;
};
template <class X>
using ArgValueT = typename ArgValue<std::remove_cvref_t<X>>::type;

// The parameter type probed at position I under a choice mask (bit set: lazy).
template <std::size_t N, std::size_t I, std::size_t Mask, class X>
using Probe = std::conditional_t<((Mask >> (N - 1 - I)) & 1u) != 0, const Lazy<ArgValueT<X>>&, const ArgValueT<X>&>;

template <class F, std::size_t Mask, class Seq, class... X>
struct InvocableWith;
template <class F, std::size_t Mask, std::size_t... I, class... X>
struct InvocableWith<F, Mask, std::index_sequence<I...>, X...>
    : std::bool_constant<std::is_invocable_v<F&, Probe<sizeof...(X), I, Mask, X>...>> {};

// The first mask, counting up, with which F is invocable; masks ordered so that
// the first position is the most significant choice.
template <class F, std::size_t Mask, class... X>
constexpr std::size_t firstMask() {
  constexpr std::size_t limit = std::size_t{1} << sizeof...(X);
  if constexpr (Mask >= limit) {
    return limit;
  } else if constexpr (InvocableWith<F, Mask, std::index_sequence_for<X...>, X...>::value) {
    return Mask;
  } else {
    return firstMask<F, Mask + 1, X...>();
  }
}

template <bool AsLazy, class X>
decltype(auto) pass(X&& x) {
  if constexpr (AsLazy) {
    if constexpr (Platform::IsLazy<X>)
      return static_cast<const std::remove_cvref_t<X>&>(x);
    else
      return Lazy<std::remove_cvref_t<X>>::value(std::forward<X>(x));
  } else {
    if constexpr (Platform::IsLazy<X>)
      return x.get();
    else
      return static_cast<const std::remove_cvref_t<X>&>(x);
  }
}

template <bool AsLazy, class X>
void forceIfValue(const X& x) {
  if constexpr (!AsLazy && Platform::IsLazy<X>) x.force();
}

template <std::size_t Mask, class F, std::size_t... I, class... X>
decltype(auto) callWith(F& f, std::index_sequence<I...>, X&&... x) {
  constexpr std::size_t N = sizeof...(X);
  // Sequenced left to right, so the first failing argument is the one raised.
  (forceIfValue<(((Mask >> (N - 1 - I)) & 1u) != 0)>(x), ...);
  using R = decltype(std::invoke(f, pass<(((Mask >> (N - 1 - I)) & 1u) != 0)>(std::forward<X>(x))...));
  // An argument made here (a small value forced out of its handle, a handle
  // made for a value) dies with this call: a result that may refer to it is
  // copied out first.
  constexpr bool made = (!std::is_reference_v<decltype(pass<(((Mask >> (N - 1 - I)) & 1u) != 0)>(std::forward<X>(x)))> || ...);
  if constexpr (std::is_reference_v<R> && made)
    return std::remove_cvref_t<R>(std::invoke(f, pass<(((Mask >> (N - 1 - I)) & 1u) != 0)>(std::forward<X>(x))...));
  else
    return std::invoke(f, pass<(((Mask >> (N - 1 - I)) & 1u) != 0)>(std::forward<X>(x))...);
}

}  // namespace detail

// The value a plain or deferred argument stands for: T for T and Lazy<T>.
template <class X>
using ValueOf = detail::ArgValueT<X>;

// True when f can be called with these arguments under the probing rule.
template <class F, class... X>
inline constexpr bool callable = detail::firstMask<std::remove_reference_t<F>, 0, X...>() < (std::size_t{1} << sizeof...(X));

// Which positions call(f, x...) passes as Lazy handles: bit set for a handle,
// the first argument in the most significant of sizeof...(X) bits. For code
// that must know the choice ahead of the call (a cell that declares the
// argument its call forces first).
template <class F, class... X>
  requires callable<F, X...>
inline constexpr std::size_t lazyPositions = detail::firstMask<std::remove_reference_t<F>, 0, X...>();

// Call f with the arguments under the probing rule.
template <class F, class... X>
decltype(auto) call(F&& f, X&&... x) {
  constexpr std::size_t mask = detail::firstMask<std::remove_reference_t<F>, 0, X...>();
  static_assert(mask < (std::size_t{1} << sizeof...(X)),
                "the function takes neither the element values nor Lazy handles of them");
  return detail::callWith<mask>(f, std::index_sequence_for<X...>{}, std::forward<X>(x)...);
}

// The type call(f, x...) gives.
template <class F, class... X>
using CallResult = decltype(call(std::declval<F&>(), std::declval<X>()...));

// The value a user function g gives for these arguments: CallResult of a
// const g, without reference or qualifiers.
template <class G, class... X>
using CallValue = std::remove_cvref_t<CallResult<const G&, X...>>;

// Whether call(f, x...) forces (passes as a value) the deferred argument at
// position K.
template <std::size_t K, class F, class... X>
constexpr bool forcesArg() {
  constexpr std::size_t n = sizeof...(X);
  constexpr bool deferred[] = {IsLazy<X>..., false};
  return deferred[K] && ((lazyPositions<F, X...> >> (n - 1 - K)) & 1u) == 0;
}

// A result as a plain U: a deferred result is forced.
template <class U, class R>
U forcedAs(R&& r) {
  if constexpr (IsLazy<R>)
    return static_cast<U>(r.get());
  else
    return static_cast<U>(std::forward<R>(r));
}

// A result as a deferred U, not forced: a deferred result of another type is
// converted when it is first used.
template <class U, class R>
Lazy<U> lazyAs(R&& r) {
  if constexpr (std::is_same_v<std::remove_cvref_t<R>, Lazy<U>>)
    return std::forward<R>(r);
  else if constexpr (IsLazy<R>)
    return Lazy<U>::deferAfter(r, [r]() -> U { return static_cast<U>(r.get()); });
  else
    return Lazy<U>::value(static_cast<U>(std::forward<R>(r)));
}

namespace detail {

// Whether call(g, x...) forces every deferred argument and each of those
// holds a small value (one that fits a handle): then an application whose
// deferred arguments are all evaluated can hold their values instead, and
// neither counts nor keeps their cells.
template <class G, class... X>
constexpr bool valuesSuffice() {
  if constexpr (!(IsLazy<X> || ...)) {
    return false;
  } else {
    constexpr std::size_t n = sizeof...(X);
    constexpr std::size_t mask = lazyPositions<G, X...>;
    constexpr bool deferred[] = {IsLazy<X>...};
    constexpr bool small[] = {storedInline<ValueOf<X>>...};
    for (std::size_t k = 0; k < n; ++k)
      if (deferred[k] && (((mask >> (n - 1 - k)) & 1u) != 0 || !small[k])) return false;
    return true;
  }
}
// Evaluated, in the handle or in a cell: the value can be taken without
// forcing anything.
template <class X>
bool evaluatedArg(const X& x) noexcept {
  if constexpr (IsLazy<X>)
    return x.hasValue();
  else
    return true;
}
template <class X>
ValueOf<X> valueOfEvaluated(const X& x) {
  if constexpr (IsLazy<X>)
    return x.get();
  else
    return x;
}

// A deferred application of the shared g to the arguments it holds (values,
// or handles): an empty g takes no room, as a lambda's capture of it would
// (a word of padding per cell).
template <class U, class G, class... A>
struct ApplyTo {
  [[no_unique_address]] Shared<G> g;
  std::tuple<A...> args;
  U operator()() const {
    return std::apply([this](const A&... a) -> U { return forcedAs<U>(call(g.get(), a...)); }, args);
  }
};

// The cell of the application run whose predecessor is the first argument
// that the call forces and that is not evaluated yet: forcing the evaluated
// ones before it does nothing, so forcing it first keeps the call's order.
template <class U, class G, class Run, class... X, std::size_t... K>
Lazy<U> deferAfterPending(CellBatch* batch, Run&& run, std::index_sequence<K...>, const X&... x) {
  constexpr bool forced[] = {forcesArg<K, const G&, const X&...>()..., false};
  constexpr std::size_t count = (std::size_t{0} + ... + (forced[K] ? 1u : 0u));
  if constexpr (count == 0) {
    return Lazy<U>::deferIn(batch, std::forward<Run>(run));
  } else {
    // The forced arguments, in order, as the handles they are.
    return std::apply(
        [&](const auto&... a) { return Lazy<U>::deferAfterFirstIn(batch, std::forward<Run>(run), a...); },
        std::tuple_cat([&]() {
          if constexpr (forced[K])
            return std::tuple<const X&>(x);
          else
            return std::tuple<>();
        }()...));
  }
}

}  // namespace detail

// The deferred application call(g, x...) as a Lazy<U>, sharing the one copy
// of g. When the call forces a deferred argument that is not evaluated yet,
// the cell declares the first such as its predecessor, so chains of such
// cells (maps of maps, lazy scans, zips nested in either argument) force in
// constant stack.
// The same, the cell made in the batch's run (a bulk operation's cells).
template <class U, class G, class... X>
Lazy<U> deferCall(CellBatch* batch, const Shared<G>& g, const X&... x) {
  if constexpr (detail::valuesSuffice<const G&, const X&...>()) {
    if ((detail::evaluatedArg(x) && ...))
      return Lazy<U>::deferIn(batch, detail::ApplyTo<U, G, ValueOf<X>...>{g, {detail::valueOfEvaluated(x)...}});
  }
  return detail::deferAfterPending<U, G>(batch, detail::ApplyTo<U, G, X...>{g, {x...}}, std::index_sequence_for<X...>{}, x...);
}
template <class U, class G, class... X>
Lazy<U> deferCall(const Shared<G>& g, const X&... x) {
  return deferCall<U>(static_cast<CellBatch*>(nullptr), g, x...);
}

}  // namespace Platform

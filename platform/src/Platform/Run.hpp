#pragma once
// Running a context's actions in a loop. Every context here runs each
// continuation at most once, at once, so a consumer can be a plain loop: run
// an action, stop with the failure if it short-circuited, else go on with its
// value. RunOf<C> says how, per context.
#include <optional>
#include <type_traits>
#include <utility>

#include <Platform/Context.hpp>

namespace Platform {

template <class C>
struct RunOf;

// A context whose bind may run its continuation more than once (a list of
// alternatives), each time before it returns. A loop over its actions is
// written as nested binds, each continuation carrying what came before it;
// it has no RunOf.
template <class C>
concept Resuming = requires { requires C::resumes; };

// The accumulator of a loop over C's actions that passes each action's value
// on as the action gives it, from a start of type S, the steps giving R:
// deferred when either is (always in a context that may resume a
// continuation: it hands its values deferred), else the plain value.
template <class C, class S, class R>
using KeptAccumulator =
    std::conditional_t<IsLazy<S> || IsLazy<R> || Resuming<C>, Lazy<ValueOf<S>>, ValueOf<S>>;

// x as such an accumulator: kept unevaluated in a deferred one.
template <class Acc, class X>
Acc asAccumulator(X&& x) {
  if constexpr (IsLazy<Acc>)
    return lazyAs<typename Acc::value_type>(std::forward<X>(x));
  else
    return forcedAs<Acc>(std::forward<X>(x));
}

// Contexts whose actions always give their value.
template <>
struct RunOf<Id> {
  template <class MA>
  static constexpr bool ok(const MA&) noexcept {
    return true;
  }
  template <class MA>
  static decltype(auto) value(MA&& m) {
    return std::forward<MA>(m);
  }
  template <class R, class MA>
  static R failAs(MA&&) {
    __builtin_unreachable();
  }
};
template <>
struct RunOf<Direct> : RunOf<Id> {};

template <>
struct RunOf<Maybe> {
  template <class MA>
  static bool ok(const MA& m) noexcept {
    return m.has_value();
  }
  template <class MA>
  static decltype(auto) value(MA&& m) {
    return *std::forward<MA>(m);
  }
  template <class R, class MA>
  static R failAs(MA&&) {
    return R{};
  }
};

template <class E>
struct RunOf<EitherC<E>> {
  template <class MA>
  static bool ok(const MA& m) noexcept {
    return m.isRight();
  }
  template <class MA>
  static decltype(auto) value(MA&& m) {
    return std::forward<MA>(m).fromRight();
  }
  template <class R, class MA>
  static R failAs(MA&& m) {
    return R::left(m.fromLeft());
  }
};

}  // namespace Platform

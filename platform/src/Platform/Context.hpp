#pragma once
// Contexts: the policies in which a bundle's steps and a mutable array's
// actions run. Each has `M<A>` (an action giving A), `pure(a)` and
// `bind(m, k)`, and runs each continuation at most once, at once, so every
// operation in a context is a plain loop.
//
//   Id       pure code; an action is its value.
//   Direct   the state-threading contexts (single-owner and input/output):
//            plain C++ calls, no state token.
//   Maybe    short-circuits on an absent value (std::optional).
//   EitherC  short-circuits on a Left.
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <Platform/Call.hpp>
#include <Platform/Unit.hpp>

namespace Platform {

template <class E, class A>
class Either {
 public:
  static Either left(E e) { return Either(std::in_place_index<0>, std::move(e)); }
  static Either right(A a) { return Either(std::in_place_index<1>, std::move(a)); }

  bool isLeft() const noexcept { return v_.index() == 0; }
  bool isRight() const noexcept { return v_.index() == 1; }
  const E& fromLeft() const { return std::get<0>(v_); }
  const A& fromRight() const { return std::get<1>(v_); }
  A& fromRight() { return std::get<1>(v_); }

  friend bool operator==(const Either&, const Either&) = default;

 private:
  template <std::size_t I, class X>
  Either(std::in_place_index_t<I> i, X&& x) : v_(i, std::forward<X>(x)) {}
  std::variant<E, A> v_;
};

struct Id {
  template <class A>
  using M = A;
  template <class MA>
  using Value = MA;

  template <class A>
  static std::decay_t<A> pure(A&& a) {
    return std::forward<A>(a);
  }
  template <class MA, class K>
  static decltype(auto) bind(MA&& m, K&& k) {
    return std::forward<K>(k)(std::forward<MA>(m));
  }

  // Its functor, applicative and monad members. An action is its value, so
  // each is plain application; the user's function goes through the call
  // adapter, so it may take a deferred argument unevaluated. An operand that
  // a member drops is never looked at.
  template <class F, class A>
  static auto fmap(const F& f, A&& x) {
    return pure(Platform::call(f, std::forward<A>(x)));
  }
  template <class B, class A>
  static std::decay_t<B> replaceAll(B&& y, const A&) {
    return std::forward<B>(y);
  }
  template <class F, class A>
  static auto ap(const F& f, A&& x) {
    return fmap(f, std::forward<A>(x));
  }
  template <class F, class A, class B>
  static auto liftA2(const F& f, A&& a, B&& b) {
    return pure(Platform::call(f, std::forward<A>(a), std::forward<B>(b)));
  }
  template <class A, class B>
  static std::decay_t<B> apRight(const A&, B&& b) {
    return std::forward<B>(b);
  }
  template <class A, class B>
  static std::decay_t<A> apLeft(A&& a, const B&) {
    return std::forward<A>(a);
  }
  template <class A, class B>
  static std::decay_t<B> then(const A& a, B&& b) {
    return apRight(a, std::forward<B>(b));
  }
  template <class A>
  static std::decay_t<A> return_(A&& a) {
    return pure(std::forward<A>(a));
  }
};

// The state-threading contexts: mutable arrays are created, read and written
// by ordinary calls. That an array is not used after an unchecked freeze is
// the caller's obligation.
struct Direct {
  template <class A>
  using M = A;
  template <class MA>
  using Value = MA;

  template <class A>
  static std::decay_t<A> pure(A&& a) {
    return std::forward<A>(a);
  }
  template <class MA, class K>
  static decltype(auto) bind(MA&& m, K&& k) {
    return std::forward<K>(k)(std::forward<MA>(m));
  }
};

namespace detail {
template <class X>
struct IsOptional : std::false_type {};
template <class A>
struct IsOptional<std::optional<A>> : std::true_type {};
}  // namespace detail

struct Maybe {
  template <class A>
  using M = std::optional<A>;
  template <class MA>
  using Value = typename std::remove_cvref_t<MA>::value_type;

  template <class A>
  static std::optional<std::decay_t<A>> pure(A&& a) {
    return std::optional<std::decay_t<A>>(std::forward<A>(a));
  }
  template <class MA, class K>
  static auto bind(MA&& m, K&& k) {
    using R = std::invoke_result_t<K, decltype(*std::forward<MA>(m))>;
    static_assert(detail::IsOptional<R>::value, "a Maybe continuation gives a std::optional");
    if (!m) return R{};
    return std::forward<K>(k)(*std::forward<MA>(m));
  }
};

namespace detail {
template <class X>
struct IsEither : std::false_type {};
template <class E, class A>
struct IsEither<Either<E, A>> : std::true_type {};

template <class MA>
struct EitherRight;
template <class E, class A>
struct EitherRight<Either<E, A>> {
  using type = A;
};
}  // namespace detail

template <class E>
struct EitherC {
  template <class A>
  using M = Either<E, A>;
  template <class MA>
  using Value = typename detail::EitherRight<std::remove_cvref_t<MA>>::type;

  template <class A>
  static Either<E, std::decay_t<A>> pure(A&& a) {
    return Either<E, std::decay_t<A>>::right(std::forward<A>(a));
  }
  // The continuation gets the Right as m holds it: an lvalue of an lvalue
  // Either, moved out of an rvalue one.
  template <class MA, class K>
  static auto bind(MA&& m, K&& k) {
    using Arg = std::conditional_t<std::is_lvalue_reference_v<MA> || std::is_const_v<std::remove_reference_t<MA>>,
                                   decltype((m.fromRight())), Value<MA>&&>;
    using R = std::invoke_result_t<K, Arg>;
    static_assert(detail::IsEither<R>::value, "an EitherC continuation gives an Either");
    if (m.isLeft()) return R::left(m.fromLeft());
    return std::forward<K>(k)(static_cast<Arg>(m.fromRight()));
  }
};

// The context's map: bind, then wrap.
template <class C, class MA, class F>
auto fmapM(MA&& m, F&& f) {
  return C::bind(std::forward<MA>(m), [&](auto&& a) { return C::pure(f(std::forward<decltype(a)>(a))); });
}

// A context: pure and bind over M.
template <class C>
concept Context = requires { typename C::template M<int>; } && requires(int x) {
  { C::pure(x) } -> std::same_as<typename C::template M<int>>;
};

}  // namespace Platform

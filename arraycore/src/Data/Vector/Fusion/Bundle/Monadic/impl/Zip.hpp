#pragma once
// The lockstep zips of two to six bundles, and the two-way zip for effects.
//
// One machine serves every arity: each step of the zip steps exactly one
// input, in argument order, keeping the elements already given in the state;
// an input's Skip is a Skip of the zip and the same input is stepped again;
// the last input's Yield completes a position, runs the combining action and
// yields. The first input to answer Done ends the zip, and what the
// unfinished position had pulled is dropped.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Drive.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Map.hpp>
#include <Platform/Optional.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

// An element of the position under way, waiting for the later inputs'. It
// is set exactly while the state's `next` is past its input, so it needs no
// flag of its own: a trivially copyable element is held bare (zeroed until
// set), which keeps a state a few plain words that copy as such; any other
// is held in an optional.
template <class E, bool Bare = std::is_trivially_copyable_v<E> && std::is_default_constructible_v<E>>
struct Waiting {
  Platform::Optional<E> x;
  template <class X>
  void set(X&& y) {
    x.emplace(std::forward<X>(y));
  }
  const E& get() const noexcept { return *x; }
};
template <class E>
struct Waiting<E, true> {
  E x{};
  template <class X>
  void set(X&& y) {
    std::construct_at(&x, std::forward<X>(y));
  }
  const E& get() const noexcept { return x; }
};

template <class Firsts, class... St>
struct WaitingTuple;
template <std::size_t... I, class... St>
struct WaitingTuple<std::index_sequence<I...>, St...> {
  using type = std::tuple<Waiting<typename std::tuple_element_t<I, std::tuple<St...>>::Elem>...>;
};

template <class... St>
struct ZipState {
  using At = std::tuple<typename St::State...>;
  using Got = typename WaitingTuple<std::make_index_sequence<sizeof...(St) - 1>, St...>::type;
  At at;
  // The elements of the position under way, of every input but the last.
  Got got;
  std::uint8_t next = 0;  // the input stepped next

  ZipState(At a, Got g, std::uint8_t n) : at(std::move(a)), got(std::move(g)), next(n) {}
  // Copied part by part. A copy of the whole record goes in 16-byte blocks,
  // which the processor cannot forward from the narrower stores that built
  // the state, and which keep the state in memory: a pipeline's states are
  // copied a few times as it is built, and part by part they stay in
  // registers.
  ZipState(const ZipState& o) : at(each(o.at)), got(each(o.got)), next(o.next) {}
  ZipState(ZipState&& o) noexcept(std::is_nothrow_move_constructible_v<At> && std::is_nothrow_move_constructible_v<Got>)
      : at(each(std::move(o.at))), got(each(std::move(o.got))), next(o.next) {}
  ZipState& operator=(const ZipState& o) {
    at = each(o.at);
    got = each(o.got);
    next = o.next;
    return *this;
  }
  ZipState& operator=(ZipState&& o) noexcept(std::is_nothrow_move_assignable_v<At> &&
                                             std::is_nothrow_move_assignable_v<Got>) {
    at = each(std::move(o.at));
    got = each(std::move(o.got));
    next = o.next;
    return *this;
  }

 private:
  // A copy of the tuple t made from its elements one by one.
  template <class T>
  static std::remove_cvref_t<T> each(T&& t) {
    return std::apply([](auto&&... x) { return std::remove_cvref_t<T>(std::forward<decltype(x)>(x)...); },
                      std::forward<T>(t));
  }
};

// The step of the zip of the streams St... whose combining action, given one
// element of each, is comb(x...).
template <class C, class Comb, class... St>
struct ZipStep {
  static constexpr std::size_t N = sizeof...(St);
  using State = ZipState<St...>;
  using R = typename C::template Value<std::invoke_result_t<const Comb&, const typename St::Elem&...>>;
  using Out = Step<R, State>;
  using MOut = typename C::template M<Out>;

  std::tuple<St...> ins;
  Comb comb;

  MOut operator()(const State& st) const { return dispatch<0>(st); }

  // For steps that are plain calls: the same input steps as stepping the
  // zip from st to its next Yield (its element) or its Done (nothing), but
  // made on st in place. A position is gathered whole here, so its waiting
  // elements are plain locals rather than part of the state, and a driving
  // loop over Skip-free inputs is one straight loop with one bound check per
  // input.
  std::optional<R> nextPosition(State& st) const
    requires plainContext<C>
  {
    // A state stopped inside a position (never one a walk from the start
    // reaches here) is stepped the general way up to the position's end.
    if (st.next != 0) [[unlikely]]
      return finishPosition(st);
    return gather<0>(st);
  }

  // Positions, when every input knows its own: as many as the shortest
  // input has left, each read input by input in argument order. A state
  // inside a position has none.
  Int remaining(const State& st) const
    requires(Positional<St> && ...)
  {
    if (st.next != 0) return 0;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::min({std::get<I>(ins).stepFn.remaining(std::get<I>(st.at))...});
    }(std::make_index_sequence<N>());
  }
  R at(const State& st, Int k) const
    requires(Positional<St> && ...)
  {
    return readAt<0>(st, k);
  }
  State advance(const State& st, Int k) const
    requires(Positional<St> && ...)
  {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return State{{std::get<I>(ins).stepFn.advance(std::get<I>(st.at), k)...}, st.got, st.next};
    }(std::make_index_sequence<N>());
  }

 private:
  template <std::size_t K, class... X>
  R readAt(const State& st, Int k, const X&... got) const {
    auto x = std::get<K>(ins).stepFn.at(std::get<K>(st.at), k);
    if constexpr (K + 1 < N)
      return readAt<K + 1>(st, k, got..., x);
    else
      return R(Platform::RunOf<C>::value(comb(got..., x)));
  }

  // Steps input K in place up to its next element (handed to k, whose
  // answer is returned) or its Done (nothing).
  template <std::size_t K, class Then>
  std::optional<R> pull(State& st, Then&& k) const {
    using Run = Platform::RunOf<C>;
    for (;;) {
      auto m = std::get<K>(ins).step(std::get<K>(st.at));
      auto&& r = Run::value(m);
      if (r.isDone()) return std::nullopt;
      std::get<K>(st.at) = std::move(r).state();
      if (r.isYield()) return k(std::move(r).elem());
    }
  }

  template <std::size_t K, class... X>
  std::optional<R> gather(State& st, X&... got) const {
    if constexpr (K + 1 < N) {
      return pull<K>(st, [&](auto&& x) { return gather<K + 1>(st, got..., x); });
    } else {
      return pull<K>(st, [&](auto&& x) {
        return std::optional<R>(std::in_place, Platform::RunOf<C>::value(comb(got..., x)));
      });
    }
  }

  std::optional<R> finishPosition(State& st) const {
    for (;;) {
      auto r = Platform::RunOf<C>::value((*this)(st));
      if (r.isDone()) return std::nullopt;
      st = std::move(r).state();
      if (r.isYield()) return std::optional<R>(std::move(r).elem());
    }
  }

 private:
  template <std::size_t K>
  MOut dispatch(const State& st) const {
    if constexpr (K + 1 < N) {
      if (st.next != K) return dispatch<K + 1>(st);
    }
    return stepInput<K>(st);
  }

  template <std::size_t K>
  MOut stepInput(const State& st) const {
    return C::bind(std::get<K>(ins).step(std::get<K>(st.at)), [&](auto&& r) -> MOut {
      switch (r.tag()) {
        case StepTag::Yield:
          if constexpr (K + 1 < N) {
            State n = st;
            std::get<K>(n.at) = std::move(r).state();
            std::get<K>(n.got).set(std::move(r).elem());
            n.next = K + 1;
            return C::pure(Out::skip(std::move(n)));
          } else {
            return complete(st, std::move(r).elem(), std::move(r).state(), std::make_index_sequence<N - 1>());
          }
        case StepTag::Skip: {
          State n = st;
          std::get<K>(n.at) = std::move(r).state();
          return C::pure(Out::skip(std::move(n)));
        }
        default:
          return C::pure(Out::done());
      }
    });
  }

  template <class X, class S, std::size_t... I>
  MOut complete(const State& st, X&& last, S&& lastAt, std::index_sequence<I...>) const {
    return C::bind(comb(std::get<I>(st.got).get()..., last), [&](auto&& v) {
      State n{st.at, {}, 0};
      std::get<N - 1>(n.at) = std::forward<S>(lastAt);
      return C::pure(Out::yield(R(std::forward<decltype(v)>(v)), std::move(n)));
    });
  }
};

// The hint of a zip: the inputs' hints are read in the order Order..., all of
// them; all Exact gives Exact, all Unknown gives Unknown, any other mix Max.
// The count is the least of the Exact and Max counts, computed when it is
// first read, reading them in input order; one known hint passes its own
// count on.
template <std::size_t... Order, class... SF>
Size zipSize(const std::tuple<SF...>& hints) {
  constexpr std::size_t N = sizeof...(SF);
  std::array<Size, N> hs;
  ((hs[Order] = std::get<Order>(hints)()), ...);
  std::array<Platform::Lazy<Int>, N> counts;
  std::size_t known = 0;
  bool allExact = true;
  for (const Size& h : hs) {
    if (!h.isExact()) allExact = false;
    if (!h.isUnknown()) counts[known++] = h.bound();
  }
  if (known == 0) return SizeHint::Unknown();
  Platform::Lazy<Int> m = counts[0];
  if (known > 1)
    m = Platform::Lazy<Int>::defer([counts, known]() -> Int {
      Int least = counts[0].get();
      for (std::size_t i = 1; i < known; ++i) least = std::min(least, counts[i].get());
      return least;
    });
  return allExact ? SizeHint::Exact(std::move(m)) : SizeHint::Max(std::move(m));
}

template <std::size_t... Order>
struct ReadOrder {};

// The lockstep stream of the bundles' element streams, combined by comb.
// Takes over the element streams of the bundles that are temporaries.
template <class C, class Comb, ABundle... B>
auto zipStream(Comb comb, B&&... bs) {
  using St = ZipStep<C, Comb, typename std::remove_cvref_t<B>::ElemStream...>;
  using State = typename St::State;
  // The start first: the step then takes over the inputs. Built in place.
  State start{{bs.sElems.start...}, {}, 0};
  return Stream<C, State, St>{St{{memberOf<B>(bs.sElems)...}, std::move(comb)}, std::move(start)};
}

// The hint of the zip of the bundles, computed when read.
template <std::size_t... Order, ABundle... B>
auto zipHint(ReadOrder<Order...>, const B&... bs) {
  return [fns = std::make_tuple(bs.sizeFn...)] { return zipSize<Order...>(fns); };
}

template <class C, class Comb, class Order, ABundle... B>
auto zipBundles(Order order, Comb comb, const B&... bs) {
  using First = std::tuple_element_t<0, std::tuple<B...>>;
  return fromStream<typename First::Vec>(zipStream<C>(std::move(comb), bs...), zipHint(order, bs...));
}

// The combining actions of the three forms.
template <class C, class F>
struct CombineM {
  F f;
  template <class... X>
  auto operator()(const X&... x) const {
    return Platform::call(f, x...);
  }
};
template <class C, class F>
struct CombinePlain {
  Platform::Shared<F> f;
  template <class... X>
  auto operator()(const X&... x) const {
    return C::pure(applyElems(f, x...));
  }
};
template <class C>
struct CombineTuple {
  template <class X, class Y>
  auto operator()(const X& x, const Y& y) const {
    return C::pure(std::pair<X, Y>(x, y));
  }
  template <class... X>
    requires(sizeof...(X) != 2)
  auto operator()(const X&... x) const {
    return C::pure(std::tuple<X...>(x...));
  }
};

template <class B>
using ContextOf = typename B::Context;

// The order in which each arity reads its inputs' hints.
using Read2 = ReadOrder<0, 1>;
using Read3 = ReadOrder<1, 2, 0>;
using Read4 = ReadOrder<2, 3, 0, 1>;
using Read5 = ReadOrder<3, 4, 1, 2, 0>;
using Read6 = ReadOrder<4, 5, 3, 1, 2, 0>;

}  // namespace detail

// Two bundles in lockstep: the results of the actions f x y. The hint is the
// smaller of the two.
template <class F, ABundle A, ABundle B>
auto zipWithM(F f, const A& a, const B& b) {
  using C = detail::ContextOf<A>;
  return detail::zipBundles<C>(detail::Read2{}, detail::CombineM<C, F>{std::move(f)}, a, b);
}
// f x y: a deferred application when x or y is deferred, computed as the zip
// steps otherwise.
template <class F, ABundle A, ABundle B>
auto zipWith(F f, const A& a, const B& b) {
  using C = detail::ContextOf<A>;
  return detail::zipBundles<C>(detail::Read2{}, detail::CombinePlain<C, F>{Platform::Shared<F>(std::move(f))}, a, b);
}
// The pairs (x, y).
template <ABundle A, ABundle B>
auto zip(const A& a, const B& b) {
  using C = detail::ContextOf<A>;
  return detail::zipBundles<C>(detail::Read2{}, detail::CombineTuple<C>{}, a, b);
}

// Three bundles in lockstep.
template <class F, ABundle A, ABundle B, ABundle D>
auto zipWith3M(F f, const A& a, const B& b, const D& c) {
  using C = detail::ContextOf<A>;
  return detail::zipBundles<C>(detail::Read3{}, detail::CombineM<C, F>{std::move(f)}, a, b, c);
}
template <class F, ABundle A, ABundle B, ABundle D>
auto zipWith3(F f, const A& a, const B& b, const D& c) {
  using C = detail::ContextOf<A>;
  return detail::zipBundles<C>(detail::Read3{}, detail::CombinePlain<C, F>{Platform::Shared<F>(std::move(f))}, a, b, c);
}
template <ABundle A, ABundle B, ABundle D>
auto zip3(const A& a, const B& b, const D& c) {
  using C = detail::ContextOf<A>;
  return detail::zipBundles<C>(detail::Read3{}, detail::CombineTuple<C>{}, a, b, c);
}

// Four bundles in lockstep.
template <class F, ABundle... B>
  requires(sizeof...(B) == 4)
auto zipWith4M(F f, const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read4{}, detail::CombineM<C, F>{std::move(f)}, b...);
}
template <class F, ABundle... B>
  requires(sizeof...(B) == 4)
auto zipWith4(F f, const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read4{}, detail::CombinePlain<C, F>{Platform::Shared<F>(std::move(f))}, b...);
}
template <ABundle... B>
  requires(sizeof...(B) == 4)
auto zip4(const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read4{}, detail::CombineTuple<C>{}, b...);
}

// Five bundles in lockstep.
template <class F, ABundle... B>
  requires(sizeof...(B) == 5)
auto zipWith5M(F f, const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read5{}, detail::CombineM<C, F>{std::move(f)}, b...);
}
template <class F, ABundle... B>
  requires(sizeof...(B) == 5)
auto zipWith5(F f, const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read5{}, detail::CombinePlain<C, F>{Platform::Shared<F>(std::move(f))}, b...);
}
template <ABundle... B>
  requires(sizeof...(B) == 5)
auto zip5(const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read5{}, detail::CombineTuple<C>{}, b...);
}

// Six bundles in lockstep.
template <class F, ABundle... B>
  requires(sizeof...(B) == 6)
auto zipWith6M(F f, const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read6{}, detail::CombineM<C, F>{std::move(f)}, b...);
}
template <class F, ABundle... B>
  requires(sizeof...(B) == 6)
auto zipWith6(F f, const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read6{}, detail::CombinePlain<C, F>{Platform::Shared<F>(std::move(f))}, b...);
}
template <ABundle... B>
  requires(sizeof...(B) == 6)
auto zip6(const B&... b) {
  using C = detail::ContextOf<std::tuple_element_t<0, std::tuple<B...>>>;
  return detail::zipBundles<C>(detail::Read6{}, detail::CombineTuple<C>{}, b...);
}

// Runs the action f x y for each position of a and b in lockstep, for its
// effects; the values are dropped. The steps are those of consuming zipWithM.
template <class F, ABundle A, ABundle B>
auto zipWithM_(F f, const A& a, const B& b) {
  return detail::drive<Platform::Unit>(zipWithM(std::move(f), a, b).sElems, [](auto&&) {}, [] { return Platform::Unit{}; });
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic

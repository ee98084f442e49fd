#pragma once
// The one loop that steps a stream. Every consumer of a stream (materialisers,
// folds, measurements) is written on it, so how a stream is driven, and how
// fast, is decided here.
#include <concepts>
#include <type_traits>
#include <utility>

#include <Data/Stream/Monadic.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic::detail {

using Platform::Int;

// What a consumer's onYield may answer to stop a walk early.
enum class Flow : bool { Stop, Go };

// Whether the steps of context C are their own results (no failure to check).
template <class C>
inline constexpr bool plainContext = std::is_same_v<C, Platform::Id> || std::is_same_v<C, Platform::Direct>;

// A stream of plain steps that knows its next elements by position: from a
// state s, remaining(s) elements can be read as at(s, k) for k = 0, 1, ...,
// in that order, with the same values and the same calls of user functions
// as stepping from s would make up to its remaining(s)-th Yield; advance(s, k)
// is the state those k Yields lead to, from which stepping goes on as usual.
// A loop over positions has one exit and sees its reads as loop-invariant
// bases plus an index, so the optimiser can hoist and vectorise it.
template <class St>
concept Positional = plainContext<typename St::Context> &&
                     requires(const St& st, const typename St::State& s, Int k) {
                       { st.stepFn.remaining(s) } -> std::same_as<Int>;
                       st.stepFn.at(s, k);
                       { st.stepFn.advance(s, k) } -> std::same_as<typename St::State>;
                     };

// A stream of plain steps that a walk drives faster than step by step: it
// knows its positions, walks its own input (forEach), or walks to its next
// element in place (nextPosition). walkFrom below says how each is walked.
struct AnySink {
  template <class X>
  bool operator()(X&&) const noexcept {
    return true;
  }
};
template <class St>
concept Walkable = Positional<St> ||
                   (plainContext<typename St::Context> &&
                    requires(const St& st, const typename St::State& s) { st.stepFn.forEach(s, AnySink{}); }) ||
                   (plainContext<typename St::Context> && requires(const St& st, typename St::State& s) {
                     st.stepFn.nextPosition(s);
                   });

// onYield's answer as "go on".
template <class OnYield, class X>
bool goOn(OnYield& onYield, X&& x) {
  using Answer = decltype(onYield(std::forward<X>(x)));
  if constexpr (std::is_same_v<Answer, Flow>) {
    return onYield(std::forward<X>(x)) != Flow::Stop;
  } else {
    onYield(std::forward<X>(x));
    return true;
  }
}

// Steps st from s to Done, handing each element to onYield; false when
// onYield stopped the walk. For streams of plain steps only. A step function
// may offer forEach(s, sink): the same walk, each element handed to sink,
// which answers whether to go on; forEach answers false when sink stopped it.
template <class St, class OnYield>
bool walkFrom(const St& st, typename St::State s, OnYield&& onYield) {
  using Run = Platform::RunOf<typename St::Context>;
  if constexpr (Positional<St>) {
    // The positions known up front, as one counted loop; then the steps
    // that follow them (Done at once, or the tail of a zip).
    const Int r = st.stepFn.remaining(s);
    for (Int k = 0; k < r; ++k)
      if (!goOn(onYield, st.stepFn.at(s, k))) return false;
    s = st.stepFn.advance(s, r);
  }
  if constexpr (requires { st.stepFn.forEach(s, AnySink{}); }) {
    // A step function that walks its input itself (a filter over a stream
    // that knows its positions): the same steps, as its input's loop.
    return st.stepFn.forEach(s, [&](auto&& x) { return goOn(onYield, std::forward<decltype(x)>(x)); });
  } else if constexpr (requires { st.stepFn.nextPosition(s); }) {
    // A step function that can walk to its next element in place (the
    // zips) is walked so: the same steps, without a state copy per step.
    for (;;) {
      auto y = st.stepFn.nextPosition(s);
      if (!y) return true;
      if (!goOn(onYield, std::move(*y))) return false;
    }
  } else {
    for (;;) {
      auto m = st.step(s);
      auto&& r = Run::value(m);
      if (r.isDone()) return true;
      if (r.isYield())
        if (!goOn(onYield, std::move(r).elem())) return false;
      s = std::move(r).state();
    }
  }
}

// Steps st from s to Done, threading an accumulator through acc =
// step(acc, x) for each element x, and gives the last one. For streams of
// plain steps only; the same steps as walkFrom. The accumulator goes through
// every loop as a value, never through memory that a consumer writes by
// reference, so a filtered fold is a select the compiler keeps in a register
// and vectorises, where a conditional store would stay a store. A step
// function may offer fold(s, acc, step): the same walk as its input's fold.
template <class St, class A, class StepA>
A foldFrom(const St& st, typename St::State s, A acc, const StepA& step) {
  using Run = Platform::RunOf<typename St::Context>;
  if constexpr (Positional<St>) {
    const Int r = st.stepFn.remaining(s);
    for (Int k = 0; k < r; ++k) acc = step(std::move(acc), st.stepFn.at(s, k));
    s = st.stepFn.advance(s, r);
  }
  if constexpr (requires { st.stepFn.fold(s, std::move(acc), step); }) {
    return st.stepFn.fold(s, std::move(acc), step);
  } else if constexpr (requires { st.stepFn.nextPosition(s); }) {
    for (;;) {
      auto y = st.stepFn.nextPosition(s);
      if (!y) return acc;
      acc = step(std::move(acc), std::move(*y));
    }
  } else {
    for (;;) {
      auto m = st.step(s);
      auto&& r = Run::value(m);
      if (r.isDone()) return acc;
      if (r.isYield()) acc = step(std::move(acc), std::move(r).elem());
      s = std::move(r).state();
    }
  }
}

// Steps st from its start to Done, handing each element to onYield, then
// gives finish() in st's context. onYield answers void (go on), a Flow (Stop
// ends the walk early, with finish()), or an action of the context (a failed
// one ends the walk with its failure, as does a failed step; one that gives a
// Flow may stop it).
template <class R, class St, class OnYield, class Finish>
auto drive(const St& st, OnYield&& onYield, Finish&& finish) -> typename St::Context::template M<R> {
  using C = typename St::Context;
  using Run = Platform::RunOf<C>;
  using MR = typename C::template M<R>;
  if constexpr (plainContext<C>) {
    walkFrom(st, st.start, onYield);
  } else {
    auto s = st.start;
    for (;;) {
      auto m = st.step(s);
      if (!Run::ok(m)) return Run::template failAs<MR>(std::move(m));
      auto&& r = Run::value(m);
      if (r.isDone()) break;
      if (r.isYield()) {
        using Answer = decltype(onYield(std::move(r).elem()));
        if constexpr (std::is_void_v<Answer>) {
          onYield(std::move(r).elem());
        } else if constexpr (std::is_same_v<Answer, Flow>) {
          if (onYield(std::move(r).elem()) == Flow::Stop) break;
        } else {
          auto a = onYield(std::move(r).elem());
          if (!Run::ok(a)) return Run::template failAs<MR>(std::move(a));
          // An action giving a Flow may stop the walk too.
          if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Run::value(a))>, Flow>)
            if (Run::value(a) == Flow::Stop) break;
        }
      }
      s = std::move(r).state();
    }
  }
  if constexpr (std::is_void_v<R>) {
    finish();
    return;
  } else {
    return MR(C::pure(finish()));
  }
}

// A stream of plain steps driven into a target with room for `room`
// elements: the same walk as drive(st, checked), where checked raises when
// given an element past the room. When the stream tells up front that its
// elements fit, they go to unchecked instead, in a loop with no check.
template <class St, class Unchecked, class Checked>
void driveWithin(const St& st, Int room, Unchecked&& unchecked, Checked&& checked) {
  static_assert(plainContext<typename St::Context>, "only a stream of plain steps is driven into a target");
  auto s = st.start;
  if constexpr (Positional<St>) {
    const Int r = st.stepFn.remaining(s);
    if (r <= room) {
      for (Int k = 0; k < r; ++k) unchecked(st.stepFn.at(s, k));
      s = st.stepFn.advance(s, r);
    }
  }
  walkFrom(st, std::move(s), checked);
}

// A stream whose steps are plain calls, stepped to its end.
template <class St, class OnYield>
void drive(const St& st, OnYield&& onYield) {
  static_assert(plainContext<typename St::Context>, "only a stream of plain steps is driven without a result");
  drive<void>(st, std::forward<OnYield>(onYield), [] {});
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic::detail

#pragma once
// The one loop that steps a stream. Every consumer of a stream (materialisers,
// folds, measurements) is written on it, so how a stream is driven, and how
// fast, is decided here.
#include <type_traits>
#include <utility>

#include <Data/Stream/Monadic.hpp>
#include <Platform/Context.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic::detail {

// What a consumer's onYield may answer to stop a walk early.
enum class Flow : bool { Stop, Go };

// Whether the steps of context C are their own results (no failure to check).
template <class C>
inline constexpr bool plainContext = std::is_same_v<C, Platform::Id> || std::is_same_v<C, Platform::Direct>;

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
  auto s = st.start;
  if constexpr (plainContext<C> && requires { st.stepFn.nextPosition(s); }) {
    // A step function that can walk to its next element in place (the
    // zips) is walked so: the same steps, without a state copy per step.
    for (;;) {
      auto y = st.stepFn.nextPosition(s);
      if (!y) break;
      using Answer = decltype(onYield(std::move(*y)));
      if constexpr (std::is_same_v<Answer, Flow>) {
        if (onYield(std::move(*y)) == Flow::Stop) break;
      } else {
        onYield(std::move(*y));
      }
    }
    if constexpr (std::is_void_v<R>) {
      finish();
      return;
    } else {
      return MR(C::pure(finish()));
    }
  }
  for (;;) {
    auto m = st.step(s);
    if constexpr (!plainContext<C>) {
      if (!Run::ok(m)) return Run::template failAs<MR>(std::move(m));
    }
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
        if constexpr (!plainContext<C>) {
          if (!Run::ok(a)) return Run::template failAs<MR>(std::move(a));
          // An action giving a Flow may stop the walk too.
          if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Run::value(a))>, Flow>)
            if (Run::value(a) == Flow::Stop) break;
        }
      }
    }
    s = std::move(r).state();
  }
  if constexpr (std::is_void_v<R>) {
    finish();
    return;
  } else {
    return MR(C::pure(finish()));
  }
}

// A stream whose steps are plain calls, stepped to its end.
template <class St, class OnYield>
void drive(const St& st, OnYield&& onYield) {
  static_assert(plainContext<typename St::Context>, "only a stream of plain steps is driven without a result");
  drive<void>(st, std::forward<OnYield>(onYield), [] {});
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic::detail

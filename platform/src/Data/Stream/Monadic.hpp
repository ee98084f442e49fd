#pragma once
// The element stream: a step function and a start state; nothing happens until
// a consumer steps it. One step gives Yield (an element and the next state),
// Skip (the next state only) or Done, inside the stream's context.
//
// Streams are value types: a stream is its step function object and its state,
// so a pipeline of transformers is one nested type that the compiler fuses into
// one loop.
#include <arraycore_export.h>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include <Platform/CallStack.hpp>
#include <Platform/Context.hpp>
#include <Platform/Optional.hpp>

namespace Data::Stream::Monadic {

// Package identifier of the records this module raises with.
inline constexpr std::string_view packageId = "arraystream-0.1.0.0";
inline constexpr std::string_view moduleName = "Data.Stream.Monadic";

enum class StepTag : std::uint8_t { Yield, Skip, Done };

template <class A, class S>
class Step {
 public:
  using Elem = A;
  using State = S;

  static Step yield(A a, S s) { return Step(StepTag::Yield, std::move(a), std::move(s)); }
  static Step skip(S s) { return Step(StepTag::Skip, std::nullopt, std::move(s)); }
  static Step done() { return Step(StepTag::Done, std::nullopt, std::nullopt); }

  StepTag tag() const noexcept { return tag_; }
  bool isYield() const noexcept { return tag_ == StepTag::Yield; }
  bool isSkip() const noexcept { return tag_ == StepTag::Skip; }
  bool isDone() const noexcept { return tag_ == StepTag::Done; }

  // The element of a Yield; the state of a Yield or a Skip.
  // The tag says which fields are set; telling the optimiser so spares the
  // fields' own checks.
  A& elem() & { return *engaged(a_); }
  A&& elem() && { return std::move(*engaged(a_)); }
  const A& elem() const& { return *engaged(a_); }
  S& state() & { return *engaged(s_); }
  S&& state() && { return std::move(*engaged(s_)); }
  const S& state() const& { return *engaged(s_); }

 private:
  template <class O>
  static O& engaged(O& o) noexcept {
    if (!o.has_value()) __builtin_unreachable();
    return o;
  }
  template <class O>
  static const O& engaged(const O& o) noexcept {
    if (!o.has_value()) __builtin_unreachable();
    return o;
  }
  template <class OA, class OS>
  Step(StepTag t, OA&& a, OS&& s) : tag_(t), a_(std::forward<OA>(a)), s_(std::forward<OS>(s)) {}
  StepTag tag_;
  Platform::Optional<A> a_;
  Platform::Optional<S> s_;
};

template <class A, class S>
Step<std::decay_t<A>, std::decay_t<S>> Yield(A&& a, S&& s) {
  return Step<std::decay_t<A>, std::decay_t<S>>::yield(std::forward<A>(a), std::forward<S>(s));
}
template <class A, class S>
Step<A, std::decay_t<S>> Skip(S&& s) {
  return Step<A, std::decay_t<S>>::skip(std::forward<S>(s));
}
template <class A, class S>
Step<A, S> Done() {
  return Step<A, S>::done();
}

// The one-field wrapper in which indexing returns an element without
// evaluating it.
template <class A>
struct Box {
  A unBox;
};

namespace detail {
template <class X>
struct StepTraits;
template <class A, class S>
struct StepTraits<Step<A, S>> {
  using Elem = A;
  using State = S;
};
}  // namespace detail

// A stream in context C: `step(s)` gives C::M<Step<A, S>>.
template <class C, class S, class StepF>
struct Stream {
  using Context = C;
  using State = S;
  using StepResult = std::invoke_result_t<const StepF&, const S&>;
  using StepType = typename C::template Value<StepResult>;
  using Elem = typename detail::StepTraits<StepType>::Elem;
  static_assert(std::is_same_v<typename detail::StepTraits<StepType>::State, S>,
                "a stream's step must give steps over the stream's own state type");

  StepF stepFn;
  S start;

  StepResult step(const S& s) const { return stepFn(s); }
};

template <class C, class S, class StepF>
Stream<C, std::decay_t<S>, std::decay_t<StepF>> makeStream(StepF&& f, S&& s0) {
  return {std::forward<StepF>(f), std::forward<S>(s0)};
}

// The states of the drop-while step: still dropping at s; the first kept
// element x with the state after it; passing the rest on from s.
template <class A, class S>
struct DropWhileState {
  enum class Tag : std::uint8_t { Drop, Yield, Next } tag;
  Platform::Optional<A> x;
  S s;
  static DropWhileState drop(S s) { return {Tag::Drop, std::nullopt, std::move(s)}; }
  static DropWhileState yield(A x, S s) { return {Tag::Yield, std::move(x), std::move(s)}; }
  static DropWhileState next(S s) { return {Tag::Next, std::nullopt, std::move(s)}; }
};

// Taking an element of an empty stream. The chain is the caller's fixed chain.
inline constexpr std::string_view emptyStreamMessage = "Data.Stream.Monadic: empty stream";
[[noreturn]] ARRAYCORE_API void emptyStream(const Platform::CallStack& chain);

}  // namespace Data::Stream::Monadic

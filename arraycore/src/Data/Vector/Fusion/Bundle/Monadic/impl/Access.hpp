#pragma once
// Taking one element: the first, the last, the one at a position, or the one
// at a position if there is one. Each steps the element stream only as far as
// it must and never looks at the elements.
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Errors.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

// The first element; a stream that ends before it raises the empty-stream
// error with the chain of `head`.
template <ABundle B>
auto head(const B& b) -> typename B::Context::template M<typename B::Elem> {
  using E = typename B::Elem;
  std::optional<E> got;
  return detail::drive<E>(
      b.sElems,
      [&](auto&& x) {
        got.emplace(std::forward<decltype(x)>(x));
        return detail::Flow::Stop;
      },
      [&]() -> E {
        if (!got) endedEarly(EndedEarly::Head);
        return std::move(*got);
      });
}

// The last element, after every step through the end; a stream with no
// element raises the empty-stream error with the chain of `last`.
template <ABundle B>
auto last(const B& b) -> typename B::Context::template M<typename B::Elem> {
  using E = typename B::Elem;
  std::optional<E> seen;
  return detail::drive<E>(
      b.sElems, [&](auto&& x) { seen.emplace(std::forward<decltype(x)>(x)); },
      [&]() -> E {
        if (!seen) endedEarly(EndedEarly::Last);
        return std::move(*seen);
      });
}

namespace detail {
// The onYield of a walk that keeps the element at position i of the yielded
// ones and stops there.
template <class E>
auto keepAt(Int i, std::optional<E>& got) {
  return [i, &got](auto&& x) mutable {
    if (i == 0) {
      got.emplace(std::forward<decltype(x)>(x));
      return Flow::Stop;
    }
    i = Platform::wrapSub(i, 1);
    return Flow::Go;
  };
}
}  // namespace detail

// The element at position i (counting yielded elements from 0). A negative i
// raises "negative index (i)" before any step; a stream with i or fewer
// elements raises the empty-stream error with the chain of `!!`.
template <ABundle B>
auto at(const B& b, Int i) -> typename B::Context::template M<typename B::Elem> {
  using E = typename B::Elem;
  if (i < 0) [[unlikely]]
    negativeIndex(i);
  std::optional<E> got;
  return detail::drive<E>(b.sElems, detail::keepAt(i, got), [&]() -> E {
    if (!got) endedEarly(EndedEarly::Index);
    return std::move(*got);
  });
}

// The element at position i, or nothing when the stream has no element
// there. A negative i steps the stream to its end and gives nothing.
template <ABundle B>
auto atMaybe(const B& b, Int i) -> typename B::Context::template M<std::optional<typename B::Elem>> {
  using O = std::optional<typename B::Elem>;
  O got;
  return detail::drive<O>(b.sElems, detail::keepAt(i, got), [&] { return std::move(got); });
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic

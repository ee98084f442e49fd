#pragma once
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Map.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

// ---------------------------------------------------------------------------
// Filtering

// The elements for which the action p x answers true.
template <ABundle B, class P>
auto filterM(P p, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using Out = Step<E, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, p = std::move(p)](const S& s) {
        return detail::passStep<C, Out>(in, s, [&p](auto&& x0, auto&& next0) {
          E x = std::forward<decltype(x0)>(x0);
          S next = std::forward<decltype(next0)>(next0);
          return C::bind(Platform::call(p, x), [&](bool keep) {
            return C::pure(keep ? Out::yield(std::move(x), std::move(next)) : Out::skip(std::move(next)));
          });
        });
      },
      b.sElems.start);
  auto hint = [sf = b.sizeFn] { return SizeHint::toMax(sf()); };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

// The elements that satisfy p.
template <ABundle B, class P>
auto filter(P p, const B& b) {
  using C = typename B::Context;
  return filterM([p = std::move(p)](const auto& x) { return C::pure(static_cast<bool>(Platform::call(p, x))); }, b);
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic

#pragma once
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

// ---------------------------------------------------------------------------
// Folds

// The left fold whose action f acc x gives each new accumulator, evaluated
// before the next step.
template <ABundle B, class F, class Z>
auto foldlMPrime(F f, Z z, const B& b) {
  using C = typename B::Context;
  using Run = Platform::RunOf<C>;
  return detail::drive<Z>(
      b.sElems,
      [&](auto&& x) {
        auto acc = Platform::call(f, z, x);
        if constexpr (detail::plainContext<C>) {
          z = std::move(acc);
          if constexpr (Platform::IsLazy<Z>) z.force();
        } else {
          if (Run::ok(acc)) {
            z = Run::value(std::move(acc));
            if constexpr (Platform::IsLazy<Z>) z.force();
          }
          return acc;
        }
      },
      [&] { return std::move(z); });
}

// The left fold that computes and evaluates each accumulator f acc x before
// the next step.
template <ABundle B, class F, class Z>
auto foldlPrime(F f, Z z, const B& b) {
  using C = typename B::Context;
  if constexpr (Platform::IsLazy<Z>) z.force();
  return foldlMPrime([&f](const auto& acc, const auto& x) { return C::pure(Z(Platform::call(f, acc, x))); },
                     std::move(z), b);
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic

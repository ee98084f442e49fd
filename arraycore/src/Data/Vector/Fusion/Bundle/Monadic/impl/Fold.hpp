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
  using MZ = typename C::template M<Z>;
  auto s = b.sElems.start;
  for (;;) {
    auto m = b.sElems.step(s);
    if (!Run::ok(m)) return Run::template failAs<MZ>(std::move(m));
    auto&& r = Run::value(m);
    switch (r.tag()) {
      case StepTag::Yield: {
        auto acc = Platform::call(f, z, r.elem());
        if (!Run::ok(acc)) return Run::template failAs<MZ>(std::move(acc));
        z = Run::value(std::move(acc));
        if constexpr (Platform::IsLazy<Z>) z.force();
        s = std::move(r).state();
        break;
      }
      case StepTag::Skip:
        s = std::move(r).state();
        break;
      default:
        return MZ(C::pure(std::move(z)));
    }
  }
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

#pragma once
// Streams and bundles with a script: tests build them from a list of entries,
// a present entry yielding and an absent one skipping.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

namespace streams {

struct NoStepHook {
  void operator()(std::size_t) const noexcept {}
};

// A stream in context C that yields the present entries and skips at the
// absent ones; onStep(i) runs at every step, the last one answering Done.
template <class C, class E = int, class OnStep = NoStepHook>
auto scripted(std::vector<std::optional<E>> script, OnStep onStep = {}) {
  using Data::Stream::Monadic::Step;
  auto data = std::make_shared<const std::vector<std::optional<E>>>(std::move(script));
  return Data::Stream::Monadic::makeStream<C>(
      [data, onStep](std::size_t i) {
        onStep(i);
        using Out = Step<E, std::size_t>;
        if (i >= data->size()) return C::pure(Out::done());
        if (!(*data)[i]) return C::pure(Out::skip(i + 1));
        return C::pure(Out::yield(*(*data)[i], i + 1));
      },
      std::size_t{0});
}

// A pure bundle of array type V, of one-element chunks, yielding xs.
template <class V, class E = int>
auto bundleOf(const std::vector<E>& xs, Data::Vector::Fusion::Bundle::Size::Size hint) {
  std::vector<std::optional<E>> script(xs.begin(), xs.end());
  return Data::Vector::Fusion::Bundle::Monadic::fromStream<V>(scripted<Platform::Id, E>(std::move(script)),
                                                              std::move(hint));
}

}  // namespace streams

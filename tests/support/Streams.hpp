#pragma once
// Streams and bundles with a script: tests build them from a list of entries,
// a present entry yielding and an absent one skipping.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include "Recording.hpp"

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

// A bundle of recording arrays over a script whose every step action writes
// `label` to the log.
template <class C = Platform::Id>
auto logged(std::vector<std::optional<int>> script, std::shared_ptr<std::string> log, char label = 's',
            Data::Vector::Fusion::Bundle::Size::Size hint = Data::Vector::Fusion::Bundle::Size::Unknown()) {
  auto st = scripted<C, int>(std::move(script), [log, label](std::size_t) { *log += label; });
  return Data::Vector::Fusion::Bundle::Monadic::fromStream<recording::Vec<int>>(st, std::move(hint));
}

// A stream stepped to its end (or until it has yielded atMost elements): its
// elements, and the shape of its steps, 'Y' per Yield and 'S' per Skip.
template <class St>
std::pair<std::vector<typename St::Elem>, std::string> run(const St& st, std::size_t atMost = SIZE_MAX) {
  std::pair<std::vector<typename St::Elem>, std::string> out;
  auto s = st.start;
  while (out.first.size() < atMost) {
    auto r = st.step(s);
    if (r.isDone()) break;
    out.second += r.isYield() ? 'Y' : 'S';
    if (r.isYield()) out.first.push_back(r.elem());
    s = std::move(r).state();
  }
  return out;
}

template <class St>
auto elemsOf(const St& st, std::size_t atMost = SIZE_MAX) {
  return run(st, atMost).first;
}

template <class St>
std::string shape(const St& st) {
  return run(st).second;
}

// The lengths of a chunk stream's chunks.
template <class St>
std::vector<Platform::Int> chunkLengths(const St& st) {
  std::vector<Platform::Int> out;
  for (const auto& c : elemsOf(st)) out.push_back(Data::Vector::Fusion::Bundle::Monadic::chunkLength(c));
  return out;
}

}  // namespace streams

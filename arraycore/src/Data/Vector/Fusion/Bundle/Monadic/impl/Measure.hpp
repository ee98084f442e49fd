#pragma once
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>
#include <Data/Vector/Internal/Growth.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

// ---------------------------------------------------------------------------
// Measurements

// The number of elements: from an exact hint without stepping anything,
// otherwise by walking the chunk stream and adding the chunks' lengths. A
// total past the largest Int (chunks whose length costs no storage) raises
// the size overflow, as building the array would, rather than a wrapped count.
template <ABundle B>
auto length(const B& b) -> typename B::Context::template M<Int> {
  using C = typename B::Context;
  const Size hint = b.sSize();
  if (hint.isExact()) return C::pure(hint.bound().get());
  Int total = 0;
  return detail::drive<Int>(
      chunkStream(b),
      [&](const auto& c) { total = Data::Vector::Internal::addLengths(total, chunkLength(c)); },
      [&] { return total; });
}

// Whether the bundle has no elements: from an exact hint without stepping;
// otherwise from the chunks. Pure code stops at the first non-empty chunk; a
// state-threading context runs every step first, as its effects must happen.
template <ABundle B>
auto null(const B& b) -> typename B::Context::template M<bool> {
  using C = typename B::Context;
  const Size hint = b.sSize();
  if (hint.isExact()) return C::pure(hint.bound().get() == 0);
  bool empty = true;
  return detail::drive<bool>(
      chunkStream(b),
      [&](const auto& c) {
        empty = empty && chunkLength(c) == 0;
        // Pure code may stop at the first element; a state thread's steps all run.
        if constexpr (std::is_same_v<C, Platform::Id>)
          return empty ? detail::Flow::Go : detail::Flow::Stop;
      },
      [&] { return empty; });
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic

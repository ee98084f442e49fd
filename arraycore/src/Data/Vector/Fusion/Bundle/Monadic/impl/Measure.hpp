#pragma once
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

// ---------------------------------------------------------------------------
// Measurements

namespace detail {

// Walk a stream to its end in context C, calling onYield for each element.
// Returns C::M<R> of finish() at Done, or the context's failure.
template <class C, class R, class St, class OnYield, class Finish>
typename C::template M<R> walk(const St& st, OnYield onYield, Finish finish) {
  using Run = Platform::RunOf<C>;
  auto s = st.start;
  for (;;) {
    auto m = st.step(s);
    if (!Run::ok(m)) return Run::template failAs<typename C::template M<R>>(std::move(m));
    auto&& r = Run::value(m);
    switch (r.tag()) {
      case StepTag::Yield:
        onYield(r.elem());
        s = std::move(r).state();
        break;
      case StepTag::Skip:
        s = std::move(r).state();
        break;
      default:
        return C::pure(finish());
    }
  }
}

}  // namespace detail

// The number of elements: from an exact hint without stepping anything,
// otherwise by walking the chunk stream and adding the chunks' lengths.
template <ABundle B>
auto length(const B& b) -> typename B::Context::template M<Int> {
  using C = typename B::Context;
  const Size hint = b.sSize();
  if (hint.isExact()) return C::pure(hint.bound().get());
  Int total = 0;
  return detail::walk<C, Int>(
      b.sChunks, [&](const auto& c) { total = Platform::wrapAdd(total, chunkLength(c)); }, [&] { return total; });
}

// Whether the bundle has no elements: from an exact hint without stepping;
// otherwise from the chunks. Pure code stops at the first non-empty chunk; a
// state-threading context runs every step first, as its effects must happen.
template <ABundle B>
auto null(const B& b) -> typename B::Context::template M<bool> {
  using C = typename B::Context;
  const Size hint = b.sSize();
  if (hint.isExact()) return C::pure(hint.bound().get() == 0);
  if constexpr (std::is_same_v<C, Platform::Id>) {
    auto s = b.sChunks.start;
    for (;;) {
      auto r = b.sChunks.step(s);
      if (r.isDone()) return true;
      if (r.isYield() && chunkLength(r.elem()) != 0) return false;
      s = std::move(r).state();
    }
  } else {
    bool empty = true;
    return detail::walk<C, bool>(
        b.sChunks, [&](const auto& c) { empty = empty && chunkLength(c) == 0; }, [&] { return empty; });
  }
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic

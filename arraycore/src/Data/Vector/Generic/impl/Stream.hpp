#pragma once
// Arrays as bundles and bundles as arrays.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Convert.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Drive.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Mutable/impl/Materialise.hpp>
#include <Data/Vector/Generic/New.hpp>
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Platform/Context.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Generic {

// The bundle of v: its elements, one block-copy chunk, v as the source, Exact n.
template <Vector V>
auto stream(const V& v) {
  return Data::Vector::Fusion::Bundle::Monadic::fromVector<Platform::Id>(v);
}

// The bundle of v's elements from the last to the first: one-element chunks,
// no source array, Exact n.
template <Vector V>
auto streamR(const V& v) {
  using E = ElemOf<V>;
  using Out = Data::Stream::Monadic::Step<E, Int>;
  const Int n = VectorImpl<V>::basicLength(v);
  auto elems = Data::Stream::Monadic::makeStream<Platform::Id>(
      [v](Int i) {
        if (i <= 0) return Out::done();
        return Out::yield(detail::read(v, i - 1), i - 1);
      },
      n);
  return Data::Vector::Fusion::Bundle::Monadic::fromStream<V>(std::move(elems),
                                                              Data::Vector::Fusion::Bundle::Size::Exact(n));
}

namespace detail {
using Data::Vector::Fusion::Bundle::Monadic::detail::drive;
using Data::Vector::Fusion::Bundle::Monadic::detail::plainContext;
template <class V, class B>
using BundleTarget = New::detail::Target<V, B>;
}  // namespace detail

// The array of a pure bundle's elements, filled chunk by chunk (a block copy
// per array chunk). Exact/Max n: one allocation; Unknown: growing.
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstream(const B& b) {
  using Out = detail::BundleTarget<V, B>;
  return VectorImpl<Out>::basicUnsafeFreeze(Data::Vector::Generic::Mutable::vunstream<Out>(b));
}

// The array of a pure bundle's elements in reverse order, written from the
// back. Exact/Max n: one allocation of n, the filled suffix is the result;
// Unknown: grows at the front by max(length, 1), initialising the new part.
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstreamR(const B& b) {
  using Out = detail::BundleTarget<V, B>;
  static_assert(detail::plainContext<typename B::Context>,
                "unstreamR runs bundles whose steps are plain calls (Id or Direct)");
  return VectorImpl<Out>::basicUnsafeFreeze(Data::Vector::Generic::Mutable::detail::munstreamRAs<MutableOf<Out>>(
      b, {moduleName, "unstreamR", site::internalErrorInUnstreamR}));
}

// The array of a bundle whose steps run in the caller's context C: every step
// runs first, in order (stopping at the context's failure); then the array is
// built from the gathered elements under the bundle's hint. Gives C::M<V>.
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstreamM(const B& b) {
  namespace BM = Data::Vector::Fusion::Bundle::Monadic;
  using Out = detail::BundleTarget<V, B>;
  using C = typename B::Context;
  using E = typename B::Elem;
  using Run = Platform::RunOf<C>;
  using Result = typename C::template M<Out>;
  auto items = std::make_shared<std::vector<E>>();
  auto gatheredAll = detail::drive<Platform::Unit>(
      b.sElems, [&](auto&& x) { items->push_back(std::forward<decltype(x)>(x)); }, [] { return Platform::Unit{}; });
  if (!Run::ok(gatheredAll)) return Run::template failAs<Result>(std::move(gatheredAll));
  using Out1 = Data::Stream::Monadic::Step<E, std::size_t>;
  std::shared_ptr<const std::vector<E>> gathered = std::move(items);
  auto list = Data::Stream::Monadic::makeStream<Platform::Id>(
      [gathered](std::size_t k) {
        if (k >= gathered->size()) return Out1::done();
        return Out1::yield((*gathered)[k], k + 1);
      },
      std::size_t{0});
  return Result(C::pure(unstream<Out>(BM::fromStream<Out>(std::move(list), b.sizeFn))));
}

// The array of a bundle whose steps are plain calls of the state-threading
// context, element by element (Unknown: append growth with initialisation).
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstreamPrimM(const B& b) {
  using Out = detail::BundleTarget<V, B>;
  return VectorImpl<Out>::basicUnsafeFreeze(Data::Vector::Generic::Mutable::munstream<MutableOf<Out>>(b));
}

}  // namespace Data::Vector::Generic

#pragma once
#include <ranges>
#include <type_traits>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/ListWalk.hpp>
#include <Data/Vector/Internal/Growth.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

// ---------------------------------------------------------------------------
// Conversions between bundles and arrays

namespace detail {
// The index stream of one array: state i is the next index. Knows its
// elements by position.
template <class C, class V>
struct IndexStep {
  using VI = VectorImpl<V>;
  using Out = Step<ElemOf<V>, Int>;
  V v;
  Int n;
  auto operator()(Int i) const {
    if (i < n) return C::pure(Out::yield(VI::basicUnsafeIndexM(v, i).unBox, i + 1));
    return C::pure(Out::done());
  }
  Int remaining(Int i) const noexcept { return i < n ? n - i : 0; }
  ElemOf<V> at(Int i, Int k) const { return VI::basicUnsafeIndexM(v, i + k).unBox; }
  Int advance(Int i, Int k) const noexcept { return i + k; }
  const V& sourceArray() const noexcept { return v; }
};
}  // namespace detail

// The elements of one array: an index stream, one block-copy chunk, the array
// itself as the source, and an exact hint. The index stream holds the array;
// the chunk and the source are made from it when read.
template <class C, class V>
auto fromVector(const V& v) {
  using VI = VectorImpl<V>;
  const Int n = VI::basicLength(v);
  using ES = Stream<C, Int, detail::IndexStep<C, V>>;
  // Built in place, streams and all (a bundle is made once per pipeline, and
  // every move of it is a copy of its words): the source is the elements'.
  return Bundle<C, V, ES, DerivedChunks<detail::SourceChunks, ES>, ConstSize>{
      ES{detail::IndexStep<C, V>{v, n}, Int{0}}, made<DerivedChunks<detail::SourceChunks, ES>>(), made<Platform::Optional<V>>(),
      ConstSize{SizeHint::Exact(n)}};
}

namespace detail {
// Between arrays, after the array given last (none before the first), or
// inside the array at `at`, at index i. A list that makes its arrays as they
// are read (a view that computes them) would make one anew at every read, so
// the array it made is kept here instead.
template <class It, class V>
struct ArraysPos {
  ListPosition<It> at;
  Int i = 0;
  bool inside = false;
  Platform::Optional<V> made;
};
}  // namespace detail

// The elements of a list of arrays, one array after the other; one block-copy
// chunk per array. The list is read array by array as the streams step, so a
// list made on demand is read no further than the elements used. The hint is
// the total length, computed when read; a total past the largest Int (arrays
// whose length costs no storage) raises the size-overflow error then, rather
// than claiming a wrapped count.
template <class C, class V, std::ranges::input_range R>
auto fromVectors(R&& arrays) {
  using VI = VectorImpl<V>;
  using E = ElemOf<V>;
  auto held = detail::holdList(std::forward<R>(arrays));
  using It = typename decltype(held)::It;
  constexpr bool makes = !std::is_lvalue_reference_v<std::ranges::range_reference_t<const std::remove_cvref_t<R>>>;
  using Pos = detail::ArraysPos<It, V>;
  auto elems = makeStream<C>(
      [held](const Pos& p) {
        using Out = Step<E, Pos>;
        if (!p.inside) {
          auto it = detail::positionAfter(p.at, [&] { return held.begin(); });
          if (held.atEnd(it)) return C::pure(Out::done());
          if constexpr (makes) {
            V v(*it);
            return C::pure(Out::skip(Pos{std::move(it), 0, true, std::move(v)}));
          } else {
            return C::pure(Out::skip(Pos{std::move(it), 0, true, std::nullopt}));
          }
        }
        const V& v = [&]() -> const V& {
          if constexpr (makes)
            return *p.made;
          else
            return **p.at;
        }();
        if (p.i < VI::basicLength(v))
          return C::pure(Out::yield(VI::basicUnsafeIndexM(v, p.i).unBox, Pos{p.at, p.i + 1, true, p.made}));
        return C::pure(Out::skip(Pos{p.at, 0, false, std::nullopt}));
      },
      Pos{});
  auto chunks = makeStream<C>(
      [held](const detail::ListPosition<It>& given) {
        using Out = Step<chunk::Copy<V>, detail::ListPosition<It>>;
        auto it = detail::positionAfter(given, [&] { return held.begin(); });
        if (held.atEnd(it)) return C::pure(Out::done());
        chunk::Copy<V> c{V(*it)};
        return C::pure(Out::yield(std::move(c), detail::ListPosition<It>(std::move(it))));
      },
      detail::ListPosition<It>());
  auto total = [held] {
    Int t = 0;
    for (auto it = held.begin(); !held.atEnd(it); ++it) {
      const V& v = *it;
      t = Data::Vector::Internal::addLengths(t, VI::basicLength(v));
    }
    return SizeHint::Exact(t);
  };
  return makeBundle<C, V>(std::move(elems), std::move(chunks), Platform::Optional<V>{}, std::move(total));
}

namespace detail {
template <class V, class OS>
struct OuterPos {
  OS o;
  std::optional<V> v;  // present: inside v
  Int i = 0;
};
}  // namespace detail

// The elements of the arrays that an outer bundle yields, one after the
// other; one block-copy chunk per array. The hint is Unknown.
template <ABundle B>
auto concatVectors(const B& outer) {
  using C = typename B::Context;
  using V = typename B::Elem;
  using VI = VectorImpl<V>;
  using E = ElemOf<V>;
  using OS = typename B::ElemStream::State;
  using Pos = detail::OuterPos<V, OS>;
  const auto& os = outer.sElems;
  auto elems = makeStream<C>(
      [os](const Pos& p) {
        using Out = Step<E, Pos>;
        if (p.v) {
          if (p.i < VI::basicLength(*p.v)) return C::pure(Out::yield(VI::basicUnsafeIndexM(*p.v, p.i).unBox, Pos{p.o, p.v, p.i + 1}));
          return C::pure(Out::skip(Pos{p.o, std::nullopt, 0}));
        }
        return C::bind(os.step(p.o), [](auto&& r) {
          switch (r.tag()) {
            case StepTag::Yield: {
              V v = std::move(r).elem();
              return C::pure(Out::skip(Pos{std::move(r).state(), std::move(v), 0}));
            }
            case StepTag::Skip:
              return C::pure(Out::skip(Pos{std::move(r).state(), std::nullopt, 0}));
            default:
              return C::pure(Out::done());
          }
        });
      },
      Pos{os.start, std::nullopt, 0});
  auto chunks = makeStream<C>(
      [os](const OS& o) {
        using Out = Step<chunk::Copy<V>, OS>;
        return C::bind(os.step(o), [](auto&& r) {
          switch (r.tag()) {
            case StepTag::Yield: {
              chunk::Copy<V> c{std::move(r).elem()};
              return C::pure(Out::yield(std::move(c), std::move(r).state()));
            }
            case StepTag::Skip:
              return C::pure(Out::skip(std::move(r).state()));
            default:
              return C::pure(Out::done());
          }
        });
      },
      os.start);
  return makeBundle<C, V>(std::move(elems), std::move(chunks), Platform::Optional<V>{}, ConstSize{SizeHint::Unknown()});
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic

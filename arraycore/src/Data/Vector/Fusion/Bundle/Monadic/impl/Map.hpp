#pragma once
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

// ---------------------------------------------------------------------------
// Mapping

namespace detail {

// f applied to one element. A deferred element gives a deferred result that
// shares the one copy of f; a plain element is computed at once.
template <class F, class X>
auto applyElem(const Platform::Shared<F>& f, const X& x) {
  if constexpr (Platform::IsLazy<X>) {
    using R = std::remove_cvref_t<Platform::CallResult<const F&, const X&>>;
    using T = typename Platform::Lazy<R>::value_type;
    if constexpr (Platform::IsLazy<R>)
      return Platform::deferCall<typename R::value_type>(f, x);
    else
      return Platform::deferCall<T>(f, x);
  } else {
    return Platform::call(f.get(), x);
  }
}

}  // namespace detail

// Each element replaced by the result of the action f x, run right after the
// step that yields x.
template <ABundle B, class F>
auto mapM(F f, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using Y = typename C::template Value<Platform::CallResult<const F&, const E&>>;
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, f = std::move(f)](const S& s) {
        return detail::passStep<C, Out>(in, s, [&f](auto&& x, auto&& next) {
          return C::bind(Platform::call(f, std::forward<decltype(x)>(x)), [&next](auto&& y) {
            return C::pure(Out::yield(std::forward<decltype(y)>(y), std::move(next)));
          });
        });
      },
      b.sElems.start);
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

// Each element x replaced by f x: deferred for deferred elements, computed as
// the stream steps for plain ones.
template <ABundle B, class F>
auto map(F f, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using Y = decltype(detail::applyElem(std::declval<const Platform::Shared<F>&>(), std::declval<E>()));
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, f = Platform::Shared<F>(std::move(f))](const S& s) {
        return detail::passStep<C, Out>(in, s, [&f](auto&& x, auto&& next) {
          return C::pure(Out::yield(detail::applyElem(f, x), std::forward<decltype(next)>(next)));
        });
      },
      b.sElems.start);
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

// Every element replaced by y, unexamined.
template <ABundle B, class Y>
auto replaceAll(Y y, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, y = std::move(y)](const S& s) {
        return detail::passStep<C, Out>(in, s, [&y](auto&&, auto&& next) {
          return C::pure(Out::yield(y, std::forward<decltype(next)>(next)));
        });
      },
      b.sElems.start);
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

// The values inside the Box elements, unevaluated.
template <ABundle B>
auto unbox(const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using Y = decltype(std::declval<typename B::Elem>().unBox);
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems](const S& s) {
        return detail::passStep<C, Out>(in, s, [](auto&& box, auto&& next) {
          return C::pure(Out::yield(std::move(box.unBox), std::forward<decltype(next)>(next)));
        });
      },
      b.sElems.start);
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

namespace detail {
// Pairs each yielded element with a count that starts at `from` and moves by
// `delta` (+1 before pairing for indexed, -1 before pairing for indexedR).
template <ABundle B, bool Down>
auto indexedFrom(Int from, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using St = std::pair<S, Int>;
  using Out = Step<std::pair<Int, E>, St>;
  auto elems = makeStream<C>(
      [in = b.sElems](const St& st) {
        const Int i = st.second;
        return detail::passStep<C, Out>(
            in, st.first,
            [i](auto&& x, auto&& next) {
              // Plain 64-bit counts, wrapping rather than overflowing.
              const Int here = Down ? Platform::wrapSub(i, 1) : i;
              const Int after = Down ? here : Platform::wrapAdd(i, 1);
              return C::pure(Out::yield(std::pair<Int, E>(here, std::forward<decltype(x)>(x)),
                                        St(std::forward<decltype(next)>(next), after)));
            },
            [i](auto&& next) { return St(std::forward<decltype(next)>(next), i); });
      },
      St(b.sElems.start, from));
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}
}  // namespace detail

// Each element paired with its position 0, 1, 2, ...
template <ABundle B>
auto indexed(const B& b) {
  return detail::indexedFrom<B, false>(0, b);
}

// Each element paired with m-1, m-2, ...: given the length, positions count
// down to 0.
template <ABundle B>
auto indexedR(Int m, const B& b) {
  return detail::indexedFrom<B, true>(m, b);
}

// The functor implementation of bundles in context C: fmap is map, and
// replaceAll (<$) puts one value in every position.
struct BundleFunctor {
  template <class F, ABundle B>
  static auto fmap(F f, const B& b) {
    return map(std::move(f), b);
  }
  template <class Y, ABundle B>
  static auto replaceAll(Y y, const B& b) {
    return Monadic::replaceAll(std::move(y), b);
  }
};

}  // namespace Data::Vector::Fusion::Bundle::Monadic

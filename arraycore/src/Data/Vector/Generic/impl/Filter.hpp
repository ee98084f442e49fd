#pragma once
#include <Data/Vector/Generic/impl/ConstructM.hpp>
#include <Data/Vector/Generic/impl/Rebind.hpp>
#include <Data/Vector/Generic/impl/Search.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Filters. Each result is fresh storage of the source's length n, allocated
// once; the kept values are written from 0 up and the written prefix is the
// result (the spare tail stays unused behind it). Kept elements are written
// as read and kept payloads as given: the filter evaluates only its tests.
// The context forms run one action per element, in index order, each once,
// and stop at the context's failure; then they build the array.

namespace detail {

// The bounded build over v: keep(i, x, emit) is called for each position in
// order, emit(y) writes y at the next free position, and keep answers
// whether to go on.
template <class Out, class V, class Keep>
Out boundedFilter(const V& v, Keep&& keep) {
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<Out> mv = alloc<Out>(n);
  Int j = 0;
  const auto emit = [&](auto&& y) { put<Out>(mv, j++, std::forward<decltype(y)>(y)); };
  for (Int i = 0; i < n; ++i)
    if (!keep(i, read(v, i), emit)) break;
  return finish<Out>(std::move(mv), j);
}

// The present payload of an optional result o (deferred or not) to emit.
template <class O, class Emit>
void emitPresent(O&& o, const Emit& emit) {
  if constexpr (Platform::IsLazy<std::remove_cvref_t<O>>) {
    emitPresent(o.get(), emit);
  } else {
    if (o) emit(*std::forward<O>(o));
  }
}

// The payload type of an optional result R, as its value.
template <class R>
using PayloadOf = ValueOf<typename ValueOf<R>::value_type>;

// The array of the kept values: a bounded build of n, the source's length.
template <class Out, class Values>
Out keptArray(Int n, Values& kept) {
  MutableOf<Out> mv = alloc<Out>(n);
  Int j = 0;
  for (auto& y : kept) {
    if constexpr (std::is_const_v<Values>)
      put<Out>(mv, j++, y);
    else
      put<Out>(mv, j++, std::move(y));
  }
  return finish<Out>(std::move(mv), j);
}

// The context forms in a context that may resume a continuation more than
// once: as gatherResuming, the binds nested to the left, each run carrying
// the values kept before it, so every run that reaches the end builds an
// array of its own.
template <class C, class Out, class V, class Act, class Take>
auto gatherFilterResuming(const V& v, const Act& act, const Take& take) -> typename C::template M<Out> {
  using Y = ElemOf<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  auto runs = C::pure(Kept<Y>{});
  for (Int i = 0; i < n; ++i)
    runs = C::bind(runs, [&v, &act, &take, i](const Kept<Y>& got) {
      ElemOf<V> x = read(v, i);
      return C::bind(act(i, x), [&take, &x, &got](const auto& r) {
        Kept<Y> next = got;
        take(r, x, [&next](auto&& y) { next = next.pushed(toSlot<Y>(std::forward<decltype(y)>(y))); });
        return C::pure(std::move(next));
      });
    });
  return C::bind(runs, [n](const Kept<Y>& got) {
    const std::span<const Y> values = got.values();
    return C::pure(keptArray<Out>(n, values));
  });
}

// The context forms: runs act(i, x) for each position in order; whatever
// take(value, keep) passes to keep is gathered. Then a bounded build of n.
template <class C, class Out, class V, class Act, class Take>
auto gatherFilter(const V& v, const Act& act, const Take& take) -> typename C::template M<Out> {
  if constexpr (Platform::Resuming<C>) {
    return gatherFilterResuming<C, Out>(v, act, take);
  } else {
    using Run = Platform::RunOf<C>;
    using Result = typename C::template M<Out>;
    const Int n = VectorImpl<V>::basicLength(v);
    std::vector<ElemOf<Out>> kept;
    const auto keep = [&](auto&& y) { kept.push_back(toSlot<ElemOf<Out>>(std::forward<decltype(y)>(y))); };
    for (Int i = 0; i < n; ++i) {
      ElemOf<V> x = read(v, i);
      auto m = act(i, x);
      if (!Run::ok(m)) return Run::template failAs<Result>(std::move(m));
      take(Run::value(std::move(m)), x, keep);
    }
    return Result(C::pure(keptArray<Out>(n, kept)));
  }
}

}  // namespace detail

// The elements x with p x, in index order.
template <class P, Vector V>
V filter(P p, const V& v) {
  return detail::boundedFilter<V>(v, [&](Int, ElemOf<V>&& x, const auto& emit) {
    if (static_cast<bool>(Platform::call(p, std::as_const(x)))) emit(std::move(x));
    return true;
  });
}

// The elements x at positions i with p i x, in index order.
template <class P, Vector V>
V ifilter(P p, const V& v) {
  return detail::boundedFilter<V>(v, [&](Int i, ElemOf<V>&& x, const auto& emit) {
    if (static_cast<bool>(Platform::call(p, i, std::as_const(x)))) emit(std::move(x));
    return true;
  });
}

// v without the elements equal (==, the new element on the left) to the
// element kept last before them; equality is called n - 1 times.
template <Vector V>
V uniq(const V& v) {
  std::optional<ElemOf<V>> last;
  return detail::boundedFilter<V>(v, [&](Int, ElemOf<V>&& x, const auto& emit) {
    // x == last: the call adapter evaluates x first, as =='s first argument.
    if (!last || !static_cast<bool>(Platform::call(Platform::equal, std::as_const(x), std::as_const(*last)))) {
      last = x;
      emit(std::move(x));
    }
    return true;
  });
}

// The payloads of the present results f x, in index order. W defaults to v's
// family at the payload type.
template <class W = void, class F, Vector V>
auto mapMaybe(F f, const V& v) {
  using Out = detail::ResultArray<W, V, detail::PayloadOf<Platform::CallResult<const F&, const ElemOf<V>&>>>;
  return detail::boundedFilter<Out>(v, [&](Int, ElemOf<V>&& x, const auto& emit) {
    detail::emitPresent(Platform::call(f, std::as_const(x)), emit);
    return true;
  });
}

// The payloads of the present results f i x, in index order.
template <class W = void, class F, Vector V>
auto imapMaybe(F f, const V& v) {
  using Out =
      detail::ResultArray<W, V, detail::PayloadOf<Platform::CallResult<const F&, const Int&, const ElemOf<V>&>>>;
  return detail::boundedFilter<Out>(v, [&](Int i, ElemOf<V>&& x, const auto& emit) {
    detail::emitPresent(Platform::call(f, i, std::as_const(x)), emit);
    return true;
  });
}

// A fresh copy of the elements before the first x with p x false; nothing
// after that element is read or tested.
template <class P, Vector V>
V takeWhile(P p, const V& v) {
  return detail::boundedFilter<V>(v, [&](Int, ElemOf<V>&& x, const auto& emit) {
    if (!static_cast<bool>(Platform::call(p, std::as_const(x)))) return false;
    emit(std::move(x));
    return true;
  });
}

// In C: the elements x whose action f x gives true, in index order. Every
// action runs, rejected elements' too.
template <class C, class F, Vector V>
auto filterM(F f, const V& v) -> typename C::template M<V> {
  return detail::gatherFilter<C, V>(
      v, [&](Int, const ElemOf<V>& x) { return Platform::call(f, x); },
      [](auto&& ok, const ElemOf<V>& x, const auto& keep) {
        if (Platform::forcedAs<bool>(ok)) keep(x);
      });
}

// In C: the payloads of the present results of the actions f x.
template <class C, class W = void, class F, Vector V>
auto mapMaybeM(F f, const V& v) {
  using MR = std::remove_cvref_t<Platform::CallResult<const F&, const ElemOf<V>&>>;
  using Out = detail::ResultArray<W, V, detail::PayloadOf<detail::ActionValue<C, MR>>>;
  return detail::gatherFilter<C, Out>(
      v, [&](Int, const ElemOf<V>& x) { return Platform::call(f, x); },
      [](auto&& o, const ElemOf<V>&, const auto& keep) { detail::emitPresent(std::forward<decltype(o)>(o), keep); });
}

// In C: the payloads of the present results of the actions f i x.
template <class C, class W = void, class F, Vector V>
auto imapMaybeM(F f, const V& v) {
  using MR = std::remove_cvref_t<Platform::CallResult<const F&, const Int&, const ElemOf<V>&>>;
  using Out = detail::ResultArray<W, V, detail::PayloadOf<detail::ActionValue<C, MR>>>;
  return detail::gatherFilter<C, Out>(
      v, [&](Int i, const ElemOf<V>& x) { return Platform::call(f, i, x); },
      [](auto&& o, const ElemOf<V>&, const auto& keep) { detail::emitPresent(std::forward<decltype(o)>(o), keep); });
}

}  // namespace Data::Vector::Generic

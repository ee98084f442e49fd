#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Construction with actions. The actions run in order in the caller's context
// C and stop at the context's failure; their results are kept as they come,
// not evaluated. An action is a call: f i, f x, f s, or act() for replicateM.
// Where each continuation runs at most once, at once, this is a plain loop;
// in a context that may resume one more than once (Platform::Resuming) the
// binds nest instead, each run carrying what it has kept. Each array is built
// after its run's last action, with one allocation of the count, or growing
// for the unfolds, as its plain counterpart. Gives C::M<V>.

namespace detail {
// The value an action of C gives.
template <class C, class MA>
using ActionValue = typename C::template Value<std::remove_cvref_t<MA>>;
}  // namespace detail

namespace detail {
struct AsIs {
  template <class X>
  X&& operator()(X&& x) const noexcept {
    return std::forward<X>(x);
  }
};
// What a gathering does after its last action: by default nothing.
struct NoEnd {
  void operator()() const noexcept {}
};

// The array of the gathered results, in order: one allocation of their
// number, made only once every action has run. Results the caller still
// shares (const) are copied into their slots, the others moved.
template <class Out, class Got>
Out gatheredArray(Got& got) {
  const Int m = static_cast<Int>(got.size());
  MutableOf<Out> mv = alloc<Out>(m);
  for (Int j = 0; j < m; ++j) {
    auto& r = got[static_cast<std::size_t>(j)];
    if constexpr (std::is_const_v<Got>)
      put<Out>(mv, j, r);
    else
      put<Out>(mv, j, std::move(r));
  }
  return finish<Out>(std::move(mv), m);
}

// How many results a gathering over arrays makes room for before its
// actions run. The length of an array that stores its elements is bounded by
// memory, but a unit array is its length alone and takes any: past this the
// results grow as they come, so that a long gathering that stops early sizes
// nothing by the length.
inline constexpr Int gatherRoom = Int{1} << 20;

// The gathering with actions: act(0), act(1), ..., act(n-1) in C, stopping
// at the context's failure, each result kept as take makes it; then atEnd()
// and the array of them, with one allocation of max(n, 0). Nothing is
// allocated for a gathering that stops, nor sized by a free count before the
// actions have run: a count beyond what memory holds stops at the context's
// failure as any other does. A count that is the length of arrays (Sized)
// takes the room for up to gatherRoom results at once.
template <class C, class Out, bool Sized, class Act, class Take, class End>
auto gatherLoop(Int n, const Act& act, const Take& take, const End& atEnd) -> typename C::template M<Out> {
  using Run = Platform::RunOf<C>;
  using Result = typename C::template M<Out>;
  using B = std::remove_cvref_t<decltype(take(Run::value(act(Int{0}))))>;
  const Int m = clampCount(n);
  std::vector<B> results;
  if constexpr (Sized) results.reserve(static_cast<std::size_t>(m < gatherRoom ? m : gatherRoom));
  for (Int i = 0; i < m; ++i) {
    auto r = act(i);
    if (!Run::ok(r)) return Run::template failAs<Result>(std::move(r));
    results.push_back(take(Run::value(std::move(r))));
  }
  atEnd();
  return Result(C::pure(gatheredArray<Out>(results)));
}

// The results one run of a resuming context has kept so far. Runs that share
// a prefix share its storage: the first run to go on from a prefix appends in
// place, any later one copies the prefix first, so a run through n actions
// costs O(n) and no run changes what another one reads. Local to one
// gathering, on the calling thread.
template <class B>
class Kept {
 public:
  Kept() : buf_(std::make_shared<std::vector<B>>()) {}
  template <class Y>
  Kept pushed(Y&& y) const {
    if (buf_->size() == len_) {
      buf_->push_back(std::forward<Y>(y));
      return Kept(buf_, len_ + 1);
    }
    auto copy = std::make_shared<std::vector<B>>();
    copy->reserve(len_ + 1);
    copy->insert(copy->end(), buf_->begin(), buf_->begin() + static_cast<std::ptrdiff_t>(len_));
    copy->push_back(std::forward<Y>(y));
    return Kept(std::move(copy), len_ + 1);
  }
  std::span<const B> values() const noexcept { return {buf_->data(), len_}; }

 private:
  Kept(std::shared_ptr<std::vector<B>> buf, std::size_t len) : buf_(std::move(buf)), len_(len) {}
  std::shared_ptr<std::vector<B>> buf_;
  std::size_t len_ = 0;
};

// The array of what one run kept.
template <class Out, class B>
Out gatheredArray(const Kept<B>& got) {
  const std::span<const B> values = got.values();
  return gatheredArray<Out>(values);
}

// The same as gatherLoop for a context that may resume a continuation more
// than once: the binds nest to the left, one per action, each run carrying
// the results before it, and every run that reaches the end gets its own
// array. (Nested to the right, the binds would take a stack frame per
// action.) The runs come out in the order the context's bind gives them.
template <class C, class Out, class Act, class Take, class End>
auto gatherResuming(Int m, const Act& act, const Take& take, const End& atEnd) -> typename C::template M<Out> {
  using B = ElemOf<Out>;
  auto runs = C::pure(Kept<B>{});
  for (Int i = 0; i < m; ++i)
    runs = C::bind(runs, [&act, &take, i](const Kept<B>& got) {
      // The result is taken deferred, as the plain loop keeps it.
      return C::bind(act(i), [&take, &got]<class Y>(const Platform::Lazy<Y>& y) {
        return C::pure(got.pushed(toSlot<B>(take(y))));
      });
    });
  return C::bind(runs, [&atEnd](const Kept<B>& got) {
    atEnd();
    return C::pure(gatheredArray<Out>(got));
  });
}

template <class C, class Out, bool Sized = false, class Act, class Take = AsIs, class End = NoEnd>
auto gatherN(Int n, const Act& act, Take take = {}, End atEnd = {}) -> typename C::template M<Out> {
  if constexpr (Platform::Resuming<C>)
    return gatherResuming<C, Out>(clampCount(n), act, take, atEnd);
  else
    return gatherLoop<C, Out, Sized>(n, act, take, atEnd);
}
// The same over the positions of arrays: n is an array's length. The result
// has n elements, so a length below 0 (a unit array's, or caller memory
// claiming one) runs no action and is then the result family's allocation to
// judge, as any count is: a family that refuses a negative length raises its
// error instead of giving an empty array.
template <class C, class Out, class Act, class Take = AsIs, class End = NoEnd>
auto gatherOver(Int n, const Act& act, Take take = {}, End atEnd = {}) -> typename C::template M<Out> {
  const auto end = [&atEnd, n] {
    atEnd();
    if (n < 0) [[unlikely]]
      (void)alloc<Out>(n);
  };
  return gatherN<C, Out, true>(n, act, std::move(take), end);
}
}  // namespace detail

// The results of f 0, f 1, ..., f (n-1). One allocation of max(n, 0).
template <Vector V, class C, class F>
auto generateM(Int n, F f) -> typename C::template M<V> {
  return detail::gatherN<C, V>(n, [&f](Int i) { return Platform::call(f, i); });
}

// x, then the results of f x, f (that), ...: max(n, 0) elements, n - 1 actions
// when n >= 1 (none for n = 1). One allocation, after the last action.
namespace detail {
// iterateNM in a context that may resume a continuation more than once: each
// run carries its elements, the last of them the next action's argument.
template <class V, class C, class F, class X>
auto iterateResuming(Int m, const F& f, X&& x) -> typename C::template M<V> {
  using E = ElemOf<V>;
  if (m <= 0) {
    const std::span<const E> none;
    return C::pure(gatheredArray<V>(none));
  }
  auto runs = C::pure(Kept<E>{}.pushed(toSlot<E>(std::forward<X>(x))));
  for (Int j = 1; j < m; ++j)
    runs = C::bind(runs, [&f](const Kept<E>& got) {
      return C::bind(Platform::call(f, got.values().back()), [&got]<class Y>(const Platform::Lazy<Y>& y) {
        return C::pure(got.pushed(toSlot<E>(y)));
      });
    });
  return C::bind(runs, [](const Kept<E>& got) { return C::pure(gatheredArray<V>(got)); });
}
}  // namespace detail

template <Vector V, class C, class F, class X>
auto iterateNM(Int n, F f, X&& x) -> typename C::template M<V> {
  if constexpr (Platform::Resuming<C>) {
    return detail::iterateResuming<V, C>(detail::clampCount(n), f, std::forward<X>(x));
  } else {
    using R = typename C::template M<V>;
    using Run = Platform::RunOf<C>;
    using E = ElemOf<V>;
    const Int m = detail::clampCount(n);
    std::vector<E> got;
    if (m > 0) {
      got.push_back(toSlot<E>(std::forward<X>(x)));
      for (Int j = 1; j < m; ++j) {
        auto r = Platform::call(f, std::as_const(got.back()));
        if (!Run::ok(r)) return Run::template failAs<R>(std::move(r));
        got.push_back(toSlot<E>(Run::value(std::move(r))));
      }
    }
    return R(C::pure(detail::gatheredArray<V>(got)));
  }
}

// The results of max(n, 0) runs of act(). One allocation.
template <Vector V, class C, class Act>
auto replicateM(Int n, Act act) -> typename C::template M<V> {
  return detail::gatherN<C, V>(n, [&act](Int) { return std::invoke(act); });
}

namespace detail {
// unfoldrExactNM in a context that may resume a continuation more than once:
// each run carries its own next state beside its results, since the runs
// part ways at every action that gives more than one pair.
template <class V, class C, class F, class S>
auto unfoldExactResuming(Int m, const F& f, S s) -> typename C::template M<V> {
  using E = ElemOf<V>;
  using Run = std::pair<Kept<E>, S>;
  auto runs = C::pure(Run{Kept<E>{}, std::move(s)});
  for (Int i = 0; i < m; ++i)
    runs = C::bind(runs, [&f](const Run& got) {
      return C::bind(Platform::call(f, std::as_const(got.second)), [&got](const auto& pair) {
        const auto& [x, next] = pair;
        return C::pure(Run{got.first.pushed(toSlot<E>(x)), next});
      });
    });
  return C::bind(runs, [](const Run& got) { return C::pure(gatheredArray<V>(got.first)); });
}
}  // namespace detail

// The elements of the pairs (element, next state) that exactly max(n, 0)
// actions f s, f s1, ... give. One allocation.
template <Vector V, class C, class F, class S>
auto unfoldrExactNM(Int n, F f, S s) -> typename C::template M<V> {
  if constexpr (Platform::Resuming<C>)
    return detail::unfoldExactResuming<V, C>(detail::clampCount(n), f, std::move(s));
  else
    return detail::gatherN<C, V>(
        n, [&f, &s](Int) { return Platform::call(f, std::as_const(s)); },
        [&s](auto&& pair) {
          auto&& [x, next] = std::forward<decltype(pair)>(pair);
          s = std::move(next);
          return std::move(x);
        });
}

namespace detail {
// The array of got's elements, grown 0, 1, 2, 4, ... as they are written in.
template <class V, class Got>
V grownArray(Got& got) {
  MutableOf<V> mv = alloc<V>(0);
  Int j = 0;
  for (auto& x : got) {
    growTo<V>(mv, addLengths(j, 1));
    put<V>(mv, j++, std::move(x));
  }
  return finish<V>(std::move(mv), j);
}

// The growing unfold in a context that may resume a continuation more than
// once. The runs part ways at every action that gives more than one answer
// and end at different steps, so they advance together, one action a step,
// those that have ended carried along in their place (which keeps the
// context's order of runs), until none goes on or the bound is reached.
template <class V, class C, bool Bounded, class F, class S>
auto unfoldResuming(Int bound, const F& f, S s) -> typename C::template M<V> {
  using E = ElemOf<V>;
  struct Run {
    Kept<E> got;
    S s;
    bool ended;
  };
  using Runs = decltype(C::pure(std::declval<Run>()));
  Runs runs = C::pure(Run{Kept<E>{}, std::move(s), false});
  for (Int steps = 0; !Bounded || steps < bound; ++steps) {
    bool more = false;
    runs = C::bind(runs, [&f, &more](const Run& r) -> Runs {
      if (r.ended) return C::pure(r);
      return C::bind(Platform::call(f, std::as_const(r.s)), [&r, &more](const auto& o) -> Runs {
        if (!o) return C::pure(Run{r.got, r.s, true});
        const auto& [x, next] = *o;
        more = true;
        return C::pure(Run{r.got.pushed(toSlot<E>(x)), next, false});
      });
    });
    if (!more) break;
  }
  return C::bind(runs, [](const Run& r) {
    const std::span<const E> values = r.got.values();
    return C::pure(grownArray<V>(values));
  });
}

// The growing unfold with actions: at most `bound` actions (none when the
// bound is not positive), stopping at the first that gives no pair. As every
// gathering, the actions all run before any storage is asked for: a context
// that stops allocates nothing, and a refused allocation (the empty start
// included) comes after the last action. The array then grows 0, 1, 2, 4,
// ... as the results are written in.
template <class V, class C, bool Bounded, class F, class S>
auto unfoldrWithM(Int bound, F& f, S s) -> typename C::template M<V> {
  if constexpr (Platform::Resuming<C>) {
    return unfoldResuming<V, C, Bounded>(bound, f, std::move(s));
  } else {
    using R = typename C::template M<V>;
    using Run = Platform::RunOf<C>;
    std::vector<ElemOf<V>> got;
    for (;;) {
      if constexpr (Bounded)
        if (static_cast<Int>(got.size()) >= bound) break;
      auto r = Platform::call(f, std::as_const(s));
      if (!Run::ok(r)) return Run::template failAs<R>(std::move(r));
      auto&& o = Run::value(std::move(r));
      if (!o) break;
      auto&& [x, next] = *std::move(o);
      got.push_back(toSlot<ElemOf<V>>(std::move(x)));
      s = std::move(next);
    }
    return R(C::pure(grownArray<V>(got)));
  }
}
}  // namespace detail

// The elements of the optional pairs that the actions f s, f s1, ... give,
// until one gives none or max(n, 0) have run. Growing build.
template <Vector V, class C, class F, class S>
auto unfoldrNM(Int n, F f, S s) -> typename C::template M<V> {
  return detail::unfoldrWithM<V, C, true>(n, f, std::move(s));
}

// As unfoldrNM without a bound. Growing build.
template <Vector V, class C, class F, class S>
auto unfoldrM(F f, S s) -> typename C::template M<V> {
  return detail::unfoldrWithM<V, C, false>(0, f, std::move(s));
}

}  // namespace Data::Vector::Generic

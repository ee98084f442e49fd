#pragma once
#include <Data/Vector/Generic/impl/Common.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Builds and conversions

// The immutable array over mv's storage. O(1), no copy; mv must not be
// written afterwards.
template <Vector V>
V unsafeFreeze(const MutableOf<V>& mv) {
  return VectorImpl<V>::basicUnsafeFreeze(mv);
}

// An immutable copy of mv. One allocation; later writes to mv do not reach it.
template <Vector V>
V freeze(const MutableOf<V>& mv) {
  using M = detail::MI<V>;
  MutableOf<V> c = M::basicUnsafeNew(M::basicLength(mv));
  M::basicUnsafeCopy(c, mv);
  return VectorImpl<V>::basicUnsafeFreeze(c);
}

// A mutable array over v's storage. O(1), no copy; v must not be used while
// it is written.
template <Vector V>
MutableOf<V> unsafeThaw(const V& v) {
  return VectorImpl<V>::basicUnsafeThaw(v);
}

// Copies source into target; requires equal lengths (unchecked).
template <Vector V>
void unsafeCopy(const MutableOf<V>& target, const V& source) {
  VectorImpl<V>::basicUnsafeCopy(target, source);
}

// A fresh mutable copy of v. One allocation.
template <Vector V>
MutableOf<V> thaw(const V& v) {
  MutableOf<V> mv = detail::alloc<V>(VectorImpl<V>::basicLength(v));
  unsafeCopy(mv, v);
  return mv;
}

namespace detail {
template <class O, class V>
void copyFrom(const O& origin, const MutableOf<V>& target, const V& source) {
  const Int m = MI<V>::basicLength(target);
  const Int n = VectorImpl<V>::basicLength(source);
  if (m != n) [[unlikely]]
    failCopyLength(origin.get());
  unsafeCopy(target, source);
}
}  // namespace detail

// Copies source into target; "length mismatch" unless their lengths are equal
// (checked before anything is copied).
template <Vector V>
void copy(const CallStack& chain, const MutableOf<V>& target, const V& source) {
  detail::copyFrom(detail::GivenChain{chain}, target, source);
}
template <class MV, Vector V>
  requires(!std::is_same_v<std::remove_cvref_t<MV>, CallStack>)
void copy(const MV& target, const V& source, std::source_location where = std::source_location::current()) {
  static_assert(std::is_same_v<MV, MutableOf<V>>, "copy's target is the source type's twin mutable array");
  detail::copyFrom(detail::CallerLocation{"copy", where}, target, source);
}

namespace detail {
// Whether V's class implementation declares that a block copy over every
// element leaves nothing of an initialisation to see (plain values, no
// per-slot state), so the clone pattern may skip the initialising pass:
// `static constexpr bool copyOverwritesInitialize = true;`.
template <class V>
concept CopyOverwritesInitialize = requires {
  requires VectorImpl<V>::copyOverwritesInitialize;
};

// The clone pattern: a fresh, initialised mutable copy of v (the
// initialisation skipped where the copy overwrites all of it).
template <class V>
MutableOf<V> cloneMutable(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  if (n < 0) [[unlikely]]
    Data::Vector::Internal::failLengthUnder("new", site::newInClone, site::checkLengthInNew, n);
  MutableOf<V> mv = MI<V>::basicUnsafeNew(n);
  if constexpr (!CopyOverwritesInitialize<V>) MI<V>::basicInitialize(mv);
  VectorImpl<V>::basicUnsafeCopy(mv, v);
  return mv;
}
}  // namespace detail

// A recipe for a fresh, initialised mutable copy of v. Nothing is allocated
// until it runs; every run copies afresh (one allocation).
template <Vector V>
auto clone(const V& v) {
  return New::create<V>([v] { return detail::cloneMutable(v); });
}

// The array the recipe builds, frozen in place (no copy).
template <class V, class Act>
V new_(const New::New<V, Act>& r) {
  return VectorImpl<V>::basicUnsafeFreeze(r.action()());
}

// The array that action() builds, frozen in place.
template <Vector V, class Act>
V create(Act&& action) {
  return VectorImpl<V>::basicUnsafeFreeze(std::forward<Act>(action)());
}

namespace detail {
template <class X>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class X>
struct IsTuple : std::false_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};
template <class X>
struct IsStdArray : std::false_type {};
template <class A, std::size_t N>
struct IsStdArray<std::array<A, N>> : std::true_type {};

// Each array of the structure frozen in place, in the structure's order
// (braced initialisation runs left to right).
template <class V, class S>
auto freezeEach(const S& s) {
  if constexpr (std::is_same_v<S, MutableOf<V>>) {
    return VectorImpl<V>::basicUnsafeFreeze(s);
  } else if constexpr (IsPair<S>::value) {
    using P = std::pair<decltype(freezeEach<V>(s.first)), decltype(freezeEach<V>(s.second))>;
    return P{freezeEach<V>(s.first), freezeEach<V>(s.second)};
  } else if constexpr (IsTuple<S>::value) {
    return std::apply([](const auto&... m) { return std::tuple<decltype(freezeEach<V>(m))...>{freezeEach<V>(m)...}; },
                      s);
  } else if constexpr (IsStdArray<S>::value) {
    return std::apply(
        [](const auto&... m) { return std::array<V, sizeof...(m)>{freezeEach<V>(m)...}; }, s);
  } else if constexpr (requires { s.has_value(); *s; }) {
    using O = std::optional<decltype(freezeEach<V>(*s))>;
    return s ? O(freezeEach<V>(*s)) : O();
  } else {
    static_assert(std::ranges::input_range<S>, "createT freezes pairs, tuples, arrays, optionals and ranges of arrays");
    std::vector<decltype(freezeEach<V>(*std::ranges::begin(s)))> out;
    for (const auto& m : s) out.push_back(freezeEach<V>(m));
    return out;
  }
}

using Data::Vector::Fusion::Bundle::Monadic::detail::drive;
}  // namespace detail

// The structure of arrays that action() builds (a pair, tuple, std::array,
// std::optional or range of mutable arrays), each frozen in place in the
// structure's order.
template <Vector V, class Act>
auto createT(Act&& action) {
  return detail::freezeEach<V>(std::forward<Act>(action)());
}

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
  static_assert(std::is_same_v<typename B::Context, Platform::Id> || std::is_same_v<typename B::Context, Platform::Direct>,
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

// v's elements in an array of type W (same elements, element by element, no
// block copy). One allocation.
template <Vector W, Vector V>
W convert(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<W> mv = detail::alloc<W>(n);
  for (Int i = 0; i < n; ++i) detail::put<W>(mv, i, detail::read(v, i));
  return detail::finish<W>(mv, n);
}

// The list of an array's elements: a view that reads element i when an
// iterator reaches it (not evaluating it). Holds the array; allocates nothing.
template <Vector V>
class ListView : public std::ranges::view_interface<ListView<V>> {
 public:
  ListView() = default;
  ListView(V v, Int n) : v_(std::move(v)), n_(n) {}

  class iterator {
   public:
    using value_type = ElemOf<V>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::input_iterator_tag;  // elements come by value
    using iterator_concept = std::forward_iterator_tag;
    iterator() = default;
    iterator(const V* v, Int i) : v_(v), i_(i) {}
    value_type operator*() const { return VectorImpl<V>::basicUnsafeIndexM(*v_, i_).unBox; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++i_;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.i_ == b.i_; }

   private:
    const V* v_ = nullptr;
    Int i_ = 0;
  };

  iterator begin() const { return iterator(&v_, 0); }
  iterator end() const { return iterator(&v_, n_); }
  std::size_t size() const noexcept { return static_cast<std::size_t>(n_); }

 private:
  V v_;
  Int n_ = 0;
};

// The elements of v as a lazy view: element i is read when it is reached, not
// evaluated. Nothing is allocated.
template <Vector V>
ListView<V> toList(const V& v) {
  return ListView<V>(v, VectorImpl<V>::basicLength(v));
}

}  // namespace Data::Vector::Generic

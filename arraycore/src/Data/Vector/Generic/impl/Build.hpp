#pragma once
// Freezing, thawing, copying and cloning arrays, recipes run, conversion
// between families and the list view.
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <ranges>
#include <source_location>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Vector/Generic/New.hpp>
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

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

}  // namespace detail

// The structure of arrays that action() builds (a pair, tuple, std::array,
// std::optional or range of mutable arrays), each frozen in place in the
// structure's order.
template <Vector V, class Act>
auto createT(Act&& action) {
  return detail::freezeEach<V>(std::forward<Act>(action)());
}

// v's elements in an array of type W (same elements, element by element, no
// block copy). One allocation.
template <Vector W, Vector V>
W convert(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<W> mv = detail::alloc<W>(n);
  for (Int i = 0; i < n; ++i) detail::put<W>(mv, i, detail::read(v, i));
  // A source of negative length (a unit array) gives no element; a target
  // family that allocates anyway keeps none, never a negative length.
  return detail::finish<W>(std::move(mv), detail::clampCount(n));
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
  const Int n = VectorImpl<V>::basicLength(v);
  return ListView<V>(v, detail::clampCount(n));  // a unit array's negative length lists nothing
}

}  // namespace Data::Vector::Generic

#pragma once
#include <initializer_list>
#include <ranges>
#include <type_traits>
#include <vector>

#include <Data/List/NonEmpty.hpp>
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Appending and concatenation. The total length is known first; one
// allocation of exactly that, every source array moved in by one
// basicUnsafeCopy (a block copy where the family has one; concat uses the
// family's basicUnsafeCopyAt where it has one, and elsewhere writes short
// arrays of plain values in directly), the added element by one write, frozen
// in place. The result always has storage of its own.

// a's elements followed by b's. A total beyond the largest Int (or below
// either length) raises the size-overflow error before anything is allocated.
template <Vector V>
V append(const V& a, const V& b) {
  using VI = VectorImpl<V>;
  using M = detail::MI<V>;
  const Int na = VI::basicLength(a);
  const Int nb = VI::basicLength(b);
  const Int s = detail::lengthSum(na, nb);
  MutableOf<V> mv = M::basicUnsafeNew(s);
  VI::basicUnsafeCopy(M::basicUnsafeSlice(0, na, mv), a);
  VI::basicUnsafeCopy(M::basicUnsafeSlice(na, nb, mv), b);
  return detail::finish<V>(std::move(mv), s);
}

// x followed by v's elements. A strict family evaluates x first.
template <Vector V, class X>
V cons(X&& x, const V& v) {
  using VI = VectorImpl<V>;
  using M = detail::MI<V>;
  ElemOf<V> y = toSlot<ElemOf<V>>(std::forward<X>(x));
  const Int n = VI::basicLength(v);
  const Int s = detail::lengthSum(1, n);
  MutableOf<V> mv = M::basicUnsafeNew(s);
  M::basicUnsafeWrite(mv, 0, std::move(y));
  VI::basicUnsafeCopy(M::basicUnsafeSlice(1, n, mv), v);
  return detail::finish<V>(std::move(mv), s);
}

// v's elements followed by x. A strict family evaluates x first.
template <Vector V, class X>
V snoc(const V& v, X&& x) {
  using VI = VectorImpl<V>;
  using M = detail::MI<V>;
  ElemOf<V> y = toSlot<ElemOf<V>>(std::forward<X>(x));
  const Int n = VI::basicLength(v);
  const Int s = detail::lengthSum(n, 1);
  MutableOf<V> mv = M::basicUnsafeNew(s);
  VI::basicUnsafeCopy(M::basicUnsafeSlice(0, n, mv), v);
  M::basicUnsafeWrite(mv, n, std::move(y));
  return detail::finish<V>(std::move(mv), s);
}

namespace detail {
// Whether a short array is better written in element by element than copied
// as one block: plain values (nothing to count or evaluate per element), where
// the block copy's slice of the target would cost more than the writes (a
// slice shares the storage, and the sharing is counted).
template <class V>
inline constexpr bool writesBeatSlices =
    !Platform::IsLazy<ElemOf<V>> && std::is_trivially_copyable_v<ElemOf<V>>;
inline constexpr Int shortCopy = 32;
}  // namespace detail

namespace detail {
// concat over a range of arrays that can be walked twice: the lengths are
// summed, then each array is copied in.
template <class R>
auto concatWalked(R& vs) {
  using V = std::ranges::range_value_t<R>;
  using VI = VectorImpl<V>;
  using M = MI<V>;
  Int total = 0;
  bool wrapped = false;
  for (const V& u : vs) {
    const Int m = VI::basicLength(u);
    wrapped = wrapped || !Platform::checkedAdd(total, m);
    total = Platform::wrapAdd(total, m);
  }
  if (wrapped && total >= 0) [[unlikely]]
    Data::Vector::Fusion::Bundle::Size::overflowError(total);
  MutableOf<V> mv = M::basicUnsafeNew(total);
  if (wrapped) [[unlikely]]
    Data::Vector::Fusion::Bundle::Size::overflowError(total);
  Int i = 0;
  for (const V& u : vs) {
    const Int m = VI::basicLength(u);
    if constexpr (requires { VI::basicUnsafeCopyAt(mv, i, u); }) {
      VI::basicUnsafeCopyAt(mv, i, u);
    } else if (writesBeatSlices<V> && m <= shortCopy) {
      for (Int k = 0; k < m; ++k) put<V>(mv, i + k, read(u, k));
    } else {
      VI::basicUnsafeCopy(M::basicUnsafeSlice(i, m, mv), u);
    }
    i += m;
  }
  return finish<V>(std::move(mv), i);
}

// The arrays of a single-pass list, read once into a vector of handles (the
// arrays' storage is shared, not copied), so that their lengths can be summed
// before they are copied.
template <class R>
auto arraysOf(R& vs) {
  using V = std::ranges::range_value_t<R>;
  std::vector<V> all;
  if constexpr (std::ranges::sized_range<R>) all.reserve(std::ranges::size(vs));
  for (auto&& u : vs) all.push_back(u);
  return all;
}
}  // namespace detail

// The elements of the arrays of the list (any input range of arrays), in
// order. A forward range is walked twice: the lengths are summed, then each
// array is copied in as one block (where the family cannot copy to a position
// without slicing the target, a short one of plain values element by
// element); a single-pass one (a Platform::List) is read once, its arrays
// held while their lengths are summed. A total that wraps below 0 is reported
// by the family's allocation where it refuses a negative length; one that
// wraps back to 0 or above (it would allocate too little for the copies), or
// below 0 for a family that takes any length (units: a length alone), raises
// the size-overflow error with that total before anything is copied.
template <std::ranges::input_range R>
  requires Vector<std::ranges::range_value_t<R>>
auto concat(R&& vs) {
  if constexpr (std::ranges::forward_range<R>) {
    return detail::concatWalked(vs);
  } else {
    auto all = detail::arraysOf(vs);
    return detail::concatWalked(all);
  }
}
template <Vector V>
V concat(std::initializer_list<V> vs) {
  return concat(std::views::all(vs));
}

// As concat of the list's first array followed by the rest; a single array
// gives a copy of it.
template <Vector V>
V concatNE(const Data::List::NonEmpty::NonEmpty<V>& vs) {
  std::vector<V> all{vs.head.get()};
  for (const V& u : vs.tail) all.push_back(u);
  return concat(all);
}

}  // namespace Data::Vector::Generic

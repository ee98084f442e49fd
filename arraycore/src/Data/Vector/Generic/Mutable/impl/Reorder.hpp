#pragma once
// In-place reordering: reverse, partition by a predicate, next permutation.
// Every element moves through the two reads and two writes of a swap; no
// second array is made and no index is checked (all lie inside by
// construction).
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/Mutable/impl/Access.hpp>

namespace Data::Vector::Generic::Mutable {

namespace detail {
// Positions i..j of v reversed by swaps from the outside in. Counted rather
// than run until the ends meet, so the compiler can swap plain elements a
// vector at a time; out of line, because inlined into a large caller (a
// partition that has just filled the array) GCC drops the overlap checks
// that vectorising needs.
template <class MV>
[[gnu::noinline]] void reverseBetween(const MV& v, Int i, Int j) {
  const Int pairs = j > i ? (j - i + 1) / 2 : 0;
  for (Int k = 0; k < pairs; ++k) unsafeSwap(v, i + k, j - k);
}
}  // namespace detail

namespace detail {
// Whether reading or writing an element of MV can raise: a conversion of the
// caller's on the element's way out of or into its storage.
template <class MV>
inline constexpr bool quietElements =
    noexcept(MVectorImpl<MV>::basicUnsafeRead(std::declval<const MV&>(), Int{})) &&
    noexcept(MVectorImpl<MV>::basicUnsafeWrite(std::declval<const MV&>(), Int{}, std::declval<const Elem<MV>&>()));
}  // namespace detail

// The elements in reverse order: floor(n/2) swaps from the outside in; the
// middle element of an odd length is neither read nor written. An array
// stored column by column reverses each column on its own, one loop over
// plain values each: swapping whole records interleaves the columns' loads
// and stores, which ran at half the speed. Only where no element read or
// write can raise: otherwise a raise would leave the earlier columns reversed
// whole and the later ones not, so such an array swaps whole elements, and a
// raise leaves the swaps before it done and no other.
template <MVector MV>
void reverse(const MV& v) {
  if constexpr (requires { MVectorImpl<MV>::basicColumns(v); } && detail::quietElements<MV>)
    std::apply([](const auto&... c) { (reverse(c), ...); }, MVectorImpl<MV>::basicColumns(v));
  else if (const Int n = MVectorImpl<MV>::basicLength(v); n > 1)
    detail::reverseBetween(v, 0, n - 1);
}

// Moves the elements that satisfy f to the front; gives how many there are.
// The order inside each part is not kept. f is called once per element; an
// element already on its side is never written, and each swap exchanges the
// first failing element from the front with the last passing one from the back.
// The scans end when no position is left between them (i >= j rather than
// i == j): a unit array's length can have wrapped below zero, and such an
// array has nothing to scan.
template <class F, MVector MV>
Int unstablePartition(F f, const MV& v) {
  using MI = MVectorImpl<MV>;
  Int i = 0;
  Int j = MI::basicLength(v);
  for (;;) {
    // Front scan: the positions before i pass, those from j on fail.
    for (;;) {
      if (i >= j) return i;
      if (!static_cast<bool>(Platform::call(f, MI::basicUnsafeRead(v, i)))) break;
      ++i;
    }
    --j;
    // Back scan: the positions after j fail.
    for (;;) {
      if (i >= j) return i;
      detail::Elem<MV> x = MI::basicUnsafeRead(v, j);
      if (static_cast<bool>(Platform::call(f, x))) {
        detail::Elem<MV> y = MI::basicUnsafeRead(v, i);
        MI::basicUnsafeWrite(v, i, std::move(x));
        MI::basicUnsafeWrite(v, j, std::move(y));
        ++i;
        break;
      }
      --j;
    }
  }
}

namespace detail {
// The element type's less-than, on values (a deferred element is evaluated).
template <class X>
bool lessThan(const X& a, const X& b) {
  return static_cast<bool>(Platform::call(std::less<>{}, a, b));
}
}  // namespace detail

// Steps v to the lexicographically next arrangement of its elements (by their
// `<`) and gives true; gives false, v unchanged, when v is already the last
// one (non-increasing) or has fewer than two elements. One forward pass reads
// every element once and compares 2(n - 1) times, always the earlier element
// on the left, all before the first write; then one swap and the reversal of
// positions k+1..n-1 after the last ascent k. Equal elements make no ascent,
// so repeated elements step through their distinct arrangements only.
//
// Arithmetic elements, whose reads and comparisons have no effect to observe,
// are scanned from the back instead (the last ascent and the last element
// after it above v[k] are the same positions), which reads only the tail that
// changes: amortised constant work per step. The writes are the same.
template <MVector MV>
bool nextPermutation(const MV& v) {
  using MI = MVectorImpl<MV>;
  using E = detail::Elem<MV>;
  const Int n = MI::basicLength(v);
  if (n < 2) return false;
  Int k = -1;
  Int l = 0;
  if constexpr (std::is_arithmetic_v<E>) {
    Int i = n - 1;
    E right = MI::basicUnsafeRead(v, i);
    for (;;) {
      if (i == 0) return false;
      const E left = MI::basicUnsafeRead(v, i - 1);
      if (left < right) break;
      right = left;
      --i;
    }
    k = i - 1;
    const E kval = MI::basicUnsafeRead(v, k);
    l = n - 1;
    while (!(kval < MI::basicUnsafeRead(v, l))) --l;
  } else {
    E prev = MI::basicUnsafeRead(v, 0);
    E kval = prev;
    for (Int i = 1; i < n; ++i) {
      E cur = MI::basicUnsafeRead(v, i);
      if (detail::lessThan(prev, cur)) {
        k = i - 1;
        kval = prev;
      }
      if (detail::lessThan(kval, cur)) l = i;
      prev = std::move(cur);
    }
    if (k < 0) return false;
  }
  unsafeSwap(v, k, l);
  // The tail is reversed where it lies: the same swaps as reversing its
  // slice, without making a slice (no storage handle is copied per step).
  detail::reverseBetween(v, k + 1, n - 1);
  return true;
}

}  // namespace Data::Vector::Generic::Mutable

#pragma once
// Bulk updates and permutations of boxed arrays: the results own fresh
// storage and the source is never changed. The updates, accumulations and
// modify are the generic ones (elements stored as deferred applications,
// computed at most once, when used); force, reverse and backpermute copy
// handles into storage whose slots are written once (as bytes where no
// handle holds a cell), and backpermute reports its own fixed chain.
#include <cstdint>
#include <cstring>
#include <new>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Fold.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector {

// Element p = element is[p] of v, not evaluated; "index out of bounds (i,n)"
// for a position outside v, with backpermute's fixed chain.
template <class T, class I>
Vector<T> backpermute(const Vector<T>& v, const Vector<I>& is) {
  const Int n = v.length;
  const Int m = is.length;
  const Lazy<T>* const x = v.array.data() + v.offset;
  const Lazy<I>* const ix = is.array.data() + is.offset;
  MutableArray<T> out = Data::Vector::detail::rawSlots<T>(m);
  Lazy<T>* const o = out.data();
  // Handles of storage that holds no cell are copied as bytes, and so is the
  // result marked.
  const bool cellFree = v.array.cellFree();
  Int p = 0;
  try {
    if constexpr (Platform::detail::storedInline<I>) {
      // Positions held in their handles and elements without cells: a copy
      // of bytes per position, no call and no count. Four positions are
      // checked at once (all held in their handles, all in range) without a
      // branch each; the first four that fail go on one by one, and the
      // first bad position the general way.
      if (cellFree) {
        const auto at = [&](Int q) { return Platform::forcedAs<Int>(ix[q].inlineValueOf()); };
        const auto copy = [&](Int q, Int i) {
          std::memcpy(static_cast<void*>(o + q), static_cast<const void*>(x + i), sizeof(Lazy<T>));
        };
        // 64-bit positions: one unsigned compare of each handle's word
        // against n tells both that it holds its position and that the
        // position is in range, eight at a time.
        if constexpr (requires { Lazy<I>::allInlineBelow(ix, 8, 0); }) {
          for (; m - p >= 8; p += 8) {
            if (!Lazy<I>::allInlineBelow(ix + p, 8, static_cast<std::uint64_t>(n))) [[unlikely]]
              break;
            for (Int q = p; q < p + 8; ++q) copy(q, at(q));
          }
        }
        // Tests as bits, so that no test of the four is a branch of its own.
        const auto all = [](bool a, bool b, bool c, bool d) {
          return (unsigned{a} & unsigned{b} & unsigned{c} & unsigned{d}) != 0;
        };
        for (; m - p >= 4; p += 4) {
          const bool held =
              all(ix[p].inlineValue(), ix[p + 1].inlineValue(), ix[p + 2].inlineValue(), ix[p + 3].inlineValue());
          const Int i0 = at(p), i1 = at(p + 1), i2 = at(p + 2), i3 = at(p + 3);
          const bool in = all(Platform::inRangeUnsigned(i0, n), Platform::inRangeUnsigned(i1, n),
                              Platform::inRangeUnsigned(i2, n), Platform::inRangeUnsigned(i3, n));
          if (!(unsigned{held} & unsigned{in})) [[unlikely]]
            break;
          copy(p, i0);
          copy(p + 1, i1);
          copy(p + 2, i2);
          copy(p + 3, i3);
        }
        for (; p < m; ++p) {
          if (!ix[p].inlineValue()) [[unlikely]]
            break;
          const Int i = Platform::forcedAs<Int>(ix[p].inlineValueOf());
          if (!Platform::inRangeUnsigned(i, n)) [[unlikely]]
            break;
          std::memcpy(static_cast<void*>(o + p), static_cast<const void*>(x + i), sizeof(Lazy<T>));
        }
      }
    }
    for (; p < m; ++p) {
      const Int i = Platform::forcedAs<Int>(Data::Vector::detail::valueOfSlot(ix[p]));
      if (!Platform::inRangeUnsigned(i, n)) [[unlikely]]
        break;
      if (cellFree)
        std::memcpy(static_cast<void*>(o + p), static_cast<const void*>(x + i), sizeof(Lazy<T>));
      else
        ::new (static_cast<void*>(o + p)) Lazy<T>(x[i]);
    }
  } catch (...) {
    out.emptyFrom(p);
    throw;
  }
  out.emptyFrom(p);
  // The generic permutation raises the error of the first bad position, with
  // the chain (the positions before it are evaluated already).
  if (p < m) return Data::Vector::Generic::backpermute(Data::Vector::detail::backpermuteChain(), v, is);
  return Vector<T>{0, m, cellFree ? freezeCellFree(std::move(out)) : unsafeFreezeArray(std::move(out))};
}

// v's elements in storage of exactly their number, as they were (not
// evaluated). One allocation; handles without cells are copied as bytes.
template <class T>
Vector<T> force(const Vector<T>& v) {
  const Int n = v.length;
  MutableArray<T> out = Data::Vector::detail::rawSlots<T>(n);
  const bool cells = Data::Primitive::detail::copyInto(out.data(), v.array.data() + v.offset, n, v.array.cellFree());
  return Vector<T>{0, n, cells ? unsafeFreezeArray(std::move(out)) : freezeCellFree(std::move(out))};
}

// v's elements from the last to the first, as they were (not evaluated).
template <class T>
Vector<T> reverse(const Vector<T>& v) {
  const Int n = v.length;
  const Lazy<T>* const x = v.array.data() + v.offset;
  MutableArray<T> out = Data::Vector::detail::rawSlots<T>(n);
  const bool cells = Data::Primitive::detail::copyInto<true>(out.data(), x, n, v.array.cellFree());
  return Vector<T>{0, n, cells ? unsafeFreezeArray(std::move(out)) : freezeCellFree(std::move(out))};
}

}  // namespace Data::Vector

#pragma once
// Filters and partitions of boxed arrays: the module's own versions. The
// others are the generic ones, reached through the module's using-directive;
// like them, these allocate one block of the input's length and give its
// filled prefix.
#include <cstring>
#include <optional>

#include <Data/Primitive/Array.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>
#include <Data/Vector/impl/Fold.hpp>
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {

// The elements x of v with p x, in order, stored as they are (evaluated only
// as far as p evaluates them). One allocation of v's length, the result its
// filled prefix.
template <class P, class T>
Vector<T> filter(P p, const Vector<T>& v) {
  constexpr bool byValue = Data::Vector::detail::takesValues<P, T>;
  const Int n = v.length;
  // The kept elements are written without the slots being emptied first;
  // the rest of the block is emptied after the last (or after a throw): the
  // whole block can be reached through the result's storage, and its spare
  // slots read as the uninitialised element.
  MutableArray<T> out = Data::Vector::detail::rawSlots<T>(n);
  Lazy<T>* o = out.data();
  const Lazy<T>* x = v.array.data() + v.offset;
  Int k = 0;
  // Whether a kept handle may hold a cell: only those not taken as values
  // held in their handles may.
  bool cells = false;
  // One element by its handle.
  const auto one = [&](Int i) {
    if constexpr (byValue && Platform::detail::storedInline<T>) {
      // A value held in its handle: the handle's bytes are a copy of it
      // (no count), written whether kept or not, so the loop has no branch
      // on p. A slot past the kept ones is overwritten or emptied later.
      if (x[i].inlineValue()) [[likely]] {
        const bool keep = static_cast<bool>(Platform::call(p, x[i].inlineValueOf()));
        std::memcpy(static_cast<void*>(o + k), static_cast<const void*>(x + i), sizeof(Lazy<T>));
        k += keep ? 1 : 0;
        return;
      }
    }
    if (static_cast<bool>(Data::Vector::detail::callOnSlot<byValue>(p, x[i]))) {
      // Counted once written: reading an unwritten slot may raise.
      Data::Vector::Mutable::detail::writeFresh(o + k, Data::Vector::Mutable::detail::elementRef(x[i]));
      ++k;
      cells = true;
    }
  };
  try {
    Int i = 0;
    if constexpr (byValue && Platform::detail::storedInline<T>) {
      // A run whose handles all hold their values is read without a test
      // per handle. A kept one is written behind a branch on p, as a loop
      // by hand would: writing every handle and advancing by p's answer
      // ran 1.3-1.5x slower than the branch where p's answers come in runs.
      constexpr Int run = 16;
      for (; i + run <= n; i += run) {
        if (Lazy<T>::allInline(x + i, run)) [[likely]] {
          for (Int j = i; j < i + run; ++j) {
            if (static_cast<bool>(Platform::call(p, x[j].inlineValueOf())))
              std::memcpy(static_cast<void*>(o + k++), static_cast<const void*>(x + j), sizeof(Lazy<T>));
          }
        } else {
          for (Int j = i; j < i + run; ++j) one(j);
        }
      }
    }
    for (; i < n; ++i) one(i);
  } catch (...) {
    out.emptyFrom(k);
    throw;
  }
  out.emptyFrom(k);
  return Vector<T>{0, k, cells ? Data::Primitive::unsafeFreezeArray(std::move(out))
                               : Data::Primitive::freezeCellFree(std::move(out))};
}

// The values that v's optional elements hold, in order. Every element is
// evaluated (to see whether it holds a value); the values are stored as they
// are, a deferred one unevaluated in an array of its value type, as mapMaybe
// keeps them. One allocation of v's length, the result its filled prefix.
template <class T>
Vector<Platform::ValueOf<T>> catMaybes(const Vector<std::optional<T>>& v) {
  return Data::Vector::Generic::mapMaybe([](const std::optional<T>& x) { return x; }, v);
}

}  // namespace Data::Vector

#pragma once
// Putting boxed arrays together: the combining and neutral-element
// interfaces (the generic append and concatenations behind them), failure and
// the fix point. cons, snoc, append and concat are the generic ones: one
// allocation of the final length, filled with block copies, elements never
// evaluated. An empty array has no storage, so every empty result is the
// same value.
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <Data/List/NonEmpty.hpp>
#include <Data/Monoid.hpp>
#include <Data/Semigroup.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Access.hpp>
#include <Data/Vector/impl/Construction.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>
#include <Platform/Error.hpp>

namespace Data::Vector {

// a's elements followed by b's, over fresh storage (operator <>).
template <class T>
Vector<T> combine(const Vector<T>& a, const Vector<T>& b) {
  return Data::Vector::Generic::append(a, b);
}

// The neutral element of combine: the empty array.
template <class T>
Vector<T> mempty() {
  return Vector<T>{};
}

// combine under the neutral-element interface's name.
template <class T>
Vector<T> mappend(const Vector<T>& a, const Vector<T>& b) {
  return Data::Vector::Generic::append(a, b);
}

// The elements of the arrays of vs in order (a forward range of arrays):
// their lengths summed first, then one allocation filled by block copies.
template <class R>
auto mconcat(const R& vs) {
  return Data::Vector::Generic::concat(vs);
}

// The elements of the non-empty list's arrays in order; a single array gives
// a copy of it.
template <class T>
Vector<T> sconcat(const Data::List::NonEmpty::NonEmpty<Vector<T>>& vs) {
  return Data::Vector::Generic::concatNE(vs);
}

// v's elements n times in a row, over one allocation of the final length;
// "stimes: positive multiplier expected" for n < 1. A total beyond the
// largest Int raises the size-overflow error with the total wrapped.
template <class T>
Vector<T> stimes(Int n, const Vector<T>& v) {
  if (n < 1) [[unlikely]]
    Data::Semigroup::detail::failStimes();
  using VI = Data::Vector::Generic::Base::VectorImpl<Vector<T>>;
  Int total = 0;
  for (Int k = 0; k < n; ++k) total = Data::Vector::Generic::detail::addLengths(total, v.length);
  MVector<T> m = Data::Vector::Mutable::unsafeNew<T>(total);
  for (Int k = 0; k < n; ++k) VI::basicUnsafeCopy(MVector<T>{k * v.length, v.length, m._array}, v);
  return unsafeFreeze(m);
}

// The empty array; the message is not looked at.
template <class T, class S>
Vector<T> fail(const S& /*message*/) {
  return Vector<T>{};
}

namespace detail {

// A deferred argument that is, once given, the handle held in `box`:
// forcing it before that raises what `ifUnset` raises.
template <class T>
struct LateHandle {
  std::shared_ptr<std::optional<Lazy<T>>> box = std::make_shared<std::optional<Lazy<T>>>();
  Lazy<T> handle() const {
    return Lazy<T>::defer([box = box]() -> T {
      if (!*box) [[unlikely]]
        Platform::raise("<<loop>>", Platform::CallStack());
      return (**box).get();
    });
  }
};

}  // namespace detail

// The fixed point of f (element to array): r = f h, h being the deferred
// head of r itself. Element 0 is r's element 0; every later element i is,
// when used, element i (with `!`'s check) of f applied to that element
// itself, so f runs once now and once per later element used. An element
// that needs its own value raises the loop error when used; element 0 that
// refers to h keeps h alive until it is used.
template <class T, class F>
Vector<T> mfix(F f) {
  using Fn = Platform::Shared<F>;
  const Fn fn(std::move(f));
  detail::LateHandle<T> head;
  const Lazy<T> h = head.handle();
  const Vector<T> r = Platform::call(fn.get(), h);
  const Int n = r.length;
  if (n == 0) {
    // h is the head of an empty array: using it raises head's failure.
    *head.box = Lazy<T>::defer([]() -> T { return Data::Vector::Generic::head(Vector<T>{}).get(); });
    return Vector<T>{};
  }
  *head.box = Data::Vector::Generic::unsafeIndex(r, 0);
  MVector<T> m = Data::Vector::Mutable::unsafeNew<T>(n);
  Data::Vector::Generic::Mutable::unsafeWrite(m, 0, **head.box);
  for (Int i = 1; i < n; ++i) {
    Data::Vector::Generic::Mutable::unsafeWrite(m, i, Lazy<T>::defer([fn, i]() -> T {
      // The argument is this element itself: a handle that becomes the
      // element f gives, and then its value, so no cycle outlives the call.
      detail::LateHandle<T> self;
      struct Settle {
        const detail::LateHandle<T>& s;
        ~Settle() {
          if (*s.box && !(**s.box).hasValue()) *s.box = std::nullopt;
        }
      } settle{self};
      const Lazy<T> arg = self.handle();
      const Lazy<T> e = Data::Vector::at(Platform::call(fn.get(), arg), i);
      *self.box = e;
      T value = e.get();
      *self.box = Lazy<T>::value(value);
      return value;
    }));
  }
  return unsafeFreeze(m);
}

}  // namespace Data::Vector

template <class T>
struct Data::Semigroup::Semigroup<Data::Vector::Vector<T>> {
  static Data::Vector::Vector<T> combine(const Data::Vector::Vector<T>& a, const Data::Vector::Vector<T>& b) {
    return Data::Vector::combine(a, b);
  }
};

template <class T>
struct Data::Monoid::Monoid<Data::Vector::Vector<T>> {
  static Data::Vector::Vector<T> mempty() { return Data::Vector::mempty<T>(); }
  static Data::Vector::Vector<T> mappend(const Data::Vector::Vector<T>& a, const Data::Vector::Vector<T>& b) {
    return Data::Vector::combine(a, b);
  }
};

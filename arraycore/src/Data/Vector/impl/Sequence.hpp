#pragma once
// Boxed arrays as lists of alternatives: sequencing two arrays visits every
// pair in row order (first array outer), bind concatenates the arrays a
// function gives for the elements, and `some`/`many` repeat an array through
// definitions that refer to themselves. Every result is fresh storage at
// offset 0 built in a growing buffer (capacities 0, k, then the larger of
// what is needed and twice the capacity), never trimmed: its spare slots hold
// the uninitialised element. No method evaluates an element: elements are
// copied as handles, and each new element is a deferred application. Only
// bind calls its function at once, to get the arrays it concatenates.
//
// Context is the boxed array as a context of the platform (M, pure, bind),
// with the other members of its applicative, monad, alternative, plus and
// failure tables.
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Primitive/Array.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Data/Vector/impl/Build.hpp>
#include <Data/Vector/impl/Instances.hpp>
#include <Data/Vector/impl/Map.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>
#include <Platform/Error.hpp>
#include <Platform/List.hpp>

namespace Data::Vector {

namespace detail {

// The rows of a two-level method: for each of n rows, row(i, ys, out,
// batch) appends the row's m elements as one block, the result buffer grown
// for each block as for an inner row buffer appended whole. The second
// operand is read only when n >= 1. The deferred cells the elements are made
// in come in runs of the batch.
template <class T, class Second, class Row>
Vector<T> rowsBy(Int n, const Second& second, const Row& row) {
  GrowBuffer<T> outer;
  if (n <= 0) return std::move(outer).finish();
  const auto& ys = second();
  Platform::CellBatch batch(ys.length > 0 && n <= PTRDIFF_MAX / ys.length ? n * ys.length : PTRDIFF_MAX);
  for (Int i = 0; i < n; ++i) row(i, ys, outer, batch);
  return std::move(outer).finish();
}

// The same, each element element(i, y_j) made in its slot, so no handle
// moves and no count changes on the way; an unwritten y_j is the
// uninitialised element.
template <class T, class Second, class Element>
Vector<T> rows(Int n, const Second& second, const Element& element) {
  return rowsBy<T>(n, second, [&](Int i, const auto& ys, GrowBuffer<T>& outer, Platform::CellBatch& batch) {
    const auto* const y = ys.array.data() + ys.offset;
    outer.pushMade(ys.length,
                   [&](Int j) { return element(i, Data::Vector::Mutable::detail::elementRef(y[j]), batch); });
  });
}

// Whether f, given its first argument alone, gives the function of the
// second (a curried f, whose work with x is then shared by x's row).
template <class F, class X>
inline constexpr bool curried = Platform::callable<const F&, const X&>;

}  // namespace detail

// ===========================================================================
// Keep-right and repeat sequencing, the singleton and bind.

// ys once per element of xs, one after another (operator >>): xs's elements
// are never read; ys is read only when xs is not empty.
template <class T, class U>
Vector<U> then(const Vector<T>& xs, const Vector<U>& ys) {
  Data::Vector::detail::GrowBuffer<U> out;
  for (Int i = 0; i < xs.length; ++i) out.pushArray(ys);
  return std::move(out).finish();
}

// The same elements as then (operator *>), built row by row: each row a
// fresh buffer filled element by element, then appended as a block.
template <class T, class U>
Vector<U> apRight(const Vector<T>& xs, const Vector<U>& ys) {
  return Data::Vector::detail::rows<U>(xs.length, [&]() -> const Vector<U>& { return ys; },
                         [](Int, const Lazy<U>& y, Platform::CellBatch&) { return y; });
}

// The one-element array of x (not evaluated): one slot.
template <class T = void, class X>
Vector<Platform::ValueOf<std::conditional_t<std::is_void_v<T>, X, T>>> pure(X&& x) {
  using E = Platform::ValueOf<std::conditional_t<std::is_void_v<T>, X, T>>;
  MVector<E> m = Data::Vector::Mutable::unsafeNew<E>(1);
  Data::Vector::Generic::Mutable::unsafeWrite(m, 0, std::forward<X>(x));
  return Data::Vector::unsafeFreeze(m);
}

// The arrays f x0, f x1, ... concatenated in order (operator >>=): f is
// applied to each element, unevaluated, in index order, each result read
// before the next application.
template <class T, class F>
auto bind(const Vector<T>& xs, F f) {
  using R = std::remove_cvref_t<Platform::CallResult<const F&, const Lazy<T>&>>;
  using U = Platform::ValueOf<typename Data::Vector::Generic::Base::VectorImpl<R>::Elem>;
  Data::Vector::detail::GrowBuffer<U> out;
  for (Int i = 0; i < xs.length; ++i) {
    const R r = Platform::call(f, Data::Vector::Mutable::detail::element(xs.array.data()[xs.offset + i]));
    out.pushArray(r);
  }
  return std::move(out).finish();
}

// ===========================================================================
// Pairwise combination and function application: n·m deferred elements in
// row order, none computed until used.

// f x y for every x of xs (outer) and y of ys (inner). A curried f (f x is
// the function of y) is applied to x once per row, when the row is first
// used; a binary f is applied to the pair.
template <class F, class T, class U>
auto liftA2(F f, const Vector<T>& xs, const Vector<U>& ys) {
  const auto fn = Platform::Shared<F>(std::move(f));
  if constexpr (Data::Vector::detail::curried<F, Lazy<T>>) {
    using G = std::remove_cvref_t<Platform::CallResult<const F&, const Lazy<T>&>>;
    using R = Platform::ValueOf<Platform::CallResult<const G&, const Lazy<U>&>>;
    std::optional<Lazy<G>> row;
    Int at = -1;
    return Data::Vector::detail::rows<R>(xs.length, [&]() -> const Vector<U>& { return ys; },
                           [&](Int i, const Lazy<U>& y, Platform::CellBatch& batch) {
                             if (i != at) {
                               const Lazy<T> x = Data::Vector::Mutable::detail::element(xs.array.data()[xs.offset + i]);
                               row = Lazy<G>::defer([fn, x]() -> G { return Platform::call(fn.get(), x); });
                               at = i;
                             }
                             return Lazy<R>::deferIn(&batch, [r = *row, y]() -> R { return Platform::call(r.get(), y); });
                           });
  } else {
    using R = Platform::ValueOf<Platform::CallResult<const F&, const Lazy<T>&, const Lazy<U>&>>;
    const auto held = Data::Vector::Generic::Base::holdFn<Lazy<R>>(fn.get());
    const auto pair = [&](Int i, const Lazy<U>& y, Platform::CellBatch& batch) {
      const Lazy<T> x = Data::Vector::Mutable::detail::element(xs.array.data()[xs.offset + i]);
      return Data::Vector::Generic::Base::applyToSlot<Lazy<R>>(&batch, held, x, y);
    };
    if constexpr (Platform::detail::valuesSuffice<const F&, const Lazy<T>&, const Lazy<U>&>()) {
      // f forces both arguments and their values are small: a pair of
      // evaluated elements is applied to their values, as applyToSlot does
      // for each, here a row at a time with the values of ys read once.
      std::vector<U> yv;
      bool yEvaluated = false;
      return Data::Vector::detail::rowsBy<R>(
          xs.length, [&]() -> const Vector<U>& { return ys; },
          [&](Int i, const Vector<U>& second, Data::Vector::detail::GrowBuffer<R>& outer, Platform::CellBatch& batch) {
            const Lazy<U>* const y = second.array.data() + second.offset;
            if (i == 0) {
              yEvaluated = true;
              for (Int j = 0; j < second.length && yEvaluated; ++j) yEvaluated = y[j].hasValue();
              if (yEvaluated) {
                yv.reserve(static_cast<std::size_t>(second.length));
                for (Int j = 0; j < second.length; ++j) yv.push_back(y[j].get());
              }
            }
            const Lazy<T>& x = xs.array.data()[xs.offset + i];
            if (yEvaluated && x.hasValue()) {
              const T xv = x.get();
              outer.pushDeferred(second.length, batch, [&](std::int64_t j) noexcept {
                return Platform::detail::ApplyTo<R, F, T, U>{held, {xv, yv[static_cast<std::size_t>(j)]}};
              });
            } else {
              outer.pushMade(second.length,
                             [&](Int j) { return pair(i, Data::Vector::Mutable::detail::elementRef(y[j]), batch); });
            }
          });
    } else {
      return Data::Vector::detail::rows<R>(xs.length, [&]() -> const Vector<U>& { return ys; }, pair);
    }
  }
}

// Each element of xs m times in a row, m the length of ys (operator <*):
// every position a deferred value of its own that gives x's value.
template <class T, class U>
Vector<T> apLeft(const Vector<T>& xs, const Vector<U>& ys) {
  const auto keep = Data::Vector::Generic::Base::holdFn<Lazy<T>>([](const T& x) { return x; });
  return Data::Vector::detail::rows<T>(xs.length, [&]() -> const Vector<U>& { return ys; }, [&](Int i, const Lazy<U>&, Platform::CellBatch& batch) {
    return Data::Vector::Generic::Base::applyToSlot<Lazy<T>>(
        &batch, keep, Data::Vector::Mutable::detail::element(xs.array.data()[xs.offset + i]));
  });
}

// Every function of fs applied to every element of xs, functions outer
// (operator <*>): each position a deferred application of its function to
// its element, which is passed unevaluated.
template <class G, class T>
auto ap(const Vector<G>& fs, const Vector<T>& xs) {
  using R = Platform::ValueOf<Platform::CallResult<const G&, const Lazy<T>&>>;
  const auto apply = Data::Vector::Generic::Base::holdFn<Lazy<R>>(
      [](const G& g, const Lazy<T>& x) -> R { return Platform::forcedAs<R>(Platform::call(g, x)); });
  return Data::Vector::detail::rows<R>(fs.length, [&]() -> const Vector<T>& { return xs; }, [&](Int i, const Lazy<T>& x, Platform::CellBatch& batch) {
    return Data::Vector::Generic::Base::applyToSlot<Lazy<R>>(
        &batch, apply, Data::Vector::Mutable::detail::element(fs.array.data()[fs.offset + i]), x);
  });
}

// ===========================================================================
// Repetition: some v = liftA2 (:) v (many v), many v = some v ++ [[]].
// Only an empty v has a result; for any other the value needs itself, and
// using it raises the loop error.

namespace detail {
// w followed by the empty list: exactly n + 1 slots (the checked size
// addition first).
template <class T>
Vector<Platform::List<T>> closing(const Vector<Platform::List<T>>& w) {
  const Int total = Data::Vector::Generic::detail::addLengths(w.length, 1);
  MVector<Platform::List<T>> m = Data::Vector::Mutable::unsafeNew<Platform::List<T>>(total);
  for (Int i = 0; i < w.length; ++i) m._array.data()[i] = w.array.data()[w.offset + i];
  Data::Vector::Generic::Mutable::unsafeWrite(m, w.length, Platform::List<T>());
  return Data::Vector::unsafeFreeze(m);
}

// The pairwise combination of the list cons, v and the array that `rest`
// gives when it is first needed.
template <class T, class Rest>
Vector<Platform::List<T>> consRows(const Vector<T>& v, const Rest& rest) {
  using L = Platform::List<T>;
  std::optional<Vector<L>> ys;
  return Data::Vector::detail::rows<L>(v.length, [&]() -> const Vector<L>& { return *(ys = rest()); }, [&](Int i, const Lazy<L>& y, Platform::CellBatch& batch) {
    const Lazy<T> x = Data::Vector::Mutable::detail::element(v.array.data()[v.offset + i]);
    return Lazy<L>::deferIn(&batch, [x, y]() -> L { return L::cons(x, y.get()); });
  });
}

// A value that refers to itself: made by `make` from a handle to itself,
// forced once and released, so no cycle outlives the call.
template <class A, class Make>
A selfReferring(const Make& make) {
  LateHandle<A> self;
  *self.box = Lazy<A>::defer([&make, h = self.handle()]() -> A { return make(h); });
  struct Release {
    const LateHandle<A>& s;
    ~Release() { *s.box = std::nullopt; }
  } release{self};
  return (**self.box).get();
}
}  // namespace detail

// One or more elements of v in a row, as lists: for an empty v the empty
// array; for any other, the loop error.
template <class T>
Vector<Platform::List<T>> some(const Vector<T>& v) {
  using W = Vector<Platform::List<T>>;
  return Data::Vector::detail::selfReferring<W>([&v](const Lazy<W>& s) {
    return Data::Vector::detail::consRows(v, [&s] { return Data::Vector::detail::closing<T>(s.get()); });
  });
}

// Zero or more elements of v in a row, as lists: for an empty v the array
// holding the empty list; for any other, the loop error.
template <class T>
Vector<Platform::List<T>> many(const Vector<T>& v) {
  using W = Vector<Platform::List<T>>;
  return Data::Vector::detail::selfReferring<W>([&v](const Lazy<W>& m) {
    return Data::Vector::detail::closing<T>(Data::Vector::detail::consRows(v, [&m] { return m.get(); }));
  });
}

// ===========================================================================
// The boxed array as a context, and its instance tables: the functor,
// applicative, monad, alternative, plus and failure members in one policy;
// members that share an operation (pure and return_, empty and mzero, alt
// and mplus) forward to the one operation.
struct Context {
  // bind may run its continuation once per element: generic loops over
  // actions nest their binds in this context.
  static constexpr bool resumes = true;
  template <class A>
  using M = Vector<A>;
  template <class MA>
  using Value = Platform::ValueOf<typename Data::Vector::Generic::Base::VectorImpl<std::remove_cvref_t<MA>>::Elem>;

  // The functor members under the applicative ones.
  template <class F, class MA>
  static auto fmap(F f, const MA& v) {
    return Data::Vector::fmap(std::move(f), v);
  }
  template <class X, class MA>
  static auto replaceAll(X&& x, const MA& v) {
    return Data::Vector::replaceAll(std::forward<X>(x), v);
  }
  template <class A>
  static auto pure(A&& a) {
    return Data::Vector::pure(std::forward<A>(a));
  }
  // The monad's unit: pure itself.
  template <class A>
  static auto return_(A&& a) {
    return Data::Vector::pure(std::forward<A>(a));
  }
  template <class MA, class K>
  static auto bind(const MA& m, K&& k) {
    return Data::Vector::bind(m, std::forward<K>(k));
  }
  template <class MA, class MB>
  static auto then(const MA& a, const MB& b) {
    return Data::Vector::then(a, b);
  }
  template <class F, class MA, class MB>
  static auto liftA2(F f, const MA& a, const MB& b) {
    return Data::Vector::liftA2(std::move(f), a, b);
  }
  template <class MF, class MA>
  static auto ap(const MF& fs, const MA& xs) {
    return Data::Vector::ap(fs, xs);
  }
  template <class MA, class MB>
  static auto apLeft(const MA& a, const MB& b) {
    return Data::Vector::apLeft(a, b);
  }
  template <class MA, class MB>
  static auto apRight(const MA& a, const MB& b) {
    return Data::Vector::apRight(a, b);
  }
  // The alternative and plus members: the empty array and the append.
  template <class A>
  static Vector<A> empty() {
    return Vector<A>{};
  }
  template <class A>
  static Vector<A> alt(const Vector<A>& a, const Vector<A>& b) {
    return Data::Vector::Generic::append(a, b);
  }
  template <class A>
  static Vector<A> mzero() {
    return Context::empty<A>();
  }
  template <class A>
  static Vector<A> mplus(const Vector<A>& a, const Vector<A>& b) {
    return Context::alt(a, b);
  }
  template <class A>
  static auto some(const Vector<A>& v) {
    return Data::Vector::some(v);
  }
  template <class A>
  static auto many(const Vector<A>& v) {
    return Data::Vector::many(v);
  }
  template <class A, class S>
  static Vector<A> fail(const S& message) {
    return Data::Vector::fail<A>(message);
  }
};

}  // namespace Data::Vector

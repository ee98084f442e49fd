#pragma once
// Construction of boxed arrays. Each result has offset 0 over storage of its
// own (the empty array has none). The constructors fix the family for the
// generic builds, whose result type no argument names; the element type is
// the value type of what is stored (T for T and for Lazy<T>), or T when given.
#include <cstring>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Generic/impl/Deduce.hpp>
#include <Data/Vector/Internal/Growth.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>

namespace Data::Vector {

namespace detail {

using Data::Vector::Generic::deduce::ActionElem;
using Data::Vector::Generic::deduce::FirstOf;
using Data::Vector::Generic::deduce::UnfoldExactElem;
// T when given, else the value type of what X stores.
template <class T, class X>
using ElemT = Data::Vector::Generic::deduce::ElemOr<T, Platform::ValueOf<X>>;
// The element of the pairs an unfold gives.
template <class F, class S>
using UnfoldElem = FirstOf<decltype(*std::declval<Platform::CallResult<const F&, const S&>>())>;

template <class MV>
struct MVectorOf;
template <class T>
struct MVectorOf<MVector<T>> {
  using type = T;
};

}  // namespace detail

// The empty array: no storage at all.
template <class T>
Vector<T> empty() {
  return Vector<T>{};
}

// [x], x not evaluated. One slot.
template <class T = void, class X>
Vector<detail::ElemT<T, X>> singleton(X&& x) {
  return Data::Vector::Generic::singleton<Vector<detail::ElemT<T, X>>>(std::forward<X>(x));
}

// max(n, 0) slots, every one the same handle to x (not evaluated).
template <class T = void, class X>
Vector<detail::ElemT<T, X>> replicate(Int n, X&& x) {
  return Data::Vector::Generic::replicate<Vector<detail::ElemT<T, X>>>(n, std::forward<X>(x));
}

// Slot i holds the deferred application f i; f runs for an element when that
// element is first used, once.
template <class T = void, class F>
Vector<detail::ElemT<T, Platform::CallResult<const F&, const Int&>>> generate(Int n, F f) {
  return Data::Vector::Generic::generate<Vector<detail::ElemT<T, Platform::CallResult<const F&, const Int&>>>>(
      n, std::move(f));
}

// x, f x, f (f x), ...: max(n, 0) elements, each a deferred application of f
// to the one before.
template <class T = void, class F, class X>
Vector<detail::ElemT<T, X>> iterateN(Int n, F f, X&& x) {
  return Data::Vector::Generic::iterateN<Vector<detail::ElemT<T, X>>>(n, std::move(f), std::forward<X>(x));
}

// The elements of the pairs f gives from s until it gives none. Growing build.
template <class T = void, class F, class S>
Vector<detail::ElemT<T, detail::UnfoldElem<F, S>>> unfoldr(F f, S s) {
  return Data::Vector::Generic::unfoldr<Vector<detail::ElemT<T, detail::UnfoldElem<F, S>>>>(std::move(f),
                                                                                             std::move(s));
}

// As unfoldr with at most max(n, 0) elements; f is not called past them.
template <class T = void, class F, class S>
Vector<detail::ElemT<T, detail::UnfoldElem<F, S>>> unfoldrN(Int n, F f, S s) {
  return Data::Vector::Generic::unfoldrN<Vector<detail::ElemT<T, detail::UnfoldElem<F, S>>>>(n, std::move(f),
                                                                                              std::move(s));
}

// Exactly max(n, 0) elements of the pairs (element, next state) f gives.
template <class T = void, class F, class S>
Vector<detail::ElemT<T, detail::UnfoldExactElem<F, S>>> unfoldrExactN(Int n, F f, S s) {
  return Data::Vector::Generic::unfoldrExactN<Vector<detail::ElemT<T, detail::UnfoldExactElem<F, S>>>>(
      n, std::move(f), std::move(s));
}

namespace detail {
// f applied to the elements built before one (their offset, count and
// storage), shared by every element. The elements hold their storage as
// readers, so an unused element does not keep the array alive.
template <class T, class F>
auto prefixCall(F f) {
  return [g = Platform::Shared<F>(std::move(f))](Int offset, Int length, Array<T> a) -> T {
    return Platform::forcedAs<T>(Platform::call(g.get(), Vector<T>{offset, length, std::move(a)}));
  };
}
}  // namespace detail

// Element i = f (the array of elements 0 .. i-1); "negative length n" for
// n < 0.
template <class T, class F>
Vector<T> constructN(Int n, F f) {
  if (n < 0) return Data::Vector::Generic::constructN<Vector<T>>(n, std::move(f));
  return Vector<T>{0, n, Data::Primitive::constructKept<T>(n, false, detail::prefixCall<T>(std::move(f)))};
}

// Element n-1-i = f (the array of the i elements built at the end);
// "negative length n" for n < 0.
template <class T, class F>
Vector<T> constructrN(Int n, F f) {
  if (n < 0) return Data::Vector::Generic::constructrN<Vector<T>>(n, std::move(f));
  return Vector<T>{0, n, Data::Primitive::constructKept<T>(n, true, detail::prefixCall<T>(std::move(f)))};
}

// x, x+1, (x+1)+1, ...: max(n, 0) elements, each computed when used.
template <class N = void, class X>
Vector<Platform::ValueOf<X>> enumFromN(X&& x, Int n) {
  return Data::Vector::Generic::enumFromN<Vector<Platform::ValueOf<X>>, N>(std::forward<X>(x), n);
}

// x, x+y, (x+y)+y, ...: max(n, 0) elements, each computed when used.
template <class N = void, class X, class Y>
Vector<Platform::ValueOf<X>> enumFromStepN(X&& x, Y&& y, Int n) {
  return Data::Vector::Generic::enumFromStepN<Vector<Platform::ValueOf<X>>, N>(std::forward<X>(x),
                                                                               std::forward<Y>(y), n);
}

// The element type's enumeration from x to y. Growing build.
template <class En = void, class X>
Vector<Platform::ValueOf<X>> enumFromTo(const X& x, const X& y) {
  return Data::Vector::Generic::enumFromTo<Vector<Platform::ValueOf<X>>, En>(x, y);
}

// The element type's enumeration from x, then y, to z. Growing build.
template <class En = void, class X>
Vector<Platform::ValueOf<X>> enumFromThenTo(const X& x, const X& y, const X& z) {
  return Data::Vector::Generic::enumFromThenTo<Vector<Platform::ValueOf<X>>, En>(x, y, z);
}

namespace detail {
// The list growth loop's buffer: capacity cap, the filled prefix [0, k). A
// full buffer grows by the growth rule into fresh storage and the filled
// handles move over (nobody else holds the buffer). The slots past k stay
// unconstructed until the buffer is given up: then they become the
// uninitialised element.
template <class T>
class GrowBuffer {
 public:
  GrowBuffer() = default;
  GrowBuffer(const GrowBuffer&) = delete;
  GrowBuffer& operator=(const GrowBuffer&) = delete;
  ~GrowBuffer() { buf_.emptyFrom(k_); }

  // The first n elements of xs (n >= 0: what an input that knows its length
  // says it holds) in room taken at once: a counted loop, nothing grows.
  template <class R>
  void pushCounted(Int n, R&& xs) {
    if (const Int want = Data::Vector::Internal::addLengths(k_, n); want > cap_) {
      buf_ = MutableArray<T>::relocatedRaw(std::move(buf_), k_, want);
      slots_ = buf_.data();
      cap_ = want;
    }
    Lazy<T>* const s = slots_ + k_;
    // Plain values small enough for their handles make no cell, but for a
    // 64-bit number whose bits a handle reserves: each handle is asked.
    using X = std::remove_cvref_t<std::ranges::range_reference_t<R>>;
    constexpr bool plain = std::is_same_v<X, T> && Platform::detail::storedInline<T>;
    if constexpr (!plain) cells_ = true;
    bool celled = false;
    Int i = 0;
    try {
      auto it = std::ranges::begin(xs);
      // Counted before the step, which may raise: slot i is built.
      for (const auto end = std::ranges::end(xs); i < n && it != end; ++i, ++it) {
        ::new (static_cast<void*>(s + i)) Lazy<T>(Data::Vector::Generic::Base::toSlot<Lazy<T>>(*it));
        if constexpr (plain) celled |= !s[i].inlineValue();
      }
    } catch (...) {
      k_ += i;
      cells_ = cells_ || celled;
      throw;
    }
    k_ += i;
    cells_ = cells_ || celled;
  }

  void push(Lazy<T> x) {
    if (k_ == cap_) [[unlikely]]
      fit(Data::Vector::Internal::addLengths(k_, 1));
    cells_ = cells_ || x.cellAddress() != nullptr;
    ::new (static_cast<void*>(slots_ + k_)) Lazy<T>(std::move(x));
    ++k_;
  }

  // Copies of the k handles src[0..k) after the filled prefix, the buffer
  // grown first by the growth rule when they do not fit. k = 0 does nothing.
  void pushBlock(const Lazy<T>* src, Int k, bool srcCellFree = false) {
    if (k <= 0) return;
    const Int want = Data::Vector::Internal::addLengths(k_, k);
    fit(want);
    cells_ = Data::Primitive::detail::copyInto(slots_ + k_, src, k, srcCellFree) || cells_;
    k_ = want;
  }
  void pushArray(const Vector<T>& v) { pushBlock(v.array.data() + v.offset, v.length, v.array.cellFree()); }
  // m elements make(0), ..., make(m-1) appended as one block: the buffer
  // grows as for a block of m, then each is made in its slot (no handle is
  // moved or counted). A throw from make keeps those made before it.
  template <class Make>
  void pushMade(Int m, const Make& make) {
    if (m <= 0) return;
    fit(Data::Vector::Internal::addLengths(k_, m));
    cells_ = true;
    for (Int j = 0; j < m; ++j) {
      ::new (static_cast<void*>(slots_ + k_)) Lazy<T>(make(j));
      ++k_;
    }
  }
  // m deferred elements appended as one block, the j-th running make(j)()
  // (make does not throw), their cells made a row of places at a time in
  // the batch's runs. The buffer grows as for pushMade.
  template <class Make>
  void pushDeferred(Int m, Platform::CellBatch& batch, const Make& make) {
    if (m <= 0) return;
    fit(Data::Vector::Internal::addLengths(k_, m));
    cells_ = true;
    Int made = 0;
    struct Count {
      Int& k;
      Int& made;
      ~Count() { k += made; }
    } count{k_, made};
    Lazy<T>::deferRowIn(batch, slots_ + k_, m, make, made);
  }
  Int capacity() const noexcept { return cap_; }
  // The filled prefix, frozen in place; the spare tail stays behind it.
  Vector<T> finish() && {
    buf_.emptyFrom(k_);
    const Int k = std::exchange(k_, cap_);
    return Vector<T>{0, k, cells_ ? unsafeFreezeArray(std::move(buf_)) : freezeCellFree(std::move(buf_))};
  }

 private:
  // Room for want slots, grown by the growth rule when they do not fit.
  void fit(Int want) {
    if (want <= cap_) return;
    const Int by = Data::Vector::Internal::growthBy(cap_, want);
    buf_ = MutableArray<T>::relocatedRaw(std::move(buf_), k_, Data::Vector::Internal::addLengths(cap_, by));
    slots_ = buf_.data();
    cap_ = buf_.size();
  }

  MutableArray<T> buf_;
  Lazy<T>* slots_ = nullptr;
  Int k_ = 0;
  Int cap_ = 0;
  // Whether a filled slot may hold a cell.
  bool cells_ = false;
};
}  // namespace detail

// The elements of the list xs (any input range) in order, read cell by cell
// and never counted first; the storage grows 0, 1, 2, 4, 8, ... and its spare
// tail stays behind the result. A list's elements are stored as it holds
// them, unevaluated: only its cells are forced. A C++ range that knows its
// size (which a list does not) gets storage of that size at once.
template <class T = void, std::ranges::input_range R>
Vector<detail::ElemT<T, std::ranges::range_value_t<R>>> fromList(R&& xs) {
  using E = detail::ElemT<T, std::ranges::range_value_t<R>>;
  namespace GD = Data::Vector::Generic::detail;
  detail::GrowBuffer<E> b;
  if constexpr (GD::CellList<R>) {
    GD::forEachHandle(
        xs, [](Int) { return true; }, [&b](Int, const auto& h) { b.push(GD::handleAs<Lazy<E>>(h)); });
  } else if constexpr (std::ranges::sized_range<R>) {
    // A size past any Int asks for more than memory holds: the allocation
    // refuses it.
    const auto m = std::ranges::size(xs);
    b.pushCounted(std::cmp_greater(m, Platform::maxInt) ? Platform::maxInt : static_cast<Int>(m), xs);
  } else {
    for (auto&& x : xs) b.push(Data::Vector::Generic::Base::toSlot<Lazy<E>>(std::forward<decltype(x)>(x)));
  }
  return std::move(b).finish();
}
// A list written out: read as a list, so its storage grows as a list's does.
template <class T = void, class X>
Vector<detail::ElemT<T, X>> fromList(std::initializer_list<X> xs) {
  detail::GrowBuffer<detail::ElemT<T, X>> b;
  for (const X& x : xs) b.push(Data::Vector::Generic::Base::toSlot<Lazy<detail::ElemT<T, X>>>(x));
  return std::move(b).finish();
}

namespace detail {
template <class X>
inline constexpr bool isBoxed = false;
template <class T>
inline constexpr bool isBoxed<Vector<T>> = true;
template <class X>
concept Boxed = isBoxed<X>;

// concat over a range of boxed arrays that can be walked twice: the lengths
// are summed, then the handles copied.
template <class R>
auto concatWalked(R& vs) {
  using V = std::ranges::range_value_t<R>;
  using T = Platform::ValueOf<typename Data::Vector::Generic::Base::VectorImpl<V>::Elem>;
  Int total = 0;
  bool cellFree = true;
  for (const V& u : vs) {
    const std::optional<Int> t = Platform::checkedAdd(total, u.length);
    if (!t) return Data::Vector::Generic::concat(vs);
    total = *t;
    cellFree &= u.array.cellFree();
  }
  MutableArray<T> out = detail::rawSlots<T>(total);
  Lazy<T>* o = out.data();
  bool cells = false;
  if (cellFree) {
    // No handle to count: each array is one copy of bytes, with no call
    // between them (the arrays of a concatenation are often short).
    for (const V& u : vs) {
      if (u.length > 0)
        Data::Primitive::detail::copyBytes(o, u.array.data() + u.offset,
                                           sizeof(Lazy<T>) * static_cast<std::size_t>(u.length));
      o += u.length;
    }
  } else {
    for (const V& u : vs) {
      cells = Data::Primitive::detail::copyInto(o, u.array.data() + u.offset, u.length, u.array.cellFree()) || cells;
      o += u.length;
    }
  }
  return Vector<T>{0, total, cells ? unsafeFreezeArray(std::move(out)) : freezeCellFree(std::move(out))};
}
}  // namespace detail

// The elements of the arrays of the list (any input range of arrays), in
// order, in one allocation of their total whose slots are written once: an
// array whose handles hold no cell is copied as bytes. A single-pass list (a
// Platform::List) is read once, its arrays held while their lengths are
// summed. A total past the largest Int raises as the generic concatenation
// does.
template <std::ranges::input_range R>
  requires Data::Vector::Generic::Base::Vector<std::ranges::range_value_t<R>> &&
           detail::Boxed<std::ranges::range_value_t<R>>
auto concat(R&& vs) {
  if constexpr (!std::ranges::forward_range<R>) {
    auto all = Data::Vector::Generic::detail::arraysOf(vs);
    return Data::Vector::concat(all);
  } else {
    return detail::concatWalked(vs);
  }
}

template <class T>
Vector<T> concat(std::initializer_list<Vector<T>> vs) {
  return Data::Vector::concat(std::views::all(vs));
}

// The first min(max(n, 0), length) elements of xs; no cell past the n-th is
// read. One allocation of max(n, 0).
template <class T = void, std::ranges::input_range R>
Vector<detail::ElemT<T, std::ranges::range_value_t<R>>> fromListN(Int n, R&& xs) {
  return Data::Vector::Generic::fromListN<Vector<detail::ElemT<T, std::ranges::range_value_t<R>>>>(
      n, std::forward<R>(xs));
}
template <class T = void, class X>
Vector<detail::ElemT<T, X>> fromListN(Int n, std::initializer_list<X> xs) {
  return Data::Vector::Generic::fromListN<Vector<detail::ElemT<T, X>>>(n, xs);
}

// The results of the actions f 0 .. f (n-1) of context C, in order.
template <class C, class T = void, class F>
auto generateM(Int n, F f) {
  using E = detail::ElemT<T, detail::ActionElem<C, Platform::CallResult<const F&, const Int&>>>;
  return Data::Vector::Generic::generateM<Vector<E>, C>(n, std::move(f));
}

// x, then the results of f x, f (that), ...: max(n, 0) elements.
template <class C, class T = void, class F, class X>
auto iterateNM(Int n, F f, X&& x) {
  return Data::Vector::Generic::iterateNM<Vector<detail::ElemT<T, X>>, C>(n, std::move(f), std::forward<X>(x));
}

// The results of max(n, 0) runs of act().
template <class C, class T = void, class Act>
auto replicateM(Int n, Act act) {
  using E = detail::ElemT<T, detail::ActionElem<C, std::invoke_result_t<Act&>>>;
  return Data::Vector::Generic::replicateM<Vector<E>, C>(n, std::move(act));
}

// The elements of the pairs that exactly max(n, 0) actions f s, f s1, ... give.
template <class C, class T = void, class F, class S>
auto unfoldrExactNM(Int n, F f, S s) {
  using P = Data::Vector::Generic::detail::ActionValue<C, Platform::CallResult<const F&, const S&>>;
  return Data::Vector::Generic::unfoldrExactNM<Vector<detail::ElemT<T, detail::FirstOf<P>>>, C>(n, std::move(f),
                                                                                                   std::move(s));
}

// The elements of the optional pairs the actions f s, f s1, ... give, until
// one gives none or max(n, 0) have run. Growing build.
template <class C, class T = void, class F, class S>
auto unfoldrNM(Int n, F f, S s) {
  using P = Data::Vector::Generic::detail::ActionValue<C, Platform::CallResult<const F&, const S&>>;
  return Data::Vector::Generic::unfoldrNM<Vector<detail::ElemT<T, detail::FirstOf<typename P::value_type>>>, C>(
      n, std::move(f), std::move(s));
}

// As unfoldrNM without a bound.
template <class C, class T = void, class F, class S>
auto unfoldrM(F f, S s) {
  using P = Data::Vector::Generic::detail::ActionValue<C, Platform::CallResult<const F&, const S&>>;
  return Data::Vector::Generic::unfoldrM<Vector<detail::ElemT<T, detail::FirstOf<typename P::value_type>>>, C>(
      std::move(f), std::move(s));
}

// The mutable array that action() builds, frozen in place (no copy).
template <class Act>
auto create(Act&& action) {
  using T = typename detail::MVectorOf<std::remove_cvref_t<std::invoke_result_t<Act&>>>::type;
  return Data::Vector::Generic::create<Vector<T>>(std::forward<Act>(action));
}

// The structure of mutable arrays that action() builds (pair, tuple,
// std::array, optional or range of them), each frozen in place.
template <class T, class Act>
auto createT(Act&& action) {
  return Data::Vector::Generic::createT<Vector<T>>(std::forward<Act>(action));
}

}  // namespace Data::Vector

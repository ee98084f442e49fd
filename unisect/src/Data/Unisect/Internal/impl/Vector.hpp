#pragma once
// Alignment of arrays of any family, and the implementations for boxed
// arrays. alignVectorWith streams both arrays by index, aligns the streams
// with the align step machine and writes the result straight into one fresh
// array of the longer length: no intermediate list, one allocation. The
// boxed operations read the boxed storage directly; every element they
// compute is deferred and no source element is evaluated.
#include <algorithm>
#include <type_traits>
#include <utility>

#include <Data/Vector.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Stream.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>

namespace Data::Unisect::Internal {

// The kind of boxed arrays.
struct VectorK {
  template <class A>
  using Apply = Data::Vector::Vector<A>;
};

}  // namespace Data::Unisect::Internal

namespace Data::Functor {
template <class T>
struct KindOf<Data::Vector::Vector<T>> {
  using type = Data::Unisect::Internal::VectorK;
};
template <>
struct Functor<Data::Unisect::Internal::VectorK> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::Vector::Vector<T>& v) {
    return Data::Vector::Generic::map(g, v);
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <>
struct FunctorWithIndex<Data::Unisect::Internal::VectorK> {
  using Index = Platform::Int;
  template <class G, class T>
  static auto imap(const G& g, const Data::Vector::Vector<T>& v) {
    return Data::Vector::Generic::imap(g, v);
  }
};
}  // namespace Data::Functor::WithIndex

namespace Data::Unisect::Internal {

namespace detail {

template <class A>
struct ElemType<Data::Vector::Vector<A>> {
  using type = A;
};

namespace VG = Data::Vector::Generic;
using Data::Vector::Generic::Base::VectorImpl;

// What the align step machine makes of the elements of VA and VB at one
// position: a These value, deferred when the elements are.
template <class VA, class VB>
using AlignedOf = typename AlignStep<Platform::Id, typename decltype(BM::fromVector<Platform::Id>(std::declval<const VA&>()))::ElemStream,
                                     typename decltype(BM::fromVector<Platform::Id>(std::declval<const VB&>()))::ElemStream,
                                     Identity, AlignElems>::X;

}  // namespace detail

inline namespace Aligning {

// The array of f (These a_k b_k), f (This a_k), f (That b_k) over the
// positions of the longer of a and b, in a fresh array of VR (by default a's
// family at f's result type). f is applied as the result's slots want it:
// deferred for boxed arrays, at once for the strict families. Requires:
// a and b of one family. One allocation of max(length a, length b).
template <class VR = void, class F, class VA, class VB>
auto alignVectorWith(F f, const VA& a, const VB& b) {
  using Id = Platform::Id;
  using X = detail::AlignedOf<VA, VB>;
  using U = Platform::ValueOf<Platform::CallResult<const F&, const X&>>;
  using Out = Data::Vector::Generic::detail::ResultArray<VR, VA, U>;
  const auto ba = detail::BM::fromVector<Id>(a);
  const auto bb = detail::BM::fromVector<Id>(b);
  if constexpr (detail::BM::detail::Positional<std::remove_cvref_t<decltype(ba.sElems)>> &&
                detail::BM::detail::Positional<std::remove_cvref_t<decltype(bb.sElems)>>) {
    return detail::VectorImpl<Out>::basicUnsafeFreeze(
        detail::alignPositions<Out>(Shared<F>(std::move(f)), ba.sElems, bb.sElems));
  } else {
    const auto aligned = Unisect<BundleK<Id, Out>>::alignWith(std::move(f), ba, bb);
    return detail::VectorImpl<Out>::basicUnsafeFreeze(Data::Vector::Generic::Mutable::vunstream<Out>(aligned));
  }
}

}  // namespace Aligning

namespace detail {

template <class A>
using Boxed = Data::Vector::Vector<A>;

// A fresh boxed array of n slots, slot k written by put(mv, k).
template <class A, class Put>
Boxed<A> buildBoxed(Int n, const Put& put) {
  using MV = Data::Vector::Mutable::MVector<A>;
  using MI = Data::Vector::Generic::Mutable::Base::MVectorImpl<MV>;
  MV mv = MI::basicUnsafeNew(n);
  for (Int k = 0; k < n; ++k) MI::basicUnsafeWrite(mv, k, put(k));
  return VectorImpl<Boxed<A>>::basicUnsafeFreeze(mv);
}

// Element k of a boxed array, as stored (not evaluated); an unwritten slot
// is the uninitialised element.
template <class A>
const Lazy<A>& slot(const Boxed<A>& v, Int k) {
  return VectorImpl<Boxed<A>>::basicUnsafeIndexRef(v, k);
}

}  // namespace detail

template <>
struct Unisect<VectorK> : UnisectDefaults<VectorK> {
  template <class A, class B>
  static detail::Boxed<These<A, B>> align(const detail::Boxed<A>& a, const detail::Boxed<B>& b) {
    return alignVectorWith(detail::Identity{}, a, b);
  }
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::Boxed<A>& a, const detail::Boxed<B>& b) {
    return alignVectorWith(g, a, b);
  }
};

template <>
struct Align<VectorK> : AlignDefaults<VectorK> {
  // The one empty array, made on first use.
  template <class A>
  static detail::Boxed<A> nil() {
    static const detail::Boxed<A> empty = detail::buildBoxed<A>(0, [](Int) { return Lazy<A>(); });
    return empty;
  }
};

template <>
struct Zip<VectorK> : ZipDefaults<VectorK> {
  template <class A, class B>
  static detail::Boxed<std::pair<A, B>> zip(const detail::Boxed<A>& a, const detail::Boxed<B>& b) {
    return detail::VG::zip(a, b);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::Boxed<A>& a, const detail::Boxed<B>& b) {
    return detail::VG::zipWith(g, a, b);
  }
};

template <>
struct Unzip<VectorK> : UnzipDefaults<VectorK> {
  // f runs at most once per element, shared by both halves.
  template <class G, class C>
  static auto unzipWith(const G& g, const detail::Boxed<C>& v) {
    return unzip(detail::VG::map(g, v));
  }
  template <class A, class B>
  static std::pair<detail::Boxed<A>, detail::Boxed<B>> unzip(const detail::Boxed<std::pair<A, B>>& v) {
    return detail::VG::unzip(v);
  }
};

template <>
struct UnisectWithIndex<VectorK> : UnisectWithIndexDefaults<VectorK> {
  // g k t at each position k of the longer array, deferred.
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const detail::Boxed<A>& a, const detail::Boxed<B>& b) {
    using T = These<A, B>;
    using U = Platform::CallValue<G, const Int&, const Lazy<T>&>;
    const Shared<G> sg(g);
    const Int na = a.length, nb = b.length;
    return detail::buildBoxed<U>(std::max(na, nb), [&](Int k) {
      T t = k < na && k < nb ? T(detail::slot(a, k), detail::slot(b, k))
            : k < na         ? T(This<A>(detail::slot(a, k)))
                             : T(That<B>(detail::slot(b, k)));
      return Platform::deferCall<U>(sg, k, Lazy<T>::value(std::move(t)));
    });
  }
};

template <>
struct ZipWithIndex<VectorK> : ZipWithIndexDefaults<VectorK> {
  template <class G, class A, class B>
  static auto izipWith(const G& g, const detail::Boxed<A>& a, const detail::Boxed<B>& b) {
    return detail::VG::izipWith(g, a, b);
  }
};

}  // namespace Data::Unisect::Internal

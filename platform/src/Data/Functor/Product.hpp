#pragma once
// Product: an F-container and a G-container side by side (constructor Pair),
// both fields deferred. Positions of the first have the index Left i, those
// of the second Right j.
#include <utility>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Functor::Product {

using Data::Functor::App;
using Platform::Lazy;

template <class F, class G, class A>
struct Product {
  using value_type = A;
  Lazy<App<F, A>> first;
  Lazy<App<G, A>> second;

  friend bool operator==(const Product& a, const Product& b) {
    return Platform::equalForced(a.first, b.first) && Platform::equalForced(a.second, b.second);
  }
};

template <class F, class G>
struct ProductK {
  template <class A>
  using Apply = Product<F, G, A>;
};

// Pair x y, from values or deferred containers.
template <class F, class G, class A>
Product<F, G, A> Pair(Lazy<App<F, A>> x, Lazy<App<G, A>> y) {
  return {std::move(x), std::move(y)};
}
template <class X, class Y>
auto Pair(X x, Y y) {
  using F = KindOfT<X>;
  using G = KindOfT<Y>;
  using A = typename X::value_type;
  return Product<F, G, A>{Lazy<X>::value(std::move(x)), Lazy<Y>::value(std::move(y))};
}

// k applied to the deferred x later, as a deferred value.
template <class X, class K>
auto deferOn(const Lazy<X>& x, K k) {
  using R = std::remove_cvref_t<std::invoke_result_t<const K&, const X&>>;
  return Lazy<R>::deferAfter(x, [x, k = std::move(k)]() -> R { return k(x.get()); });
}

}  // namespace Data::Functor::Product

namespace Data::Functor {
template <class F, class G, class T>
struct KindOf<Product::Product<F, G, T>> {
  using type = Product::ProductK<F, G>;
};
// Each side mapped when it is used.
template <class F, class G>
struct Functor<Product::ProductK<F, G>> {
  template <class H, class T>
  static auto fmap(const H& h, const Product::Product<F, G, T>& p) {
    using U = Platform::CallValue<H, const Platform::Lazy<T>&>;
    return Product::Product<F, G, U>{
        Product::deferOn(p.first, [h](const App<F, T>& x) { return Functor<F>::fmap(h, x); }),
        Product::deferOn(p.second, [h](const App<G, T>& y) { return Functor<G>::fmap(h, y); })};
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <class F, class G>
struct FunctorWithIndex<Data::Functor::Product::ProductK<F, G>> {
  using I = typename FunctorWithIndex<F>::Index;
  using J = typename FunctorWithIndex<G>::Index;
  using Index = Platform::Either<I, J>;
  template <class H, class T>
  static auto imap(const H& h, const Data::Functor::Product::Product<F, G, T>& p) {
    namespace P = Data::Functor::Product;
    using U = Platform::CallValue<H, const Index&, const Platform::Lazy<T>&>;
    auto hl = [h](const I& i, const Platform::Lazy<T>& x) -> U { return Platform::call(h, Index::left(i), x); };
    auto hr = [h](const J& j, const Platform::Lazy<T>& x) -> U { return Platform::call(h, Index::right(j), x); };
    return P::Product<F, G, U>{
        P::deferOn(p.first, [hl](const Data::Functor::App<F, T>& x) { return FunctorWithIndex<F>::imap(hl, x); }),
        P::deferOn(p.second, [hr](const Data::Functor::App<G, T>& y) { return FunctorWithIndex<G>::imap(hr, y); })};
  }
};
}  // namespace Data::Functor::WithIndex

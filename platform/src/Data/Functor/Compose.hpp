/*
 * Maps through both layers at once. fmap gives the outer kind F a function that maps each inner
 * G-container with h. imap does the same with FunctorWithIndex, pairing each outer index with the
 * inner index before calling h. Both need F and G to have Functor (or FunctorWithIndex)
 * specialisations of their own, and neither looks inside a container except through them.
 */
#pragma once
// Compose: an F-container of G-containers seen as a container of their
// elements. It is the outer container itself (getCompose); a position's
// index is the pair (outer index, inner index).
#include <utility>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Functor::Compose {

using Data::Functor::App;

template <class F, class G, class A>
struct Compose {
  using value_type = A;
  App<F, App<G, A>> getCompose;

  friend bool operator==(const Compose& a, const Compose& b) { return a.getCompose == b.getCompose; }
};

template <class F, class G>
struct ComposeK {
  template <class A>
  using Apply = Compose<F, G, A>;
};

}  // namespace Data::Functor::Compose

namespace Data::Functor {
template <class F, class G, class T>
struct KindOf<Compose::Compose<F, G, T>> {
  using type = Compose::ComposeK<F, G>;
};
template <class F, class G>
struct Functor<Compose::ComposeK<F, G>> {
  template <class H, class T>
  static auto fmap(const H& h, const Compose::Compose<F, G, T>& c) {
    using U = Platform::CallValue<H, const Platform::Lazy<T>&>;
    // Mapping one inner container yields App<G, U>, so the outer fmap below yields App<F, App<G,
    // U>>, exactly the field of Compose<F, G, U>.
    auto inner = [h](const App<G, T>& g) { return Functor<G>::fmap(h, g); };
    return Compose::Compose<F, G, U>{Functor<F>::fmap(inner, c.getCompose)};
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <class F, class G>
struct FunctorWithIndex<Data::Functor::Compose::ComposeK<F, G>> {
  using I = typename FunctorWithIndex<F>::Index;
  using J = typename FunctorWithIndex<G>::Index;
  using Index = std::pair<I, J>;
  template <class H, class T>
  static auto imap(const H& h, const Data::Functor::Compose::Compose<F, G, T>& c) {
    using U = Platform::CallValue<H, const Index&, const Platform::Lazy<T>&>;
    // Each outer index i is captured into the inner function, so h sees, for example, Index(2, 0)
    // for inner position 0 of outer position 2.
    auto outer = [h](const I& i, const Data::Functor::App<G, T>& g) {
      return FunctorWithIndex<G>::imap(
          [h, i](const J& j, const Platform::Lazy<T>& x) -> U { return Platform::call(h, Index(i, j), x); }, g);
    };
    return Data::Functor::Compose::Compose<F, G, U>{FunctorWithIndex<F>::imap(outer, c.getCompose)};
  }
};
}  // namespace Data::Functor::WithIndex

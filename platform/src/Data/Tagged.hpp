/*
 * Wraps one deferred value in a type that carries the tag S and hooks it into the generic functor
 * machinery. KindOf maps each Tagged<S, T> to TaggedK<S>, whose Apply rebuilds Tagged<S, A>, so
 * generic fmap and imap find these instances. Mapping never forces the value: it stores a deferred
 * call of g on the existing handle, and S passes through unchanged.
 */
#pragma once
// Tagged: one deferred value marked with a type S that carries no value.
#include <utility>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Tagged {

using Platform::Lazy;

template <class S, class A>
struct Tagged {
  using value_type = A;
  Lazy<A> unTagged;

  explicit Tagged(Lazy<A> x) : unTagged(std::move(x)) {}
  explicit Tagged(A x) : unTagged(Lazy<A>::value(std::move(x))) {}

  // Forces both values to compare them; the tag S takes no part in the comparison.
  friend bool operator==(const Tagged& a, const Tagged& b) { return Platform::equalForced(a.unTagged, b.unTagged); }
};

template <class S>
struct TaggedK {
  template <class A>
  using Apply = Tagged<S, A>;
};

}  // namespace Data::Tagged

namespace Data::Functor {
template <class S, class T>
struct KindOf<Data::Tagged::Tagged<S, T>> {
  using type = Data::Tagged::TaggedK<S>;
};
template <class S>
struct Functor<Data::Tagged::TaggedK<S>> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::Tagged::Tagged<S, T>& x) {
    using U = Platform::CallValue<G, const Platform::Lazy<T>&>;
    return Data::Tagged::Tagged<S, U>(Platform::deferCall<U>(Platform::Shared<G>(g), x.unTagged));
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <class S>
struct FunctorWithIndex<Data::Tagged::TaggedK<S>> {
  using Index = Platform::Unit;
  template <class G, class T>
  static auto imap(const G& g, const Data::Tagged::Tagged<S, T>& x) {
    using U = Platform::CallValue<G, const Index&, const Platform::Lazy<T>&>;
    // The index is always the one Unit value, because a Tagged holds exactly one element.
    return Data::Tagged::Tagged<S, U>(Platform::deferCall<U>(Platform::Shared<G>(g), Index{}, x.unTagged));
  }
};
}  // namespace Data::Functor::WithIndex

/*
 * Both mappings wrap the old handle with Platform::deferCall and build a new Identity around the
 * result, so neither reads the handle itself; imap passes Unit as the only index.
 */
#pragma once
// Identity: a wrapper of exactly one deferred value, with no representation
// of its own beyond the value's handle.
#include <utility>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Functor::Identity {

using Platform::Lazy;

template <class A>
struct Identity {
  using value_type = A;
  Lazy<A> runIdentity;

  explicit Identity(Lazy<A> x) : runIdentity(std::move(x)) {}
  // A plain value is turned into a handle with Lazy<A>::value before it is stored.
  explicit Identity(A x) : runIdentity(Lazy<A>::value(std::move(x))) {}

  // Comparison goes through Platform::equalForced on the two handles, so comparing two Identities
  // can force both values.
  friend bool operator==(const Identity& a, const Identity& b) {
    return Platform::equalForced(a.runIdentity, b.runIdentity);
  }
};

struct IdentityK {
  template <class A>
  using Apply = Identity<A>;
};

}  // namespace Data::Functor::Identity

namespace Data::Functor {
template <class T>
struct KindOf<Identity::Identity<T>> {
  using type = Identity::IdentityK;
};
template <>
struct Functor<Identity::IdentityK> {
  template <class G, class T>
  static auto fmap(const G& g, const Identity::Identity<T>& x) {
    using U = Platform::CallValue<G, const Platform::Lazy<T>&>;
    return Identity::Identity<U>(Platform::deferCall<U>(Platform::Shared<G>(g), x.runIdentity));
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <>
struct FunctorWithIndex<Data::Functor::Identity::IdentityK> {
  using Index = Platform::Unit;
  template <class G, class T>
  static auto imap(const G& g, const Data::Functor::Identity::Identity<T>& x) {
    using U = Platform::CallValue<G, const Index&, const Platform::Lazy<T>&>;
    // Index{} is the single Unit index, because an Identity has exactly one position.
    return Data::Functor::Identity::Identity<U>(Platform::deferCall<U>(Platform::Shared<G>(g), Index{}, x.runIdentity));
  }
};
}  // namespace Data::Functor::WithIndex

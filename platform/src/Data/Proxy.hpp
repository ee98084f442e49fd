#pragma once
// Proxy: the one value that holds no element; it has no positions, so its
// index type is Void, the type without values.
#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Proxy {

// The type without values.
struct Void {
  Void() = delete;
};

template <class A>
struct Proxy {
  using value_type = A;
  friend constexpr bool operator==(Proxy, Proxy) noexcept { return true; }
};

struct ProxyK {
  template <class A>
  using Apply = Proxy<A>;
};

}  // namespace Data::Proxy

namespace Data::Functor {
template <class T>
struct KindOf<Data::Proxy::Proxy<T>> {
  using type = Data::Proxy::ProxyK;
};
template <>
struct Functor<Data::Proxy::ProxyK> {
  template <class G, class T>
  static auto fmap(const G&, const Data::Proxy::Proxy<T>&) {
    return Data::Proxy::Proxy<Platform::CallValue<G, const Platform::Lazy<T>&>>{};
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <>
struct FunctorWithIndex<Data::Proxy::ProxyK> {
  using Index = Data::Proxy::Void;
  template <class G, class T>
  static auto imap(const G&, const Data::Proxy::Proxy<T>&) {
    return Data::Proxy::Proxy<Platform::CallValue<G, const Index&, const Platform::Lazy<T>&>>{};
  }
};
}  // namespace Data::Functor::WithIndex

#pragma once
// Maybe: an optional value whose one element stays deferred. Nothing, or
// Just x with x a Lazy handle.
#include <optional>
#include <utility>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Maybe {

using Platform::Lazy;

template <class A>
class Maybe {
 public:
  using value_type = A;

  // Nothing.
  Maybe() noexcept = default;
  // Just x.
  explicit Maybe(Lazy<A> x) : v_(std::move(x)) {}

  bool isJust() const noexcept { return v_.has_value(); }
  bool isNothing() const noexcept { return !v_.has_value(); }
  // The element of a Just, deferred / forced.
  const Lazy<A>& lazyValue() const { return *v_; }
  decltype(auto) fromJust() const { return v_->get(); }

  // Both Nothing, or both Just of equal elements (forced, left first).
  friend bool operator==(const Maybe& a, const Maybe& b) {
    if (a.isJust() != b.isJust()) return false;
    return a.isNothing() || Platform::equalForced(a.lazyValue(), b.lazyValue());
  }

 private:
  std::optional<Lazy<A>> v_;
};

template <class A>
Maybe<A> Just(A x) {
  return Maybe<A>(Lazy<A>::value(std::move(x)));
}
template <class A>
Maybe<A> Just(Lazy<A> x) {
  return Maybe<A>(std::move(x));
}
template <class A>
Maybe<A> Nothing() {
  return Maybe<A>();
}

// The kind of optional values.
struct MaybeK {
  template <class A>
  using Apply = Maybe<A>;
};

// g applied to the element of a Just, deferred.
template <class G, class T>
auto fmap(const G& g, const Maybe<T>& m) {
  using U = Platform::CallValue<G, const Lazy<T>&>;
  if (m.isNothing()) return Maybe<U>();
  return Maybe<U>(Platform::deferCall<U>(Platform::Shared<G>(g), m.lazyValue()));
}

}  // namespace Data::Maybe

namespace Data::Functor {
template <class T>
struct KindOf<Data::Maybe::Maybe<T>> {
  using type = Data::Maybe::MaybeK;
};
template <>
struct Functor<Data::Maybe::MaybeK> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::Maybe::Maybe<T>& m) {
    return Data::Maybe::fmap(g, m);
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
// The one position's index is the unit value.
template <>
struct FunctorWithIndex<Data::Maybe::MaybeK> {
  using Index = Platform::Unit;
  template <class G, class T>
  static auto imap(const G& g, const Data::Maybe::Maybe<T>& m) {
    using U = Platform::CallValue<G, const Index&, const Platform::Lazy<T>&>;
    if (m.isNothing()) return Data::Maybe::Maybe<U>();
    return Data::Maybe::Maybe<U>(Platform::deferCall<U>(Platform::Shared<G>(g), Index{}, m.lazyValue()));
  }
};
}  // namespace Data::Functor::WithIndex

#pragma once
// The mapping interface that also passes each element's index.
//
// FunctorWithIndex<K> names the kind's index type (`Index`) and provides
// imap(f, xs): f receives the index and the element, through the call adapter.
#include <concepts>

#include <Data/Functor.hpp>

namespace Data::Functor::WithIndex {

namespace detail {
template <class I>
struct ProbeIFn {
  long operator()(const I&, int) const;
};
}  // namespace detail

template <class K>
struct FunctorWithIndex {
  static_assert(Platform::dependentFalse<K>,
                "no FunctorWithIndex implementation for this container kind: specialise "
                "Data::Functor::WithIndex::FunctorWithIndex<K> (with its Index type)");
};

template <class K>
concept IsFunctorWithIndex =
    requires { typename FunctorWithIndex<K>::Index; } &&
    requires(const Data::Functor::App<K, int>& xs) {
      {
        FunctorWithIndex<K>::imap(detail::ProbeIFn<typename FunctorWithIndex<K>::Index>{}, xs)
      } -> std::same_as<Data::Functor::App<K, long>>;
    };

// Free form: the kind is taken from the container.
template <class F, class C>
auto imap(const F& f, const C& xs) {
  return FunctorWithIndex<Data::Functor::KindOfT<C>>::imap(f, xs);
}

}  // namespace Data::Functor::WithIndex

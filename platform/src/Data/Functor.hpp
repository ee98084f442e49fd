#pragma once
// Container kinds and the mapping interface.
//
// A container kind is a tag type K with a member alias template Apply: the
// container of A's is `typename K::template Apply<A>` (App<K, A>). Classes over
// containers (Functor here, the align and zip classes elsewhere) are traits
// specialised per kind, so kinds with parameters of their own (maps by key
// type, products of two kinds) are ordinary class templates of tags.
//
// KindOf<C> names the kind of a container type, so that free operations can
// find the implementation from their arguments.
#include <concepts>
#include <type_traits>

#include <Platform/Trait.hpp>

namespace Data::Functor {

namespace detail {
// A probe function for the concepts: maps an int to a long.
struct ProbeFn {
  long operator()(int) const;
};
}  // namespace detail

// The container of A's of kind K.
template <class K, class A>
using App = typename K::template Apply<A>;

// The kind of a container type.
template <class C>
struct KindOf {
  static_assert(Platform::dependentFalse<C>,
                "no container kind is known for this type: specialise Data::Functor::KindOf<C> with `using type = K;`");
};
template <class C>
using KindOfT = typename KindOf<std::remove_cvref_t<C>>::type;

// Functor: fmap(f, xs) applies f to every element. User functions go through
// the call adapter (Platform::call), so they may take values or Lazy handles.
template <class K>
struct Functor {
  static_assert(Platform::dependentFalse<K>,
                "no Functor implementation for this container kind: specialise Data::Functor::Functor<K>");
};

template <class K>
concept IsFunctor = requires(const App<K, int>& xs) {
  { Functor<K>::fmap(detail::ProbeFn{}, xs) } -> std::same_as<App<K, long>>;
};

// Free form: the kind is taken from the container.
template <class F, class C>
auto fmap(const F& f, const C& xs) {
  return Functor<KindOfT<C>>::fmap(f, xs);
}

}  // namespace Data::Functor

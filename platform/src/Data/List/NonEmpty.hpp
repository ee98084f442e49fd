#pragma once
// NonEmpty: a first element and a list of further elements. The constructor
// (written x :| xs in the text) is NonEmpty{x, xs}; the head is deferred like
// every list element.
#include <utility>
#include <vector>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace Data::List::NonEmpty {

using Platform::Lazy;

template <class T>
struct NonEmpty {
  using value_type = T;
  Lazy<T> head;
  Platform::List<T> tail;

  NonEmpty(Lazy<T> h, Platform::List<T> t) : head(std::move(h)), tail(std::move(t)) {}
  NonEmpty(T h, Platform::List<T> t) : head(Lazy<T>::value(std::move(h))), tail(std::move(t)) {}

  // Equal heads, then equal tails.
  friend bool operator==(const NonEmpty& a, const NonEmpty& b) {
    return Platform::equalForced(a.head, b.head) && a.tail == b.tail;
  }
};

template <class T>
NonEmpty(T, Platform::List<T>) -> NonEmpty<T>;
template <class T>
NonEmpty(Lazy<T>, Platform::List<T>) -> NonEmpty<T>;

// The kind of non-empty lists.
struct NonEmptyK {
  template <class A>
  using Apply = NonEmpty<A>;
};

// The whole list: the head followed by the tail.
template <class T>
Platform::List<T> toList(const NonEmpty<T>& ne) {
  return Platform::List<T>::cons(ne.head, ne.tail);
}

// The pair of the heads, then the list zip of the tails.
template <class G, class A, class B>
auto zipWith(const G& g, const NonEmpty<A>& a, const NonEmpty<B>& b) {
  using U = Platform::CallValue<G, const Lazy<A>&, const Lazy<B>&>;
  Platform::Shared<G> sg(g);
  return NonEmpty<U>{Platform::deferCall<U>(sg, a.head, b.head),
                     Platform::detail::zipWithShared<U>(sg, a.tail, b.tail)};
}
template <class A, class B>
NonEmpty<std::pair<A, B>> zip(const NonEmpty<A>& a, const NonEmpty<B>& b) {
  return Data::List::NonEmpty::zipWith([](const A& x, const B& y) { return std::pair<A, B>(x, y); }, a, b);
}

// x followed by the unbounded list of x.
template <class T>
NonEmpty<T> repeat(Lazy<T> x) {
  return NonEmpty<T>{x, Platform::List<T>::repeat(x)};
}
template <class T>
NonEmpty<T> repeat(const T& x) {
  return Data::List::NonEmpty::repeat(Lazy<T>::value(x));
}

}  // namespace Data::List::NonEmpty

namespace Data::Functor {
template <class T>
struct KindOf<Data::List::NonEmpty::NonEmpty<T>> {
  using type = Data::List::NonEmpty::NonEmptyK;
};
template <>
struct Functor<Data::List::NonEmpty::NonEmptyK> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::List::NonEmpty::NonEmpty<T>& ne) {
    using U = Platform::CallValue<G, const Platform::Lazy<T>&>;
    Platform::Shared<G> sg(g);
    return Data::List::NonEmpty::NonEmpty<U>{Platform::deferCall<U>(sg, ne.head),
                                             Platform::mapShared<U>(sg, ne.tail)};
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
// The head has index 0, the tail counts on from 1.
template <>
struct FunctorWithIndex<Data::List::NonEmpty::NonEmptyK> {
  using Index = Platform::Int;
  template <class G, class T>
  static auto imap(const G& g, const Data::List::NonEmpty::NonEmpty<T>& ne) {
    using U = Platform::CallValue<G, const Platform::Int&, const Platform::Lazy<T>&>;
    Platform::Shared<G> sg(g);
    return Data::List::NonEmpty::NonEmpty<U>{Platform::deferCall<U>(sg, Platform::Int{0}, ne.head),
                                             Platform::imapFrom<U>(sg, 1, ne.tail)};
  }
};
}  // namespace Data::Functor::WithIndex

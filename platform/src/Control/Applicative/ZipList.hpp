#pragma once
// ZipList: a list whose combining structure is position by position. It has
// no representation of its own; getZipList is the wrapped list.
#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/List.hpp>

namespace Control::Applicative {

template <class T>
struct ZipList {
  using value_type = T;
  Platform::List<T> getZipList;

  friend bool operator==(const ZipList& a, const ZipList& b) { return a.getZipList == b.getZipList; }
};

template <class T>
ZipList(Platform::List<T>) -> ZipList<T>;

// The kind of zip lists.
struct ZipListK {
  template <class A>
  using Apply = ZipList<A>;
};

}  // namespace Control::Applicative

namespace Data::Functor {
template <class T>
struct KindOf<Control::Applicative::ZipList<T>> {
  using type = Control::Applicative::ZipListK;
};
template <>
struct Functor<Control::Applicative::ZipListK> {
  template <class G, class T>
  static auto fmap(const G& g, const Control::Applicative::ZipList<T>& xs) {
    return Control::Applicative::ZipList{Platform::map(g, xs.getZipList)};
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <>
struct FunctorWithIndex<Control::Applicative::ZipListK> {
  using Index = Platform::Int;
  template <class G, class T>
  static auto imap(const G& g, const Control::Applicative::ZipList<T>& xs) {
    return Control::Applicative::ZipList{Platform::imap(g, xs.getZipList)};
  }
};
}  // namespace Data::Functor::WithIndex

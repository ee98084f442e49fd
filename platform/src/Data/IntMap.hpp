#pragma once
// IntMap: a persistent map from machine integers to deferred values, in
// ascending key order (negative keys first). It shares Map's representation
// and operations but is a container kind of its own.
#include <Data/Map.hpp>

namespace Data::IntMap {

using Platform::Int;

struct IntTag {};

template <class V>
using IntMap = Data::Map::BasicMap<Int, V, IntTag>;

struct IntMapK {
  template <class A>
  using Apply = IntMap<A>;
};

}  // namespace Data::IntMap

namespace Data::Functor {
template <class T>
struct KindOf<Data::IntMap::IntMap<T>> {
  using type = Data::IntMap::IntMapK;
};
template <>
struct Functor<Data::IntMap::IntMapK> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::IntMap::IntMap<T>& m) {
    return Data::Map::fmap(g, m);
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <>
struct FunctorWithIndex<Data::IntMap::IntMapK> {
  using Index = Platform::Int;
  template <class G, class T>
  static auto imap(const G& g, const Data::IntMap::IntMap<T>& m) {
    return Data::Map::mapWithKey(g, m);
  }
};
}  // namespace Data::Functor::WithIndex

#pragma once
// The implementations for ordered maps and integer maps: positions are keys.
// Alignment is the key-ordered merge of the two maps (every key of either),
// zipping their intersection; the indexed forms pass the key. Keys are kept,
// not rebuilt: a key of both maps stands in the result as the first map's
// key. Values stay deferred: each result value is computed when first used.
#include <utility>

#include <Data/IntMap.hpp>
#include <Data/Map.hpp>
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>

namespace Data::Unisect::Internal {

namespace detail {

using Data::IntMap::IntMapK;
using Data::Map::BasicMap;
using Data::Map::MapK;

// What one position of an alignment becomes: This x, That y or These x y,
// evaluated (the sides stay deferred).
struct TagSides {
  template <class A, class B>
  static Lazy<These<A, B>> left(const Lazy<A>& x, const Lazy<B>*) {
    return Lazy<These<A, B>>::value(These<A, B>(This<A>(x)));
  }
  template <class A, class B>
  static Lazy<These<A, B>> right(const Lazy<A>*, const Lazy<B>& y) {
    return Lazy<These<A, B>>::value(These<A, B>(That<B>(y)));
  }
  template <class A, class B>
  static Lazy<These<A, B>> both(const Lazy<A>& x, const Lazy<B>& y) {
    return Lazy<These<A, B>>::value(These<A, B>(x, y));
  }
};

// g of that These value, deferred: one cell holding the sides.
template <class U, class G>
struct TagSidesThen {
  Shared<G> g;
  template <class A, class B>
  Lazy<U> left(const Lazy<A>& x, const Lazy<B>*) const {
    return Lazy<U>::defer([g = g, x]() -> U { return call(g, These<A, B>(This<A>(x))); });
  }
  template <class A, class B>
  Lazy<U> right(const Lazy<A>*, const Lazy<B>& y) const {
    if constexpr (KeepsThere<G, U, B>)
      return y;
    else
      return Lazy<U>::defer([g = g, y]() -> U { return call(g, These<A, B>(That<B>(y))); });
  }
  template <class A, class B>
  Lazy<U> both(const Lazy<A>& x, const Lazy<B>& y) const {
    return Lazy<U>::defer([g = g, x, y]() -> U { return call(g, These<A, B>(x, y)); });
  }
  template <class T>
  static U call(const Shared<G>& g, T t) {
    return Platform::forcedAs<U>(Platform::call(g.get(), Lazy<T>::value(std::move(t))));
  }
};

// The key-ordered merge of two maps: each key of either, in ascending order,
// once, with the value tag gives its sides. One comparison per step.
template <class Out, class Tag, class K, class A, class B, class MapTag>
Out mergeMaps(const Tag& tag, const BasicMap<K, A, MapTag>& m1, const BasicMap<K, B, MapTag>& m2) {
  using Platform::Ordering;
  typename Out::Tree t;
  auto i = m1.begin(), e1 = m1.end();
  auto j = m2.begin(), e2 = m2.end();
  while (i != e1 && j != e2) {
    const Ordering c = Platform::Ord<K>::compare(i->first, j->first);
    if (c == Ordering::LT) {
      t.emplace_hint(t.end(), i->first, tag.left(i->second, static_cast<const Lazy<B>*>(nullptr)));
      ++i;
    } else if (c == Ordering::GT) {
      t.emplace_hint(t.end(), j->first, tag.right(static_cast<const Lazy<A>*>(nullptr), j->second));
      ++j;
    } else {
      t.emplace_hint(t.end(), i->first, tag.both(i->second, j->second));
      ++i;
      ++j;
    }
  }
  for (; i != e1; ++i) t.emplace_hint(t.end(), i->first, tag.left(i->second, static_cast<const Lazy<B>*>(nullptr)));
  for (; j != e2; ++j) t.emplace_hint(t.end(), j->first, tag.right(static_cast<const Lazy<A>*>(nullptr), j->second));
  return Out(std::move(t));
}

// The keys of both maps, in ascending order, with mk(key, x, y) as value;
// the key is the first map's.
template <class Out, class Mk, class K, class A, class B, class MapTag>
Out intersectMaps(const Mk& mk, const BasicMap<K, A, MapTag>& m1, const BasicMap<K, B, MapTag>& m2) {
  using Platform::Ordering;
  typename Out::Tree t;
  auto i = m1.begin(), e1 = m1.end();
  auto j = m2.begin(), e2 = m2.end();
  while (i != e1 && j != e2) {
    const Ordering c = Platform::Ord<K>::compare(i->first, j->first);
    if (c == Ordering::LT) {
      ++i;
    } else if (c == Ordering::GT) {
      ++j;
    } else {
      t.emplace_hint(t.end(), i->first, mk(i->first, i->second, j->second));
      ++i;
      ++j;
    }
  }
  return Out(std::move(t));
}

// The entries whose value pick gives a handle for, with that handle; each
// value is examined.
template <class Out, class Pick, class K, class T, class MapTag>
Out keepSome(const Pick& pick, const BasicMap<K, T, MapTag>& m) {
  typename Out::Tree t;
  for (const auto& [k, v] : m)
    if (auto x = pick(v.get())) t.emplace_hint(t.end(), k, std::move(*x));
  return Out(std::move(t));
}

// The same keys, each value the projection of its pair, deferred.
template <class Out, bool First, class K, class P, class MapTag>
Out projectValues(const BasicMap<K, P, MapTag>& m) {
  typename Out::Tree t;
  for (const auto& [k, v] : m) {
    if constexpr (First)
      t.emplace_hint(t.end(), k, lazyFirst(v));
    else
      t.emplace_hint(t.end(), k, lazySecond(v));
  }
  return Out(std::move(t));
}

// The merge examines the second map first, for both map types.
template <class K>
struct AlignsSecondFirst<MapK<K>> : std::true_type {};
template <>
struct AlignsSecondFirst<IntMapK> : std::true_type {};

// The classes for one map type, written once for both.
template <class Kd>
struct MapUnisect : UnisectDefaults<Kd, Unisect<Kd>> {
  template <class K, class A, class B, class Tag>
  static auto align(const BasicMap<K, A, Tag>& m1, const BasicMap<K, B, Tag>& m2) {
    return mergeMaps<BasicMap<K, These<A, B>, Tag>>(TagSides{}, m1, m2);
  }
  template <class G, class K, class A, class B, class Tag>
  static auto alignWith(const G& g, const BasicMap<K, A, Tag>& m1, const BasicMap<K, B, Tag>& m2) {
    using U = Platform::CallValue<G, const Lazy<These<A, B>>&>;
    return mergeMaps<BasicMap<K, U, Tag>>(TagSidesThen<U, G>{Shared<G>(g)}, m1, m2);
  }
};
template <class Kd>
struct MapAlign : AlignDefaults<Kd, Align<Kd>> {
  template <class A>
  static App<Kd, A> nil() {
    return {};
  }
};
template <class Kd>
struct MapUnalign : UnalignDefaults<Kd, Unalign<Kd>> {
  // Each value is examined as far as its tag; the sides stay deferred.
  template <class K, class A, class B, class Tag>
  static auto unalign(const BasicMap<K, These<A, B>, Tag>& m) {
    auto here = [](const These<A, B>& t) { return t.hasHere() ? std::optional(t.hereLazy()) : std::nullopt; };
    auto there = [](const These<A, B>& t) { return t.hasThere() ? std::optional(t.thereLazy()) : std::nullopt; };
    return std::pair(keepSome<BasicMap<K, A, Tag>>(here, m), keepSome<BasicMap<K, B, Tag>>(there, m));
  }
  // g runs once per value, for both halves.
  template <class G, class K, class C, class Tag>
  static auto unalignWith(const G& g, const BasicMap<K, C, Tag>& m) {
    return unalign(Data::Map::fmap(g, m));
  }
};
template <class Kd>
struct MapZip : ZipDefaults<Kd, Zip<Kd>> {
  template <class K, class A, class B, class Tag>
  static auto zip(const BasicMap<K, A, Tag>& m1, const BasicMap<K, B, Tag>& m2) {
    return intersectMaps<BasicMap<K, std::pair<A, B>, Tag>>(
        [](const K&, const Lazy<A>& x, const Lazy<B>& y) { return Platform::detail::PairOf{}(x, y); }, m1, m2);
  }
  template <class G, class K, class A, class B, class Tag>
  static auto zipWith(const G& g, const BasicMap<K, A, Tag>& m1, const BasicMap<K, B, Tag>& m2) {
    using U = Platform::CallValue<G, const Lazy<A>&, const Lazy<B>&>;
    return intersectMaps<BasicMap<K, U, Tag>>(
        [sg = Shared<G>(g)](const K&, const Lazy<A>& x, const Lazy<B>& y) { return Platform::deferCall<U>(sg, x, y); },
        m1, m2);
  }
};
template <class Kd>
struct MapUnzip : UnzipDefaults<Kd, Unzip<Kd>> {
  // One deferred g per value, shared by both halves.
  template <class G, class K, class C, class Tag>
  static auto unzipWith(const G& g, const BasicMap<K, C, Tag>& m) {
    return unzip(Data::Map::fmap(g, m));
  }
  template <class K, class A, class B, class Tag>
  static auto unzip(const BasicMap<K, std::pair<A, B>, Tag>& m) {
    return std::pair(projectValues<BasicMap<K, A, Tag>, true>(m), projectValues<BasicMap<K, B, Tag>, false>(m));
  }
};
template <class Kd>
struct MapUnisectWithIndex : UnisectWithIndexDefaults<Kd, UnisectWithIndex<Kd>> {
  // g k t for the deferred These value t at each key k.
  template <class G, class K, class A, class B, class Tag>
  static auto ialignWith(const G& g, const BasicMap<K, A, Tag>& m1, const BasicMap<K, B, Tag>& m2) {
    return Data::Map::mapWithKey(g, MapUnisect<Kd>::align(m1, m2));
  }
};
template <class Kd>
struct MapZipWithIndex : ZipWithIndexDefaults<Kd, ZipWithIndex<Kd>> {
  template <class G, class K, class A, class B, class Tag>
  static auto izipWith(const G& g, const BasicMap<K, A, Tag>& m1, const BasicMap<K, B, Tag>& m2) {
    using U = Platform::CallValue<G, const K&, const Lazy<A>&, const Lazy<B>&>;
    return intersectMaps<BasicMap<K, U, Tag>>(
        [sg = Shared<G>(g)](const K& k, const Lazy<A>& x, const Lazy<B>& y) {
          return Platform::deferCall<U>(sg, k, x, y);
        },
        m1, m2);
  }
};

}  // namespace detail

template <class K>
struct Unisect<detail::MapK<K>> : detail::MapUnisect<detail::MapK<K>> {};
template <class K>
struct Align<detail::MapK<K>> : detail::MapAlign<detail::MapK<K>> {};
template <class K>
struct Unalign<detail::MapK<K>> : detail::MapUnalign<detail::MapK<K>> {};
template <class K>
struct Zip<detail::MapK<K>> : detail::MapZip<detail::MapK<K>> {};
template <class K>
struct Unzip<detail::MapK<K>> : detail::MapUnzip<detail::MapK<K>> {};
template <class K>
struct UnisectWithIndex<detail::MapK<K>> : detail::MapUnisectWithIndex<detail::MapK<K>> {};
template <class K>
struct ZipWithIndex<detail::MapK<K>> : detail::MapZipWithIndex<detail::MapK<K>> {};

template <>
struct Unisect<detail::IntMapK> : detail::MapUnisect<detail::IntMapK> {};
template <>
struct Align<detail::IntMapK> : detail::MapAlign<detail::IntMapK> {};
template <>
struct Unalign<detail::IntMapK> : detail::MapUnalign<detail::IntMapK> {};
template <>
struct Zip<detail::IntMapK> : detail::MapZip<detail::IntMapK> {};
template <>
struct Unzip<detail::IntMapK> : detail::MapUnzip<detail::IntMapK> {};
template <>
struct UnisectWithIndex<detail::IntMapK> : detail::MapUnisectWithIndex<detail::IntMapK> {};
template <>
struct ZipWithIndex<detail::IntMapK> : detail::MapZipWithIndex<detail::IntMapK> {};

}  // namespace Data::Unisect::Internal

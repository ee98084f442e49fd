#pragma once
// The implementations for hash maps: positions are keys. Every entry carries
// its key's hash, so no operation here hashes a key; keys are compared only
// under equal hashes. Alignment covers the keys of either map, zipping those
// of both; the indexed forms pass the key.
#include <arraycore_export.h>
#include <unisect_export.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include <Data/HashMap.hpp>
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Map.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>
#include <Platform/CallStack.hpp>

namespace Data::Unisect::Internal {

inline namespace Aligning {

// Raises the internal error "Data.Align: internal error: " + text with its
// fixed one-entry chain.
[[noreturn]] UNISECT_API void oops(std::string_view text);

}  // namespace Aligning

namespace detail {

using Data::HashMap::HashMap;
using Data::HashMap::HashMapK;

// The map of every key of l or r: tag.left / tag.right / tag.both of the
// sides at each. Each key of r is looked up in l by its stored hash.
template <class Out, class Tag, class K, class A, class B, class H>
Out uniteMaps(const Tag& tag, const HashMap<K, A, H>& l, const HashMap<K, B, H>& r) {
  typename Out::Table t;
  t.reserve(static_cast<std::size_t>(l.size() + r.size()));
  const auto& lt = l.table();
  const auto& rt = r.table();
  for (const auto& [k, x] : lt) {
    auto j = rt.find(k);
    if (j == rt.end())
      t.emplace(k, tag.left(x, static_cast<const Lazy<B>*>(nullptr)));
    else
      t.emplace(k, tag.both(x, j->second));
  }
  for (const auto& [k, y] : rt)
    if (!lt.contains(k)) t.emplace(k, tag.right(static_cast<const Lazy<A>*>(nullptr), y));
  return Out(std::move(t));
}

// The map of the keys of both, with mk(key, x, y); the key is l's.
template <class Out, class Mk, class K, class A, class B, class H>
Out intersectHashMaps(const Mk& mk, const HashMap<K, A, H>& l, const HashMap<K, B, H>& r) {
  typename Out::Table t;
  const auto& rt = r.table();
  t.reserve(static_cast<std::size_t>(std::min(l.size(), r.size())));
  for (const auto& [k, x] : l) {
    auto j = rt.find(k);
    if (j != rt.end()) t.emplace(k, mk(k.key, x, j->second));
  }
  return Out(std::move(t));
}

// The entries whose value pick gives a handle for, that handle evaluated.
template <class Out, class Pick, class K, class T, class H>
Out keepSomeEvaluated(const Pick& pick, const HashMap<K, T, H>& m) {
  typename Out::Table t;
  for (const auto& [k, v] : m)
    if (auto x = pick(v.get())) {
      x->force();
      t.emplace(k, std::move(*x));
    }
  return Out(std::move(t));
}

template <class Out, bool First, class K, class P, class H>
Out projectHashValues(const HashMap<K, P, H>& m) {
  typename Out::Table t;
  t.reserve(static_cast<std::size_t>(m.size()));
  for (const auto& [k, v] : m) {
    if constexpr (First)
      t.emplace(k, lazyFirst(v));
    else
      t.emplace(k, lazySecond(v));
  }
  return Out(std::move(t));
}

}  // namespace detail

template <class K, class H>
struct Unisect<detail::HashMapK<K, H>> : UnisectDefaults<detail::HashMapK<K, H>> {
  template <class A, class B>
  static auto align(const detail::HashMap<K, A, H>& l, const detail::HashMap<K, B, H>& r) {
    return detail::uniteMaps<detail::HashMap<K, These<A, B>, H>>(detail::TagSides{}, l, r);
  }
  // f runs when a value is first used, at most once.
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::HashMap<K, A, H>& l, const detail::HashMap<K, B, H>& r) {
    using U = Platform::CallValue<G, const Lazy<These<A, B>>&>;
    return detail::uniteMaps<detail::HashMap<K, U, H>>(detail::TagSidesThen<U, G>{Shared<G>(g)}, l, r);
  }
};

template <class K, class H>
struct Align<detail::HashMapK<K, H>> : AlignDefaults<detail::HashMapK<K, H>> {
  template <class A>
  static detail::HashMap<K, A, H> nil() {
    return {};
  }
};

template <class K, class H>
struct Unalign<detail::HashMapK<K, H>> : UnalignDefaults<detail::HashMapK<K, H>> {
  // Every value is examined, and the side kept is evaluated.
  template <class A, class B>
  static auto unalign(const detail::HashMap<K, These<A, B>, H>& m) {
    auto here = [](const These<A, B>& t) { return t.hasHere() ? std::optional(t.hereLazy()) : std::nullopt; };
    auto there = [](const These<A, B>& t) { return t.hasThere() ? std::optional(t.thereLazy()) : std::nullopt; };
    return std::pair(detail::keepSomeEvaluated<detail::HashMap<K, A, H>>(here, m),
                     detail::keepSomeEvaluated<detail::HashMap<K, B, H>>(there, m));
  }
  // f runs once per entry, for both halves.
  template <class G, class C>
  static auto unalignWith(const G& g, const detail::HashMap<K, C, H>& m) {
    return unalign(Data::HashMap::fmap(g, m));
  }
};

// The hash-map zip evaluates the right map first.
template <class K, class H>
struct detail::ZipsSecondFirst<detail::HashMapK<K, H>> : std::true_type {};

template <class K, class H>
struct Zip<detail::HashMapK<K, H>> : ZipDefaults<detail::HashMapK<K, H>> {
  // The pairs keep their components deferred.
  template <class A, class B>
  static auto zip(const detail::HashMap<K, A, H>& l, const detail::HashMap<K, B, H>& r) {
    return detail::intersectHashMaps<detail::HashMap<K, std::pair<A, B>, H>>(
        [](const K&, const Lazy<A>& x, const Lazy<B>& y) { return Platform::detail::PairOf{}(x, y); }, l, r);
  }
  // f runs for every common key as the map is built.
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::HashMap<K, A, H>& l, const detail::HashMap<K, B, H>& r) {
    using U = Platform::CallValue<G, const Lazy<A>&, const Lazy<B>&>;
    return detail::intersectHashMaps<detail::HashMap<K, U, H>>(
        [&g](const K&, const Lazy<A>& x, const Lazy<B>& y) {
          return Lazy<U>::value(Platform::forcedAs<U>(Platform::call(g, x, y)));
        },
        l, r);
  }
};

template <class K, class H>
struct Unzip<detail::HashMapK<K, H>> : UnzipDefaults<detail::HashMapK<K, H>> {
  // One deferred f per entry, shared by both halves.
  template <class G, class C>
  static auto unzipWith(const G& g, const detail::HashMap<K, C, H>& m) {
    return unzip(Data::HashMap::fmap(g, m));
  }
  template <class A, class B>
  static auto unzip(const detail::HashMap<K, std::pair<A, B>, H>& m) {
    return std::pair(detail::projectHashValues<detail::HashMap<K, A, H>, true>(m),
                     detail::projectHashValues<detail::HashMap<K, B, H>, false>(m));
  }
};

template <class K, class H>
struct UnisectWithIndex<detail::HashMapK<K, H>> : UnisectWithIndexDefaults<detail::HashMapK<K, H>> {
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const detail::HashMap<K, A, H>& l, const detail::HashMap<K, B, H>& r) {
    return Data::HashMap::mapWithKey(g, Unisect<detail::HashMapK<K, H>>::align(l, r));
  }
};

template <class K, class H>
struct ZipWithIndex<detail::HashMapK<K, H>> : ZipWithIndexDefaults<detail::HashMapK<K, H>> {
  template <class G, class A, class B>
  static auto izipWith(const G& g, const detail::HashMap<K, A, H>& l, const detail::HashMap<K, B, H>& r) {
    using U = Platform::CallValue<G, const K&, const Lazy<A>&, const Lazy<B>&>;
    return detail::intersectHashMaps<detail::HashMap<K, U, H>>(
        [&g](const K& k, const Lazy<A>& x, const Lazy<B>& y) {
          return Lazy<U>::value(Platform::forcedAs<U>(Platform::call(g, k, x, y)));
        },
        l, r);
  }
};

}  // namespace Data::Unisect::Internal

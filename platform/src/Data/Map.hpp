#pragma once
// Map: a persistent ordered map from keys to deferred values, over Abseil's
// B-tree (absl::btree_map: a node holds many entries, so building a map
// allocates a fraction of what a node per entry would, and walking it stays
// in cache). A map is a shared handle to one immutable tree, so copies cost
// nothing and any number of threads may read one map at once; every
// operation that changes a map builds a new tree. Keys are ordered by
// Platform::Ord<K> (their standard order unless specialised) and visited in
// ascending order; values are Lazy handles, computed when first used.
//
// BasicMap<K, V, Tag> is the one representation; Tag tells apart map types
// that share it (Map here, IntMap in Data/IntMap.hpp), so each is its own
// container kind.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/btree_map.h>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/Ord.hpp>

namespace Data::Map {

using Platform::Int;
using Platform::Lazy;

// The key order: Ord's compare.
template <class K>
struct KeyLess {
  bool operator()(const K& a, const K& b) const { return Platform::Ord<K>::compare(a, b) == Platform::Ordering::LT; }
};

struct OrdTag {};

template <class K, class V, class Tag>
class BasicMap {
 public:
  using key_type = K;
  using value_type = V;
  using Tree = absl::btree_map<K, Lazy<V>, KeyLess<K>>;
  using const_iterator = typename Tree::const_iterator;

  // The empty map.
  BasicMap() noexcept = default;
  // The map of this tree (taken over, not copied).
  explicit BasicMap(Tree t) {
    if (!t.empty()) tree_ = std::make_shared<const Tree>(std::move(t));
  }
  // The map of these entries; of equal keys the last one stays.
  BasicMap(std::initializer_list<std::pair<K, V>> entries) {
    Tree t;
    for (const auto& [k, v] : entries) t.insert_or_assign(k, Lazy<V>::value(v));
    *this = BasicMap(std::move(t));
  }

  Int size() const noexcept { return tree_ ? static_cast<Int>(tree_->size()) : 0; }
  bool null() const noexcept { return !tree_; }
  // The entries in ascending key order.
  const Tree& tree() const noexcept { return tree_ ? *tree_ : empty(); }
  const_iterator begin() const noexcept { return tree().begin(); }
  const_iterator end() const noexcept { return tree().end(); }

  // The value at k, deferred, if k is present.
  std::optional<Lazy<V>> lookup(const K& k) const {
    if (!tree_) return std::nullopt;
    auto it = tree_->find(k);
    if (it == tree_->end()) return std::nullopt;
    return it->second;
  }
  // The keys in ascending order.
  std::vector<K> keys() const {
    std::vector<K> ks;
    ks.reserve(static_cast<std::size_t>(size()));
    for (const auto& e : tree()) ks.push_back(e.first);
    return ks;
  }

  // Equal keys with equal values (forced in key order).
  friend bool operator==(const BasicMap& a, const BasicMap& b) {
    if (a.size() != b.size()) return false;
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j)
      if (!(i->first == j->first) || !Platform::equalForced(i->second, j->second)) return false;
    return true;
  }

 private:
  static const Tree& empty() noexcept {
    static const Tree e;
    return e;
  }
  std::shared_ptr<const Tree> tree_;
};

template <class K, class V>
using Map = BasicMap<K, V, OrdTag>;

// The kind of maps with keys of type K.
template <class K>
struct MapK {
  template <class A>
  using Apply = Map<K, A>;
};

// The same keys, each value v replaced by g k v (g applied when the value is
// first used; one copy of g shared by all of them). Keys are copied, not
// compared.
template <class U, class Out, class G, class K, class T, class Tag>
Out mapValues(const Platform::Shared<G>& g, const BasicMap<K, T, Tag>& m) {
  typename Out::Tree t;
  for (const auto& [k, v] : m) t.emplace_hint(t.end(), k, Platform::deferCall<U>(g, v));
  return Out(std::move(t));
}
template <class U, class Out, class G, class K, class T, class Tag>
Out mapValuesWithKey(const Platform::Shared<G>& g, const BasicMap<K, T, Tag>& m) {
  typename Out::Tree t;
  for (const auto& [k, v] : m) t.emplace_hint(t.end(), k, Platform::deferCall<U>(g, k, v));
  return Out(std::move(t));
}

// g applied to every value, deferred.
template <class G, class K, class T, class Tag>
auto fmap(const G& g, const BasicMap<K, T, Tag>& m) {
  using U = Platform::CallValue<G, const Lazy<T>&>;
  return mapValues<U, BasicMap<K, U, Tag>>(Platform::Shared<G>(g), m);
}
// g applied to every key and value, deferred.
template <class G, class K, class T, class Tag>
auto mapWithKey(const G& g, const BasicMap<K, T, Tag>& m) {
  using U = Platform::CallValue<G, const K&, const Lazy<T>&>;
  return mapValuesWithKey<U, BasicMap<K, U, Tag>>(Platform::Shared<G>(g), m);
}

}  // namespace Data::Map

namespace Data::Functor {
template <class K, class T>
struct KindOf<Data::Map::Map<K, T>> {
  using type = Data::Map::MapK<K>;
};
template <class K>
struct Functor<Data::Map::MapK<K>> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::Map::Map<K, T>& m) {
    return Data::Map::fmap(g, m);
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
// The index of a value is its key.
template <class K>
struct FunctorWithIndex<Data::Map::MapK<K>> {
  using Index = K;
  template <class G, class T>
  static auto imap(const G& g, const Data::Map::Map<K, T>& m) {
    return Data::Map::mapWithKey(g, m);
  }
};
}  // namespace Data::Functor::WithIndex

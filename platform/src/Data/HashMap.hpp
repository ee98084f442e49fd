#pragma once
// HashMap: a persistent hash map from keys to deferred values, over
// std::unordered_map whose nodes come from one arena per table (a table is
// built once and never loses an entry, so its nodes go back together when it
// dies, not one by one). Each entry keeps its key's hash beside the key, so a
// map built from other maps (a union, an intersection, a map over the
// values) never hashes a key again; keys are compared with == only when
// their hashes are equal. A map is a shared handle to one immutable table:
// copies cost nothing and any number of threads may read one map at once.
//
// H is the key type's hash function (std::hash<K> unless given); it is
// called only when a map is built from keys that carry no hash yet.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::HashMap {

using Platform::Int;
using Platform::Lazy;

// A key with its hash.
template <class K>
struct Hashed {
  K key;
  std::size_t hash;
};
// The stored hash, and key equality under equal hashes.
struct StoredHash {
  template <class K>
  std::size_t operator()(const Hashed<K>& k) const noexcept {
    return k.hash;
  }
};
struct SameKey {
  template <class K>
  bool operator()(const Hashed<K>& a, const Hashed<K>& b) const {
    return a.hash == b.hash && a.key == b.key;
  }
};

namespace detail {
// The memory of one table. Nodes are carved in order from blocks that grow
// from 1 KiB to 256 KiB (so a small table costs little, and a large one is
// made of blocks the allocator keeps for reuse, rather than of one giant
// block whose fresh pages fault in every time) and go back together when the
// table dies. Large requests (the bucket arrays) pass to the global heap and
// are given back when the table lets them go.
class TableArena final : public std::pmr::memory_resource {
 public:
  TableArena() = default;
  TableArena(const TableArena&) = delete;
  TableArena& operator=(const TableArena&) = delete;
  ~TableArena() override {
    for (void* b : blocks_) ::operator delete(b);
  }

 private:
  static constexpr std::size_t kFirst = 1024;
  static constexpr std::size_t kLast = 256 * 1024;
  static bool large(std::size_t bytes, std::size_t align) noexcept {
    return bytes > kLast / 4 || align > alignof(std::max_align_t);
  }
  void* do_allocate(std::size_t bytes, std::size_t align) override {
    if (large(bytes, align)) return std::pmr::new_delete_resource()->allocate(bytes, align);
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (blocks_.empty() || at + bytes > size_) {
      const std::size_t size = std::max(next_, bytes);
      blocks_.push_back(nullptr);
      blocks_.back() = ::operator new(size);
      size_ = size;
      next_ = std::min(next_ * 2, kLast);
      at = 0;
    }
    used_ = at + bytes;
    return static_cast<unsigned char*>(blocks_.back()) + at;
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
    if (large(bytes, align)) std::pmr::new_delete_resource()->deallocate(p, bytes, align);
  }
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }

  std::vector<void*> blocks_;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
  std::size_t next_ = kFirst;
};

// The arena of one table; it is made before the table and outlives it.
class ArenaHolder {
 protected:
  ArenaHolder() : arena_(std::make_unique<TableArena>()) {}
  std::pmr::memory_resource* arena() const noexcept { return arena_.get(); }

 private:
  std::unique_ptr<TableArena> arena_;
};
}  // namespace detail

// The table of a hash map: an unordered map whose nodes and bucket arrays
// come from its own arena. A copy has an arena of its own; a move takes the
// arena along.
template <class K, class V>
class HashTable : private detail::ArenaHolder,
                  public std::pmr::unordered_map<Hashed<K>, Lazy<V>, StoredHash, SameKey> {
  using Base = std::pmr::unordered_map<Hashed<K>, Lazy<V>, StoredHash, SameKey>;

 public:
  HashTable() : Base(arena()) {}
  HashTable(const HashTable& o) : ArenaHolder(), Base(o, arena()) {}
  HashTable(HashTable&&) noexcept = default;
  HashTable& operator=(const HashTable&) = delete;
  HashTable& operator=(HashTable&&) = delete;
  ~HashTable() = default;
};

template <class K, class V, class H = std::hash<K>>
class HashMap {
 public:
  using key_type = K;
  using value_type = V;
  using Table = HashTable<K, V>;
  using const_iterator = typename Table::const_iterator;

  // The empty map.
  HashMap() noexcept = default;
  // The map of this table (taken over).
  explicit HashMap(Table t) {
    if (!t.empty()) table_ = std::make_shared<const Table>(std::move(t));
  }
  // The map of these entries, each key hashed once; of equal keys the last
  // one stays.
  HashMap(std::initializer_list<std::pair<K, V>> entries) {
    Table t;
    for (const auto& [k, v] : entries) t.insert_or_assign(hashed(k), Lazy<V>::value(v));
    *this = HashMap(std::move(t));
  }

  // The key with its hash, computed by H.
  static Hashed<K> hashed(const K& k) { return {k, static_cast<std::size_t>(H{}(k))}; }

  Int size() const noexcept { return table_ ? static_cast<Int>(table_->size()) : 0; }
  bool null() const noexcept { return !table_; }
  const Table& table() const noexcept { return table_ ? *table_ : empty(); }
  const_iterator begin() const noexcept { return table().begin(); }
  const_iterator end() const noexcept { return table().end(); }

  // The value at k (hashed here), deferred, if k is present.
  std::optional<Lazy<V>> lookup(const K& k) const {
    if (!table_) return std::nullopt;
    auto it = table_->find(hashed(k));
    if (it == table_->end()) return std::nullopt;
    return it->second;
  }

  // The same keys with equal values (forced).
  friend bool operator==(const HashMap& a, const HashMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a) {
      auto it = b.table().find(k);
      if (it == b.end() || !Platform::equalForced(v, it->second)) return false;
    }
    return true;
  }

 private:
  static const Table& empty() noexcept {
    static const Table e;
    return e;
  }
  std::shared_ptr<const Table> table_;
};

// The kind of hash maps with keys K hashed by H.
template <class K, class H = std::hash<K>>
struct HashMapK {
  template <class A>
  using Apply = HashMap<K, A, H>;
};

// The same keys (and hashes), each value v replaced by g (k,) v, deferred.
template <class U, bool WithKey, class G, class K, class T, class H>
HashMap<K, U, H> mapValues(const Platform::Shared<G>& g, const HashMap<K, T, H>& m) {
  typename HashMap<K, U, H>::Table t;
  t.reserve(static_cast<std::size_t>(m.size()));
  for (const auto& [k, v] : m) {
    if constexpr (WithKey)
      t.emplace(k, Platform::deferCall<U>(g, k.key, v));
    else
      t.emplace(k, Platform::deferCall<U>(g, v));
  }
  return HashMap<K, U, H>(std::move(t));
}

template <class G, class K, class T, class H>
auto fmap(const G& g, const HashMap<K, T, H>& m) {
  using U = Platform::CallValue<G, const Lazy<T>&>;
  return mapValues<U, false>(Platform::Shared<G>(g), m);
}
template <class G, class K, class T, class H>
auto mapWithKey(const G& g, const HashMap<K, T, H>& m) {
  using U = Platform::CallValue<G, const K&, const Lazy<T>&>;
  return mapValues<U, true>(Platform::Shared<G>(g), m);
}

}  // namespace Data::HashMap

namespace Data::Functor {
template <class K, class T, class H>
struct KindOf<Data::HashMap::HashMap<K, T, H>> {
  using type = Data::HashMap::HashMapK<K, H>;
};
template <class K, class H>
struct Functor<Data::HashMap::HashMapK<K, H>> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::HashMap::HashMap<K, T, H>& m) {
    return Data::HashMap::fmap(g, m);
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <class K, class H>
struct FunctorWithIndex<Data::HashMap::HashMapK<K, H>> {
  using Index = K;
  template <class G, class T>
  static auto imap(const G& g, const Data::HashMap::HashMap<K, T, H>& m) {
    return Data::HashMap::mapWithKey(g, m);
  }
};
}  // namespace Data::Functor::WithIndex

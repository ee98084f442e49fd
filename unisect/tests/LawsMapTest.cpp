// The laws of the align and zip classes on ordered maps, integer maps and
// hash maps.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <Data/HashMap.hpp>
#include <Data/IntMap.hpp>
#include <Data/Map.hpp>

#include "Laws.hpp"

using namespace unisecttest::laws;
using Data::HashMap::HashMap;
using Data::HashMap::HashMapK;
using Data::IntMap::IntMap;
using Data::IntMap::IntMapK;
using Data::Map::Map;
using Data::Map::MapK;

namespace unisecttest::laws {
namespace {
// Each value v under the key v mod 8 (negative keys too), so that maps
// made of random values share some keys; of equal keys the last value stays.
template <class M, class Put>
M mapOf(const std::vector<int>& v, Put put) {
  // The keys come from C++ remainder, which keeps the sign of the value, so keys run from -7 to 7:
  // for example 10 gives 2, -10 gives -2 and 18 gives 2 again, making at most 15 distinct keys.
  typename M::Tree t;
  for (int x : v) put(t, x % 8, x);
  // The map is built only once the whole tree is filled, so put never sees a half-built map.
  return M(std::move(t));
}
}  // namespace

template <>
struct Kind<MapK<int>> {
  static constexpr bool keyed = true;
  static Map<int, int> make(const std::vector<int>& v) {
    // insert_or_assign is what lets a later value replace an earlier one under the same key: {2,
    // 10} leaves only 10 under key 2. Each value is stored already evaluated.
    return mapOf<Map<int, int>>(v, [](auto& t, int k, int x) { t.insert_or_assign(k, Lazy<int>::value(x)); });
  }
  template <class X>
  static std::vector<X> values(const Map<int, X>& m) {
    std::vector<X> out;
    // Each value is forced with get, in the map's own iteration order.
    for (const auto& [k, v] : m) out.push_back(v.get());
    return out;
  }
  template <class X>
  static std::vector<int> keys(const Map<int, X>& m) {
    return m.keys();
  }
};
template <>
struct Kind<IntMapK> {
  static constexpr bool keyed = true;
  static IntMap<int> make(const std::vector<int>& v) {
    // The same fill as for the ordered map, but each key is wrapped in Int before insertion.
    return mapOf<IntMap<int>>(v, [](auto& t, int k, int x) { t.insert_or_assign(Int{k}, Lazy<int>::value(x)); });
  }
  template <class X>
  static std::vector<X> values(const IntMap<X>& m) {
    std::vector<X> out;
    for (const auto& [k, v] : m) out.push_back(v.get());
    return out;
  }
  template <class X>
  static std::vector<Int> keys(const IntMap<X>& m) {
    return m.keys();
  }
};
// Hash maps are read back in key order.
template <>
struct Kind<HashMapK<int>> {
  static constexpr bool keyed = true;
  static HashMap<int, int> make(const std::vector<int>& v) {
    typename HashMap<int, int>::Table t;
    // Keys are hashed before they go into the table, so two values meet under one key exactly when
    // their remainders match.
    for (int x : v) t.insert_or_assign(HashMap<int, int>::hashed(x % 8), Lazy<int>::value(x));
    return HashMap<int, int>(std::move(t));
  }
  template <class X>
  static std::vector<X> values(const HashMap<int, X>& m) {
    std::vector<std::pair<int, X>> kv;
    // Keys are unwrapped from their hashed form so they can be compared.
    for (const auto& [k, v] : m) kv.emplace_back(k.key, v.get());
    // Sorting by key makes the result independent of the table's layout; keys are distinct after
    // insert_or_assign, so the order is total.
    std::sort(kv.begin(), kv.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    std::vector<X> out;
    for (const auto& [k, x] : kv) out.push_back(x);
    return out;
  }
  template <class X>
  static std::vector<int> keys(const HashMap<int, X>& m) {
    std::vector<int> out;
    for (const auto& [k, v] : m) out.push_back(k.key);
    // The keys are sorted for the same reason, so they stay in step with values.
    std::sort(out.begin(), out.end());
    return out;
  }
};
}  // namespace unisecttest::laws

namespace laws_map_test {

// The unalign laws are checked on the maps as well as the laws shared with lists.
RC_GTEST_PROP(UnisectLaws, OrderedMaps, (std::vector<int> a, std::vector<int> b, std::vector<int> c)) {
  unisectLaws<MapK<int>>(a, b, c);
  alignNilLaws<MapK<int>>(a);
  unalignLaws<MapK<int>>(a, b);
  zipLaws<MapK<int>>(a, b, c);
  indexedLaws<MapK<int>>(a, b);
}

RC_GTEST_PROP(UnisectLaws, IntegerMaps, (std::vector<int> a, std::vector<int> b, std::vector<int> c)) {
  unisectLaws<IntMapK>(a, b, c);
  alignNilLaws<IntMapK>(a);
  unalignLaws<IntMapK>(a, b);
  zipLaws<IntMapK>(a, b, c);
  indexedLaws<IntMapK>(a, b);
}

RC_GTEST_PROP(UnisectLaws, HashMaps, (std::vector<int> a, std::vector<int> b, std::vector<int> c)) {
  unisectLaws<HashMapK<int>>(a, b, c);
  alignNilLaws<HashMapK<int>>(a);
  unalignLaws<HashMapK<int>>(a, b);
  zipLaws<HashMapK<int>>(a, b, c);
  indexedLaws<HashMapK<int>>(a, b);
}

}  // namespace laws_map_test

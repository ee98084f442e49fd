// The instances for ordered maps, integer maps and hash maps.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/HashMap.hpp>
#include <Data/IntMap.hpp>
#include <Data/Map.hpp>
#include <Data/Unisect.hpp>
#include <Platform/Error.hpp>

#include "Support.hpp"

namespace map_instance_test {

using namespace unisecttest;
namespace U = Data::Unisect;
using Data::HashMap::HashMap;
using Data::IntMap::IntMap;
using Data::Map::Map;
using Data::Map::MapK;

namespace {

using TC = These<char, char>;

// A key whose tag takes no part in its order or hash: two keys with equal
// numbers are equal keys that can still be told apart.
struct Key {
  // Only n is compared, by the Platform::Ord specialization below; tag lets a test see which map's
  // key object a merged entry kept.
  int n;
  char tag;
};

// Hashes every key to the same value and counts its calls.
int hashCalls = 0;
// Returning the constant 7 puts every key under one hash, so entries can only be told apart by key
// equality. The HashMapInstance test resets hashCalls and expects it to still be zero after
// aligning, zipping and splitting.
struct CountingHash {
  std::size_t operator()(int) const {
    ++hashCalls;
    return 7;
  }
};

// Flattens a map into (key, value) pairs in iteration order. It calls get() on every stored value,
// so any value whose computation throws makes this helper throw too.
template <class M>
std::vector<std::pair<typename M::key_type, typename M::value_type>> entries(const M& m) {
  std::vector<std::pair<typename M::key_type, typename M::value_type>> out;
  for (const auto& [k, v] : m) out.emplace_back(k, v.get());
  return out;
}

}  // namespace

}  // namespace map_instance_test

// Ordering by n alone makes Map treat Key{1,'l'} and Key{1,'r'} as the same key, which the
// AKeyOfBothMaps test relies on.
template <>
struct Platform::Ord<map_instance_test::Key> {
  using Key = map_instance_test::Key;
  static Ordering compare(const Key& a, const Key& b) { return Platform::compare(a.n, b.n); }
};

namespace map_instance_test {

// Key 1 is only in m1 and gives This('a'). Key 2 is in both and gives These('b','c'). Key 3 is
// only in m2 and gives That('d'). An empty side just tags the other side's entries.
TEST(MapInstance, AlignIsTheKeyOrderedUnion) {
  Map<int, char> m1{{1, 'a'}, {2, 'b'}}, m2{{2, 'c'}, {3, 'd'}};
  EXPECT_EQ(entries(U::align(m1, m2)), (std::vector<std::pair<int, TC>>{{1, This('a')}, {2, TC('b', 'c')}, {3, That('d')}}));
  EXPECT_EQ(entries(U::align(m1, Map<int, char>())), (std::vector<std::pair<int, TC>>{{1, This('a')}, {2, This('b')}}));
  EXPECT_EQ(entries(U::align(Map<int, char>(), m2)), (std::vector<std::pair<int, TC>>{{2, That('c')}, {3, That('d')}}));
  EXPECT_TRUE(U::align(Map<int, char>(), Map<int, char>()).null());
  EXPECT_TRUE((U::nil<MapK<int>, char>().null()));
  // Worked: key 1 is This, so 1*10+0=10; key 2 is These, so 2*10+1=21; key 3 is That, so
  // 3*10+0=30.
  EXPECT_EQ(entries(U::ialignWith([](int k, const TC& t) { return k * 10 + (t.isThese() ? 1 : 0); }, m1, m2)),
            (std::vector<std::pair<int, int>>{{1, 10}, {2, 21}, {3, 30}}));
}

// Key 1 is in both maps, and the entry keeps m1's key object (tag 'l') under both align and zip.
TEST(MapInstance, AKeyOfBothMapsIsTheFirstMapsKey) {
  Map<Key, int> m1{{Key{1, 'l'}, 10}}, m2{{Key{1, 'r'}, 20}, {Key{2, 'r'}, 30}};
  auto a = U::align(m1, m2);
  EXPECT_EQ(a.begin()->first.tag, 'l');
  EXPECT_EQ(a.begin()->second.get(), (These<int, int>(10, 20)));
  EXPECT_EQ(U::zip(m1, m2).begin()->first.tag, 'l');
}

// alignWith settles the keys at once but runs the function per value only when it is read. size()
// and lookup(1) succeed, and only forcing key 2, which is in both maps, reaches the throwing
// branch.
TEST(MapInstance, ValuesAreComputedWhenUsed) {
  Map<int, int> m1{{1, 1}, {2, 2}}, m2{{2, 0}};
  auto r = U::alignWith(
      [](const These<int, int>& t) {
        if (t.isThese()) throw std::runtime_error("boom");
        return t.here();
      },
      m1, m2);
  EXPECT_EQ(r.size(), 2);
  EXPECT_EQ(r.lookup(1)->get(), 1);
  EXPECT_THROW((void)r.lookup(2)->get(), std::runtime_error);
  // zipWith keeps only the shared key 2 without calling the function; the throw appears only at
  // get().
  auto z = U::zipWith([](int, int) -> int { throw std::runtime_error("boom"); }, m1, m2);
  EXPECT_EQ(z.keys(), (std::vector<int>{2}));
  EXPECT_THROW((void)z.lookup(2)->get(), std::runtime_error);
}

// unalign sends This to the left map, That to the right and These to both, which is why key 3
// shows up in each half.
TEST(MapInstance, UnalignAndUnzipSplitByKey) {
  Map<int, TC> m{{1, This('a')}, {2, That('b')}, {3, TC('c', 'd')}};
  auto [l, r] = U::unalign(m);
  EXPECT_EQ(entries(l), (std::vector<std::pair<int, char>>{{1, 'a'}, {3, 'c'}}));
  EXPECT_EQ(entries(r), (std::vector<std::pair<int, char>>{{2, 'b'}, {3, 'd'}}));
  auto [e1, e2] = U::unalign(Map<int, TC>());
  EXPECT_TRUE(e1.null() && e2.null());
  auto [xs, ys] = U::unzip(Map<int, std::pair<int, char>>{{1, {10, 'x'}}, {2, {20, 'y'}}});
  EXPECT_EQ(entries(xs), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}}));
  EXPECT_EQ(entries(ys), (std::vector<std::pair<int, char>>{{1, 'x'}, {2, 'y'}}));
  // The function is deferred: calls is 0 after the split. It is 2, not 4, after forcing both
  // halves of two elements, so each element's pair is computed once and read by both halves.
  int calls = 0;
  auto [as, bs] = U::unzipWith(
      [&calls](int v) {
        ++calls;
        return std::pair(v, -v);
      },
      Map<int, int>{{1, 5}, {2, 6}});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(entries(bs), (std::vector<std::pair<int, int>>{{1, -5}, {2, -6}}));
  EXPECT_EQ(entries(as), (std::vector<std::pair<int, int>>{{1, 5}, {2, 6}}));
  EXPECT_EQ(calls, 2);
}

// Negative keys must come out in numeric order: -7, -5, 3. zip keeps only the shared key 3, and
// izipWith gives 3+2+4=9.
TEST(IntMapInstance, NegativeKeysKeepTheirOrder) {
  IntMap<int> m1{{-5, 1}, {3, 2}}, m2{{-7, 3}, {3, 4}};
  EXPECT_EQ(U::align(m1, m2).keys(), (std::vector<Int>{-7, -5, 3}));
  EXPECT_EQ(entries(U::zip(m1, m2)), (std::vector<std::pair<Int, std::pair<int, int>>>{{3, {2, 4}}}));
  EXPECT_EQ(entries(U::izipWith([](Int k, int x, int y) { return k + x + y; }, m1, m2)),
            (std::vector<std::pair<Int, Int>>{{3, 9}}));
}

TEST(HashMapInstance, AlignsByKeyWithoutHashing) {
  using HM = HashMap<int, char, CountingHash>;
  HM l{{1, 'a'}, {2, 'b'}}, r{{2, 'c'}, {3, 'd'}}, far{{9, 'z'}};
  hashCalls = 0;
  auto a = U::align(l, r);
  // All keys share one hash: keys 1 and 3 stand apart, key 2 is These.
  EXPECT_EQ(a.size(), 3);
  // Table keys are built from the map key and the hash 7 that CountingHash gives every key, so
  // these finds depend on the stored hash matching it.
  EXPECT_EQ(a.table().find(HM::Table::key_type{2, 7})->second.get(), TC('b', 'c'));
  EXPECT_EQ(a.table().find(HM::Table::key_type{1, 7})->second.get(), TC(This('a')));
  EXPECT_EQ(a.table().find(HM::Table::key_type{3, 7})->second.get(), TC(That('d')));
  EXPECT_EQ(U::zip(l, r).size(), 1);
  EXPECT_EQ(U::zip(l, far).size(), 0);
  (void)U::unalign(a);
  (void)U::unzip(U::zip(l, r));
  (void)U::ialignWith([](int k, const TC&) { return k; }, l, r);
  (void)U::izipWith([](int k, char, char) { return k; }, l, r);
  // All six operations above ran without a single call to CountingHash.
  EXPECT_EQ(hashCalls, 0);
}

TEST(HashMapInstance, WhatIsComputedWhen) {
  HashMap<int, int> l{{1, 1}, {2, 2}}, r{{2, 3}};
  auto fails = [](const These<int, int>& t) {
    if (t.isThese()) throw std::runtime_error("boom");
    return 0;
  };
  // alignWith: the map and its keys are there; the failure waits for its value.
  auto w = U::alignWith(fails, l, r);
  EXPECT_EQ(w.size(), 2);
  EXPECT_EQ(w.lookup(1)->get(), 0);
  EXPECT_THROW((void)w.lookup(2)->get(), std::runtime_error);
  // zipWith computes its values as it builds the map.
  EXPECT_THROW((void)U::zipWith([](int, int) -> int { throw std::runtime_error("boom"); }, l, r), std::runtime_error);
  // For key 2, the only shared key: 2*100 + 2*10 + 3 = 223.
  EXPECT_EQ(U::izipWith([](int k, int x, int y) { return k * 100 + x * 10 + y; }, l, r).lookup(2)->get(), 223);
  // split maps odd 1 to This(1) and even 2 to These(2,-2). calls is already 2 before any lookup,
  // so unalignWith applies it while building. ur has no key 1 because This fills only the left.
  int calls = 0;
  auto split = [&calls](int v) {
    ++calls;
    return v % 2 ? These<int, int>(This(v)) : These<int, int>(v, -v);
  };
  auto [ul, ur] = U::unalignWith(split, l);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ul.size(), 2);
  EXPECT_EQ(ur.lookup(2)->get(), -2);
  EXPECT_FALSE(ur.lookup(1).has_value());
  // unzip keeps the pairs unexamined.
  typename HashMap<int, std::pair<int, int>>::Table t;
  t.emplace(HashMap<int, std::pair<int, int>>::hashed(1), boom<std::pair<int, int>>());
  auto [us, vs] = U::unzip(HashMap<int, std::pair<int, int>>(std::move(t)));
  // unzip returns and us knows its key without forcing the pair; only reading vs's value forces it
  // and throws.
  EXPECT_EQ(us.size(), 1);
  EXPECT_THROW((void)vs.lookup(1)->get(), std::runtime_error);
}

// U::oops must throw Platform::Error; FAIL() is reached only if it returns. The message gets a
// fixed prefix, and the call stack holds exactly one entry with a fixed location.
TEST(HashMapInstance, InternalErrorText) {
  try {
    U::oops("Align HashMap: merge");
    FAIL();
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "Data.Align: internal error: Align HashMap: merge");
    auto chain = e.callStack().entries();
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].function, "error");
    EXPECT_EQ(chain[0].loc.module, "Data.Unisect.Internal");
    EXPECT_EQ(chain[0].loc.file, "src/Data/Unisect/Internal");
    // Only a prefix of the package name is compared, so any text after it is accepted.
    EXPECT_EQ(chain[0].loc.package.substr(0, 11), "unisect-1.3");
    EXPECT_EQ(std::vector<int>({chain[0].loc.startLine, chain[0].loc.startCol, chain[0].loc.endLine, chain[0].loc.endCol}),
              (std::vector<int>{85, 8, 85, 13}));
  }
}

}  // namespace map_instance_test

// Every array family against a std::vector model, for the constructions with
// actions, appending, bulk updates and permutations, comparisons, text, zips,
// unzips and the traversals with actions (Conformance.hpp).
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>

#include "Conformance.hpp"

namespace conformance_imm_a_test {

using namespace conformance;

// Empty fixture parameterised over Families so each test below runs once per array type.
template <class V>
class ConformanceImmA : public ::testing::Test {};
TYPED_TEST_SUITE(ConformanceImmA, Families);

// Pairs up elements only up to the shorter length, dropping the tail of the longer vector: {1,2,3}
// with {9} gives {(1,9)}.
template <class A, class B>
std::vector<std::pair<A, B>> zipModel(const std::vector<A>& a, const std::vector<B>& b) {
  std::vector<std::pair<A, B>> out;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) out.emplace_back(a[i], b[i]);
  return out;
}

// In the Maybe context, generateM succeeds only when every element action succeeds; here each
// succeeds, with values i * 3 for i = 0..3.
TYPED_TEST(ConformanceImmA, ConstructionWithActions) {
  using V = TypeParam;
  const auto g = G::generateM<V, Platform::Maybe>(4, [](Int i) { return std::optional(static_cast<int>(i * 3)); });
  ASSERT_TRUE(g);
  EXPECT_EQ(values(*g), (Model{0, 3, 6, 9}));
  // A single nullopt, at i == 2, must make the whole result empty.
  EXPECT_FALSE((G::generateM<V, Platform::Maybe>(4, [](Int i) { return i == 2 ? std::nullopt : std::optional(1); })));
  // In the Id context the step is applied directly: seed 1, then 1 - 2 = -1, then -3.
  EXPECT_EQ(values(G::iterateNM<V, Platform::Id>(3, [](int x) { return x - 2; }, 1)), (Model{1, -1, -3}));
  int k = 0;
  // k is captured by reference, so the values 5, 10, 15 show the action is called once per
  // element, in order.
  EXPECT_EQ(values(G::replicateM<V, Platform::Id>(3, [&k] { return k += 5; })), (Model{5, 10, 15}));
  // step emits s * s while s < 4, giving 0, 1, 4, 9; unfoldrNM below stops after 2 elements.
  const auto step = [](int s) { return s < 4 ? std::optional(std::pair(s * s, s + 1)) : std::nullopt; };
  EXPECT_EQ(values(G::unfoldrM<V, Platform::Id>(step, 0)), (Model{0, 1, 4, 9}));
  EXPECT_EQ(values(G::unfoldrNM<V, Platform::Id>(2, step, 0)), (Model{0, 1}));
  EXPECT_EQ(values(G::unfoldrExactNM<V, Platform::Id>(3, [](int s) { return std::pair(s, s - 1); }, 0)),
            (Model{0, -1, -2}));
}

TYPED_TEST(ConformanceImmA, AppendingUpdatesAndPermutations) {
  using V = TypeParam;
  // Every input is checked against std::vector edits of the same model, covering the empty array
  // and single-element cases.
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    const Int n = static_cast<Int>(m.size());
    Model twice = m;
    twice.insert(twice.end(), m.begin(), m.end());
    EXPECT_EQ(values(G::append(v, v)), twice);
    // The empty array in the middle must contribute nothing, so the result equals append(v, v).
    EXPECT_EQ(values(G::concat({v, G::empty<V>(), v})), twice);
    Model consed = m, snoced = m;
    consed.insert(consed.begin(), 42);
    snoced.push_back(42);
    EXPECT_EQ(values(G::cons(42, v)), consed);
    EXPECT_EQ(values(G::snoc(v, 42)), snoced);
    EXPECT_EQ(values(G::reverse(v)), Model(m.rbegin(), m.rend()));
    EXPECT_EQ(values(G::force(v)), m);
    if (n > 0) {
      Model updated = m, accumulated = m;
      updated[0] = 100;
      updated[static_cast<std::size_t>(n - 1)] = 200;
      // Both updates target index 0, so accum must combine them (7 + 1 + 2 for {7}) rather than
      // let the second overwrite the first.
      accumulated[0] += 1 + 2;
      // For a single element, n - 1 is 0, so both pairs hit the same slot and the later one must
      // win: {7} becomes {200}, as in the model.
      EXPECT_EQ(values(G::upd(v, {{0, 100}, {n - 1, 200}})), updated);
      EXPECT_EQ(values(G::accum([](int a, int b) { return a + b; }, v, std::vector<std::pair<Int, int>>{{0, 1}, {0, 2}})),
                accumulated);
      // The positions n - 1, 0, n - 1 are stored as an int array and mapped to a Vector<Int>.
      // backpermute reads v at each position, so a repeated position yields the same element
      // twice.
      const V is = make<V>({static_cast<int>(n - 1), 0, static_cast<int>(n - 1)});
      EXPECT_EQ(values(G::backpermute(v, G::map<Data::Vector::Vector<Int>>([](int i) { return Int{i}; }, is))),
                (Model{m.back(), m.front(), m.back()}));
    }
    // Index n is past the end, so upd must throw even on the empty array.
    EXPECT_THROW((void)G::upd(v, {{n, 1}}), Platform::Error);
  }
}

TYPED_TEST(ConformanceImmA, ComparisonsAndText) {
  using V = TypeParam;
  for (const Model& a : inputs()) {
    for (const Model& b : inputs()) {
      // Every pair of inputs is compared: eq must match std::vector equality, and cmp must match
      // its lexicographic <=>, converted to a Platform ordering.
      EXPECT_EQ(G::eq(make<V>(a), make<V>(b)), a == b);
      EXPECT_EQ(G::cmp(make<V>(a), make<V>(b)), Platform::toOrdering(a <=> b));
    }
    std::string text, list;
    // The array's text at precedence 11 is expected to be exactly the text showList produces for
    // the model.
    G::showsPrec(11, make<V>(a), text);
    Platform::showList(a, list);
    EXPECT_EQ(text, list);
  }
}

TYPED_TEST(ConformanceImmA, ZipsUnzipsAndZipsWithActions) {
  using V = TypeParam;
  using Pairs = Data::Vector::Vector<std::pair<int, int>>;
  for (const Model& a : inputs()) {
    for (const Model& b : inputs()) {
      const V va = make<V>(a), vb = make<V>(b);
      // The expected results are cut to the shorter of the two inputs, matching the zips.
      const auto pairs = zipModel(a, b);
      Model sums, isums;
      for (std::size_t j = 0; j < pairs.size(); ++j) {
        sums.push_back(pairs[j].first + pairs[j].second);
        // The index j multiplies the first element: for j = 1 with the pair (-1, 8) the result is
        // -1 * 1 - 8 = -9.
        isums.push_back(pairs[j].first * static_cast<int>(j) - pairs[j].second);
      }
      EXPECT_EQ(values(G::zipWith([](int x, int y) { return x + y; }, va, vb)), sums);
      EXPECT_EQ(values(G::izipWith([](Int j, int x, int y) { return x * static_cast<int>(j) - y; }, va, vb)), isums);
      const Pairs z = G::zip<Pairs>(va, vb);
      EXPECT_EQ(values(z), pairs);
      // Unzipping must give back each input cut to the shorter length.
      const auto [xs, ys] = G::unzip<V, V>(z);
      EXPECT_EQ(values(xs), Model(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(pairs.size())));
      EXPECT_EQ(values(ys), Model(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(pairs.size())));
      // The action always succeeds, so zipWithM must succeed and agree with zipWith. mapM is
      // checked only for its length.
      const auto viaM = G::zipWithM<Platform::Maybe>([](int x, int y) { return std::optional(x + y); }, va, vb);
      ASSERT_TRUE(viaM);
      EXPECT_EQ(values(*viaM), sums);
      EXPECT_EQ(values(*G::mapM<Platform::Maybe>([](int x) { return std::optional(-x); }, va)).size(), a.size());
    }
  }
}

// The laws over arbitrary inputs: zip then unzip gives the inputs cut to the
// shorter length; reverse twice and force are the identity; backpermute by
// the positions 0..n-1 is a copy.
TYPED_TEST(ConformanceImmA, ZipUnzipAndPermutationLaws) {
  using V = TypeParam;
  // Runs the laws on random pairs of Models. The zip is built into a Vector of pairs, then
  // unzipped into two V arrays.
  const bool ok = rc::check("zip/unzip round trip, reverse twice, identity permutation", [](const Model& a, const Model& b) {
    const V va = make<V>(a), vb = make<V>(b);
    const std::size_t m = std::min(a.size(), b.size());
    const auto [xs, ys] = G::unzip<V, V>(G::zip<Data::Vector::Vector<std::pair<int, int>>>(va, vb));
    RC_ASSERT(values(xs) == Model(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(m)));
    RC_ASSERT(values(ys) == Model(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(m)));
    RC_ASSERT(values(G::reverse(G::reverse(va))) == a);
    // ids holds the positions 0..n-1, so backpermute must copy the array unchanged.
    const auto ids = G::generate<Data::Vector::Vector<Int>>(static_cast<Int>(a.size()), [](Int i) { return i; });
    RC_ASSERT(values(G::backpermute(va, ids)) == a);
    RC_ASSERT(values(G::append(va, vb)).size() == a.size() + b.size());
  });
  EXPECT_TRUE(ok);
}

}  // namespace conformance_imm_a_test

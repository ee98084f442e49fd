// Maps, bundles and folds over every array family (Conformance.hpp).
#include <gtest/gtest.h>

#include <numeric>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Platform/Error.hpp>

#include "Conformance.hpp"

namespace conformance_map_fold_test {

using namespace conformance;
namespace B = Data::Vector::Fusion::Bundle::Monadic;

// Empty fixture parameterised over Families so each test runs for every array type.
template <class V>
class ConformanceMapFold : public ::testing::Test {};
TYPED_TEST_SUITE(ConformanceMapFold, Families);

TYPED_TEST(ConformanceMapFold, MapsAndBundles) {
  using V = TypeParam;
  // Each input is compared with std::vector results, covering the empty and single-element arrays.
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    Model twice, indexed, filtered;
    for (std::size_t i = 0; i < m.size(); ++i) {
      twice.push_back(2 * m[i] + 1);
      indexed.push_back(m[i] + static_cast<int>(i));
      if (m[i] % 2 == 0) filtered.push_back(m[i]);
    }
    const auto f = [](int x) { return 2 * x + 1; };
    EXPECT_EQ(values(G::map(f, v)), twice);
    EXPECT_EQ(values(G::imap([](Int i, int x) { return x + static_cast<int>(i); }, v)), indexed);
    // stream then unstream must be the identity, and B::map and B::filter applied to the bundle
    // between them must match the model.
    EXPECT_EQ(values(G::unstream(G::stream(v))), m);
    EXPECT_EQ(values(G::unstream(B::map(f, G::stream(v)))), twice);
    EXPECT_EQ(values(G::unstream(B::filter([](int x) { return x % 2 == 0; }, G::stream(v)))), filtered);
    // unstreamR fills from the back and streamR reads from the back, so either one alone reverses
    // the array.
    EXPECT_EQ(values(G::unstreamR(G::stream(v))), Model(m.rbegin(), m.rend()));
    EXPECT_EQ(values(G::unstream(G::streamR(v))), Model(m.rbegin(), m.rend()));
    // Each element becomes two copies, so only the doubled length is checked.
    EXPECT_EQ(values(G::concatMap([](int x) { return G::replicate<V>(2, x); }, v)).size(), 2 * m.size());
    // thaw gives a mutable copy and freeze turns it back into V with the same elements.
    EXPECT_EQ(values(G::freeze<V>(G::thaw(v))), m);
  }
}

TYPED_TEST(ConformanceMapFold, Folds) {
  using V = TypeParam;
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    const auto minus = [](int a, int x) { return a - x; };
    // The left fold subtracts each element in turn: {3,-1} gives 100 - 3 = 97, then 97 + 1 = 98.
    const int left = std::accumulate(m.begin(), m.end(), 100, minus);
    int right = 100;
    // The right fold works from the end, taking element minus accumulator: {3,-1} gives -1 - 100 =
    // -101, then 3 + 101 = 104.
    for (auto it = m.rbegin(); it != m.rend(); ++it) right = *it - right;
    const auto rminus = [](int x, int a) { return x - a; };
    // foldl and foldr results are read through get(), while the Prime variants return the value
    // directly.
    EXPECT_EQ(G::foldl(minus, 100, v).get(), left);
    EXPECT_EQ(G::foldlPrime(minus, 100, v), left);
    EXPECT_EQ(G::foldr(rminus, 100, v).get(), right);
    EXPECT_EQ(G::foldrPrime(rminus, 100, v), right);
    EXPECT_EQ(G::sum(v), std::accumulate(m.begin(), m.end(), 0));
    // For the empty array the expected sum is 0 and the expected product is 1, the std::accumulate
    // starting values.
    EXPECT_EQ(G::product(v), std::accumulate(m.begin(), m.end(), 1, [](int a, int x) { return a * x; }));
    EXPECT_EQ(G::all([](int x) { return x > -3; }, v), std::all_of(m.begin(), m.end(), [](int x) { return x > -3; }));
    EXPECT_EQ(G::any([](int x) { return x > 8; }, v), std::any_of(m.begin(), m.end(), [](int x) { return x > 8; }));
    if (!m.empty()) {
      // Without a seed, the first element starts the fold, so the empty array must throw.
      EXPECT_EQ(G::foldl1Prime(minus, v), std::accumulate(m.begin() + 1, m.end(), m.front(), minus));
      EXPECT_EQ(G::foldl1(minus, v).get(), std::accumulate(m.begin() + 1, m.end(), m.front(), minus));
    } else {
      EXPECT_THROW((void)G::foldl1Prime(minus, v), Platform::Error);
    }
  }
}

}  // namespace conformance_map_fold_test

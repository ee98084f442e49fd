// Construction, and the round trip through a list over every array family (Conformance.hpp).
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <optional>
#include <utility>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include "Conformance.hpp"

namespace conformance_build_test {

using namespace conformance;
namespace B = Data::Vector::Fusion::Bundle::Monadic;

// Empty fixture parameterised over Families so each construction test runs for every array type.
template <class V>
class ConformanceBuild : public ::testing::Test {};
TYPED_TEST_SUITE(ConformanceBuild, Families);

// Each constructor is run with small arguments whose expected lists can be worked by hand, and the
// result is compared as plain ints.
TYPED_TEST(ConformanceBuild, Construction) {
  using V = TypeParam;
  EXPECT_EQ(values(G::empty<V>()), Model{});
  EXPECT_EQ(values(G::singleton<V>(5)), Model{5});
  EXPECT_EQ(values(G::replicate<V>(3, 4)), (Model{4, 4, 4}));
  // A negative count yields an empty array, not an error.
  EXPECT_EQ(values(G::replicate<V>(-2, 4)), Model{});
  EXPECT_EQ(values(G::generate<V>(4, [](Int i) { return static_cast<int>(i * i); })), (Model{0, 1, 4, 9}));
  // The seed comes first and each later element doubles the one before: 3, 6, 12, 24.
  EXPECT_EQ(values(G::iterateN<V>(4, [](int x) { return 2 * x; }, 3)), (Model{3, 6, 12, 24}));
  const auto countdown = [](int s) { return s > 0 ? std::optional<std::pair<int, int>>({s, s - 1}) : std::nullopt; };
  // countdown emits s and continues with s - 1 until s reaches 0, giving 3, 2, 1; unfoldrN below
  // cuts the same sequence after 2 elements.
  EXPECT_EQ(values(G::unfoldr<V>(countdown, 3)), (Model{3, 2, 1}));
  EXPECT_EQ(values(G::unfoldrN<V>(2, countdown, 3)), (Model{3, 2}));
  // The step never stops by itself, so the count alone fixes the length: from 1 by +2, three
  // elements are 1, 3, 5.
  EXPECT_EQ(values(G::unfoldrExactN<V>(3, [](int s) { return std::pair<int, int>(s, s + 2); }, 1)), (Model{1, 3, 5}));
  // The function receives the prefix built so far, whose length is 0, 1, 2, 3 on successive calls;
  // times 10 that gives 0, 10, 20, 30.
  EXPECT_EQ(values(G::constructN<V>(4, [](const V& built) { return static_cast<int>(G::length(built)) * 10; })),
            (Model{0, 10, 20, 30}));
  // The array is built from the right: the first call sees an empty array and its 0 lands last, so
  // the result reads 2, 1, 0.
  EXPECT_EQ(values(G::constructrN<V>(3, [](const V& built) { return static_cast<int>(G::length(built)); })),
            (Model{2, 1, 0}));
  const Model xs = {5, 6, 7, 8};
  EXPECT_EQ(values(G::fromList<V>(xs)), xs);
  EXPECT_EQ(values(G::fromListN<V>(2, xs)), (Model{5, 6}));
  // A count larger than the list takes the whole list instead of failing.
  EXPECT_EQ(values(G::fromListN<V>(9, xs)), xs);
  EXPECT_EQ(values(G::enumFromN<V>(3, 4)), (Model{3, 4, 5, 6}));
  EXPECT_EQ(values(G::enumFromStepN<V>(10, -3, 3)), (Model{10, 7, 4}));
  EXPECT_EQ(values(G::enumFromTo<V>(-1, 2)), (Model{-1, 0, 1, 2}));
  // The step 3 comes from the first two values, 1 and 4; the run stops at the last value not above
  // 11, which is 10.
  EXPECT_EQ(values(G::enumFromThenTo<V>(1, 4, 11)), (Model{1, 4, 7, 10}));
}

TYPED_TEST(ConformanceBuild, RoundTripAndMapLaws) {
  using V = TypeParam;
  // rc::check generates many Models and returns true only when the property holds for all of them.
  // Integer division truncates toward zero, so -4 maps to -1 - 1 = -2.
  const bool ok = rc::check("fromList then toList is the identity; map agrees with the model", [](const Model& m) {
    const V v = make<V>(m);
    RC_ASSERT(values(v) == m);
    Model mapped;
    for (int x : m) mapped.push_back(x / 3 - 1);
    RC_ASSERT(values(G::map([](int x) { return x / 3 - 1; }, v)) == mapped);
    RC_ASSERT(values(G::unstream(B::map([](int x) { return x / 3 - 1; }, G::stream(v)))) == mapped);
  });
  // The result is asserted so a failed property also fails the gtest case.
  EXPECT_TRUE(ok);
}

}  // namespace conformance_build_test

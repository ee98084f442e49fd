// Length, indexing and slicing over every array family (Conformance.hpp).
#include <gtest/gtest.h>

#include <algorithm>

#include <Platform/Error.hpp>

#include "Conformance.hpp"

namespace conformance_access_test {

using namespace conformance;

// Empty fixture. TYPED_TEST_SUITE runs each test in it once for every type in Families, with
// TypeParam bound to that array type.
template <class V>
class ConformanceAccess : public ::testing::Test {};
TYPED_TEST_SUITE(ConformanceAccess, Families);

// For every input, the array built from the model must agree with the std::vector model on length,
// emptiness, element access, the partial accessors and the take, drop and slice family.
TYPED_TEST(ConformanceAccess, LengthIndexingAndSlicing) {
  using V = TypeParam;
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    const Int n = len(m);
    EXPECT_EQ(G::length(v), n);
    EXPECT_EQ(G::null(v), m.empty());
    EXPECT_EQ(values(v), m);
    for (Int i = 0; i < n; ++i) {
      EXPECT_EQ(valueOf(G::at(v, i)), m[static_cast<std::size_t>(i)]);
      EXPECT_EQ(valueOf(*G::atMaybe(v, i)), m[static_cast<std::size_t>(i)]);
    }
    // Index n is one past the end and -1 is before the start, so atMaybe must return an empty
    // optional for both rather than throw.
    EXPECT_FALSE(G::atMaybe(v, n).has_value());
    EXPECT_FALSE(G::atMaybe(v, -1).has_value());
    if (n > 0) {
      EXPECT_EQ(valueOf(G::head(v)), m.front());
      EXPECT_EQ(valueOf(G::last(v)), m.back());
      EXPECT_EQ(values(G::init(v)), sub(m, 0, n - 1));
      EXPECT_EQ(values(G::tail(v)), sub(m, 1, n - 1));
      const auto [x, rest] = *G::uncons(v);
      EXPECT_EQ(valueOf(x), m.front());
      EXPECT_EQ(values(rest), sub(m, 1, n - 1));
      const auto [front, y] = *G::unsnoc(v);
      EXPECT_EQ(values(front), sub(m, 0, n - 1));
      EXPECT_EQ(valueOf(y), m.back());
    } else {
      // An empty array has no first element, so head must throw Platform::Error, while uncons
      // reports the same case as an empty optional.
      EXPECT_THROW((void)G::head(v), Platform::Error);
      EXPECT_FALSE(G::uncons(v).has_value());
    }
    // Counts outside 0..n are clamped before cutting the model: for {0,0,0}, k = -1 gives c = 0
    // (take nothing, drop nothing) and k = 6 gives c = 3 (take all).
    for (Int k : {Int{-1}, Int{0}, Int{1}, n, n + 3}) {
      const Int c = std::clamp<Int>(k, 0, n);
      EXPECT_EQ(values(G::take(k, v)), sub(m, 0, c));
      EXPECT_EQ(values(G::drop(k, v)), sub(m, c, n - c));
      const auto [l, r] = G::splitAt(k, v);
      EXPECT_EQ(values(l), sub(m, 0, c));
      EXPECT_EQ(values(r), sub(m, c, n - c));
    }
    if (n >= 2) {
      // Start 1 and length n - 2 drop the first and last elements; for n = 2 the slice is empty.
      EXPECT_EQ(values(G::slice(1, n - 2, v)), sub(m, 1, n - 2));
    }
    // Unlike take, slice does not clamp, so asking for n + 1 elements from position 0 must throw.
    EXPECT_THROW((void)G::slice(0, n + 1, v), Platform::Error);
    auto positive = [](int x) { return x > 0; };
    const auto firstNot = std::find_if_not(m.begin(), m.end(), positive);
    EXPECT_EQ(values(G::dropWhile(positive, v)), Model(firstNot, m.end()));
  }
}

}  // namespace conformance_access_test

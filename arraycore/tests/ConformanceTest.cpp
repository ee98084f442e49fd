// Every array family against a std::vector model: each generic operation,
// run over each family, gives the model's elements. Elements are compared as
// values (a deferred family's elements are forced to compare them).
//
// To add a family, add its array type at int elements to Families below.
#include <Data/Vector.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>

#include "Recording.hpp"

namespace G = Data::Vector::Generic;
namespace B = Data::Vector::Fusion::Bundle::Monadic;
using Platform::Int;
using Platform::Lazy;

namespace {

using Families = ::testing::Types<recording::Vec<int>, recording::Vec<int, false>, recording::Vec<Lazy<int>>,
                                  Data::Vector::Vector<int>, Data::Vector::Storable::Vector<int>>;

// Empty fixture parameterised over Families so each test below runs for every array type.
template <class V>
class Conformance : public ::testing::Test {};
TYPED_TEST_SUITE(Conformance, Families);

using Model = std::vector<int>;

// Builds a V from the model through G::fromList, the constructor that RoundTripAndMapLaws itself
// checks.
template <class V>
V make(const Model& xs) {
  return G::fromList<V>(xs);
}

// An element as its value.
template <class X>
auto valueOf(const X& x) {
  // Platform::forcedAs turns the element into Platform::ValueOf<X>, which is compared with the
  // model's ints.
  return Platform::forcedAs<Platform::ValueOf<X>>(x);
}

// Reads every element through G::toList and valueOf. The element type is taken from decltype,
// which is unevaluated, so unsafeIndex(v, 0) is never run, even on an empty array.
template <class V>
auto values(const V& v) {
  std::vector<decltype(valueOf(G::unsafeIndex(v, 0)))> out;
  for (const auto& x : G::toList(v)) out.push_back(valueOf(x));
  return out;
}

// Inputs: the empty array, one element, a few, with repeats and negatives.
const std::vector<Model>& inputs() {
  // A function-local static, built once on first use and shared by every test and family.
  static const std::vector<Model> xs = {{}, {7}, {3, -1, 4, 1, -5, 9, 2, 6}, {0, 0, 0}, {-2, 8}};
  return xs;
}

// The model size as Int, so it compares with G::length and mixes with index arithmetic without
// sign mismatches.
Int len(const Model& m) { return static_cast<Int>(m.size()); }
// Copies k elements starting at i, and needs i + k <= m.size(): sub({3,-1,4}, 1, 2) is {-1, 4}.
Model sub(const Model& m, Int i, Int k) { return Model(m.begin() + i, m.begin() + i + k); }

}  // namespace

TYPED_TEST(Conformance, LengthIndexingAndSlicing) {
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
    // Index n is one past the end and -1 is before the start, so atMaybe must report both as
    // absent instead of throwing.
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
      // With no elements, head must throw Platform::Error, while uncons signals the same case with
      // an empty optional.
      EXPECT_THROW((void)G::head(v), Platform::Error);
      EXPECT_FALSE(G::uncons(v).has_value());
    }
    // Counts outside 0..n are clamped before cutting: for {-2,8}, k = -1 gives c = 0 and k = 5
    // gives c = 2.
    for (Int k : {Int{-1}, Int{0}, Int{1}, n, n + 3}) {
      const Int c = std::clamp<Int>(k, 0, n);
      EXPECT_EQ(values(G::take(k, v)), sub(m, 0, c));
      EXPECT_EQ(values(G::drop(k, v)), sub(m, c, n - c));
      const auto [l, r] = G::splitAt(k, v);
      EXPECT_EQ(values(l), sub(m, 0, c));
      EXPECT_EQ(values(r), sub(m, c, n - c));
    }
    if (n >= 2) {
      EXPECT_EQ(values(G::slice(1, n - 2, v)), sub(m, 1, n - 2));
    }
    // slice does not clamp like take, so a length of n + 1 from position 0 must throw.
    EXPECT_THROW((void)G::slice(0, n + 1, v), Platform::Error);
    auto positive = [](int x) { return x > 0; };
    const auto firstNot = std::find_if_not(m.begin(), m.end(), positive);
    EXPECT_EQ(values(G::dropWhile(positive, v)), Model(firstNot, m.end()));
  }
}

TYPED_TEST(Conformance, Construction) {
  using V = TypeParam;
  EXPECT_EQ(values(G::empty<V>()), Model{});
  EXPECT_EQ(values(G::singleton<V>(5)), Model{5});
  EXPECT_EQ(values(G::replicate<V>(3, 4)), (Model{4, 4, 4}));
  // A negative count gives an empty array.
  EXPECT_EQ(values(G::replicate<V>(-2, 4)), Model{});
  EXPECT_EQ(values(G::generate<V>(4, [](Int i) { return static_cast<int>(i * i); })), (Model{0, 1, 4, 9}));
  // The seed 3 comes first, then each element doubles the last: 3, 6, 12, 24.
  EXPECT_EQ(values(G::iterateN<V>(4, [](int x) { return 2 * x; }, 3)), (Model{3, 6, 12, 24}));
  const auto countdown = [](int s) { return s > 0 ? std::optional<std::pair<int, int>>({s, s - 1}) : std::nullopt; };
  EXPECT_EQ(values(G::unfoldr<V>(countdown, 3)), (Model{3, 2, 1}));
  EXPECT_EQ(values(G::unfoldrN<V>(2, countdown, 3)), (Model{3, 2}));
  EXPECT_EQ(values(G::unfoldrExactN<V>(3, [](int s) { return std::pair<int, int>(s, s + 2); }, 1)), (Model{1, 3, 5}));
  // The function sees the prefix built so far, of length 0, 1, 2, 3, giving 0, 10, 20, 30.
  EXPECT_EQ(values(G::constructN<V>(4, [](const V& built) { return static_cast<int>(G::length(built)) * 10; })),
            (Model{0, 10, 20, 30}));
  // Built from the right, the first call's 0 goes last, so the result reads 2, 1, 0.
  EXPECT_EQ(values(G::constructrN<V>(3, [](const V& built) { return static_cast<int>(G::length(built)); })),
            (Model{2, 1, 0}));
  const Model xs = {5, 6, 7, 8};
  EXPECT_EQ(values(G::fromList<V>(xs)), xs);
  EXPECT_EQ(values(G::fromListN<V>(2, xs)), (Model{5, 6}));
  // A count larger than the list yields the whole list.
  EXPECT_EQ(values(G::fromListN<V>(9, xs)), xs);
  EXPECT_EQ(values(G::enumFromN<V>(3, 4)), (Model{3, 4, 5, 6}));
  EXPECT_EQ(values(G::enumFromStepN<V>(10, -3, 3)), (Model{10, 7, 4}));
  EXPECT_EQ(values(G::enumFromTo<V>(-1, 2)), (Model{-1, 0, 1, 2}));
  // The step 3 comes from 1 and 4, and the run ends at 10, the last value not above 11.
  EXPECT_EQ(values(G::enumFromThenTo<V>(1, 4, 11)), (Model{1, 4, 7, 10}));
}

TYPED_TEST(Conformance, MapsAndBundles) {
  using V = TypeParam;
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
    // stream then unstream must round-trip, and the bundle-level map and filter must match the
    // model.
    EXPECT_EQ(values(G::unstream(G::stream(v))), m);
    EXPECT_EQ(values(G::unstream(B::map(f, G::stream(v)))), twice);
    EXPECT_EQ(values(G::unstream(B::filter([](int x) { return x % 2 == 0; }, G::stream(v)))), filtered);
    // Filling from the back (unstreamR) or reading from the back (streamR) each reverses the
    // array.
    EXPECT_EQ(values(G::unstreamR(G::stream(v))), Model(m.rbegin(), m.rend()));
    EXPECT_EQ(values(G::unstream(G::streamR(v))), Model(m.rbegin(), m.rend()));
    EXPECT_EQ(values(G::concatMap([](int x) { return G::replicate<V>(2, x); }, v)).size(), 2 * m.size());
    // Thawing to a mutable copy and freezing back must keep the elements.
    EXPECT_EQ(values(G::freeze<V>(G::thaw(v))), m);
  }
}

TYPED_TEST(Conformance, Folds) {
  using V = TypeParam;
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    const auto minus = [](int a, int x) { return a - x; };
    // Left fold from 100: for {-2,8} this is 100 + 2 = 102, then 102 - 8 = 94.
    const int left = std::accumulate(m.begin(), m.end(), 100, minus);
    int right = 100;
    // Right fold, element minus accumulator from the end: for {-2,8} this is 8 - 100 = -92, then
    // -2 + 92 = 90.
    for (auto it = m.rbegin(); it != m.rend(); ++it) right = *it - right;
    const auto rminus = [](int x, int a) { return x - a; };
    EXPECT_EQ(G::foldl(minus, 100, v).get(), left);
    EXPECT_EQ(G::foldlPrime(minus, 100, v), left);
    EXPECT_EQ(G::foldr(rminus, 100, v).get(), right);
    EXPECT_EQ(G::foldrPrime(rminus, 100, v), right);
    // For the empty array the expected values are 0 for sum and 1 for product.
    EXPECT_EQ(G::sum(v), std::accumulate(m.begin(), m.end(), 0));
    EXPECT_EQ(G::product(v), std::accumulate(m.begin(), m.end(), 1, [](int a, int x) { return a * x; }));
    EXPECT_EQ(G::all([](int x) { return x > -3; }, v), std::all_of(m.begin(), m.end(), [](int x) { return x > -3; }));
    EXPECT_EQ(G::any([](int x) { return x > 8; }, v), std::any_of(m.begin(), m.end(), [](int x) { return x > 8; }));
    if (!m.empty()) {
      EXPECT_EQ(G::foldl1Prime(minus, v), std::accumulate(m.begin() + 1, m.end(), m.front(), minus));
      EXPECT_EQ(G::foldl1(minus, v).get(), std::accumulate(m.begin() + 1, m.end(), m.front(), minus));
    } else {
      // foldl1 has no seed, so on an empty array it must throw.
      EXPECT_THROW((void)G::foldl1Prime(minus, v), Platform::Error);
    }
  }
}

// The law behind them all, over arbitrary inputs: building from a list and
// reading it back is the identity, and map agrees with the model's map.
TYPED_TEST(Conformance, RoundTripAndMapLaws) {
  using V = TypeParam;
  // rc::check generates random Models and returns true only if every run passes. Truncating
  // division sends -4 to -2, and the bundle path must agree with G::map.
  const bool ok = rc::check("fromList then toList is the identity; map agrees with the model", [](const Model& m) {
    const V v = make<V>(m);
    RC_ASSERT(values(v) == m);
    Model mapped;
    for (int x : m) mapped.push_back(x / 3 - 1);
    RC_ASSERT(values(G::map([](int x) { return x / 3 - 1; }, v)) == mapped);
    RC_ASSERT(values(G::unstream(B::map([](int x) { return x / 3 - 1; }, G::stream(v)))) == mapped);
  });
  EXPECT_TRUE(ok);
}

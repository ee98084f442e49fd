// Every array family against a std::vector model, for the filters, searches,
// extremum folds, folds with actions and scans: each run over each family
// gives the model's answer.
#include <Data/Vector/Generic.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>

#include "Conformance.hpp"

namespace conformance_imm_b_test {

namespace G = Data::Vector::Generic;
using conformance::inputs;
using conformance::make;
using conformance::Model;
using conformance::valueOf;
using conformance::values;
using Platform::Int;

// Empty fixture parameterised over conformance::Families so each test runs for every array type.
template <class V>
class ConformanceImmB : public ::testing::Test {};
TYPED_TEST_SUITE(ConformanceImmB, conformance::Families);

// Captureless predicates shared by several tests below.
const auto even = [](int x) { return x % 2 == 0; };
const auto positive = [](int x) { return x > 0; };

// Builds the ascending positions where p holds, as the model for findIndices and elemIndices.
// Captureless lambdas convert to the function pointer parameter.
std::vector<Int> positions(const Model& m, bool (*p)(int)) {
  std::vector<Int> out;
  for (std::size_t i = 0; i < m.size(); ++i)
    if (p(m[i])) out.push_back(static_cast<Int>(i));
  return out;
}

// The model left scan, starting from z, subtracts each element from the running value. It has
// m.size() + 1 entries: {3,-1} from 100 gives {100, 97, 98}.
Model leftScan(const Model& m, int z) {
  Model out = {z};
  for (int x : m) out.push_back(out.back() - x);
  return out;
}

// The last slot keeps z, and each earlier slot is m[i] minus the slot after it, filled from the
// back. {3,-1} from 100 gives out[1] = -1 - 100 = -101 and out[0] = 3 + 101 = 104, so the result
// is {104, -101, 100}. The loop does nothing when m is empty.
Model rightScan(const Model& m, int z) {
  Model out(m.size() + 1, z);
  for (std::size_t i = m.size(); i-- > 0;) out[i] = m[i] - out[i + 1];
  return out;
}

TYPED_TEST(ConformanceImmB, Filters) {
  using V = TypeParam;
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    Model evens, evenAt, halves, prefix, uniq;
    for (std::size_t i = 0; i < m.size(); ++i) {
      // halves is filled under the same test as evens, so it holds each even value halved, which
      // is the model for mapMaybe with half.
      if (even(m[i])) evens.push_back(m[i]), halves.push_back(m[i] / 2);
      // This selects by even position, not even value, matching the index test given to ifilter.
      if (i % 2 == 0) evenAt.push_back(m[i]);
      // Only adjacent repeats collapse: {0,0,0} becomes {0}, while equal values that are not
      // neighbours stay.
      if (uniq.empty() || uniq.back() != m[i]) uniq.push_back(m[i]);
    }
    for (int x : m) {
      // The prefix stops at the first non-positive element: {3,-1,...} gives {3} and {0,0,0} gives
      // {}.
      if (!positive(x)) break;
      prefix.push_back(x);
    }
    const auto half = [](int x) { return x % 2 == 0 ? std::optional<int>(x / 2) : std::nullopt; };
    EXPECT_EQ(values(G::filter(even, v)), evens);
    EXPECT_EQ(values(G::ifilter([](Int i, int) { return i % 2 == 0; }, v)), evenAt);
    EXPECT_EQ(values(G::uniq(v)), uniq);
    EXPECT_EQ(values(G::mapMaybe(half, v)), halves);
    EXPECT_EQ(values(G::imapMaybe([&](Int, int x) { return half(x); }, v)), halves);
    EXPECT_EQ(values(G::takeWhile(positive, v)), prefix);
    EXPECT_EQ(values(G::filterM<Platform::Id>(even, v)), evens);
    // The outer optional is the Maybe action, which always succeeds and is dereferenced; the inner
    // one keeps or drops the element.
    EXPECT_EQ(values(*G::mapMaybeM<Platform::Maybe>([&](int x) { return std::optional<std::optional<int>>(half(x)); }, v)), halves);
    EXPECT_EQ(values(*G::imapMaybeM<Platform::Maybe>([&](Int, int x) { return std::optional<std::optional<int>>(half(x)); }, v)), halves);
  }
}

TYPED_TEST(ConformanceImmB, Searches) {
  using V = TypeParam;
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    const auto firstEven = std::find_if(m.begin(), m.end(), even);
    const auto lastEven = std::find_if(m.rbegin(), m.rend(), even);
    const std::optional<Int> at =
        firstEven == m.end() ? std::nullopt : std::optional<Int>(firstEven - m.begin());
    const std::optional<Int> atR =
        lastEven == m.rend() ? std::nullopt : std::optional<Int>(m.rend() - lastEven - 1);
    EXPECT_EQ(G::elem(4, v), std::count(m.begin(), m.end(), 4) > 0);
    EXPECT_EQ(G::notElem(0, v), std::count(m.begin(), m.end(), 0) == 0);
    EXPECT_EQ(G::findIndex(even, v), at);
    EXPECT_EQ(G::findIndexR(even, v), atR);
    // find returns the element itself, so the test compares both whether it was found and its
    // value.
    const auto found = G::find(even, v);
    EXPECT_EQ(found.has_value(), at.has_value());
    if (found) {
      EXPECT_EQ(valueOf(*found), *firstEven);
    }
    EXPECT_EQ(values(G::findIndices(even, v)), positions(m, [](int x) { return x % 2 == 0; }));
    EXPECT_EQ(values(G::elemIndices(0, v)), positions(m, [](int x) { return x == 0; }));
    const auto zero = std::find(m.begin(), m.end(), 0);
    EXPECT_EQ(G::elemIndex(0, v), zero == m.end() ? std::nullopt : std::optional<Int>(zero - m.begin()));
  }
}

TYPED_TEST(ConformanceImmB, ExtremumFolds) {
  using V = TypeParam;
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    // Returns a three-way ordering of absolute values, the comparator form the By folds take.
    const auto byAbs = [](int a, int b) { return std::abs(a) <=> std::abs(b); };
    // The empty array has no extremum, so these must throw. The continue skips the model calls,
    // whose std::max_element would return end here.
    if (m.empty()) {
      EXPECT_THROW((void)G::maximum(v), Platform::Error);
      EXPECT_THROW((void)G::minIndexBy(byAbs, v), Platform::Error);
      continue;
    }
    const auto absLess = [](int a, int b) { return std::abs(a) < std::abs(b); };
    EXPECT_EQ(G::maximum(v), *std::max_element(m.begin(), m.end()));
    EXPECT_EQ(G::minimum(v), *std::min_element(m.begin(), m.end()));
    EXPECT_EQ(G::maxIndex(v), std::max_element(m.begin(), m.end()) - m.begin());
    EXPECT_EQ(G::minIndex(v), std::min_element(m.begin(), m.end()) - m.begin());
    // std::max_element keeps the first of equal greatest elements, as the folds do.
    const auto maxAbs = std::max_element(m.begin(), m.end(), absLess);
    const auto minAbs = std::min_element(m.begin(), m.end(), absLess);
    // For {3,-1,4,1,-5,9,2,6}, -1 and 1 tie on absolute value; std::min_element keeps the first,
    // so minIndexBy must return 1, not 3.
    EXPECT_EQ(G::maxIndexBy(byAbs, v), maxAbs - m.begin());
    EXPECT_EQ(G::minIndexBy(byAbs, v), minAbs - m.begin());
    EXPECT_EQ(G::maximumBy(byAbs, v), *maxAbs);
    EXPECT_EQ(G::minimumBy(byAbs, v), *minAbs);
    // maximumOn compares by the key abs(x) but returns the element, which is read through valueOf.
    EXPECT_EQ(valueOf(G::maximumOn([](int x) { return std::abs(x); }, v)), *maxAbs);
    EXPECT_EQ(valueOf(G::minimumOn([](int x) { return std::abs(x); }, v)), *minAbs);
  }
}

TYPED_TEST(ConformanceImmB, FoldsWithActions) {
  using V = TypeParam;
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    const auto minus = [](int a, int x) { return std::optional(a - x); };
    // Left fold from 100: for {7} it gives 93. The Maybe actions always succeed, so the monadic
    // folds must equal the plain fold.
    const int left = std::accumulate(m.begin(), m.end(), 100, std::minus<>());
    EXPECT_EQ(G::foldM<Platform::Maybe>(minus, 100, v), left);
    EXPECT_EQ(G::foldMPrime<Platform::Maybe>(minus, 100, v), left);
    int weighted = 0;
    // Model of the index-weighted sum: {-2,8} gives 0 * -2 + 1 * 8 = 8.
    for (std::size_t i = 0; i < m.size(); ++i) weighted += static_cast<int>(i) * m[i];
    EXPECT_EQ(G::ifoldM<Platform::Id>([](int a, Int i, int x) { return a + static_cast<int>(i) * x; }, 0, v), weighted);
    // foldM_ discards the accumulated value, so only its success is checked.
    EXPECT_TRUE(G::foldM_<Platform::Maybe>(minus, 100, v).has_value());
    if (!m.empty()) {
      // With no seed, the first element starts the fold: {-2,8} gives -2 - 8 = -10.
      EXPECT_EQ(valueOf(*G::fold1M<Platform::Maybe>(minus, v)), std::accumulate(m.begin() + 1, m.end(), m[0], std::minus<>()));
    } else {
      // An empty array gives fold1 no starting value, so it must throw.
      EXPECT_THROW((void)G::fold1MPrime<Platform::Maybe>(minus, v), Platform::Error);
    }
  }
}

TYPED_TEST(ConformanceImmB, Scans) {
  using V = TypeParam;
  const auto minus = [](int a, int x) { return a - x; };
  const auto rminus = [](int x, int a) { return x - a; };
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    const Model l = leftScan(m, 100);
    const Model r = rightScan(m, 100);
    // Left pre-scans leave out the final total (lInit), and left post-scans leave out the seed
    // (lTail).
    const Model lInit(l.begin(), l.end() - 1), lTail(l.begin() + 1, l.end());
    // The right scans are mirrored: prescanr drops the leftmost total (rTail), and postscanr drops
    // the trailing seed (rInit).
    const Model rInit(r.begin(), r.end() - 1), rTail(r.begin() + 1, r.end());
    EXPECT_EQ(values(G::scanl(minus, 100, v)), l);
    EXPECT_EQ(values(G::scanlPrime(minus, 100, v)), l);
    EXPECT_EQ(values(G::prescanl(minus, 100, v)), lInit);
    EXPECT_EQ(values(G::prescanlPrime(minus, 100, v)), lInit);
    EXPECT_EQ(values(G::postscanl(minus, 100, v)), lTail);
    EXPECT_EQ(values(G::postscanlPrime(minus, 100, v)), lTail);
    EXPECT_EQ(values(G::scanr(rminus, 100, v)), r);
    EXPECT_EQ(values(G::scanrPrime(rminus, 100, v)), r);
    EXPECT_EQ(values(G::prescanr(rminus, 100, v)), rTail);
    EXPECT_EQ(values(G::prescanrPrime(rminus, 100, v)), rTail);
    EXPECT_EQ(values(G::postscanr(rminus, 100, v)), rInit);
    EXPECT_EQ(values(G::postscanrPrime(rminus, 100, v)), rInit);
    EXPECT_EQ(values(G::iscanl([&](Int, int a, int x) { return a - x; }, 100, v)), l);
    EXPECT_EQ(values(G::iscanrPrime([&](Int, int x, int a) { return x - a; }, 100, v)), r);
    Model s1 = m, r1 = m;
    // s1 starts as a copy, so the first element is kept as the seed of scanl1.
    for (std::size_t i = 1; i < m.size(); ++i) s1[i] = s1[i - 1] - m[i];
    // The last element is kept and the loop fills from size - 2 down. The empty guard stops size()
    // - 1 from wrapping: for {} and {7} the loop body never runs.
    for (std::size_t i = m.size() - (m.empty() ? 0 : 1); i-- > 0;) r1[i] = m[i] - r1[i + 1];
    EXPECT_EQ(values(G::scanl1(minus, v)), s1);
    EXPECT_EQ(values(G::scanl1Prime(minus, v)), s1);
    EXPECT_EQ(values(G::scanr1(rminus, v)), r1);
    EXPECT_EQ(values(G::scanr1Prime(rminus, v)), r1);
  }
}

TYPED_TEST(ConformanceImmB, PartitionsAndSplits) {
  using V = TypeParam;
  for (const Model& m : inputs()) {
    const V v = make<V>(m);
    Model yes, no;
    // The model sends even values to yes and the rest to no, keeping input order in both.
    for (int x : m) (even(x) ? yes : no).push_back(x);
    const auto [a, b] = G::partition(even, v);
    EXPECT_EQ(values(a), yes);
    EXPECT_EQ(values(b), no);
    const auto [ua, ub] = G::unstablePartition(even, v);
    EXPECT_EQ(values(ua), yes);
    // unstablePartition is expected to keep the matching elements in order and return the rest
    // reversed: for {3,-1,4,1,-5,9,2,6} that is {4,2,6} and {9,-5,1,-1,3}.
    EXPECT_EQ(values(ub), Model(no.rbegin(), no.rend()));
    const auto [wa, wb] = G::partitionWith(
        [](int x) { return even(x) ? Platform::Either<int, int>::left(x) : Platform::Either<int, int>::right(-x); }, v);
    EXPECT_EQ(values(wa), yes);
    EXPECT_EQ(values(wb).size(), no.size());
    const auto cut = std::find_if_not(m.begin(), m.end(), positive);
    const auto [sl, sr] = G::span(positive, v);
    EXPECT_EQ(values(sl), Model(m.begin(), cut));
    EXPECT_EQ(values(sr), Model(cut, m.end()));
    // break_ on the negated predicate must cut at the same place as span(positive).
    const auto [bl, br] = G::break_([](int x) { return x <= 0; }, v);
    EXPECT_EQ(values(bl), Model(m.begin(), cut));
    EXPECT_EQ(values(br), Model(cut, m.end()));
    Model joined;
    std::size_t groups = 0;
    // The groups concatenated must rebuild the input, and their count must equal the number of
    // elements std::unique keeps: one group for {0,0,0}.
    for (const V& g : G::group(v)) {
      const auto run = values(g);
      joined.insert(joined.end(), run.begin(), run.end());
      ++groups;
    }
    EXPECT_EQ(joined, m);
    Model u = m;
    EXPECT_EQ(groups, static_cast<std::size_t>(std::unique(u.begin(), u.end()) - u.begin()));
  }
}

}  // namespace conformance_imm_b_test

// Searches of the generic immutable operations over the recording family:
// answers against a model, where each search stops, the argument order of
// the equality, and the storage of the index arrays.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "Lazies.hpp"
#include "Recording.hpp"

namespace generic_search_test {

namespace G = Data::Vector::Generic;
using lazies::indexReads;
using lazies::ints;
using lazies::lazyOf;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;
using LVec = recording::Vec<Lazy<int>>;

namespace {

// Equal only with the sought value on the left: Probe{k} == y when y is k,
// y == Probe{k} never.
struct Probe {
  int k;
};
bool operator==(const Probe& p, int y) { return p.k == y; }
[[maybe_unused]] bool operator==(int, const Probe&) { return false; }

const auto even = [](int x) { return x % 2 == 0; };

}  // namespace

TEST(GenericSearch, EmptyArrayAnswers) {
  const Vec none = ints({});
  EXPECT_FALSE(G::elem(1, none));
  EXPECT_TRUE(G::notElem(1, none));
  EXPECT_FALSE(G::find(even, none));
  EXPECT_FALSE(G::findIndex(even, none));
  EXPECT_FALSE(G::findIndexR(even, none));
  EXPECT_FALSE(G::elemIndex(1, none));
  recording::clearLog();
  EXPECT_EQ(G::findIndices(even, none).length, 0);
  EXPECT_EQ(G::elemIndices(1, none).length, 0);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew").size(), 2u);
}

// Each search stops at its answer: the failing elements beyond it are never
// tested.
TEST(GenericSearch, SearchesStopAtTheirAnswer) {
  const LVec forward = lazyOf({1, 4, 6, "after the match"});
  recording::clearLog();
  EXPECT_TRUE(G::elem(4, forward));
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1}));
  EXPECT_FALSE(G::notElem(4, forward));
  EXPECT_EQ(G::findIndex(even, forward), Int{1});
  EXPECT_EQ(G::elemIndex(6, forward), Int{2});
  EXPECT_EQ(G::find(even, forward)->get(), 4);

  const LVec backward = lazyOf({"before the match", 3, 4, 5});
  recording::clearLog();
  EXPECT_EQ(G::findIndexR(even, backward), Int{2});
  EXPECT_EQ(indexReads(), (std::vector<Int>{3, 2}));
}

TEST(GenericSearch, EqualMatchesAndArgumentOrder) {
  const Vec v = ints({7, 2, 7, 2});
  EXPECT_EQ(G::findIndex([](int x) { return x == 2; }, v), Int{1});
  EXPECT_EQ(G::elemIndex(7, v), Int{0});
  EXPECT_EQ(G::findIndexR([](int x) { return x == 7; }, v), Int{2});
  // Only Probe == int can hold: the sought value is on the left.
  EXPECT_TRUE(G::elem(Probe{2}, v));
  EXPECT_EQ(G::elemIndex(Probe{2}, v), Int{1});
  EXPECT_EQ(G::elemIndices(Probe{7}, v).toStd(), (std::vector<Int>{0, 2}));
}

// find gives the stored element itself: a boxed element stays the same cell,
// unevaluated unless the predicate evaluated it.
TEST(GenericSearch, FindGivesTheStoredElement) {
  const LVec deferred = recording::fromStd<Lazy<int>>({Lazy<int>::defer([] { return 5; })});
  const auto found = G::find([](const Lazy<int>&) { return true; }, deferred);
  ASSERT_TRUE(found);
  EXPECT_TRUE(sameCell(*found, G::at(deferred, 0)));
  EXPECT_FALSE(found->ready());
}

TEST(GenericSearch, IndexArraysAreBoundedByTheSourceLength) {
  const Vec v = ints({3, 5, 7});
  const auto all = G::findIndices([](int) { return true; }, v);
  EXPECT_EQ(all.toStd(), (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(all.store->size(), 3u);
  const auto none = G::findIndices([](int) { return false; }, v);
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(none.store->size(), 3u);
  // The index array is of the source's family: a deferred family gives deferred Ints.
  static_assert(std::is_same_v<decltype(G::findIndices(even, lazyOf({}))), recording::Vec<Lazy<Int>>>);
}

RC_GTEST_PROP(GenericSearch, SearchesAgreeWithTheModel, (const std::vector<int>& xs, int k)) {
  const Vec v = recording::fromStd<int>(xs);
  const auto p = [k](int x) { return x % 3 == k % 3; };
  std::vector<Int> hits, equal;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (p(xs[i])) hits.push_back(static_cast<Int>(i));
    if (xs[i] == k) equal.push_back(static_cast<Int>(i));
  }
  const std::optional<Int> first = hits.empty() ? std::nullopt : std::optional(hits.front());
  const std::optional<Int> last = hits.empty() ? std::nullopt : std::optional(hits.back());
  RC_ASSERT(G::findIndex(p, v) == first);
  RC_ASSERT(G::findIndexR(p, v) == last);
  RC_ASSERT(G::findIndices(p, v).toStd() == hits);
  RC_ASSERT(G::elemIndices(k, v).toStd() == equal);
  RC_ASSERT(G::elem(k, v) == !equal.empty());
  RC_ASSERT(G::elemIndex(k, v) == (equal.empty() ? std::nullopt : std::optional(equal.front())));
  const auto found = G::find(p, v);
  RC_ASSERT(found.has_value() == first.has_value());
  if (found) RC_ASSERT(*found == xs[static_cast<std::size_t>(*first)]);
}

// A unit array of negative length has no elements: every search finds
// nothing and tests nothing (findIndices sizes its result by the length, so
// there the allocation refuses it, as every build does).
TEST(GenericSearch, ANegativeLengthHoldsNothingToFind) {
  using Units = Data::Vector::Unboxed::Vector<Platform::Unit>;
  int tests = 0;
  const auto p = [&tests](Platform::Unit) { return ++tests > 0; };
  for (const Int n : {Int{-1}, Int{-7}, std::numeric_limits<Int>::min()}) {
    SCOPED_TRACE(n);
    const Units v(n);
    EXPECT_EQ(G::find(p, v), std::nullopt);
    EXPECT_EQ(G::findIndex(p, v), std::nullopt);
    EXPECT_EQ(G::findIndexR(p, v), std::nullopt);
    EXPECT_EQ(G::elemIndex(Platform::Unit{}, v), std::nullopt);
    EXPECT_FALSE(G::elem(Platform::Unit{}, v));
  }
  EXPECT_EQ(tests, 0);
}

}  // namespace generic_search_test

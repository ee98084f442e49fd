/*
 * Tests the generic array operations on recording arrays of int and on unboxed unit arrays.
 * append, cons, snoc and concat must build new storage holding exactly their elements. Their
 * length totals are checked: a total that wraps past the largest Int, or falls below an operand,
 * raises a size-overflow error whose message carries the total and whose call stack is one fixed
 * entry. eqBy decides on unequal lengths without calling its function, while cmpBy compares pairs
 * in order until one decides and only then falls back on length. mapM and its kin run actions left
 * to right and stop at the first failure.
 */
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Ordering.hpp>

#include "Chains.hpp"
#include "Recording.hpp"

namespace generic_append_compare_test {

namespace G = Data::Vector::Generic;
using Platform::Int;
using Platform::Ordering;
using Vec = recording::Vec<int, false>;

using chains::entriesOf;
using chains::raisedBy;

namespace {
Vec vec(std::vector<int> xs) { return recording::fromStd<int, false>(std::move(xs)); }
// An array that claims n elements; only its length is ever read.
Vec claiming(Int n) { return Vec{std::make_shared<std::vector<int>>(), 0, n}; }
// Every size-overflow error below, whether from ++, cons or snoc, must carry exactly this single
// entry.
const std::vector<chains::Entry> overflowChain = {
    chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)};
}  // namespace

TEST(GenericAppend, AppendConsSnocConcatBuildFreshStorage) {
  const Vec a = vec({1, 2, 3});
  const Vec b = vec({4, 5, 6, 7});
  EXPECT_EQ(G::append(a, b).toStd(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  const Vec copy = G::append(a, vec({}));
  EXPECT_EQ(copy.toStd(), a.toStd());
  // Different storage shows that append copies even when the other operand is empty.
  EXPECT_NE(copy.store, a.store);
  EXPECT_TRUE(G::null(G::append(vec({}), vec({}))));
  EXPECT_EQ(G::cons(9, vec({})).toStd(), std::vector<int>{9});
  EXPECT_EQ(G::snoc(vec({}), 9).toStd(), std::vector<int>{9});
  EXPECT_EQ(G::cons(0, a).toStd(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(G::snoc(a, 4).toStd(), (std::vector<int>{1, 2, 3, 4}));
  // An empty part adds nothing to concat's result.
  EXPECT_EQ(G::concat({a, vec({}), b}).toStd(), G::append(a, b).toStd());
  EXPECT_TRUE(G::null(G::concat(std::vector<Vec>{})));
}

// Arrays short enough to be written in element by element and long enough
// to be copied as a block, sliced or not, concatenate to the joined lists.
RC_GTEST_PROP(GenericAppend, ConcatJoinsTheLists, (const std::vector<std::vector<int>>& parts, std::uint8_t cut)) {
  std::vector<Vec> arrays;
  std::vector<int> joined;
  for (const std::vector<int>& p : parts) {
    // cut % 3 puts 0 to 2 filler values of -1 before each part. Slicing them off on the next lines
    // leaves arrays that start at that offset; for example, cut 5 gives two fillers and slice(2,
    // size).
    std::vector<int> padded(static_cast<std::size_t>(cut % 3), -1);
    padded.insert(padded.end(), p.begin(), p.end());
    const Vec whole = vec(padded);
    arrays.push_back(G::slice(static_cast<Int>(cut % 3), static_cast<Int>(p.size()), whole));
    joined.insert(joined.end(), p.begin(), p.end());
  }
  const Vec c = G::concat(arrays);
  RC_ASSERT(c.toStd() == joined);
  // The result's storage holds the joined elements and nothing more, so no filler is copied in.
  RC_ASSERT(c.store->size() == joined.size());
}

// The total of ++, cons and snoc is checked: a wrapped sum raises the size
// overflow with that sum before anything is allocated.
TEST(GenericAppend, TotalsBeyondTheLargestIntRaiseTheSizeOverflow) {
  struct Row {
    const char* what;
    std::function<void()> f;
    std::string message;
  };
  // As the messages show, Int is 64-bit: (maxInt - 1) + 3 wraps to minInt + 1, which is
  // -9223372036854775807, and maxInt + 1 wraps to minInt.
  const Row rows[] = {
      {"++", [] { (void)G::append(claiming(Platform::maxInt - 1), claiming(3)); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775807"},
      {"cons", [] { (void)G::cons(1, claiming(Platform::maxInt)); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808"},
      {"snoc", [] { (void)G::snoc(claiming(Platform::maxInt), 1); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto e = raisedBy(r.f);
    EXPECT_EQ(e.message(), r.message);
    EXPECT_EQ(entriesOf(e.callStack()), overflowChain);
  }
}

// A unit array is its length alone and takes any length, negative included.
// The total of ++, cons and snoc is tested against both operands: one that
// falls below either, wrapped or not, raises the size overflow with it.
TEST(GenericAppend, TotalsBelowALengthRaiseTheSizeOverflow) {
  using Units = Data::Vector::Unboxed::Vector<Platform::Unit>;
  const Platform::Unit u{};
  const Int minInt = std::numeric_limits<Int>::min();
  struct Row {
    const char* what;
    std::function<void()> f;
    std::string sum;
  };
  // A total must be at least each operand. Here -1 + 3 = 2 is below 3, and -3 + -4 = -7 is below
  // both. cons and snoc count their element as 1, so 1 + -1 = 0 is below 1, and minInt + 1 is
  // below 1.
  const Row rows[] = {
      {"++ of -1 and 3", [] { (void)G::append(Units(-1), Units(3)); }, "2"},
      {"++ of 3 and -1", [] { (void)G::append(Units(3), Units(-1)); }, "2"},
      {"++ of -3 and -4", [] { (void)G::append(Units(-3), Units(-4)); }, "-7"},
      {"cons onto -1", [=] { (void)G::cons(u, Units(-1)); }, "0"},
      {"snoc onto the smallest", [=] { (void)G::snoc(Units(minInt), u); }, "-9223372036854775807"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto e = raisedBy(r.f);
    EXPECT_EQ(e.message(), "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: " + r.sum);
    EXPECT_EQ(entriesOf(e.callStack()), overflowChain);
  }
  // 0 + 5 = 5 is below neither operand, and 1 + 0 = 1 equals the element's count, so neither call
  // raises.
  EXPECT_EQ(G::length(G::append(Units(0), Units(5))), 5);
  EXPECT_EQ(G::length(G::cons(u, Units(0))), 1);
}

TEST(GenericCompare, LengthsFirstThenTheFirstDecidingPair) {
  int calls = 0;
  const auto eq = [&](int x, int y) { return ++calls, x == y; };
  EXPECT_FALSE(G::eqBy(eq, vec({1, 2}), vec({1, 2, 3})));
  // Different lengths decide eqBy before any pair is compared.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(G::eqBy(eq, vec({}), vec({})));
  EXPECT_FALSE(G::eqBy(eq, vec({1, 2}), vec({3, 4})));
  // {1, 2} against {3, 4} stops at the first unequal pair after one call.
  EXPECT_EQ(calls, 1);
  const auto cmp = [&](int x, int y) { return ++calls, x <=> y; };
  calls = 0;
  EXPECT_EQ(G::cmpBy(cmp, vec({}), vec({})), Ordering::EQ);
  EXPECT_EQ(G::cmpBy(cmp, vec({}), vec({1})), Ordering::LT);
  EXPECT_EQ(G::cmpBy(cmp, vec({1, 2, 3}), vec({1, 2})), Ordering::GT);
  // Both calls come from {1, 2, 3} against {1, 2}: the empty cases compare nothing, and once the
  // shared pairs are equal the longer array is greater.
  EXPECT_EQ(calls, 2);
  calls = 0;
  EXPECT_EQ(G::cmpBy(cmp, vec({1, 5}), vec({2, 0})), Ordering::LT);
  // 1 against 2 decides LT in one call; 5 and 0 are never compared.
  EXPECT_EQ(calls, 1);
  // The first array's element comes first: a reversed comparison reverses.
  EXPECT_EQ(G::cmpBy([](int x, int y) { return y <=> x; }, vec({1, 5}), vec({2, 0})), Ordering::GT);
  // A pair decides before the lengths do: GT from the first pair wins even though the first array
  // is shorter.
  EXPECT_EQ(G::cmpBy([](int, int) { return Ordering::GT; }, vec({1}), vec({1, 2})), Ordering::GT);
}

RC_GTEST_PROP(GenericCompare, CmpByAgreesWithListOrder, (std::vector<int> a, std::vector<int> b)) {
  // std::vector's <=> is lexicographic; toOrdering turns its result into an Ordering so the two
  // can be compared.
  const Ordering expect = Platform::toOrdering(a <=> b);
  RC_ASSERT(G::cmpBy([](int x, int y) { return x <=> y; }, vec(a), vec(b)) == expect);
  RC_ASSERT(G::eqBy([](int x, int y) { return x == y; }, vec(a), vec(b)) == (a == b));
}

TEST(GenericMapM, ActionsRunInOrderAndAStopBuildsNothing) {
  std::vector<int> seen;
  const auto half = [&](int x) -> std::optional<int> {
    seen.push_back(x);
    if (x % 2) return std::nullopt;
    return x / 2;
  };
  const auto ok = G::mapM<Platform::Maybe>(half, vec({2, 4, 6}));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->toStd(), (std::vector<int>{1, 2, 3}));
  seen.clear();
  // 3 is odd, so mapM stops there, and 4 and 6 are never passed to half.
  EXPECT_FALSE(G::mapM<Platform::Maybe>(half, vec({2, 3, 4, 6})));
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));
  seen.clear();
  EXPECT_FALSE(G::mapM_<Platform::Maybe>(half, vec({2, 3, 4})));
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));
  std::vector<Int> positions;
  // With Id the result is used as the array directly; each element gets its index added, so 7 + 0
  // and 8 + 1.
  const auto at = G::iforM<Platform::Id>(vec({7, 8}), [&](Int i, int x) {
    positions.push_back(i);
    return x + static_cast<int>(i);
  });
  EXPECT_EQ(at.toStd(), (std::vector<int>{7, 9}));
  (void)G::imapM_<Platform::Direct>([&](Int i, int) { return positions.push_back(i), 0; }, vec({1, 1, 1}));
  // iforM's indices 0 and 1, then imapM_'s indices 0 to 2 over a three-element array.
  EXPECT_EQ(positions, (std::vector<Int>{0, 1, 0, 1, 2}));
  // An empty array runs no action and gives an empty result.
  EXPECT_TRUE(G::null(G::mapM<Platform::Id>([](int x) { return x; }, vec({}))));
}

}  // namespace generic_append_compare_test

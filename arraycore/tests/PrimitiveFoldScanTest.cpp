// Filters, partitions, searches, folds (pure and through actions) and scans
// of primitive arrays.
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Lazy.hpp>

#include "Chains.hpp"
#include "PrimitiveArrays.hpp"

namespace primitive_fold_scan_test {

namespace P = Data::Vector::Primitive;
using Platform::Int;
using Platform::Lazy;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;
using namespace primitive;

namespace {

// True when both arrays sit on the same underlying byte buffer. Offsets and lengths are not
// compared, so two different slices of one buffer count as the same storage.
template <class T>
bool sameStorage(const P::Vector<T>& a, const P::Vector<T>& b) {
  return a.byteArray().contents() == b.byteArray().contents();
}

// Expected message for every empty-array failure, in both failure tables below.
const std::string emptyStream = "Data.Stream.Monadic: empty stream";
// Each expected call chain is built by chains::emptyFoldChain from the arguments shown. foldr1
// uses this foldr1M chain. foldr1' and every maximum/minimum/index form share the foldl1M' chain
// below.
const std::vector<Entry> foldl1MChain = chains::emptyFoldChain(947, "foldl1M", 566, 13, 22);
const std::vector<Entry> foldr1MChain = chains::emptyFoldChain(1036, "foldr1M", 622, 13, 22);
const std::vector<Entry> foldl1MPrimeChain = chains::emptyFoldChain(995, "foldl1M'", 597, 14, 24);

// String monoid that appends, so foldMap keeps element order: over {1,2,-3,4} it gives "12-34".
struct Concat {
  static std::string mempty() { return ""; }
  static std::string mappend(const std::string& a, const std::string& b) { return a + b; }
};
// Keeps its left operand and never looks at the right one.
struct First {
  static std::string mempty() { return "-"; }
  // The right operand stays an unforced Lazy, so foldMap<First> applies its function only to the
  // first element (applied == 1 below).
  static std::string mappend(const Lazy<std::string>& a, const Lazy<std::string>&) { return a.get(); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Filters and selections

TEST(PrimitiveFilter, SelectionsAreWrittenPrefixesOfOneBufferOfN) {
  // sliced(2, xs) views xs at offset 2 of a larger buffer. This lets each result be checked for
  // its own storage and offset.
  const P::Vector<Int> v = sliced<Int>(2, {1, 2, 3, 4, 5});
  // Keeping nothing still yields a buffer sized to the source's five elements, of which a prefix
  // of zero is written.
  const P::Vector<Int> none = P::filter([](Int) { return false; }, v);
  EXPECT_EQ(none.length(), 0);
  EXPECT_EQ(capacity(none), 5);
  // Keeping everything copies into new storage at offset 0 rather than returning the source slice.
  const P::Vector<Int> all = P::filter([](Int) { return true; }, v);
  EXPECT_EQ(elems(all), elems(v));
  EXPECT_FALSE(sameStorage(all, v));
  EXPECT_EQ(all.offset(), 0);
  // Indices count from the slice's start, not the buffer's. Index 0 keeps 1, and x == 5 keeps 5.
  EXPECT_EQ(elems(P::ifilter([](Int i, Int x) { return i == 0 || x == 5; }, v)), (std::vector<Int>{1, 5}));
  // The element type changes to double. The odd elements 1, 3 and 5 give 0.5, 1.5 and 2.5, and the
  // buffer still holds the source length of 5.
  const P::Vector<double> halves =
      P::mapMaybe([](Int x) { return x % 2 ? std::optional<double>(x / 2.0) : std::nullopt; }, v);
  EXPECT_EQ(elems(halves), (std::vector<double>{0.5, 1.5, 2.5}));
  EXPECT_EQ(capacity(halves), 5);
  // Only indices 3 and 4 pass i > 2, giving 4 and 5.
  EXPECT_EQ(elems(P::imapMaybe([](Int i, Int x) { return i > 2 ? std::optional<Int>(x) : std::nullopt; }, v)),
            (std::vector<Int>{4, 5}));
  // Two of four elements are kept, yet the capacity is the whole four-element source.
  const P::Vector<Int> prefix = P::takeWhile([](Int x) { return x < 3; }, vec<Int>({1, 2, 3, 1}));
  EXPECT_EQ(elems(prefix), (std::vector<Int>{1, 2}));
  EXPECT_EQ(capacity(prefix), 4);
  const P::Vector<Int> src = vec<Int>({1, 2, 3, 1});
  // dropWhile returns a view into src's own buffer; no copy is made.
  const P::Vector<Int> rest = P::dropWhile([](Int x) { return x < 3; }, src);
  EXPECT_EQ(elems(rest), (std::vector<Int>{3, 1}));
  EXPECT_TRUE(sameStorage(rest, src));
}

// Every selection and search on an empty array returns an empty result or the no-match answer.
// None of them fails.
TEST(PrimitiveFilter, EmptyInputs) {
  const P::Vector<Int> e = P::empty<Int>();
  const auto yes = [](Int) { return true; };
  EXPECT_EQ(P::filter(yes, e).length(), 0);
  EXPECT_EQ(P::uniq(e).length(), 0);
  EXPECT_EQ(P::findIndices(yes, e).length(), 0);
  EXPECT_EQ(P::dropWhile(yes, e).length(), 0);
  const auto [a, b] = P::partition(yes, e);
  EXPECT_EQ(a.length() + b.length(), 0);
  const auto [s1, s2] = P::span(yes, e);
  EXPECT_EQ(s1.length() + s2.length(), 0);
  EXPECT_TRUE(P::group(e).null());
  EXPECT_FALSE(P::elem(Int{1}, e));
  EXPECT_TRUE(P::notElem(Int{1}, e));
  EXPECT_EQ(P::find(yes, e), std::nullopt);
  EXPECT_EQ(P::findIndex(yes, e), std::nullopt);
  EXPECT_EQ(P::elemIndex(Int{1}, e), std::nullopt);
}

// An element goes only when it equals the one written just before; a NaN
// equals nothing, so consecutive NaNs all stay.
TEST(PrimitiveFilter, Uniq) {
  // Only adjacent repeats go. The last two 1s are kept once, because a 2 separates them from the
  // first pair.
  EXPECT_EQ(elems(P::uniq(vec<Int>({1, 1, 2, 1, 1}))), (std::vector<Int>{1, 2, 1}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> kept = elems(P::uniq(vec<double>({nan, nan, 1.0, 1.0})));
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(std::isnan(kept[0]) && std::isnan(kept[1]));
  EXPECT_EQ(kept[2], 1.0);
}

TEST(PrimitiveFilter, PartitionsAndSplits) {
  const P::Vector<Int> v = vec<Int>({1, 2, 3, 4, 5});
  const auto even = [](Int x) { return x % 2 == 0; };
  // Both halves are written into one buffer: evens from offset 0, then odds starting at offset 2,
  // the number of evens.
  const auto [e, o] = P::partition(even, v);
  EXPECT_EQ(elems(e), (std::vector<Int>{2, 4}));
  EXPECT_EQ(elems(o), (std::vector<Int>{1, 3, 5}));
  EXPECT_EQ(o.offset(), 2);
  EXPECT_TRUE(sameStorage(e, o));
  // The unstable form also puts the odds at offset 2, but in reverse order: 5, 3, 1.
  const auto [ue, uo] = P::unstablePartition(even, v);
  EXPECT_EQ(elems(ue), (std::vector<Int>{2, 4}));
  EXPECT_EQ(elems(uo), (std::vector<Int>{5, 3, 1}));
  EXPECT_EQ(uo.offset(), 2);
  // Lefts (x < 4) become doubles 0.5, 1.0 and 1.5. Rights become int8 values -4 and -5. Each gets
  // its own buffer of the source's length, 5.
  const auto [left, right] = P::partitionWith(
      [](Int x) { return x < 4 ? Platform::Either<double, std::int8_t>::left(x * 0.5)
                               : Platform::Either<double, std::int8_t>::right(static_cast<std::int8_t>(-x)); },
      v);
  EXPECT_EQ(elems(left), (std::vector<double>{0.5, 1.0, 1.5}));
  EXPECT_EQ(elems(right), (std::vector<std::int8_t>{-4, -5}));
  EXPECT_EQ(capacity(left), 5);
  EXPECT_EQ(capacity(right), 5);

  // w starts at buffer offset 3.
  const P::Vector<Int> w = sliced<Int>(3, {1, 2, 3, 1});
  const auto [p1, p2] = P::span([](Int x) { return x < 3; }, w);
  EXPECT_EQ(elems(p1), (std::vector<Int>{1, 2}));
  EXPECT_EQ(elems(p2), (std::vector<Int>{3, 1}));
  // The second half starts at offset 5 = 3 + 2, the prefix length, so both halves are views into
  // w's buffer.
  EXPECT_EQ(p2.offset(), 5);
  // break_ with the negated predicate (x > 2 instead of x < 3) splits at the same point.
  const auto [b1, b2] = P::break_([](Int x) { return x > 2; }, w);
  EXPECT_EQ(elems(b1), elems(p1));
  EXPECT_EQ(elems(b2), elems(p2));
  // No element passes, so the prefix is empty but still positioned at w's offset 3, and the rest
  // is all of w.
  const auto [n1, n2] = P::span([](Int x) { return x > 5; }, w);
  EXPECT_EQ(n1.length(), 0);
  EXPECT_EQ(n1.offset(), 3);
  EXPECT_EQ(elems(n2), elems(w));
}

TEST(PrimitiveFilter, Runs) {
  // Flattens the list of runs into nested vectors so whole groupings compare at once.
  const auto runs = [](const Platform::List<P::Vector<Int>>& l) {
    std::vector<std::vector<Int>> out;
    for (const P::Vector<Int>& r : l) out.push_back(elems(r));
    return out;
  };
  // Every candidate is compared with its run's first element.
  EXPECT_EQ(runs(P::groupBy([](Int h, Int y) { return h < y; }, vec<Int>({1, 3, 2}))),
            (std::vector<std::vector<Int>>{{1, 3, 2}}));
  // Runs split at each change of value. The final 1 forms its own run rather than joining the
  // first one.
  EXPECT_EQ(runs(P::group(vec<Int>({1, 1, 2, 2, 2, 1}))), (std::vector<std::vector<Int>>{{1, 1}, {2, 2, 2}, {1}}));
}

TEST(PrimitiveFilter, Searches) {
  // Elements 1, 2 and 3 at buffer offset 4; every index reported below is relative to the slice.
  const P::Vector<Int> v = sliced<Int>(4, {1, 2, 3});
  // The odd elements 1 and 3 sit at indices 0 and 2. The index array is sized to the source
  // length, 3.
  const P::Vector<Int> odd = P::findIndices([](Int x) { return x % 2 == 1; }, v);
  EXPECT_EQ(elems(odd), (std::vector<Int>{0, 2}));
  EXPECT_EQ(capacity(odd), 3);
  EXPECT_EQ(elems(P::elemIndices(Int{3}, vec<Int>({3, 1, 3}))), (std::vector<Int>{0, 2}));
  // Returns the first match only.
  EXPECT_EQ(P::elemIndex(Int{3}, vec<Int>({1, 3, 3})), std::optional<Int>(1));
  // findIndex gives the position 1, while find gives the element there, 2.
  EXPECT_EQ(P::findIndex([](Int x) { return x > 1; }, v), std::optional<Int>(1));
  EXPECT_EQ(P::find([](Int x) { return x > 1; }, v), std::optional<Int>(2));
  EXPECT_TRUE(P::elem(Int{3}, v));
  EXPECT_FALSE(P::notElem(Int{3}, v));
  // The search stops at the deciding element.
  Int tested = 0;
  // The predicate runs for 1 and then 2, and the element 3 is never tested.
  EXPECT_EQ(P::findIndex(
                [&](Int x) {
                  ++tested;
                  return x == 2;
                },
                v),
            std::optional<Int>(1));
  EXPECT_EQ(tested, 2);
}

TEST(PrimitiveFilter, FiltersThroughActions) {
  using Id = Platform::Id;
  using Maybe = Platform::Maybe;
  // Elements 5, 6 and 7 at offset 1; results must come out at offset 0 with capacity 3.
  const P::Vector<Int> v = sliced<Int>(1, {5, 6, 7});
  std::vector<Int> ran;
  // In the Id context the predicate's action is a plain bool. It runs once per element, in order.
  const P::Vector<Int> all = P::filterM<Id>(
      [&](Int x) {
        ran.push_back(x);
        return true;
      },
      v);
  EXPECT_EQ(elems(all), (std::vector<Int>{5, 6, 7}));
  EXPECT_EQ(capacity(all), 3);
  EXPECT_EQ(ran, (std::vector<Int>{5, 6, 7}));
  // On an empty array the action never runs, so ran keeps its three entries.
  EXPECT_EQ(P::filterM<Id>([&](Int x) { return ran.emplace_back(x) > 0; }, P::empty<Int>()).length(), 0);
  EXPECT_EQ(ran.size(), 3u);
  // The outer optional is the Maybe context's success. The inner optional is the keep-or-drop
  // choice, so 6 is dropped and 5 and 7 become doubles.
  const auto some = P::mapMaybeM<Maybe>(
      [](Int x) { return std::optional<std::optional<double>>(x == 6 ? std::nullopt : std::optional<double>(x)); }, v);
  ASSERT_TRUE(some.has_value());
  EXPECT_EQ(elems(*some), (std::vector<double>{5, 7}));
  // Only index 1 passes, keeping the element 6.
  const auto indexed = P::imapMaybeM<Id>([](Int i, Int x) { return i == 1 ? std::optional<Int>(x) : std::nullopt; }, v);
  EXPECT_EQ(elems(indexed), (std::vector<Int>{6}));
}

// In a context that resumes its continuation once per alternative (the
// boxed array), every run that reaches the end gets an array of its own,
// over a buffer of the source's length.
TEST(PrimitiveFilter, FiltersThroughActionsGiveAnArrayPerResumption) {
  namespace BV = Data::Vector;
  // Two elements at offset 3; each result must be a fresh array at offset 0.
  const P::Vector<Int> v = sliced<Int>(3, {1, 2});
  // Each element yields two alternatives, true then false, so two elements give 2 × 2 = 4 complete
  // runs.
  const auto bothWays = [](Int) { return BV::fromList(std::vector<bool>{true, false}); };
  const BV::Vector<P::Vector<Int>> kept = P::filterM<BV::Context>(bothWays, v);
  std::vector<std::vector<Int>> got;
  std::vector<const std::byte*> storage;
  // Every run's array has capacity 2, the source length, and starts at offset 0.
  for (const auto& r : BV::toList(kept)) {
    got.push_back(elems(r.get()));
    EXPECT_EQ(capacity(r.get()), 2);
    EXPECT_EQ(r.get().offset(), 0);
    storage.push_back(r.get().byteArray().contents());
  }
  // Runs come out with the first element's true choice explored first: both kept, only 1, only 2,
  // neither.
  EXPECT_EQ(got, (std::vector<std::vector<Int>>{{1, 2}, {1}, {2}, {}}));
  // After sorting, no two neighbouring pointers are equal, so the four results never share a
  // buffer.
  std::sort(storage.begin(), storage.end());
  EXPECT_EQ(std::adjacent_find(storage.begin(), storage.end()), storage.end());
  // For index 1 and element 2 the value is (2 + 10·1)/2 = 6. For index 0 and element 1 it is 1/2 =
  // 0.5.
  const auto halfOrNone = [](Int i, Int x) {
    return BV::fromList(std::vector<std::optional<double>>{static_cast<double>(x + 10 * i) / 2, std::nullopt});
  };
  const BV::Vector<P::Vector<double>> halves = P::imapMaybeM<BV::Context>(halfOrNone, v);
  std::vector<std::vector<double>> some;
  for (const auto& r : BV::toList(halves)) some.push_back(elems(r.get()));
  EXPECT_EQ(some, (std::vector<std::vector<double>>{{0.5, 6}, {0.5}, {6}, {}}));
  // With the index fixed at 0 the values differ, but there are still four resumptions.
  EXPECT_EQ(BV::length(P::mapMaybeM<BV::Context>([&](Int x) { return halfOrNone(0, x); }, v)), 4);
  // An empty source makes no choices, so exactly one result, the empty array, comes back.
  EXPECT_EQ(BV::length(P::filterM<BV::Context>(bothWays, P::empty<Int>())), 1);
}

// ---------------------------------------------------------------------------
// Folds

// The folds that need an element raise on an empty array before calling
// anything, each with its fixed chain.
TEST(PrimitiveFold, EmptyArrayFailures) {
  // Every function below sets called; it must stay false after all rows.
  const P::Vector<Int> e = P::empty<Int>();
  bool called = false;
  const auto f = [&](Int a, Int) {
    called = true;
    return a;
  };
  const auto cmp = [&](Int, Int) {
    called = true;
    return Platform::Ordering::EQ;
  };
  const auto key = [&](Int x) {
    called = true;
    return x;
  };
  // Each row names the operation, runs it, and refers to its expected call chain.
  struct Row {
    const char* what;
    std::function<void()> run;
    const std::vector<Entry>& chain;
  };
  const Row rows[] = {
      {"foldl1", [&] { (void)P::foldl1(f, e).get(); }, foldl1MChain},
      {"foldl1'", [&] { (void)P::foldl1Prime(f, e); }, foldl1MPrimeChain},
      {"foldr1", [&] { (void)P::foldr1(f, e).get(); }, foldr1MChain},
      {"foldr1'", [&] { (void)P::foldr1Prime(f, e); }, foldl1MPrimeChain},
      {"maximum", [&] { (void)P::maximum(e); }, foldl1MPrimeChain},
      {"minimum", [&] { (void)P::minimum(e); }, foldl1MPrimeChain},
      {"maximumBy", [&] { (void)P::maximumBy(cmp, e); }, foldl1MPrimeChain},
      {"minimumBy", [&] { (void)P::minimumBy(cmp, e); }, foldl1MPrimeChain},
      {"maximumOn", [&] { (void)P::maximumOn(key, e); }, foldl1MPrimeChain},
      {"minimumOn", [&] { (void)P::minimumOn(key, e); }, foldl1MPrimeChain},
      {"maxIndex", [&] { (void)P::maxIndex(e); }, foldl1MPrimeChain},
      {"maxIndexBy", [&] { (void)P::maxIndexBy(cmp, e); }, foldl1MPrimeChain},
      {"minIndex", [&] { (void)P::minIndex(e); }, foldl1MPrimeChain},
      {"minIndexBy", [&] { (void)P::minIndexBy(cmp, e); }, foldl1MPrimeChain},
  };
  // raisedBy runs the row and returns the Platform::Error it raised. The message and the entries
  // of the error's call stack are both checked.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Platform::Error err = raisedBy(r.run);
    EXPECT_EQ(err.message(), emptyStream);
    EXPECT_EQ(entriesOf(err.callStack()), r.chain);
  }
  // No function, comparison or key was ever invoked, so each failure came before any call.
  EXPECT_FALSE(called);
}

TEST(PrimitiveFold, FoldsWithAStartValue) {
  const P::Vector<Int> v = vec<Int>({1, 2, 3});
  const auto minus = [](Int a, Int b) { return a - b; };
  // foldl: ((10−1)−2)−3 = 4. foldr: 1−(2−(3−10)) = −8. The unprimed forms return a Lazy; the
  // primed forms return the value directly.
  EXPECT_EQ(P::foldl(minus, Int{10}, v).get(), 4);
  EXPECT_EQ(P::foldr(minus, Int{10}, v).get(), -8);
  EXPECT_EQ(P::foldlPrime(minus, Int{10}, v), 4);
  EXPECT_EQ(P::foldrPrime(minus, Int{10}, v), -8);
  std::vector<Int> at;
  // The fold runs over a slice at buffer offset 4.
  const P::Vector<Int> s = sliced<Int>(4, {7, 9, 8});
  (void)P::ifoldlPrime(
      [&](Int a, Int i, Int) {
        at.push_back(i);
        return a;
      },
      Int{0}, s);
  // The indices are 0, 1 and 2 within the slice, not the buffer positions 4 to 6.
  EXPECT_EQ(at, (std::vector<Int>{0, 1, 2}));
  // 0 + 0·1 + 1·2 + 2·3 = 8.
  EXPECT_EQ(P::ifoldl([](Int a, Int i, Int x) { return a + i * x; }, Int{0}, v).get(), 8);
  // From the right: 0·10 + 2·3 = 6, then 6·10 + 1·2 = 62, then 62·10 + 0·1 = 620.
  EXPECT_EQ(P::ifoldr([](Int i, Int x, Int a) { return a * 10 + i * x; }, Int{0}, v).get(), 620);
  // Only indices: 2, then 21, then 210.
  EXPECT_EQ(P::ifoldrPrime([](Int i, Int, Int a) { return a * 10 + i; }, Int{0}, v), 210);
  // In {7, 9, 8} the maximum 9 is at index 1.
  EXPECT_EQ(P::maxIndex(s), 1);
  // A function that ignores the rest is called once.
  Int calls = 0;
  // foldr hands the rest of the fold as a Lazy. The function returns x without forcing it, so only
  // the call for the first element, 1, runs.
  EXPECT_EQ(P::foldr(
                [&](Int x, Lazy<Int>) {
                  ++calls;
                  return x;
                },
                Int{0}, v)
                .get(),
            1);
  EXPECT_EQ(calls, 1);
  calls = 0;
  // The outermost foldl call is the one for the last element, 3. Since it never forces its
  // accumulator, the earlier calls never run.
  EXPECT_EQ(P::foldl(
                [&](Lazy<Int>, Int x) {
                  ++calls;
                  return x;
                },
                Int{0}, v)
                .get(),
            3);
  EXPECT_EQ(calls, 1);
  // A failing start value: the deferred fold of an empty array returns, the
  // strict one raises.
  const auto bad = Lazy<Int>::defer([]() -> Int { throw 5; });
  // Building the deferred fold of an empty array does not throw; only get() does.
  const Lazy<Int> deferred = P::foldl(minus, bad, P::empty<Int>());
  EXPECT_THROW((void)deferred.get(), int);
  // The strict fold evaluates the start value at once and throws.
  EXPECT_THROW((void)P::foldlPrime(minus, bad, P::empty<Int>()), int);
}

TEST(PrimitiveFold, FoldsFromAnElement) {
  // With one element the function is never called; it would throw 1.
  const P::Vector<Int> one = vec<Int>({42});
  const auto never = [](Int, Int) -> Int { throw 1; };
  EXPECT_EQ(P::foldl1(never, one).get(), 42);
  EXPECT_EQ(P::foldl1Prime(never, one), 42);
  EXPECT_EQ(P::foldr1(never, one).get(), 42);
  EXPECT_EQ(P::foldr1Prime(never, one), 42);
  const P::Vector<Int> v = vec<Int>({1, 2, 3});
  const auto minus = [](Int a, Int b) { return a - b; };
  // foldl1: (1−2)−3 = −4. foldr1: 1−(2−3) = 2.
  EXPECT_EQ(P::foldl1(minus, v).get(), -4);
  EXPECT_EQ(P::foldl1Prime(minus, v), -4);
  EXPECT_EQ(P::foldr1(minus, v).get(), 2);
  EXPECT_EQ(P::foldr1Prime(minus, v), 2);
}

TEST(PrimitiveFold, Extremes) {
  // Compares by absolute value, so −7 and 7 tie.
  const auto byAbs = [](Int a, Int b) { return Platform::compare(std::abs(a), std::abs(b)); };
  const P::Vector<Int> v = vec<Int>({3, -7, 7, 2});
  // Of the tied −7 and 7, maximumBy returns the earlier −7, at index 1.
  EXPECT_EQ(P::maximumBy(byAbs, v), -7);
  EXPECT_EQ(P::maxIndexBy(byAbs, v), 1);
  const P::Vector<Int> w = vec<Int>({4, -1, 1, 9});
  // Of the tied −1 and 1, minimumBy returns the earlier −1, at index 1.
  EXPECT_EQ(P::minimumBy(byAbs, w), -1);
  EXPECT_EQ(P::minIndexBy(byAbs, w), 1);
  EXPECT_EQ(P::maximum(v), 7);
  EXPECT_EQ(P::minimum(v), -7);
  EXPECT_EQ(P::maxIndex(vec<Int>({5})), 0);
  EXPECT_EQ(P::minIndex(v), 1);
  // Counts how often the key is computed.
  Int keys = 0;
  const auto key = [&](Int x) {
    ++keys;
    return -x;
  };
  // Maximising −x picks the smallest element, 1. The key runs at most once per element, five times
  // here.
  EXPECT_EQ(P::maximumOn(key, vec<Int>({5, 1, 4, 1, 3})), 1);
  EXPECT_LE(keys, 5);
  keys = 0;
  // A single element is returned without computing its key.
  EXPECT_EQ(P::minimumOn(key, vec<Int>({5})), 5);
  EXPECT_EQ(keys, 0);
  // Of two equal elements, max(earlier, later) gives the later one and
  // min(earlier, later) the earlier one.
  EXPECT_TRUE(std::signbit(P::maximum(vec<double>({0.0, -0.0}))));
  // The minimum of the equal 0.0 and −0.0 keeps the earlier 0.0, so the sign bit is clear.
  EXPECT_FALSE(std::signbit(P::minimum(vec<double>({0.0, -0.0}))));
}

TEST(PrimitiveFold, TruthValuesNumbersAndMonoids) {
  const P::Vector<Int> v = vec<Int>({1, 2, -3, 4});
  std::vector<Int> tested;
  // all stops at the first failing element, −3, so 4 is never tested.
  EXPECT_FALSE(P::all(
      [&](Int x) {
        tested.push_back(x);
        return x > 0;
      },
      v));
  EXPECT_EQ(tested, (std::vector<Int>{1, 2, -3}));
  EXPECT_TRUE(P::any([](Int x) { return x < 0; }, v));
  // An empty array satisfies all and fails any, whatever the predicate.
  EXPECT_TRUE(P::all([](Int) { return false; }, P::empty<Int>()));
  EXPECT_FALSE(P::any([](Int) { return true; }, P::empty<Int>()));
  EXPECT_EQ(P::sum(P::empty<double>()), 0.0);
  EXPECT_EQ(P::product(P::empty<Int>()), 1);
  // 1 · 2 · −3 · 4 = −24.
  EXPECT_EQ(P::product(v), -24);
  // Added from the left, the running total on the left.
  EXPECT_EQ(P::sum(vec<double>({1e16, 1.0, -1e16})), 0.0);
  // The running value starts from the number type's 0 and 1, not from the
  // first element: 0 + -0 is +0, while 1 * -0 keeps the sign.
  EXPECT_FALSE(std::signbit(P::sum(vec<double>({-0.0, -0.0}))));
  // 1 · −0.0 is −0.0, so the sign survives.
  EXPECT_TRUE(std::signbit(P::product(vec<double>({-0.0}))));
  // The element type's own arithmetic, which wraps for fixed-width integers.
  EXPECT_EQ(P::sum(vec<std::int8_t>({100, 100})), std::int8_t{-56});
  // 256 · 256 = 65536 wraps to 0 in 16 bits, and 0 · 3 stays 0.
  EXPECT_EQ(P::product(vec<std::uint16_t>({256, 256, 3})), std::uint16_t{0});
  // maxInt + 1 wraps around to minInt.
  EXPECT_EQ(P::sum(vec<Int>({Platform::maxInt, 1})), Platform::minInt);
  EXPECT_EQ(P::foldMap<Concat>([](Int x) { return std::to_string(x); }, v).get(), "12-34");
  EXPECT_EQ(P::foldMapPrime<Concat>([](Int x) { return std::to_string(x); }, v), "12-34");
  // The fold of an empty array is Concat's unit, the empty string.
  EXPECT_EQ(P::foldMap<Concat>([](Int x) { return std::to_string(x); }, P::empty<Int>()).get(), "");
  Int applied = 0;
  // First never forces its right operand, so the mapping function runs for the first element only.
  EXPECT_EQ(P::foldMap<First>(
                [&](Int x) {
                  ++applied;
                  return std::to_string(x);
                },
                v)
                .get(),
            "1");
  EXPECT_EQ(applied, 1);
}

// ---------------------------------------------------------------------------
// Folds through actions

TEST(PrimitiveFoldM, ActionsRunInOrderAndStopAtAFailure) {
  using Id = Platform::Id;
  using Maybe = Platform::Maybe;
  // Four elements at offset 4; actions see slice indices and values.
  const P::Vector<Int> v = sliced<Int>(4, {1, 2, 3, 4});
  std::vector<std::string> printed;
  // The accumulator threads left to right: 0+1, 1+2, 3+3, 6+4, giving 10.
  EXPECT_EQ(P::foldM<Id>(
                [&](Int a, Int x) {
                  printed.push_back(std::to_string(a) + "+" + std::to_string(x));
                  return a + x;
                },
                Int{0}, v),
            10);
  EXPECT_EQ(printed, (std::vector<std::string>{"0+1", "1+2", "3+3", "6+4"}));
  std::vector<Int> at;
  // The indices 0 to 3 are summed: 0+1+2+3 = 6.
  EXPECT_EQ(P::ifoldMPrime<Id>(
                [&](Int a, Int i, Int) {
                  at.push_back(i);
                  return a + i;
                },
                Int{0}, v),
            6);
  EXPECT_EQ(at, (std::vector<Int>{0, 1, 2, 3}));
  Int runs = 0;
  // Fails when x is 2, the second element.
  const auto failAt1 = [&](Int a, Int x) -> std::optional<Int> {
    ++runs;
    if (x == 2) return std::nullopt;
    return a + x;
  };
  // The Maybe fold stops at the failure: only two actions ran, and the result is nothing.
  EXPECT_EQ(P::foldM<Maybe>(failAt1, Int{0}, v), std::nullopt);
  EXPECT_EQ(runs, 2);
  // Uses the first element as the start: 1·2·3·4 = 24.
  EXPECT_EQ(P::fold1M<Id>([](Int a, Int x) { return a * x; }, v), 24);
  // With a single element, that element is returned and the function is never called.
  EXPECT_EQ(P::fold1MPrime<Id>([](Int, Int) -> Int { throw 1; }, vec<Int>({8})), 8);
  runs = 0;
  // The result is discarded, but the action still runs for all four elements.
  P::foldM_<Id>(
      [&](Int a, Int) {
        ++runs;
        return a;
      },
      Int{0}, v);
  EXPECT_EQ(runs, 4);
  // On an empty array the start value 9 is returned and the function never runs.
  EXPECT_EQ(P::foldM<Id>([](Int, Int) -> Int { throw 1; }, Int{9}, P::empty<Int>()), 9);
}

TEST(PrimitiveFoldM, EmptyArrayFailures) {
  using Id = Platform::Id;
  const P::Vector<Int> e = P::empty<Int>();
  const auto f = [](Int a, Int) { return a; };
  struct Row {
    const char* what;
    std::function<void()> run;
    const std::vector<Entry>& chain;
  };
  // The plain forms share the foldl1M chain; the primed forms share the foldl1M' chain.
  const Row rows[] = {
      {"fold1M", [&] { (void)P::fold1M<Id>(f, e); }, foldl1MChain},
      {"fold1M_", [&] { (void)P::fold1M_<Id>(f, e); }, foldl1MChain},
      {"fold1M'", [&] { (void)P::fold1MPrime<Id>(f, e); }, foldl1MPrimeChain},
      {"fold1M'_", [&] { (void)P::fold1MPrime_<Id>(f, e); }, foldl1MPrimeChain},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Platform::Error err = raisedBy(r.run);
    EXPECT_EQ(err.message(), emptyStream);
    EXPECT_EQ(entriesOf(err.callStack()), r.chain);
  }
}

// ---------------------------------------------------------------------------
// Scans

TEST(PrimitiveScan, TheTextsExamples) {
  // Elements 1, 2 and 3 at offset 2; every scan must return a fresh exact-size array.
  const P::Vector<Int> v = sliced<Int>(2, {1, 2, 3});
  const auto plus = [](Int a, Int b) { return a + b; };
  const auto minus = [](Int a, Int b) { return a - b; };
  struct Row {
    const char* what;
    P::Vector<Int> got;
    std::vector<Int> expected;
  };
  // prescanr gives the sum of the elements to the right: 5, 3, 0. scanr minus builds from the
  // right: 3−10 = −7, 2−(−7) = 9, 1−9 = −8, then 10. iscanr adds i·x from the right: 6, 8, 8. Over
  // empty arrays, scanl1 never calls its function, scanr writes just z, and postscanl writes
  // nothing.
  const Row rows[] = {
      {"prescanl", P::prescanl(plus, Int{0}, v), {0, 1, 3}},
      {"prescanl'", P::prescanlPrime(plus, Int{0}, v), {0, 1, 3}},
      {"postscanl", P::postscanl(plus, Int{0}, v), {1, 3, 6}},
      {"postscanl'", P::postscanlPrime(plus, Int{0}, v), {1, 3, 6}},
      {"scanl", P::scanl(plus, Int{0}, v), {0, 1, 3, 6}},
      {"scanl'", P::scanlPrime(plus, Int{0}, v), {0, 1, 3, 6}},
      {"scanl1", P::scanl1(plus, v), {1, 3, 6}},
      {"scanl1'", P::scanl1Prime(plus, v), {1, 3, 6}},
      {"prescanr", P::prescanr(plus, Int{0}, v), {5, 3, 0}},
      {"prescanr'", P::prescanrPrime(plus, Int{0}, v), {5, 3, 0}},
      {"postscanr", P::postscanr(plus, Int{0}, v), {6, 5, 3}},
      {"postscanr'", P::postscanrPrime(plus, Int{0}, v), {6, 5, 3}},
      {"scanr", P::scanr(plus, Int{0}, v), {6, 5, 3, 0}},
      {"scanr'", P::scanrPrime(plus, Int{0}, v), {6, 5, 3, 0}},
      {"scanr1", P::scanr1(plus, v), {6, 5, 3}},
      {"scanr1'", P::scanr1Prime(plus, v), {6, 5, 3}},
      {"scanl minus", P::scanl(minus, Int{10}, v), {10, 9, 7, 4}},
      {"scanr minus", P::scanr(minus, Int{10}, v), {-8, 9, -7, 10}},
      {"iscanl", P::iscanl([](Int i, Int a, Int x) { return a + i * x; }, Int{0}, v), {0, 0, 2, 8}},
      {"iscanl'", P::iscanlPrime([](Int i, Int a, Int x) { return a + i * x; }, Int{0}, v), {0, 0, 2, 8}},
      {"iscanr", P::iscanr([](Int i, Int x, Int a) { return a + i * x; }, Int{0}, v), {8, 8, 6, 0}},
      {"iscanr'", P::iscanrPrime([](Int i, Int x, Int a) { return a + i * x; }, Int{0}, v), {8, 8, 6, 0}},
      {"scanl1 of empty", P::scanl1([](Int, Int) -> Int { throw 1; }, P::empty<Int>()), {}},
      {"scanr of empty", P::scanr(plus, Int{4}, P::empty<Int>()), {4}},
      {"postscanl of empty", P::postscanl(plus, Int{4}, P::empty<Int>()), {}},
  };
  // Unlike the filters, every scan allocates exactly its result's length and starts at offset 0.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(elems(r.got), r.expected);
    EXPECT_EQ(r.got.offset(), 0);
    EXPECT_EQ(capacity(r.got), r.got.length());
  }
}

// A plain prescan never computes the accumulator after the last element; the
// strict one does. A failing start value fails only where it is written or
// where the strict forms evaluate it first.
TEST(PrimitiveScan, WhatTheStrictFormsEvaluate) {
  const P::Vector<Int> two = vec<Int>({1, 2});
  // Throws 2 only when combining with the element 2.
  const auto failsOn2 = [](Int a, Int x) { return x == 2 ? throw 2 : a + x; };
  // The accumulator 1+2 would follow the last element. Plain prescanl never computes it, so the
  // output {0, 1} comes back without throwing.
  EXPECT_EQ(elems(P::prescanl(failsOn2, Int{0}, two)), (std::vector<Int>{0, 1}));
  // The strict form does compute that final accumulator, so failsOn2 throws.
  EXPECT_THROW((void)P::prescanlPrime(failsOn2, Int{0}, two), int);
  const auto bad = Lazy<Int>::defer([]() -> Int { throw 7; });
  const auto plus = [](Int a, Int b) { return a + b; };
  const P::Vector<Int> e = P::empty<Int>();
  // Over an empty array, the plain pre- and postscans write nothing and never force bad.
  EXPECT_EQ(P::postscanl(plus, bad, e).length(), 0);
  EXPECT_EQ(P::prescanl(plus, bad, e).length(), 0);
  // The strict forms force the start value even when there is nothing to write.
  EXPECT_THROW((void)P::postscanlPrime(plus, bad, e), int);
  EXPECT_THROW((void)P::prescanlPrime(plus, bad, e), int);
  // scanl always writes z as its first element, so even the plain form throws.
  EXPECT_THROW((void)P::scanl(plus, bad, e), int);
  EXPECT_THROW((void)P::scanlPrime(plus, bad, e), int);
}

// The postscans write every accumulator they form, so z is the one value a
// plain postscan may never compute: only f decides. The strict postscans
// compute z after the result's storage is obtained, so a refused allocation
// is reported before a failing z.
TEST(PrimitiveScan, WhenThePostscansComputeTheirStartValue) {
  const auto bad = Lazy<Int>::defer([]() -> Int { throw 7; });
  const auto second = [](Lazy<Int>, Int x) { return x; };  // ignores the accumulator
  // Ignores the accumulator, for the right-to-left postscan.
  const auto first = [](Int x, Lazy<Int>) { return x; };
  // Adds one-byte elements to an Int accumulator, so the result needs 8 bytes per element.
  const auto plus = [](Int a, std::uint8_t x) { return a + x; };
  const P::Vector<Int> two = vec<Int>({1, 2});
  // 2^60 one-byte elements: their 8-byte accumulators pass the limit.
  const P::Vector<std::uint8_t> huge(0, Int{1} << 60, Data::Primitive::ByteArray());
  // The refused length 1152921504606846976 is 2^60, the element count of huge.
  const std::string tooLarge = "Primitive.basicUnsafeNew: length too large: 1152921504606846976";
  // Each row gives a name, a thunk, and either the expected shown result or the expected failure.
  const chains::Outcome<P::Vector<Int>> rows[] = {
      {"postscanl, f ignores z", [&] { return P::postscanl(second, bad, two); }, "[1,2]"},
      {"postscanr, f ignores z", [&] { return P::postscanr(first, bad, two); }, "[1,2]"},
      {"postscanl, f uses z", [&] { return P::postscanl(std::minus<>{}, bad, two); }, "z"},
      {"postscanl', f ignores z", [&] { return P::postscanlPrime(second, bad, two); }, "z"},
      {"postscanl' of empty", [&] { return P::postscanlPrime(second, bad, P::empty<Int>()); }, "z"},
      {"postscanl' refused", [&] { return P::postscanlPrime(plus, bad, huge); }, tooLarge},
      {"postscanr' refused", [&] { return P::postscanrPrime([](std::uint8_t x, Int a) { return a + x; }, bad, huge); },
       tooLarge},
      {"prescanl' refused", [&] { return P::prescanlPrime(plus, bad, huge); }, tooLarge},
      {"scanl' computes z first", [&] { return P::scanlPrime(plus, bad, huge); }, "z"},
  };
  chains::expectOutcomes(rows, "z");  // "z": the failing start value
}

RC_GTEST_PROP(PrimitiveScan, LeftAndRightScansAgreeWithTheModel, (std::vector<std::int32_t> xs, std::int32_t z)) {
  // Property test against a plain std::vector model of the left and right scans.
  const P::Vector<std::int32_t> v = P::fromList(xs);
  // Wrapping sums, done over unsigned values.
  const auto plus = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  };
  // Left model: z, then each running total of the wrapping sum.
  std::vector<std::int32_t> left{z};
  for (std::int32_t x : xs) left.push_back(plus(left.back(), x));
  // Right model: the slot after the last element holds z, and each earlier slot is xs[i] plus the
  // slot after it.
  std::vector<std::int32_t> right(xs.size() + 1, z);
  for (std::size_t i = xs.size(); i-- > 0;) right[i] = plus(xs[i], right[i + 1]);
  RC_ASSERT(elems(P::scanlPrime(plus, z, v)) == left);
  RC_ASSERT(elems(P::scanr(plus, z, v)) == right);
  // postscanl is the left model without its leading z. prescanr is the right model without its
  // leading full total.
  RC_ASSERT(elems(P::postscanl(plus, z, v)) == std::vector<std::int32_t>(left.begin() + 1, left.end()));
  RC_ASSERT(elems(P::prescanr(plus, z, v)) == std::vector<std::int32_t>(right.begin() + 1, right.end()));
}

}  // namespace primitive_fold_scan_test

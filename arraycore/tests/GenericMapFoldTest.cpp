// Maps and folds of the generic immutable operations, over the recording
// family: results against plain models, when elements and accumulators are
// evaluated, early stops, the empty-array fold errors, stack and allocation
// behaviour.
#include <Data/Vector/Generic.hpp>

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <Platform/Error.hpp>

#include "AllocCount.hpp"
#include "Lazies.hpp"
#include "Recording.hpp"

namespace generic_map_fold_test {

namespace G = Data::Vector::Generic;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;
using recording::Call;
using Vec = recording::Vec<int>;
using LVec = recording::Vec<Lazy<int>>;

namespace {

using lazies::failing;
using lazies::failureOf;
using lazies::indexReads;
using lazies::ints;
using lazies::lazyOf;

// Counts its copies, to see whether the cells of a map share one function.
struct CountingDouble {
  // All copies share one counter. The copy constructor bumps it and the move constructor does not,
  // so *copies counts copies made from the original and its copies.
  std::shared_ptr<int> copies = std::make_shared<int>(0);
  CountingDouble() = default;
  CountingDouble(const CountingDouble& o) : copies(o.copies) { ++*copies; }
  CountingDouble(CountingDouble&&) = default;
  // f(x) = 2 * x, so cell 99 of the map holds 198.
  int operator()(int x) const { return 2 * x; }
};

// String monoids: plain concatenation, and a bracketing mappend that shows
// the nesting.
struct Brackets {
  static std::string mempty() { return ""; }
  // Each mappend wraps its pair in parentheses, so the shape shows the fold's direction: a right
  // fold over 1, 2, 3 gives "(1(2(3)))".
  static std::string mappend(const std::string& a, const std::string& b) { return "(" + a + b + ")"; }
};
// Stops at the first "!": the rest is not used.
struct UpToBang {
  static std::string mempty() { return "."; }
  // rest is forced only when a is not "!", so a right fold stops reading after the first "!". The
  // "." of mempty shows that the end was reached: {4, 5} gives "4" + ("5" + ".") = "45.".
  static std::string mappend(const std::string& a, const Lazy<std::string>& rest) {
    return a == "!" ? a : a + rest.get();
  }
};

// A number implementation whose + and * show the nesting.
struct Digits {
  // plus(a, b) = a * 10 + b, so the sum of {1, 2, 3} from zero 5 is ((5·1)·2)·3 = 51, 512, 5123.
  // times(a, b) = a * 100 + b, and fromInteger(1) = 6, so the product of {1, 2} is 601, then
  // 60102.
  static int plus(int a, int b) { return a * 10 + b; }
  static int times(int a, int b) { return a * 100 + b; }
  static int fromInteger(const mpz_class& k) { return static_cast<int>(k.get_si()) + 5; }
};

}  // namespace

// ---------------------------------------------------------------------------
// Maps

TEST(GenericMap, MapsIntoTheTargetFamily) {
  // Mapping an empty array calls f zero times and allocates exactly one basicUnsafeNew(0).
  recording::clearLog();
  int calls = 0;
  const Vec none = G::map(
      [&calls](int x) {
        ++calls;
        return x;
      },
      ints({}));
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {0}}}));

  // The result family follows the function's return type: mapping an int array with a
  // double-valued function gives recording::Vec<double>.
  const auto halves = G::map([](int x) { return x / 2.0; }, ints({1, 2, 3}));
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(halves)>, recording::Vec<double>>);
  EXPECT_EQ(halves.toStd(), (std::vector<double>{0.5, 1.0, 1.5}));

  // An explicit target makes the result a deferred family; element 1 is 2 + 1 = 3.
  const LVec lazy = G::map<LVec>([](int x) { return x + 1; }, ints({1, 2}));
  EXPECT_EQ(G::at(lazy, 1).get(), 3);
  // A deferred family keeps the result deferred at its own element type.
  static_assert(std::is_same_v<decltype(G::map([](int x) { return x * 1.5; }, lazy)), recording::Vec<Lazy<double>>>);
}

// Mapping into a deferred family calls f zero times up front. Each element is computed when it is
// read, so after three reads calls is 3, and only element 1 fails ("two").
TEST(GenericMap, DeferredTargetsApplyOnUse) {
  int calls = 0;
  const LVec v = G::map(
      [&calls](int x) -> int {
        ++calls;
        if (x == 2) throw std::runtime_error("two");
        return x * 10;
      },
      lazyOf({1, 2, 3}));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(G::at(v, 2).get(), 30);
  EXPECT_EQ(failureOf([&] { (void)G::at(v, 1).get(); }), "two");
  EXPECT_EQ(G::at(v, 0).get(), 10);
  EXPECT_EQ(calls, 3);

  // A failing source element fails only the element made from it.
  const LVec w = G::map([](int x) { return x + 1; }, lazyOf({1, "bad"}));
  // The source's "bad" element fails only target element 1, while element 0 still gives 2.
  EXPECT_EQ(G::at(w, 0).get(), 2);
  EXPECT_EQ(failureOf([&] { (void)G::at(w, 1).get(); }), "bad");
  // A strict target computes at once.
  EXPECT_EQ(failureOf([] { (void)G::map<Vec>([](int x) { return x; }, lazyOf({1, "bad"})); }), "bad");
  // A function taking its element deferred need not evaluate it.
  const Vec lengths = G::map<Vec>([](const Lazy<int>&) { return 7; }, lazyOf({"bad", "worse"}));
  // The function takes its element deferred and ignores it, so neither "bad" nor "worse" is
  // forced.
  EXPECT_EQ(lengths.toStd(), (std::vector<int>{7, 7}));
}

// The cells of one map share the one copy of the function.
TEST(GenericMap, CellsShareTheFunction) {
  // One hundred deferred cells are built from one function object. Fewer than five copies shows
  // the cells are not each given their own copy.
  CountingDouble f;
  const auto copies = f.copies;
  std::vector<Lazy<int>> xs;
  for (int i = 0; i < 100; ++i) xs.push_back(Lazy<int>::value(i));
  const LVec v = G::map(f, recording::fromStd<Lazy<int>>(xs));
  // Copies are counted before any cell is read. Reading cell 99 then checks the shared function
  // gives 2 * 99.
  EXPECT_LT(*copies, 5);
  EXPECT_EQ(G::at(v, 99).get(), 198);
}

// The index is passed first and increments from 0: 1 * 100 + 8 = 108, and 2 * 100 + 9 = 209.
TEST(GenericMap, ImapAndIndexed) {
  std::vector<Int> seen;
  const Vec v = G::imap(
      [&seen](Int i, int x) {
        seen.push_back(i);
        return static_cast<int>(i) * 100 + x;
      },
      ints({7, 8, 9}));
  EXPECT_EQ(v.toStd(), (std::vector<int>{7, 108, 209}));
  EXPECT_EQ(seen, (std::vector<Int>{0, 1, 2}));

  const auto pairs = G::indexed(ints({5, 6}));
  EXPECT_EQ(pairs.toStd(), (std::vector<std::pair<Int, int>>{{0, 5}, {1, 6}}));

  // Elements stay as they were: an unevaluated failing one fails only when its
  // pair is used.
  const auto lazyPairs = G::indexed(lazyOf({4, "bad", 6}));
  // Over a deferred source, pair 2 yields (2, 6) on get. Pair 1 fails with "bad" only when it is
  // read.
  EXPECT_EQ(G::at(lazyPairs, 2).get(), (std::pair<Int, int>{2, 6}));
  EXPECT_EQ(failureOf([&] { (void)G::at(lazyPairs, 1).get(); }), "bad");
  // A family that stores pairs with deferred components keeps the element as read.
  using PairVec = recording::Vec<std::pair<Int, Lazy<int>>>;
  // This family's second component stays deferred. The index 1 can be read while the element is
  // still not ready.
  const PairVec kept = G::indexed<PairVec>(lazyOf({4, "bad"}));
  EXPECT_EQ(G::at(kept, 1).first, 1);
  EXPECT_FALSE(G::at(kept, 1).second.ready());
}

// The blocks have lengths 2, 3 and 1, six elements in total. Grow arguments are the added amounts
// 2, 3 and 5, so the store ends at 10 cells while the result's length is 6. Each block is copied
// once.
TEST(GenericMap, ConcatMapGrowsAndCopiesBlocks) {
  const Vec src = ints({2, 3, 1});
  recording::clearLog();
  const Vec out = G::concatMap([](int k) { return G::generate<Vec>(k, [k](Int i) { return k * 10 + static_cast<int>(i); }); },
                               src);
  EXPECT_EQ(out.toStd(), (std::vector<int>{20, 21, 30, 31, 32, 10}));
  std::vector<Int> grows;
  for (const Call& c : recording::callsOf("basicUnsafeGrow")) grows.push_back(c.args.at(0));
  EXPECT_EQ(grows, (std::vector<Int>{2, 3, 5}));  // capacities 2, 5, 10
  EXPECT_EQ(out.store->size(), 10u);
  EXPECT_EQ(recording::callsOf("vbasicUnsafeCopy").size(), 3u);

  // An empty source calls f zero times and allocates one empty array. Blocks that are all empty
  // give length 0, and a throwing f passes its error through.
  int calls = 0;
  recording::clearLog();
  EXPECT_EQ(G::concatMap(
                [&calls](int) {
                  ++calls;
                  return ints({});
                },
                ints({}))
                .length,
            0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {0}}}));
  EXPECT_EQ(G::concatMap([](int) { return ints({}); }, ints({1, 2})).length, 0);
  EXPECT_EQ(failureOf([] { (void)G::concatMap([](int) -> Vec { throw std::runtime_error("inner"); }, ints({1})); }),
            "inner");
}

// map g over map f must equal map of the composition, both for a strict array and for its deferred
// conversion. f widens to int64 first, so x * 3 cannot overflow.
RC_GTEST_PROP(GenericMap, MapFusion, (const std::vector<int>& xs)) {
  const auto f = [](int x) { return static_cast<std::int64_t>(x) * 3; };
  const auto g = [](std::int64_t y) { return y - 7; };
  const Vec v = ints(xs);
  RC_ASSERT(G::map(g, G::map(f, v)).toStd() == G::map([&](int x) { return g(f(x)); }, v).toStd());
  RC_ASSERT(G::map([](int x) { return x; }, v).toStd() == xs);
  const LVec lv = G::convert<LVec>(v);
  const auto composed = G::map(g, G::map(f, lv));
  for (std::size_t i = 0; i < xs.size(); ++i)
    RC_ASSERT(G::at(composed, static_cast<Int>(i)).get() == g(f(xs[i])));
}

// ---------------------------------------------------------------------------
// Folds

TEST(GenericFold, EmptyArrays) {
  // On an empty array each fold returns its seed 7, through get for the deferred forms.
  // sum<Digits> gives 5 because Digits' zero is fromInteger(0) = 5.
  const Vec e = ints({});
  const auto add = [](int a, int b) { return a + b; };
  EXPECT_EQ(G::foldl(add, 7, e).get(), 7);
  EXPECT_EQ(G::foldlPrime(add, 7, e), 7);
  EXPECT_EQ(G::foldr(add, 7, e).get(), 7);
  EXPECT_EQ(G::foldrPrime(add, 7, e), 7);
  const auto iadd = [](int a, Int, int b) { return a + b; };
  EXPECT_EQ(G::ifoldl(iadd, 7, e).get(), 7);
  EXPECT_EQ(G::ifoldlPrime(iadd, 7, e), 7);
  // ifoldr's function takes (index, element, accumulator), the reverse of ifoldl's order.
  const auto iaddR = [](Int, int b, int a) { return a + b; };
  EXPECT_EQ(G::ifoldr(iaddR, 7, e).get(), 7);
  EXPECT_EQ(G::ifoldrPrime(iaddR, 7, e), 7);
  const auto show = [](int x) { return std::to_string(x); };
  EXPECT_EQ(G::foldMap<Brackets>(show, e).get(), "");
  EXPECT_EQ(G::foldMapPrime<Brackets>(show, e), "");
  EXPECT_EQ(G::sum(e), 0);
  EXPECT_EQ(G::product(e), 1);
  EXPECT_EQ(G::sum<Digits>(e), 5);  // fromInteger 0 of the number implementation
  EXPECT_TRUE(G::all([](int) { return false; }, e));
  EXPECT_FALSE(G::any([](int) { return true; }, e));
  EXPECT_TRUE(G::and_(recording::fromStd<bool>({})));
  EXPECT_FALSE(G::or_(recording::fromStd<bool>({})));
}

// The three forms of the empty-array fold error, exactly, as data.
TEST(GenericFold, EmptyArrayFoldErrors) {
  // Each case must raise exactly once. The chain has two entries: error at a site in
  // Data.Stream.Monadic, then the fold's site. foldl1' and foldr1' share the "foldl1M'" site.
  const Vec e = ints({});
  const auto add = [](int a, int b) { return a + b; };
  struct Case {
    std::string name;
    std::function<void()> run;
    int errLine, errC1, errC2;
    std::string fold;
    int foldLine, foldC1, foldC2;
  };
  const std::vector<Case> cases = {
      {"foldl1", [&] { (void)G::foldl1(add, e); }, 947, 27, 32, "foldl1M", 566, 13, 22},
      {"foldl1'", [&] { (void)G::foldl1Prime(add, e); }, 995, 27, 32, "foldl1M'", 597, 14, 24},
      {"foldr1'", [&] { (void)G::foldr1Prime(add, e); }, 995, 27, 32, "foldl1M'", 597, 14, 24},
      {"foldr1", [&] { (void)G::foldr1(add, e); }, 1036, 27, 32, "foldr1M", 622, 13, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int raisedCount = 0;
    try {
      c.run();
    } catch (const Platform::Error& err) {
      ++raisedCount;
      EXPECT_EQ(err.message(), "Data.Stream.Monadic: empty stream");
      const auto entries = err.callStack().entries();
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].function, "error");
      EXPECT_EQ(entries[0].loc,
                (Platform::SrcLoc{"arraystream-0.1.0.0", "Data.Stream.Monadic", "src/Data/Stream/Monadic", c.errLine,
                                  c.errC1, c.errLine, c.errC2}));
      EXPECT_EQ(entries[1].function, c.fold);
      EXPECT_EQ(entries[1].loc, (Platform::SrcLoc{"arraycore-0.1.0.0", "Data.Vector.Fusion.Bundle.Monadic",
                                                  "src/Data/Vector/Fusion/Bundle/Monadic", c.foldLine, c.foldC1,
                                                  c.foldLine, c.foldC2}));
    }
    EXPECT_EQ(raisedCount, 1);
  }
}

// With one element, f is called zero times and the element is the result.
TEST(GenericFold, OneElement) {
  int calls = 0;
  const auto f = [&calls](int a, int b) {
    ++calls;
    return a + b;
  };
  const Vec one = ints({4});
  EXPECT_EQ(G::foldl1(f, one).get(), 4);
  EXPECT_EQ(G::foldl1Prime(f, one), 4);
  EXPECT_EQ(G::foldr1(f, one).get(), 4);
  EXPECT_EQ(G::foldr1Prime(f, one), 4);
  EXPECT_EQ(calls, 0);

  // The primed forms evaluate the element; the others hand it back as stored.
  const LVec bad = lazyOf({"x0"});
  // The primed forms force the element, so the failure happens during the call itself. The
  // unprimed forms return it deferred, and it fails only on get.
  EXPECT_EQ(failureOf([&] { (void)G::foldl1Prime(f, bad); }), "x0");
  EXPECT_EQ(failureOf([&] { (void)G::foldr1Prime(f, bad); }), "x0");
  const Lazy<int> l = G::foldl1(f, bad);
  const Lazy<int> r = G::foldr1(f, bad);
  EXPECT_EQ(failureOf([&] { (void)l.get(); }), "x0");
  EXPECT_EQ(failureOf([&] { (void)r.get(); }), "x0");
}

TEST(GenericFold, WhatTheStrictFoldsEvaluate) {
  int calls = 0;
  const auto second = [&calls](int, int x) {
    ++calls;
    return x;
  };
  // foldl' evaluates z even when f never uses it; foldl with an f that takes
  // its accumulator deferred does not.
  EXPECT_EQ(failureOf([&] { (void)G::foldlPrime(second, failing("z"), ints({1, 2})); }), "z");
  // The zero calls show the failure comes from forcing z before any call of f.
  EXPECT_EQ(failureOf([&] { (void)G::ifoldlPrime([](int, Int, int x) { return x; }, failing("z"), ints({1})); }), "z");
  EXPECT_EQ(calls, 0);
  // This f takes the accumulator deferred, so the failing z is never forced. The result 2 is the
  // last element.
  EXPECT_EQ(G::foldl([](const Lazy<int>&, int x) { return x; }, failing("z"), ints({1, 2})).get(), 2);

  // foldr' evaluates z before the first call of f.
  const auto add = [&calls](int x, int acc) {
    ++calls;
    return x + acc;
  };
  // calls stays 0, which shows z is forced before the first call of f.
  EXPECT_EQ(failureOf([&] { (void)G::foldrPrime(add, failing("z"), ints({1, 2})); }), "z");
  EXPECT_EQ(calls, 0);

  // foldl1' evaluates x0, foldr1' x(n-1), before their first call of f.
  EXPECT_EQ(failureOf([&] { (void)G::foldl1Prime(add, lazyOf({"x0", 1})); }), "x0");
  // With the failing last element, foldr1' fails before calling add once.
  EXPECT_EQ(failureOf([&] { (void)G::foldr1Prime(add, lazyOf({1, "last"})); }), "last");
  EXPECT_EQ(calls, 0);
  // foldl1 and foldr1 evaluate neither.
  EXPECT_EQ(G::foldl1([](const Lazy<int>&, int x) { return x; }, lazyOf({"x0", 5})).get(), 5);
  EXPECT_EQ(G::foldr1([](int x, const Lazy<int>&) { return x; }, lazyOf({5, "last"})).get(), 5);
}

// A right fold whose function ignores its deferred rest reads x0 only.
TEST(GenericFold, FoldrStopsEarly) {
  // indexReads lists the indexes read since the log was cleared. A function that ignores its rest
  // reads only index 0.
  const Vec v = ints({3, 1, 4, 1, 5});
  recording::clearLog();
  const Lazy<int> r = G::foldr([](int x, const Lazy<int>&) { return x; }, 0, v);
  EXPECT_EQ(r.get(), 3);
  EXPECT_EQ(indexReads(), (std::vector<Int>{0}));

  // Reads go exactly as far as the rest is used.
  recording::clearLog();
  const auto firstAbove3 = [](int x, const Lazy<int>& rest) { return x > 3 ? x : rest.get(); };
  // On {3, 1, 4, ...}: 3 fails the test and forces the rest, 1 forces it again, and 4 is returned.
  // So exactly indexes 0, 1 and 2 are read.
  EXPECT_EQ(G::foldr(firstAbove3, -1, v).get(), 4);
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1, 2}));

  recording::clearLog();
  // Returning the index without touching the rest reads only index 0 and yields 0.
  EXPECT_EQ(G::ifoldr([](Int i, int, const Lazy<int>&) { return static_cast<int>(i); }, 0, v).get(), 0);
  EXPECT_EQ(indexReads(), (std::vector<Int>{0}));

  recording::clearLog();
  EXPECT_EQ(G::foldr1([](int x, const Lazy<int>&) { return x; }, v).get(), 3);
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1}));  // x0, then the x1 its deferred rest holds

  // Elements past the stop may fail.
  EXPECT_EQ(G::foldr([](int x, const Lazy<int>&) { return x; }, 0, lazyOf({9, "bad"})).get(), 9);
}

// A right fold with a strict function: the nested calls force the elements
// left to right, then z, and call f from the right.
TEST(GenericFold, FoldrWithAStrictFunction) {
  // 10 - (4 - (1 - 0)) = 7, and foldr1 gives 10 - (4 - 1) = 7. "first" at index 1 wins over
  // "second" at index 3. A failing z surfaces only when every element is good; with {1, "e"}, the
  // error is "e".
  const auto minus = [](int x, int acc) { return x - acc; };
  EXPECT_EQ(G::foldr(minus, 0, ints({10, 4, 1})).get(), 10 - (4 - (1 - 0)));
  EXPECT_EQ(G::foldr1(minus, ints({10, 4, 1})).get(), 10 - (4 - 1));
  EXPECT_EQ(failureOf([&] { (void)G::foldr(minus, 0, lazyOf({1, "first", 3, "second"})).get(); }), "first");
  EXPECT_EQ(failureOf([&] { (void)G::foldr(minus, failing("z"), lazyOf({1, 2})).get(); }), "z");
  EXPECT_EQ(failureOf([&] { (void)G::foldr(minus, failing("z"), lazyOf({1, "e"})).get(); }), "e");
  EXPECT_EQ(failureOf([&] { (void)G::foldr1(minus, lazyOf({1, "a", "b"})).get(); }), "a");
  // ifoldr' calls f from the right, so the indexes seen are 2, 1, 0.
  std::vector<Int> order;
  G::ifoldrPrime(
      [&order](Int i, int, int acc) {
        order.push_back(i);
        return acc;
      },
      0, ints({1, 2, 3}));
  EXPECT_EQ(order, (std::vector<Int>{2, 1, 0}));
}

// Long folds: deferred left chains and strict right folds take constant stack.
TEST(GenericFold, LongFoldsAreStackSafe) {
  // A million ones. Each deferred-left, right and monoid fold must finish and total 1'000'000.
  const auto big = recording::fromStd<int, false>(std::vector<int>(1'000'000, 1));
  const auto add = [](int a, int b) { return a + b; };
  EXPECT_EQ(G::foldl(add, 0, big).get(), 1'000'000);
  EXPECT_EQ(G::foldr(add, 0, big).get(), 1'000'000);
  EXPECT_EQ(G::foldr1(add, big).get(), 1'000'000);
  EXPECT_EQ(G::ifoldl([](int a, Int, int b) { return a + b; }, 0, big).get(), 1'000'000);
  struct Sum {
    static int mempty() { return 0; }
    static int mappend(int a, int b) { return a + b; }
  };
  EXPECT_EQ(G::foldMap<Sum>([](int x) { return x; }, big).get(), 1'000'000);
}

// foldMap nests to the right as "(1(2(3)))", and foldMap' to the left as "(((1)2)3)".
TEST(GenericFold, MonoidFolds) {
  const Vec v = ints({1, 2, 3});
  const auto show = [](int x) { return std::to_string(x); };
  EXPECT_EQ(G::foldMap<Brackets>(show, v).get(), "(1(2(3)))");
  EXPECT_EQ(G::foldMapPrime<Brackets>(show, v), "(((1)2)3)");

  recording::clearLog();
  const Vec w = ints({1, 0, 3});
  const auto bang = [](int x) { return x == 0 ? std::string("!") : std::to_string(x); };
  // The 0 becomes "!" and stops the fold, so only indexes 0 and 1 are read and the result is "1!".
  EXPECT_EQ(G::foldMap<UpToBang>(bang, w).get(), "1!");
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1}));
  EXPECT_EQ(G::foldMap<UpToBang>(bang, ints({4, 5})).get(), "45.");

  // foldMap' computes f x only where mappend uses it.
  struct KeepLeft {
    static int mempty() { return 0; }
    // mappend ignores its deferred right side, so the throwing f is never forced. The result stays
    // mempty, 0.
    static int mappend(int a, const Lazy<int>&) { return a; }
  };
  EXPECT_EQ(G::foldMapPrime<KeepLeft>([](int) -> int { throw std::runtime_error("unused"); }, v), 0);
}

// any stops at the first true, after one test (5). all stops at the first false, after two tests
// (5, then -1).
TEST(GenericFold, TruthValueFoldsShortCircuit) {
  int tested = 0;
  const auto positive = [&tested](int x) {
    ++tested;
    return x > 0;
  };
  EXPECT_TRUE(G::any(positive, ints({5, -1, 2})));
  EXPECT_EQ(tested, 1);
  tested = 0;
  EXPECT_FALSE(G::all(positive, ints({5, -1, 2})));
  EXPECT_EQ(tested, 2);
  EXPECT_TRUE(G::all(positive, ints({1, 2})));
  EXPECT_FALSE(G::any(positive, ints({-1, -2})));

  using LBools = recording::Vec<Lazy<bool>>;
  const auto boom = Lazy<bool>::defer([]() -> bool { throw std::runtime_error("boom"); });
  // and_ stops at false and or_ at true, before reaching boom. With boom first, and_ must force it
  // and throws.
  EXPECT_FALSE(G::and_(recording::fromStd<Lazy<bool>>({Lazy<bool>::value(true), Lazy<bool>::value(false), boom})));
  EXPECT_TRUE(G::or_(recording::fromStd<Lazy<bool>>({Lazy<bool>::value(true), boom})));
  EXPECT_THROW((void)G::and_(LBools{recording::fromStd<Lazy<bool>>({boom})}), std::runtime_error);
  EXPECT_TRUE(G::and_(recording::fromStd<bool>({true, true})));
  EXPECT_FALSE(G::or_(recording::fromStd<bool>({false, false})));
}

TEST(GenericFold, SumAndProduct) {
  EXPECT_EQ(G::sum(ints({1, 2, 3})), 6);
  EXPECT_EQ(G::product(ints({2, 3, 4})), 24);
  EXPECT_EQ(G::sum(G::convert<LVec>(ints({1, 2, 3}))), 6);
  // The accumulator is on the left: ((5 + 1) + 2) + 3 under Digits.
  EXPECT_EQ(G::sum<Digits>(ints({1, 2, 3})), 5123);
  EXPECT_EQ(G::product<Digits>(ints({1, 2})), 60102);
  // Machine integers wrap.
  EXPECT_EQ(G::sum(ints({2147483647, 1})), -2147483647 - 1);
  EXPECT_DOUBLE_EQ(G::sum(recording::fromStd<double>({0.5, 0.25})), 0.75);
  // fromInteger narrows an unbounded integer as the machine type would.
  EXPECT_EQ(G::StdNum<int>::fromInteger(mpz_class(-1)), -1);
  // Narrowing works modulo 2^bits: 300 mod 256 = 44, and 2^64 + 1 mod 2^64 = 1.
  EXPECT_EQ(G::StdNum<std::uint8_t>::fromInteger(mpz_class(300)), 44);
  EXPECT_EQ(G::StdNum<std::int64_t>::fromInteger(mpz_class("18446744073709551617")), 1);
  EXPECT_DOUBLE_EQ(G::StdNum<double>::fromInteger(mpz_class(-3)), -3.0);
}

TEST(GenericFold, IndexedFoldsPassPositions) {
  const Vec v = ints({10, 20, 30});
  const auto weigh = [](std::int64_t acc, Int i, int x) { return acc * 1000 + i * 100 + x; };
  // weigh(acc, i, x) = acc * 1000 + i * 100 + x from the left: 10, then 10120, then 10120230.
  EXPECT_EQ(G::ifoldlPrime(weigh, std::int64_t{0}, v), (0 * 1000 + 10) * 1000 * 1000 + (100 + 20) * 1000 + 230);
  EXPECT_EQ(G::ifoldl(weigh, std::int64_t{0}, v).get(), G::ifoldlPrime(weigh, std::int64_t{0}, v));
  const auto weighR = [](Int i, int x, std::int64_t acc) { return acc * 1000 + i * 100 + x; };
  EXPECT_EQ(G::ifoldr(weighR, std::int64_t{0}, v).get(), G::ifoldrPrime(weighR, std::int64_t{0}, v));
  // From the right, starting at index 2: 230, then 230120, then 230120010.
  EXPECT_EQ(G::ifoldrPrime(weighR, std::int64_t{0}, v), (230 * 1000 + 120) * 1000 + 10);
}

// Sums are widened to int64 with seed 3. The int sum is compared with the 64-bit total truncated
// through uint32, which is the wrapped 32-bit result.
RC_GTEST_PROP(GenericFold, FoldsAgreeWithAccumulate, (const std::vector<int>& xs)) {
  const Vec v = ints(xs);
  std::vector<std::int64_t> wide(xs.begin(), xs.end());
  const auto plus = [](std::int64_t a, int b) { return a + b; };
  const std::int64_t total = std::accumulate(wide.begin(), wide.end(), std::int64_t{3});
  RC_ASSERT(G::foldlPrime(plus, std::int64_t{3}, v) == total);
  RC_ASSERT(G::foldl(plus, std::int64_t{3}, v).get() == total);
  RC_ASSERT(G::sum(v) == static_cast<int>(static_cast<std::uint32_t>(std::accumulate(wide.begin(), wide.end(), std::int64_t{0}))));

  // A non-commutative step tells the directions apart.
  const auto stepL = [](std::int64_t acc, int x) { return acc * 3 - x; };
  const auto stepR = [](int x, std::int64_t acc) { return acc * 3 - x; };
  std::int64_t left = 1, right = 1;
  // The step acc * 3 - x is not commutative and reduced mod 1000003 to stay small. Running it
  // front to back and back to front gives the expected left and right results.
  for (int x : xs) left = (left * 3 - x) % 1000003;
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) right = (right * 3 - *it) % 1000003;
  const auto modL = [&](std::int64_t acc, int x) { return stepL(acc, x) % 1000003; };
  const auto modR = [&](int x, std::int64_t acc) { return stepR(x, acc) % 1000003; };
  RC_ASSERT(G::foldlPrime(modL, std::int64_t{1}, v) == left);
  RC_ASSERT(G::foldrPrime(modR, std::int64_t{1}, v) == right);
  RC_ASSERT(G::foldr(modR, std::int64_t{1}, v).get() == right);
  RC_ASSERT(G::foldr(modR, std::int64_t{1}, G::convert<LVec>(v)).get() == right);
  // max is checked only on non-empty arrays, since foldl1 and foldr1 raise on empty ones.
  if (!xs.empty()) {
    const auto m = [](int a, int b) { return std::max(a, b); };
    RC_ASSERT(G::foldl1Prime(m, v) == *std::max_element(xs.begin(), xs.end()));
    RC_ASSERT(G::foldr1(m, v).get() == G::foldl1(m, v).get());
  }
}

// A map and a strict fold over a strict family allocate the same whatever
// the length: nothing per element.
TEST(GenericFold, NoAllocationPerElementForStrictFamilies) {
  using D = recording::Vec<double, false>;
  // Each element of w is 0.5 * 2 + 1 = 2. The four folds add 2n each, and all adds 1, so acc = 8n
  // + 1. The count covers only calls made after v was built.
  const auto run = [](std::size_t n) {
    const D v = recording::fromStd<double, false>(std::vector<double>(n, 0.5));
    const std::size_t before = alloccount::allocations();
    const D w = G::map([](double x) { return x * 2.0 + 1.0; }, v);
    double acc = G::foldlPrime([](double a, double x) { return a + x; }, 0.0, w);
    acc += G::foldrPrime([](double x, double a) { return a + x; }, 0.0, w);
    acc += G::sum(w) + (G::all([](double x) { return x > 0; }, w) ? 1 : 0);
    acc += G::foldr([](double x, double a) { return a + x; }, 0.0, w).get();
    const std::size_t used = alloccount::allocations() - before;
    EXPECT_EQ(acc, 8.0 * static_cast<double>(n) + 1);
    return used;
  };
  // Equal counts for 16 and 4096 elements show that allocation does not grow with length.
  EXPECT_EQ(run(16), run(4096));
}

}  // namespace generic_map_fold_test

// The mutable unboxed module: its checks with their fixed chains, slicing,
// creation and growth, single elements, copies and moves, the zips and
// unzips (views over the same columns) and the traversals and folds.
#include <Data/Vector/Unboxed/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Lazy.hpp>

#include "AllocCount.hpp"
#include "UnboxedTestSupport.hpp"

namespace unboxed_mutable_test {

namespace UM = Data::Vector::Unboxed::Mutable;

namespace {

template <class T>
using MI = MVectorImpl<UM::MVector<T>>;

// 1, 2, ..., n.
template <class T = Int>
UM::MVector<T> counting(Int n) {
  return UM::generate<T>(n, [](Int i) { return static_cast<T>(i + 1); });
}

template <class T>
std::vector<T> contents(const UM::MVector<T>& v) {
  std::vector<T> out;
  for (Int i = 0; i < MI<T>::basicLength(v); ++i) out.push_back(MI<T>::basicUnsafeRead(v, i));
  return out;
}

Entry checkEntry(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", sl, sc, el, ec);
}
Entry gm(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic.Mutable", sl, sc, el, ec);
}
Entry um(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Unboxed.Mutable", sl, sc, el, ec);
}
// `error` and `checkError`, then the rest, innermost first.
std::vector<Entry> chain(std::vector<Entry> rest) {
  std::vector<Entry> out = {checkEntry("error", 100, 12, 100, 19), checkEntry("checkError", 106, 17, 106, 27)};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

struct FailRow {
  const char* what;
  std::function<void()> f;
  std::string message;
  std::vector<Entry> chain;
};

}  // namespace

// Every check of the module: its message and its whole fixed chain, which
// ends at the operation's own entry and carries nothing of the caller's.
TEST(UnboxedMutable, ChecksRaiseTheirMessagesWithFixedChains) {
  const UM::MVector<Int> v = counting(3);
  const UM::MVector<std::pair<Int, double>> pairs = UM::zip(counting(4), counting<double>(4));
  const Entry index = checkEntry("check", 119, 5, 119, 10);
  const FailRow rows[] = {
      {"slice", [&] { (void)UM::slice(2, 3, counting(4)); }, "invalid slice (2,3,4)",
       chain({checkEntry("check", 146, 5, 146, 10), gm("checkSlice", 373, 15, 373, 25), um("slice", 105, 9, 105, 16)})},
      {"slice of a negative start", [&] { (void)UM::slice(-1, 0, v); }, "invalid slice (-1,0,3)",
       chain({checkEntry("check", 146, 5, 146, 10), gm("checkSlice", 373, 15, 373, 25), um("slice", 105, 9, 105, 16)})},
      {"init", [&] { (void)UM::init(UM::new_<Int>(0)); }, "invalid slice (0,-1,0)",
       chain({checkEntry("check", 146, 5, 146, 10), gm("checkSlice", 373, 15, 373, 25), gm("slice", 411, 10, 411, 15)})},
      {"tail", [&] { (void)UM::tail(UM::new_<Int>(0)); }, "invalid slice (1,-1,0)",
       chain({checkEntry("check", 146, 5, 146, 10), gm("checkSlice", 373, 15, 373, 25), gm("slice", 417, 10, 417, 15)})},
      {"new", [] { (void)UM::new_<Int>(-1); }, "negative length -1",
       chain({checkEntry("check", 132, 22, 132, 27), gm("checkLength", 465, 9, 465, 20), um("new", 188, 7, 188, 12)})},
      {"grow", [&] { (void)UM::grow(v, -1); }, "negative length -1",
       chain({checkEntry("check", 132, 22, 132, 27), gm("checkLength", 543, 13, 543, 24), um("grow", 276, 8, 276, 14)})},
      {"read", [&] { (void)UM::read(v, -1); }, "index out of bounds (-1,3)",
       chain({index, gm("checkIndex", 652, 12, 652, 22), um("read", 310, 8, 310, 14)})},
      {"read past the end", [&] { (void)UM::read(v, 3); }, "index out of bounds (3,3)",
       chain({index, gm("checkIndex", 652, 12, 652, 22), um("read", 310, 8, 310, 14)})},
      {"write", [&] { UM::write(pairs, 4, std::pair<Int, double>(0, 0)); }, "index out of bounds (4,4)",
       chain({index, gm("checkIndex", 676, 15, 676, 25), um("write", 332, 9, 332, 16)})},
      {"modify", [&] { UM::modify(v, [](Int x) { return x; }, 3); }, "index out of bounds (3,3)",
       chain({index, gm("checkIndex", 682, 16, 682, 26), um("modify", 337, 10, 337, 18)})},
      {"modifyM", [&] { UM::modifyM(v, [](Int x) { return x; }, 7); }, "index out of bounds (7,3)",
       chain({index, gm("checkIndex", 690, 17, 690, 27), um("modifyM", 344, 11, 344, 20)})},
      {"swap, i first", [&] { UM::swap(v, 5, 0); }, "index out of bounds (5,3)",
       chain({index, gm("checkIndex", 696, 14, 696, 24), um("swap", 349, 8, 349, 14)})},
      {"swap, then j", [&] { UM::swap(v, 0, 5); }, "index out of bounds (5,3)",
       chain({index, gm("checkIndex", 697, 14, 697, 24), um("swap", 349, 8, 349, 14)})},
      {"exchange", [&] { (void)UM::exchange(v, 3, Int{0}); }, "index out of bounds (3,3)",
       chain({index, gm("checkIndex", 703, 18, 703, 28), um("exchange", 354, 12, 354, 22)})},
      {"copy of overlapping slices of other lengths",
       [&] { UM::copy(UM::slice(0, 2, v), UM::slice(1, 1, v)); }, "overlapping vectors",
       chain({gm("check", 946, 16, 946, 21), um("copy", 405, 8, 405, 14)})},
      {"copy of other lengths", [&] { UM::copy(counting(2), counting(3)); }, "length mismatch",
       chain({gm("check", 947, 16, 947, 21), um("copy", 405, 8, 405, 14)})},
      {"move of other lengths", [&] { UM::move(counting(2), counting(3)); }, "length mismatch",
       chain({gm("check", 962, 16, 962, 21), um("move", 428, 8, 428, 14)})},
  };
  for (const FailRow& r : rows) {
    SCOPED_TRACE(r.what);
    const Platform::Error e = raisedBy(r.f);
    EXPECT_EQ(e.message(), r.message);
    EXPECT_EQ(entriesOf(e.callStack()), r.chain);
  }
  // A failed check touched nothing.
  EXPECT_EQ(contents(v), (std::vector<Int>{1, 2, 3}));
}

// Slicing clamps where the checked forms would fail, and every slice is a
// view of the same storage.
TEST(UnboxedMutable, SlicesAreClampedViews) {
  const UM::MVector<Int> v = counting(5);
  EXPECT_EQ(UM::length(UM::take(-5, v)), 0);
  EXPECT_EQ(contents(UM::take(10, v)), (std::vector<Int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(UM::length(UM::drop(10, v)), 0);
  EXPECT_EQ(UM::length(UM::drop(-2, v)), 5);
  const auto [front, back] = UM::splitAt(7, v);
  EXPECT_EQ(UM::length(front), 5);
  EXPECT_EQ(UM::length(back), 0);
  EXPECT_EQ(UM::length(UM::slice(5, 0, v)), 0);
  EXPECT_EQ(UM::length(UM::init(UM::slice(0, 1, v))), 0);
  UM::write(UM::slice(1, 3, v), 2, Int{40});
  EXPECT_EQ(UM::read(v, 3), 40);
}

// Creation: new initialises (zero, False), replicate clamps, the builders in
// a context run their actions once per element, in order.
TEST(UnboxedMutable, CreationAndGrowth) {
  EXPECT_EQ(contents(UM::new_<Int>(3)), (std::vector<Int>{0, 0, 0}));
  EXPECT_EQ(contents(UM::new_<std::pair<Int, bool>>(2)), (std::vector<std::pair<Int, bool>>{{0, false}, {0, false}}));
  EXPECT_EQ(UM::length(UM::new_<Int>(0)), 0);
  EXPECT_EQ(UM::length(UM::replicate(-3, Int{7})), 0);
  EXPECT_EQ(contents(UM::replicate(2, std::tuple<Int, std::int8_t, Unit>(7, 1, {}))),
            (std::vector<std::tuple<Int, std::int8_t, Unit>>(2, {7, 1, {}})));

  std::vector<Int> runs;
  const auto act = [&runs] {
    runs.push_back(static_cast<Int>(runs.size()) * 10);
    return runs.back();
  };
  EXPECT_EQ(UM::length(UM::replicateM<Int>(-2, act)), 0);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(contents(UM::replicateM<Int>(3, act)), (std::vector<Int>{0, 10, 20}));

  std::vector<Int> called;
  const auto f = [&called](Int i) {
    called.push_back(i);
    return i * i;
  };
  EXPECT_EQ(UM::length(UM::generate(0, f)), 0);
  EXPECT_TRUE(called.empty());
  EXPECT_EQ(contents(UM::generateM(3, f)), (std::vector<Int>{0, 1, 4}));
  EXPECT_EQ(called, (std::vector<Int>{0, 1, 2}));

  // grow: fresh storage, the old elements first and the new ones initialised;
  // the argument is unchanged.
  const UM::MVector<Int> v = counting(2);
  const UM::MVector<Int> g = UM::grow(v, 2);
  EXPECT_EQ(contents(g), (std::vector<Int>{1, 2, 0, 0}));
  UM::write(g, 0, Int{9});
  EXPECT_EQ(contents(v), (std::vector<Int>{1, 2}));
  EXPECT_EQ(contents(UM::grow(v, 0)), contents(v));
  EXPECT_FALSE(UM::overlaps(UM::grow(v, 0), v));
  EXPECT_EQ(UM::length(UM::unsafeGrow(v, 3)), 5);
  EXPECT_EQ(UM::length(UM::unsafeNew<double>(4)), 4);
  // The representation's own allocation limit for the unchecked forms.
  EXPECT_EQ(raisedBy([] { (void)UM::unsafeNew<Int>(-1); }).message(), "Primitive.basicUnsafeNew: negative length: -1");
}

// Single elements, fills, copies and moves; move allows overlap.
TEST(UnboxedMutable, ElementsCopiesAndMoves) {
  const UM::MVector<Int> v = counting(3);
  EXPECT_EQ(UM::exchange(v, 1, Int{20}), 2);
  EXPECT_EQ(UM::read(v, 1), 20);
  UM::modify(v, [](Int x) { return x + 1; }, 0);
  UM::swap(v, 0, 2);
  EXPECT_EQ(contents(v), (std::vector<Int>{3, 20, 2}));
  UM::swap(v, 1, 1);
  EXPECT_EQ(contents(v), (std::vector<Int>{3, 20, 2}));
  EXPECT_EQ(UM::readMaybe(v, -1), std::nullopt);
  EXPECT_EQ(UM::readMaybe(v, 3), std::nullopt);

  const UM::MVector<Int> w = counting(6);
  UM::move(UM::slice(1, 4, w), UM::slice(0, 4, w));
  EXPECT_EQ(contents(w), (std::vector<Int>{1, 1, 2, 3, 4, 6}));
  UM::set(UM::slice(4, 2, w), Int{0});
  const UM::MVector<Int> c = UM::new_<Int>(6);
  UM::copy(c, w);
  EXPECT_EQ(contents(c), (std::vector<Int>{1, 1, 2, 3, 0, 0}));
  const UM::MVector<Int> cl = UM::clone(c);
  EXPECT_FALSE(UM::overlaps(cl, c));
  EXPECT_EQ(contents(cl), contents(c));

  // A pair array copies column by column.
  const auto p = UM::zip(counting(3), counting<double>(3));
  const auto q = UM::replicate(3, std::pair<Int, double>(0, 0));
  UM::copy(q, p);
  EXPECT_EQ(contents(q), (std::vector<std::pair<Int, double>>{{1, 1.0}, {2, 2.0}, {3, 3.0}}));

  const UM::MVector<Int> perm = counting(3);
  EXPECT_TRUE(UM::nextPermutation(perm));
  EXPECT_EQ(contents(perm), (std::vector<Int>{1, 3, 2}));

  // Records reverse column by column: columns at different offsets of their
  // storage, odd and even lengths, a column that is itself a pair, and the
  // elements outside the reversed slice untouched.
  const UM::MVector<Int> as = counting(7);
  const UM::MVector<double> bs = counting<double>(7);
  const auto r = UM::zip(UM::slice(1, 5, as), UM::slice(0, 5, bs));
  UM::reverse(r);
  EXPECT_EQ(contents(as), (std::vector<Int>{1, 6, 5, 4, 3, 2, 7}));
  EXPECT_EQ(contents(bs), (std::vector<double>{5, 4, 3, 2, 1, 6, 7}));
  const auto nested = UM::zip(UM::zip(counting(4), counting<float>(4)), counting<std::int8_t>(4));
  UM::reverse(nested);
  EXPECT_EQ(contents(nested), (std::vector<std::pair<std::pair<Int, float>, std::int8_t>>{
                                  {{4, 4.0F}, 4}, {{3, 3.0F}, 3}, {{2, 2.0F}, 2}, {{1, 1.0F}, 1}}));
}

// A zip cuts its arguments to the shortest length and wraps them: a write
// through the zip is seen through the arguments, and unzip hands back views
// of the same storage. Both are O(1), whatever the length.
TEST(UnboxedMutable, ZipsAndUnzipsAreViews) {
  const UM::MVector<Int> as = counting(3);
  const UM::MVector<double> bs = counting<double>(5);
  const auto z = UM::zip(as, bs);
  EXPECT_EQ(UM::length(z), 3);
  UM::write(z, 1, std::pair<Int, double>(-1, -2.5));
  EXPECT_EQ(UM::read(as, 1), -1);
  EXPECT_EQ(UM::read(bs, 1), -2.5);
  EXPECT_EQ(UM::length(UM::zip(UM::new_<Int>(0), bs)), 0);

  // unzip gives the arguments cut to the shorter length, on their storage.
  const auto [us, vs] = UM::unzip(z);
  EXPECT_EQ(UM::length(vs), 3);
  EXPECT_TRUE(UM::overlaps(vs, bs));
  UM::write(us, 2, Int{30});
  EXPECT_EQ(UM::read(z, 2).first, 30);

  // zip3 of lengths 4, 2 and 7 has length 2; zip6 takes the smallest of six.
  const auto z3 = UM::zip3(counting(4), counting<std::int8_t>(2), counting<float>(7));
  EXPECT_EQ(UM::length(z3), 2);
  const auto z6 = UM::zip6(counting(6), counting(5), counting<std::int16_t>(9), counting(4), counting(8), as);
  EXPECT_EQ(UM::length(z6), 3);
  UM::write(z6, 0, std::tuple<Int, Int, std::int16_t, Int, Int, Int>(1, 1, 1, 1, 1, 77));
  EXPECT_EQ(UM::read(as, 0), 77);
  const auto [a6, b6, c6, d6, e6, f6] = UM::unzip6(z6);
  EXPECT_EQ(UM::length(c6), 3);
  EXPECT_TRUE(UM::overlaps(f6, as));
  const auto [x4, y4, z4, w4] = UM::unzip4(UM::zip4(as, as, bs, as));
  EXPECT_EQ(UM::read(w4, 2), 30);

  // Constant time whatever n: zipping and unzipping ten million elements
  // allocates nothing and hands back the same byte arrays.
  const UM::MVector<Int> big = UM::unsafeNew<Int>(10'000'000);
  const std::size_t before = alloccount::allocations();
  const auto zb = UM::zip5(big, big, big, big, big);
  const auto cols = UM::unzip5(zb);
  EXPECT_EQ(alloccount::allocations(), before);
  EXPECT_EQ(UM::length(zb), 10'000'000);
  EXPECT_EQ(std::get<4>(cols).byteArray().contents(), big.byteArray().contents());
}

// The traversals and folds: index order and direction, the indices passed,
// and a write made by the caller's function seen by the later steps.
TEST(UnboxedMutable, TraversalsAndFolds) {
  const UM::MVector<Int> v = counting(3);
  EXPECT_EQ(UM::foldl([](Int a, Int x) { return a - x; }, Int{0}, v).get(), -6);
  EXPECT_EQ(UM::foldr([](Int x, Int a) { return x - a; }, Int{0}, v).get(), 2);
  EXPECT_EQ(UM::foldlPrime([](Int a, Int x) { return a - x; }, Int{0}, v), -6);
  std::vector<Int> seen;
  (void)UM::ifoldr(
      [&seen](Int i, Int x, Int a) {
        seen.push_back(i * 100 + x);
        return a;
      },
      Int{0}, v)
      .get();
  EXPECT_EQ(seen, (std::vector<Int>{203, 102, 1}));
  seen.clear();
  (void)UM::foldrM(
      [&seen](Int x, Int a) {
        seen.push_back(x);
        return a;
      },
      Int{0}, v);
  EXPECT_EQ(seen, (std::vector<Int>{3, 2, 1}));
  seen.clear();
  UM::imapM_(
      [&](Int i, Int x) {
        seen.push_back(x);
        if (i + 1 < 3) UM::write(v, i + 1, Int{0});
        return 0;
      },
      v);
  EXPECT_EQ(seen, (std::vector<Int>{1, 0, 0}));
  EXPECT_EQ(UM::foldM([](Int a, Int x) { return a + x; }, Int{5}, UM::new_<Int>(0)), 5);
}

RC_GTEST_PROP(UnboxedMutable, ZipThenUnzipGivesTheCutArguments, (const std::vector<Int>& xs, const std::vector<Int>& ys)) {
  const auto as = UM::generate(static_cast<Int>(xs.size()), [&](Int i) { return xs[static_cast<std::size_t>(i)]; });
  const auto bs = UM::generate(static_cast<Int>(ys.size()), [&](Int i) { return ys[static_cast<std::size_t>(i)]; });
  const auto [us, vs] = UM::unzip(UM::zip(as, bs));
  const std::size_t n = std::min(xs.size(), ys.size());
  RC_ASSERT(contents(us) == std::vector<Int>(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n)));
  RC_ASSERT(contents(vs) == std::vector<Int>(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n)));
}

}  // namespace unboxed_mutable_test

namespace unboxed_mutable_test {

// The next permutation in lexicographic order, in place; false (and the
// array unchanged) for the last permutation and for fewer than two elements.
TEST(UnboxedMutable, NextPermutationSteps) {
  struct Case {
    std::vector<Int> before;
    bool stepped;
    std::vector<Int> after;
  };
  const Case cases[] = {
      {{1, 2, 3}, true, {1, 3, 2}}, {{1, 3, 2}, true, {2, 1, 3}}, {{3, 2, 1}, false, {3, 2, 1}},
      {{1, 2, 2}, true, {2, 1, 2}}, {{2, 2, 1}, false, {2, 2, 1}}, {{}, false, {}},
      {{7}, false, {7}},            {{5, 5}, false, {5, 5}},       {{1, 5, 4, 3, 2}, true, {2, 1, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    const auto v = UM::generate(static_cast<Int>(c.before.size()), [&](Int i) { return c.before[static_cast<std::size_t>(i)]; });
    EXPECT_EQ(UM::nextPermutation(v), c.stepped) << ::testing::PrintToString(c.before);
    EXPECT_EQ(contents(v), c.after) << ::testing::PrintToString(c.before);
  }
  // Pairs compare lexicographically too, and permute column by column.
  const auto ps = UM::zip(UM::replicate(3, Int{1}), counting(3));
  EXPECT_TRUE(UM::nextPermutation(ps));
  EXPECT_EQ(contents(ps), (std::vector<std::pair<Int, Int>>{{1, 1}, {1, 3}, {1, 2}}));
}

// The pure folds read every element during the call: a write made after
// it does not change the deferred result.
TEST(UnboxedMutable, PureFoldsReadTheElementsAtTheCall) {
  const UM::MVector<Int> v = counting(3);
  const auto l = UM::foldl([](Int a, Int x) { return a * 10 + x; }, Int{0}, v);
  const auto r = UM::ifoldr([](Int, Int x, Int a) { return a * 10 + x; }, Int{0}, v);
  UM::set(v, Int{9});
  EXPECT_EQ(l.get(), 123);
  EXPECT_EQ(r.get(), 321);
  // A step that fails: the plain fold raises at the result's first use, the
  // strict one during the call.
  const auto failing = [](Int a, Int x) -> Int {
    if (x == 9) throw Platform::Error("step failed", Platform::CallStack());
    return a + x;
  };
  const auto deferred = UM::foldl(failing, Int{0}, v);
  EXPECT_EQ(raisedBy([&] { (void)deferred.get(); }).message(), "step failed");
  EXPECT_EQ(raisedBy([&] { (void)UM::foldlPrime(failing, Int{0}, v); }).message(), "step failed");
}

// grow initialises exactly the added elements of every column: zero, and
// false for truth values.
TEST(UnboxedMutable, GrowInitialisesTheAddedElementsOfEveryColumn) {
  using T = std::tuple<Int, bool, double>;
  const auto v = UM::replicate(2, T{4, true, 2.5});
  const auto g = UM::grow(v, 3);
  EXPECT_EQ(contents(g), (std::vector<T>{{4, true, 2.5}, {4, true, 2.5}, {0, false, 0.0}, {0, false, 0.0}, {0, false, 0.0}}));
  EXPECT_FALSE(UM::overlaps(g, v));
  const auto [is, bs, ds] = UM::unzip3(g);
  EXPECT_EQ(UM::length(bs), 5);
  EXPECT_EQ(bs.held().offset(), 0);
}

}  // namespace unboxed_mutable_test

namespace unboxed_mutable_test {

// Full evaluation of a mutable array is evaluating the array value: the
// element function given to liftRnf is never applied, whatever the
// representation.
TEST(UnboxedMutable, FullEvaluationLeavesTheElementsAlone) {
  const auto never = [](const auto&) -> Unit { throw Platform::Error("element visited", Platform::CallStack()); };
  EXPECT_EQ(UM::liftRnf(never, UM::new_<Int>(2)), Unit{});
  EXPECT_EQ(UM::liftRnf(never, UM::replicate(3, std::pair<bool, double>(true, 1.5))), Unit{});
  EXPECT_EQ(UM::liftRnf(never, UM::new_<Unit>(4)), Unit{});
  EXPECT_EQ(Platform::rnf(UM::new_<std::tuple<Int, bool, char32_t>>(1)), Unit{});
}

}  // namespace unboxed_mutable_test

namespace unboxed_mutable_test {

// Every slicing form, checked or not, as (start in the storage, length): a
// drop past the end is the empty slice at the end, and a pair array's
// columns are cut alike.
TEST(UnboxedMutable, SlicesStartWhereTheFormSays) {
  const UM::MVector<Int> v = UM::slice(2, 5, counting(9));
  struct Case {
    const char* name;
    UM::MVector<Int> got;
    Int offset, length;
  };
  const Case cases[] = {
      {"take -5", UM::take(-5, v), 2, 0},         {"take 10", UM::take(10, v), 2, 5},
      {"drop 10", UM::drop(10, v), 7, 0},         {"drop -2", UM::drop(-2, v), 2, 5},
      {"drop 3", UM::drop(3, v), 5, 2},           {"splitAt 7, first", UM::splitAt(7, v).first, 2, 5},
      {"splitAt 7, second", UM::splitAt(7, v).second, 7, 0}, {"init", UM::init(v), 2, 4},
      {"tail", UM::tail(v), 3, 4},                {"unsafeSlice 1 2", UM::unsafeSlice(1, 2, v), 3, 2},
      {"unsafeTake 3", UM::unsafeTake(3, v), 2, 3}, {"unsafeDrop 3", UM::unsafeDrop(3, v), 5, 2},
      {"unsafeInit", UM::unsafeInit(v), 2, 4},    {"unsafeTail", UM::unsafeTail(v), 3, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.offset(), c.offset) << c.name;
    EXPECT_EQ(UM::length(c.got), c.length) << c.name;
  }
  const auto ps = UM::drop(2, UM::zip(v, UM::slice(1, 5, counting<double>(6))));
  EXPECT_EQ(ps.column<0>().offset(), 4);
  EXPECT_EQ(ps.column<1>().offset(), 3);
  EXPECT_EQ(contents(ps), (std::vector<std::pair<Int, double>>{{5, 4.0}, {6, 5.0}, {7, 6.0}}));
}

}  // namespace unboxed_mutable_test

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Generic/New.hpp>

#include <limits>

namespace unboxed_mutable_test {

namespace {
namespace GM = Data::Vector::Generic::Mutable;
namespace GN = Data::Vector::Generic::New;
namespace BM = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using UnitArray = UM::MVector<Unit>;

// What an operation on a unit array came to: the length it gave, or the
// message it raised.
std::string outcome(const std::function<Int()>& run) {
  try {
    return std::to_string(run());
  } catch (const Platform::Error& e) {
    return e.message();
  }
}

// The array's elements as a bundle with the given hint.
auto unitBundle(const UnitArray& v, SZ::Size hint) {
  return BM::sized(Data::Vector::Generic::stream(U::unsafeFreeze(v)), std::move(hint));
}
Int vunstreamed(const UnitArray& v, SZ::Size hint) { return UM::length(GN::runPrim(GN::unstream(unitBundle(v, hint)))); }
}  // namespace

// A unit array is its length alone, so it can have any length: the largest,
// or one below 0 after its own grow wrapped. The operations of the mutable
// layer and materialisation take such an array without an internal error, an
// overflow or a walk of the length, and a clamped count below 1 gives no
// elements. Copies keep the length; anything built element by element from
// the array, or chunk by chunk, holds what the stream of a negative length
// yields: nothing.
TEST(UnboxedMutable, UnitArraysOfExtremeLengths) {
  constexpr Int maxInt = std::numeric_limits<Int>::max();
  constexpr Int minInt = std::numeric_limits<Int>::min();
  constexpr Int big = Int{1} << 40;
  // Each length as a caller can make it.
  const std::pair<Int, UnitArray> arrays[] = {
      {minInt, UM::grow(UM::replicate(1, Unit{}), maxInt)},
      {-big, UM::grow(UM::replicate(maxInt, Unit{}), maxInt - big + 2)},
      {-1, UnitArray(-1)},
      {0, UM::replicate(-7, Unit{})},
      {1, UM::replicate(1, Unit{})},
      {big, UM::replicate(big, Unit{})},
      {maxInt, UM::replicate(maxInt, Unit{})},
  };
  const auto len = [](const UnitArray& v) { return UM::length(v); };
  const auto s = [](Int n) { return std::to_string(n); };
  const std::string no = "";  // not run: a walk over 2^40 or more positions
  struct Row {
    const char* name;
    std::function<Int(const UnitArray&)> run;
    std::vector<std::string> at;  // for the lengths above, in order
  };
  const Row rows[] = {
      {"take -5", [&](const UnitArray& v) { return len(UM::take(-5, v)); }, {"0", "0", "0", "0", "0", "0", "0"}},
      {"take 0", [&](const UnitArray& v) { return len(UM::take(0, v)); }, {"0", "0", "0", "0", "0", "0", "0"}},
      {"take 1", [&](const UnitArray& v) { return len(UM::take(1, v)); }, {s(minInt), s(-big), "-1", "0", "1", "1", "1"}},
      {"take max", [&](const UnitArray& v) { return len(UM::take(maxInt, v)); },
       {s(minInt), s(-big), "-1", "0", "1", s(big), s(maxInt)}},
      {"drop 1", [&](const UnitArray& v) { return len(UM::drop(1, v)); }, {"0", "0", "0", "0", "0", s(big - 1), s(maxInt - 1)}},
      {"drop max", [&](const UnitArray& v) { return len(UM::drop(maxInt, v)); }, {"0", "0", "0", "0", "0", "0", "0"}},
      {"splitAt 0, first", [&](const UnitArray& v) { return len(UM::splitAt(0, v).first); }, {"0", "0", "0", "0", "0", "0", "0"}},
      {"splitAt -1, first", [&](const UnitArray& v) { return len(UM::splitAt(-1, v).first); }, {"0", "0", "0", "0", "0", "0", "0"}},
      {"splitAt 1, second", [&](const UnitArray& v) { return len(UM::splitAt(1, v).second); },
       {"0", "0", "0", "0", "0", s(big - 1), s(maxInt - 1)}},
      {"slice 0 1", [&](const UnitArray& v) { return len(UM::slice(0, 1, v)); },
       {"invalid slice (0,1," + s(minInt) + ")", "invalid slice (0,1," + s(-big) + ")", "invalid slice (0,1,-1)",
        "invalid slice (0,1,0)", "1", "1", "1"}},
      {"init", [&](const UnitArray& v) { return len(UM::init(v)); },
       {s(maxInt), "invalid slice (0," + s(-big - 1) + "," + s(-big) + ")", "invalid slice (0,-2,-1)",
        "invalid slice (0,-1,0)", "0", s(big - 1), s(maxInt - 1)}},
      {"clone", [&](const UnitArray& v) { return len(UM::clone(v)); }, {s(minInt), s(-big), "-1", "0", "1", s(big), s(maxInt)}},
      {"grow 1", [&](const UnitArray& v) { return len(UM::grow(v, 1)); },
       {s(minInt + 1), s(-big + 1), "0", "1", "2", s(big + 1), s(minInt)}},
      {"growFront 1", [&](const UnitArray& v) { return len(UM::growFront(v, 1)); },
       {s(minInt + 1), s(-big + 1), "0", "1", "2", s(big + 1),
        "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: " + s(minInt)}},
      {"foldl'", [&](const UnitArray& v) { return UM::foldlPrime([](Int a, Unit) { return a + 1; }, Int{0}, v); },
       {"0", "0", "0", "0", "1", no, no}},
      {"unstablePartition", [&](const UnitArray& v) { return UM::unstablePartition([](Unit) { return true; }, v); },
       {"0", "0", "0", "0", "1", no, no}},
      {"fill from mstream", [&](const UnitArray& v) { return len(GM::fill(UnitArray(len(v)), GM::mstream(v))); },
       {"0", "0", "0", "0", "1", no, no}},
      {"freeze", [&](const UnitArray& v) { return U::length(U::freeze(v)); }, {s(minInt), s(-big), "-1", "0", "1", s(big), s(maxInt)}},
      {"thaw", [&](const UnitArray& v) { return len(U::thaw(U::unsafeFreeze(v))); },
       {s(minInt), s(-big), "-1", "0", "1", s(big), s(maxInt)}},
      {"vunstream, Exact", [&](const UnitArray& v) { return vunstreamed(v, SZ::Exact(len(v))); },
       {"0", "0", "0", "0", "1", s(big), s(maxInt)}},
      {"vunstream, Unknown", [&](const UnitArray& v) { return vunstreamed(v, SZ::Unknown()); },
       {"0", "0", "0", "0", "1", s(big), s(maxInt)}},
      {"munstream", [&](const UnitArray& v) { return len(GM::munstream<UnitArray>(unitBundle(v, SZ::Exact(len(v))))); },
       {"0", "0", "0", "0", "1", no, no}},
      {"munstreamR", [&](const UnitArray& v) { return len(GM::munstreamR<UnitArray>(unitBundle(v, SZ::Exact(len(v))))); },
       {"0", "0", "0", "0", "1", no, no}},
  };
  for (std::size_t k = 0; k < std::size(arrays); ++k) {
    const auto& [n, v] = arrays[k];
    ASSERT_EQ(UM::length(v), n);
    for (const Row& r : rows) {
      if (r.at[k] == no) continue;
      EXPECT_EQ(outcome([&] { return r.run(v); }), r.at[k]) << r.name << " at length " << n;
    }
  }
}

// A unit array of negative length has no elements, so a zip beside one is
// empty: its other columns are cut to 0 elements, not to a negative length
// that the unsigned index check would let any index through.
TEST(UnboxedMutable, ZipsBesideAUnitArrayOfNegativeLengthAreEmpty) {
  const UM::MVector<Int> ints = counting(3);
  for (const Int n : {std::numeric_limits<Int>::min(), -(Int{1} << 40), Int{-1}}) {
    SCOPED_TRACE(n);
    const UnitArray units(n);
    const auto pairs = UM::zip(units, ints);
    EXPECT_EQ(UM::length(pairs), 0);
    EXPECT_EQ(UM::length(UM::unzip(pairs).second), 0);
    EXPECT_EQ(raisedBy([&] { UM::write(pairs, 1000, std::pair<Unit, Int>{{}, 5}); }).message(),
              "index out of bounds (1000,0)");
    const auto triples = UM::zip3(ints, units, ints);
    EXPECT_EQ(UM::length(triples), 0);
    EXPECT_EQ(UM::length(std::get<2>(UM::unzip3(triples))), 0);
    EXPECT_FALSE(UM::readMaybe(triples, 1).has_value());
  }
  // Beside the longest unit array, the shortest is the other one.
  EXPECT_EQ(UM::length(UM::zip(UnitArray(std::numeric_limits<Int>::max()), ints)), 3);
  EXPECT_EQ(contents(ints), (std::vector<Int>{1, 2, 3}));
}

// Whatever a unit array's length, materialising its bundle chunk by chunk
// gives what the element-by-element build gives, and a count below 1 takes
// nothing.
RC_GTEST_PROP(UnboxedMutable, UnitArraysMaterialiseAlikeByChunksAndByElements, ()) {
  const Int n = *rc::gen::oneOf(rc::gen::arbitrary<Int>(), rc::gen::inRange<Int>(-3, 64)).as("length");
  const UnitArray v(n);
  // An element-by-element walk of a large array would not end in time.
  if (n <= 64) {
    for (const SZ::Size& hint : {SZ::Exact(n), SZ::Unknown()})
      RC_ASSERT(vunstreamed(v, hint) == UM::length(GM::munstream<UnitArray>(unitBundle(v, hint))));
  }
  const Int k = *rc::gen::inRange<Int>(-5, 1).as("count");
  RC_ASSERT(UM::length(UM::take(k, v)) == 0);
  RC_ASSERT(UM::length(UM::splitAt(k, v).first) == 0);
}

}  // namespace unboxed_mutable_test

// Unboxed arrays: zips and unzips over shared columns, the bulk updates and
// permutations with their fixed chains, filters and searches with their
// buffers, the folds that need an element and the scans that add one, over
// scalars, units and pairs.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Stream/Monadic.hpp>
#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Ordering.hpp>

#include "UnboxedTestSupport.hpp"

namespace unboxed_ops_test {

namespace {

using unboxedtest::elems;
using IntDouble = std::pair<Int, double>;

using chains::arraycoreSite;

// The chain of a failing index check, below `checkError` and `check`.
std::vector<Entry> indexChain(Entry checkIndex, Entry middle, Entry bottom) {
  return chains::indexCheckChain({std::move(checkIndex), std::move(middle), std::move(bottom)});
}
const std::vector<Entry> updateChain =
    indexChain(arraycoreSite("checkIndex", "Data.Vector.Generic.Mutable", 1011, 17, 1011, 27),
               arraycoreSite("upd", "Data.Vector.Generic.Mutable", 1007, 28, 1007, 31),
               arraycoreSite("update", "Data.Vector.Generic", 863, 34, 863, 42));
const std::vector<Entry> accumChain =
    indexChain(arraycoreSite("checkIndex", "Data.Vector.Generic.Mutable", 1000, 24, 1000, 34),
               arraycoreSite("upd", "Data.Vector.Generic.Mutable", 995, 29, 995, 32),
               arraycoreSite("accum", "Data.Vector.Generic", 946, 36, 946, 43));
const std::vector<Entry> backpermuteChain =
    indexChain(arraycoreSite("checkIndex", "Data.Vector.Generic", 1006, 15, 1006, 25),
               arraycoreSite("index", "Data.Vector.Generic", 997, 31, 997, 36),
               arraycoreSite("backpermute", "Data.Vector.Unboxed", 873, 15, 873, 28));

const std::vector<Entry> foldl1MChain = chains::emptyFoldChain(947, "foldl1M", 566, 13, 22);
const std::vector<Entry> foldr1MChain = chains::emptyFoldChain(1036, "foldr1M", 622, 13, 22);
const std::vector<Entry> foldl1MPrimeChain = chains::emptyFoldChain(995, "foldl1M'", 597, 14, 24);

U::Vector<Int> ints(std::vector<Int> xs) { return U::fromList<Int>(xs); }

template <class T>
const void* storageOf(const U::Vector<T>& v) {
  return v.byteArray().contents();
}

}  // namespace

// A zip cuts every input to the shortest length and puts the cut arrays side
// by side: nothing is read or copied, the columns are the inputs' storage.
// An unzip hands the columns back as stored.
TEST(UnboxedZip, ZipSharesTheInputsAsColumns) {
  const U::Vector<Int> a = U::slice(1, 3, ints({0, 1, 2, 3}));
  const U::Vector<double> b = U::fromList<double>({0.5, 1.5, 2.5, 3.5, 4.5});
  const U::Vector<IntDouble> z = U::zip(a, b);
  EXPECT_EQ(elems(z), (std::vector<IntDouble>{{1, 0.5}, {2, 1.5}, {3, 2.5}}));
  EXPECT_EQ(z.column<0>().offset(), 1);
  EXPECT_EQ(storageOf(z.column<0>()), storageOf(a));
  EXPECT_EQ(z.column<1>().length(), 3);
  EXPECT_EQ(storageOf(z.column<1>()), storageOf(b));

  const auto [xs, ys] = U::unzip(z);
  EXPECT_EQ(storageOf(xs), storageOf(a));
  EXPECT_EQ(ys.offset(), 0);
  EXPECT_EQ(elems(ys), (std::vector<double>{0.5, 1.5, 2.5}));
  EXPECT_EQ(U::unzip(U::zip(a, U::take(3, b))), std::pair(a, U::take(3, b)));

  const U::Vector<IntDouble> none = U::zip(U::empty<Int>(), b);
  EXPECT_TRUE(U::null(none));
  EXPECT_TRUE(U::null(none.column<1>()));
  // Columns of columns: a pair of a pair and a unit.
  const auto nested = U::zip(z, U::replicate(10, Unit{}));
  EXPECT_EQ(U::length(nested), 3);
  EXPECT_EQ(U::last(nested), (std::pair<IntDouble, Unit>{{3, 2.5}, Unit{}}));
}

RC_GTEST_PROP(UnboxedZip, UnzipOfZipIsTheInputsCutToTheShorter,
              (const std::vector<Int>& a, const std::vector<std::int16_t>& b)) {
  const U::Vector<Int> x = U::fromList<Int>(a);
  const U::Vector<std::int16_t> y = U::fromList<std::int16_t>(b);
  const Int n = std::min(U::length(x), U::length(y));
  RC_ASSERT(U::unzip(U::zip(x, y)) == std::pair(U::take(n, x), U::take(n, y)));
}

// Slicing and joining a tuple array moves every column together: the
// columns of a slice, or of a join, are the same slice or join of the
// columns, truth values included.
RC_GTEST_PROP(UnboxedZip, SlicesAndJoinsOfTupleArraysKeepTheColumnsInStep,
              (const std::vector<Int>& a, const std::vector<std::int16_t>& b, const std::vector<bool>& c, Int i0,
               Int m0)) {
  const U::Vector<Int> x = U::fromList<Int>(a);
  const U::Vector<std::int16_t> y = U::fromList<std::int16_t>(b);
  const U::Vector<bool> w = U::fromList<bool>(c);
  const Int n = std::min({U::length(x), U::length(y), U::length(w)});
  const Int i = n == 0 ? 0 : (i0 % (n + 1) + (n + 1)) % (n + 1);
  const Int m = n - i == 0 ? 0 : (m0 % (n - i + 1) + (n - i + 1)) % (n - i + 1);
  const auto z = U::zip3(x, y, w);
  const auto s = U::slice(i, m, z);
  const auto cut = [&](const auto& col) { return U::slice(i, m, U::take(n, col)); };
  RC_ASSERT(U::unzip3(s) == std::tuple(cut(x), cut(y), cut(w)));
  const auto joined = U::concat(std::vector{z, s, U::reverse(s)});
  const auto joinedOf = [&](const auto& col) {
    using V = std::remove_cvref_t<decltype(col)>;
    return U::concat(std::vector<V>{U::take(n, col), cut(col), U::reverse(cut(col))});
  };
  RC_ASSERT(U::unzip3(joined) == std::tuple(joinedOf(x), joinedOf(y), joinedOf(w)));
  RC_ASSERT(U::append(s, z) == U::concat(std::vector{s, z}));
}

// Three to six inputs zip the same way, into tuple arrays whose columns are
// the cut inputs; the unzips give the columns back as stored.
TEST(UnboxedZip, TuplesOfThreeToSix) {
  const U::Vector<Int> a = ints({1, 2, 3, 4});
  const U::Vector<double> b = U::fromList<double>({0.5, 1.5});
  const U::Vector<IntDouble> p = U::zip(ints({7, 8, 9}), U::fromList<double>({7.5, 8.5, 9.5}));
  const U::Vector<std::tuple<Int, double, IntDouble>> t3 = U::zip3(a, b, p);
  EXPECT_EQ(elems(t3), (std::vector<std::tuple<Int, double, IntDouble>>{{1, 0.5, {7, 7.5}}, {2, 1.5, {8, 8.5}}}));
  const auto [x, y, z] = U::unzip3(t3);
  EXPECT_EQ(storageOf(x), storageOf(a));
  EXPECT_EQ(y, b);
  EXPECT_EQ(U::length(z), 2);
  const auto t6 = U::zip6(a, b, a, U::replicate(9, Unit{}), a, U::fromList<std::int8_t>({1, 2, 3}));
  EXPECT_EQ(U::length(t6), 2);
  EXPECT_EQ(U::last(t6), (std::tuple<Int, double, Int, Unit, Int, std::int8_t>{2, 1.5, 2, Unit{}, 2, 2}));
  EXPECT_EQ(std::get<5>(U::unzip6(t6)), U::fromList<std::int8_t>({1, 2}));
  EXPECT_EQ(U::length(U::zip4(a, a, a, U::empty<Int>())), 0);
  EXPECT_EQ(std::get<4>(U::unzip5(U::zip5(a, a, a, a, b))), b);
  const auto [e1, e2, e3, e4] = U::unzip4(U::zip4(a, a, b, a));
  EXPECT_EQ(e4, U::take(2, a));
  (void)e1, (void)e2, (void)e3;
}


// The zips with a function write a fresh array of the shortest length,
// applying f once per position in order, also for a unit result.
TEST(UnboxedZip, ZipsWithAFunction) {
  const U::Vector<Int> a = ints({1, 2, 3, 4, 5});
  const U::Vector<double> b = U::fromList<double>({0.5, 0.25, 0.125});
  const U::Vector<IntDouble> p = U::zip(ints({7, 8, 9}), b);
  EXPECT_EQ(elems(U::zipWith3([](Int x, double y, const IntDouble& z) { return IntDouble{x + z.first, y * z.second}; },
                              a, b, p)),
            (std::vector<IntDouble>{{8, 0.25}, {10, 0.0625}, {12, 0.015625}}));
  EXPECT_EQ(elems(U::izipWith([](Int i, Int x, double) { return i * 100 + x; }, a, b)),
            (std::vector<Int>{1, 102, 203}));
  std::vector<Int> seen;
  const U::Vector<Unit> units = U::zipWith(
      [&](Int x, double) {
        seen.push_back(x);
        return Unit{};
      },
      a, b);
  EXPECT_EQ(U::length(units), 3);
  EXPECT_EQ(seen, (std::vector<Int>{1, 2, 3}));
  const U::Vector<Int> same = U::zipWith([](Int x, Int) { return x; }, a, a);
  EXPECT_EQ(same, a);
  EXPECT_NE(storageOf(same), storageOf(a));
}

// Every checked update, accumulation and permutation raises at the first bad
// index with the message and the fixed chain of its group.
TEST(UnboxedUpdate, IndexFailuresCarryTheirFixedChains) {
  const U::Vector<Int> v = ints({10, 20, 30});
  const auto plus = [](Int a, Int b) { return a + b; };
  struct Row {
    const char* what;
    std::function<void()> run;
    const char* message;
    const std::vector<Entry>& chain;
  };
  const Row rows[] = {
      {"//", [&] { (void)U::upd(v, std::vector<std::pair<Int, Int>>{{0, 1}, {-1, 5}}); }, "index out of bounds (-1,3)",
       updateChain},
      {"update", [&] { (void)U::update(v, U::zip(ints({3}), ints({5}))); }, "index out of bounds (3,3)", updateChain},
      {"update_", [&] { (void)U::update_(v, ints({1, 7}), ints({5, 6})); }, "index out of bounds (7,3)", updateChain},
      {"accum", [&] { (void)U::accum(plus, v, std::vector<std::pair<Int, Int>>{{3, 1}}); },
       "index out of bounds (3,3)", accumChain},
      {"accumulate", [&] { (void)U::accumulate(plus, v, U::zip(ints({-2}), ints({1}))); },
       "index out of bounds (-2,3)", accumChain},
      {"accumulate_", [&] { (void)U::accumulate_(plus, v, ints({4}), ints({1})); }, "index out of bounds (4,3)",
       accumChain},
      {"backpermute", [&] { (void)U::backpermute(v, ints({2, 3})); }, "index out of bounds (3,3)", backpermuteChain},
      {"backpermute of empty", [&] { (void)U::backpermute(U::empty<Int>(), ints({5})); }, "index out of bounds (5,0)",
       backpermuteChain},
      {"backpermute of pairs", [&] { (void)U::backpermute(U::zip(v, v), ints({0, -1})); },
       "index out of bounds (-1,3)", backpermuteChain},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Platform::Error e = raisedBy(r.run);
    EXPECT_EQ(e.message(), r.message);
    EXPECT_EQ(entriesOf(e.callStack()), r.chain);
  }
}

// Updates work on a copy in storage of its own, in walk order; the index and
// value arrays pair up to the shorter one, so a bad index past it is never
// checked.
TEST(UnboxedUpdate, CopiesAndWalkOrder) {
  const U::Vector<IntDouble> v = U::zip(ints({1, 2, 3}), U::fromList<double>({0.5, 1.5, 2.5}));
  const U::Vector<IntDouble> u =
      U::update(v, U::zip(ints({1, 1}), U::fromList({IntDouble{7, 7.0}, IntDouble{8, 8.0}})));
  EXPECT_EQ(elems(u), (std::vector<IntDouble>{{1, 0.5}, {8, 8.0}, {3, 2.5}}));
  EXPECT_EQ(elems(v), (std::vector<IntDouble>{{1, 0.5}, {2, 1.5}, {3, 2.5}}));
  EXPECT_EQ(U::update(v, U::zip(U::empty<Int>(), U::empty<IntDouble>())), v);
  EXPECT_EQ(elems(U::update_(ints({0, 0}), ints({1, 99}), ints({5}))), (std::vector<Int>{0, 5}));
  const auto minus = [](Int a, Int b) { return a - b; };
  EXPECT_EQ(elems(U::accumulate_(minus, ints({10, 10}), ints({0, 0, 99}), ints({1, 2}))), (std::vector<Int>{7, 10}));
  EXPECT_EQ(elems(U::accum(minus, ints({10, 10}), std::vector<std::pair<Int, Int>>{{1, 1}, {1, 2}})),
            (std::vector<Int>{10, 7}));

  const U::Vector<Int> s = U::slice(2, 2, ints({1, 2, 3, 4, 5}));
  const U::Vector<Int> forced = U::force(s);
  EXPECT_EQ(forced, s);
  EXPECT_EQ(forced.byteArray().size(), 2 * static_cast<Int>(sizeof(Int)));
  EXPECT_EQ(elems(U::reverse(s)), (std::vector<Int>{4, 3}));
  EXPECT_EQ(elems(U::backpermute(v, ints({2, 0, 2}))), (std::vector<IntDouble>{{3, 2.5}, {1, 0.5}, {3, 2.5}}));
  EXPECT_TRUE(U::null(U::backpermute(U::empty<Int>(), U::empty<Int>())));
  const auto writeFirst = [](const U::MVector<Int>& mv) { U::Mutable::unsafeWrite(mv, 0, Int{-1}); };
  const U::Vector<Int> modified = U::modify(writeFirst, s);
  EXPECT_EQ(elems(modified), (std::vector<Int>{-1, 4}));
  EXPECT_EQ(elems(s), (std::vector<Int>{3, 4}));
}

// backpermute over arrays stored column by column moves every column's
// element on its own: each column of a slice from its own offset, the
// positions from the index array's slice, every component to its own column.
TEST(UnboxedUpdate, BackpermuteMovesEveryColumn) {
  using Triple = std::tuple<Int, double, std::int8_t>;
  const U::Vector<IntDouble> pairs = U::zip(ints({1, 2, 3, 4, 5}), U::fromList<double>({0.5, 1.5, 2.5, 3.5, 4.5}));
  const U::Vector<Triple> triples =
      U::zip3(ints({10, 20, 30}), U::fromList<double>({0.25, 0.5, 0.75}), U::fromList<std::int8_t>({-1, -2, -3}));
  const U::Vector<Int> positions = U::slice(1, 3, ints({9, 2, 0, 2, 9}));
  // The columns of the slice start at different offsets of their storage.
  const U::Vector<IntDouble> skewed =
      U::zip(U::slice(2, 3, ints({1, 2, 3, 4, 5})), U::fromList<double>({0.5, 1.5, 2.5}));
  // A pair inside a pair: its first column is itself stored column by column.
  const U::Vector<std::pair<IntDouble, Int>> nested = U::zip(pairs, ints({7, 8, 9, 10, 11}));

  EXPECT_EQ(elems(U::backpermute(pairs, positions)), (std::vector<IntDouble>{{3, 2.5}, {1, 0.5}, {3, 2.5}}));
  EXPECT_EQ(elems(U::backpermute(U::slice(2, 3, pairs), ints({2, 0}))), (std::vector<IntDouble>{{5, 4.5}, {3, 2.5}}));
  EXPECT_EQ(elems(U::backpermute(skewed, ints({2, 1, 0}))), (std::vector<IntDouble>{{5, 2.5}, {4, 1.5}, {3, 0.5}}));
  EXPECT_EQ(elems(U::backpermute(triples, positions)),
            (std::vector<Triple>{{30, 0.75, -3}, {10, 0.25, -1}, {30, 0.75, -3}}));
  EXPECT_EQ(elems(U::backpermute(nested, ints({4, 1}))),
            (std::vector<std::pair<IntDouble, Int>>{{{5, 4.5}, 11}, {{2, 1.5}, 8}}));
  EXPECT_TRUE(U::null(U::backpermute(pairs, U::empty<Int>())));
  EXPECT_EQ(elems(pairs), (std::vector<IntDouble>{{1, 0.5}, {2, 1.5}, {3, 2.5}, {4, 3.5}, {5, 4.5}}));
}

// The filters keep into one buffer of the input's length, of the result's
// element type; the index searches write Int arrays of 8 bytes per input
// element, and refuse an input longer than an Int array may be.
TEST(UnboxedFilter, BuffersAndIndexArrays) {
  const U::Vector<Int> v = ints({3, 5, 7, 5});
  const U::Vector<Int> is = U::findIndices([](Int x) { return x == 5; }, v);
  EXPECT_EQ(elems(is), (std::vector<Int>{1, 3}));
  EXPECT_EQ(is.offset(), 0);
  EXPECT_EQ(is.byteArray().size(), 4 * 8);
  EXPECT_EQ(elems(U::elemIndices(Int{5}, v)), (std::vector<Int>{1, 3}));
  EXPECT_TRUE(U::null(U::findIndices([](Int) { return false; }, v)));
  const U::Vector<std::uint8_t> small =
      U::mapMaybe([](Int x) { return x > 4 ? std::optional(static_cast<std::uint8_t>(x)) : std::nullopt; }, v);
  EXPECT_EQ(elems(small), (std::vector<std::uint8_t>{5, 7, 5}));
  EXPECT_EQ(small.byteArray().size(), 4);

  const U::Vector<IntDouble> p = U::zip(ints({1, 3, 2, 4, 0}), U::fromList<double>({0.1, 0.3, 0.2, 0.4, 0.0}));
  const auto big = [](const IntDouble& x) { return x.first > 2; };
  const auto [yes, no] = U::partition(big, p);
  EXPECT_EQ(elems(yes), (std::vector<IntDouble>{{3, 0.3}, {4, 0.4}}));
  EXPECT_EQ(elems(no), (std::vector<IntDouble>{{1, 0.1}, {2, 0.2}, {0, 0.0}}));
  EXPECT_EQ(elems(U::unstablePartition(big, p).second), (std::vector<IntDouble>{{0, 0.0}, {2, 0.2}, {1, 0.1}}));
  EXPECT_EQ(elems(U::filter(big, p)), elems(yes));
  EXPECT_EQ(elems(U::uniq(ints({1, 1, 2, 1}))), (std::vector<Int>{1, 2, 1}));
  EXPECT_EQ(U::maximumBy([](const IntDouble& a, const IntDouble& b) { return Platform::compare(a.first, b.first); },
                         U::zip(ints({1, 3, 3, 2}), U::fromList<double>({10, 20, 30, 40}))),
            (IntDouble{3, 20}));

  bool called = false;
  const U::Vector<Unit> tooLong(Int{1} << 60);
  const Platform::Error e = raisedBy([&] {
    (void)U::findIndices(
        [&](Unit) {
          called = true;
          return true;
        },
        tooLong);
  });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: length too large: 1152921504606846976");
  EXPECT_EQ(entriesOf(e.callStack()),
            (std::vector<Entry>{arraycoreSite("error", "Data.Vector.Primitive.Mutable", 140, 16, 140, 21)}));
  EXPECT_FALSE(called);
}

namespace {

// A fold that needs an element, run over an array that has none.
struct NoElementFold {
  const char* what;
  std::function<void()> run;
  const std::vector<Entry>& chain;
};

// Each raises the empty-stream error with the chain of its group.
void expectNoElementErrors(const std::vector<NoElementFold>& rows) {
  for (const NoElementFold& r : rows) {
    SCOPED_TRACE(r.what);
    const Platform::Error err = raisedBy(r.run);
    EXPECT_EQ(err.message(), Data::Stream::Monadic::emptyStreamMessage);
    EXPECT_EQ(entriesOf(err.callStack()), r.chain);
  }
}

}  // namespace

// The folds that need an element raise on an empty array, before any
// function runs, with the chain of their group.
TEST(UnboxedFold, EmptyArrayFailures) {
  const U::Vector<IntDouble> e = U::empty<IntDouble>();
  bool called = false;
  const auto f = [&](const IntDouble& a, const IntDouble&) {
    called = true;
    return a;
  };
  const auto cmp = [&](const IntDouble&, const IntDouble&) {
    called = true;
    return Platform::Ordering::EQ;
  };
  const auto key = [&](const IntDouble& x) {
    called = true;
    return x.first;
  };
  const auto fm = [&](const IntDouble& a, const IntDouble&) -> std::optional<IntDouble> {
    called = true;
    return a;
  };
  using Platform::Maybe;
  expectNoElementErrors({
      {"foldl1", [&] { (void)U::foldl1(f, e).get(); }, foldl1MChain},
      {"foldr1", [&] { (void)U::foldr1(f, e).get(); }, foldr1MChain},
      {"fold1M", [&] { (void)U::fold1M<Maybe>(fm, e); }, foldl1MChain},
      {"fold1M_", [&] { (void)U::fold1M_<Maybe>(fm, e); }, foldl1MChain},
      {"foldl1'", [&] { (void)U::foldl1Prime(f, e); }, foldl1MPrimeChain},
      {"foldr1'", [&] { (void)U::foldr1Prime(f, e); }, foldl1MPrimeChain},
      {"fold1M'", [&] { (void)U::fold1MPrime<Maybe>(fm, e); }, foldl1MPrimeChain},
      {"maximum", [&] { (void)U::maximum(e); }, foldl1MPrimeChain},
      {"minimumBy", [&] { (void)U::minimumBy(cmp, e); }, foldl1MPrimeChain},
      {"maximumOn", [&] { (void)U::maximumOn(key, e); }, foldl1MPrimeChain},
      {"minIndex", [&] { (void)U::minIndex(e); }, foldl1MPrimeChain},
      {"maxIndexBy", [&] { (void)U::maxIndexBy(cmp, e); }, foldl1MPrimeChain},
  });
  EXPECT_FALSE(called);
}

// A unit array takes any length, negative included; one below 0 has no
// element either, so the folds that need one fail as on the empty array.
TEST(UnboxedFold, UnitArraysOfNegativeLengthHaveNoElementToFold) {
  bool called = false;
  const auto f = [&](Unit a, Unit) {
    called = true;
    return a;
  };
  const auto cmp = [&](Unit, Unit) {
    called = true;
    return Platform::Ordering::LT;
  };
  const auto key = [&](Unit) {
    called = true;
    return 0;
  };
  for (const Int n : {Int{-1}, std::numeric_limits<Int>::min()}) {
    SCOPED_TRACE(n);
    const U::Vector<Unit> u(n);
    expectNoElementErrors({
        {"foldl1", [&] { (void)U::foldl1(f, u).get(); }, foldl1MChain},
        {"foldr1", [&] { (void)U::foldr1(f, u).get(); }, foldr1MChain},
        {"foldl1'", [&] { (void)U::foldl1Prime(f, u); }, foldl1MPrimeChain},
        {"foldr1'", [&] { (void)U::foldr1Prime(f, u); }, foldl1MPrimeChain},
        {"maximum", [&] { (void)U::maximum(u); }, foldl1MPrimeChain},
        {"minimum", [&] { (void)U::minimum(u); }, foldl1MPrimeChain},
        {"maximumBy", [&] { (void)U::maximumBy(cmp, u); }, foldl1MPrimeChain},
        {"minimumOn", [&] { (void)U::minimumOn(key, u); }, foldl1MPrimeChain},
        {"maxIndex", [&] { (void)U::maxIndex(u); }, foldl1MPrimeChain},
        {"minIndexBy", [&] { (void)U::minIndexBy(cmp, u); }, foldl1MPrimeChain},
    });
  }
  EXPECT_FALSE(called);
}

// maximum folds max acc x (x when acc <= x) and minimum min acc x (acc when
// acc <= x); maxIndex moves on LT and minIndex on GT of compare best x, a
// NaN comparing GT either way. So of -0 and +0 maximum gives the later and
// minimum the earlier; a NaN wins only where it stands first, and the index
// forms step onto and off it. Short arrays and long ones (read in blocks)
// alike.
TEST(UnboxedFold, ExtremaChooseAmongEqualElementsAndNaNs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto with = [](std::vector<double> xs, std::vector<std::pair<std::size_t, double>> at) {
    for (const auto& [i, x] : at) xs[i] = x;
    return xs;
  };
  struct Case {
    const char* what;
    std::vector<double> xs;
    double maximum, minimum;
    Int maxIndex, minIndex;
  };
  const Case cases[] = {
      {"+0 then -0", {0.0, -0.0}, -0.0, 0.0, 0, 0},
      {"-0 then +0", {-0.0, 0.0}, 0.0, -0.0, 0, 0},
      {"long, zeros above -1", with(std::vector<double>(19, -1.0), {{5, 0.0}, {12, -0.0}}), -0.0, -1.0, 5, 0},
      {"long, zeros below 1", with(std::vector<double>(19, 1.0), {{3, -0.0}, {9, 0.0}}), 1.0, -0.0, 0, 3},
      {"NaN first", {nan, 1.0, 2.0}, nan, 1.0, 0, 1},
      {"NaN inside", {1.0, nan, 2.0}, 2.0, 2.0, 2, 2},
      {"long, NaN inside", with(std::vector<double>(20, 1.0), {{10, nan}, {15, 5.0}, {17, 0.5}}), 5.0, 0.5, 15, 17},
  };
  const auto same = [](double a, double b) {
    return std::isnan(a) ? std::isnan(b) : !std::isnan(b) && a == b && std::signbit(a) == std::signbit(b);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const U::Vector<double> v = U::fromList<double>(c.xs);
    EXPECT_TRUE(same(U::maximum(v), c.maximum)) << U::maximum(v);
    EXPECT_TRUE(same(U::minimum(v), c.minimum)) << U::minimum(v);
    EXPECT_EQ(U::maxIndex(v), c.maxIndex);
    EXPECT_EQ(U::minIndex(v), c.minIndex);
  }
}

// Pairs order by the first component, then the second, with the same max,
// min and compare: of equal pairs maximum keeps the later and minimum the
// earlier, so (1,-0) and (1,+0) show which; a NaN second component compares
// GT either way. Short arrays and long ones (the pattern twenty times) alike.
TEST(UnboxedFold, ExtremaOfPairsFollowTheTuplesOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<IntDouble> xs;
    IntDouble maximum, minimum;
    Int maxIndex, minIndex;  // of the short array
    Int longMinIndex;        // of the long one
  };
  const Case cases[] = {
      {"-0 then +0", {{1, -0.0}, {1, 0.0}}, {1, 0.0}, {1, -0.0}, 0, 0, 0},
      {"+0 then -0", {{1, 0.0}, {1, -0.0}}, {1, -0.0}, {1, 0.0}, 0, 0, 0},
      {"NaN first", {{1, nan}, {1, 2.0}}, {1, nan}, {1, 2.0}, 0, 1, 39},
      {"NaN between", {{1, 2.0}, {1, nan}, {1, 3.0}}, {1, 3.0}, {1, 3.0}, 2, 2, 59},
  };
  const auto same = [](const IntDouble& a, const IntDouble& b) {
    if (a.first != b.first) return false;
    if (std::isnan(a.second)) return std::isnan(b.second);
    return a.second == b.second && std::signbit(a.second) == std::signbit(b.second);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IntDouble> repeated;
    for (int k = 0; k < 20; ++k) repeated.insert(repeated.end(), c.xs.begin(), c.xs.end());
    for (const auto& [xs, minIndex] : {std::pair(c.xs, c.minIndex), std::pair(repeated, c.longMinIndex)}) {
      const U::Vector<IntDouble> v = U::fromList(xs);
      EXPECT_TRUE(same(U::maximum(v), c.maximum));
      EXPECT_TRUE(same(U::minimum(v), c.minimum));
      EXPECT_EQ(U::maxIndex(v), c.maxIndex);
      EXPECT_EQ(U::minIndex(v), minIndex);
    }
  }
}

// The scans of n + 1 elements test the length first: a unit array of the
// largest length raises the overflow before anything is allocated.
TEST(UnboxedScan, ValuesAndTheOverflowOfScanl) {
  const U::Vector<Int> v = ints({1, 2, 3});
  const auto plus = [](Int a, Int b) { return a + b; };
  EXPECT_EQ(elems(U::prescanl(plus, Int{0}, v)), (std::vector<Int>{0, 1, 3}));
  EXPECT_EQ(elems(U::postscanr(plus, Int{0}, v)), (std::vector<Int>{6, 5, 3}));
  EXPECT_EQ(elems(U::scanlPrime(plus, Int{0}, v)), (std::vector<Int>{0, 1, 3, 6}));
  EXPECT_EQ(elems(U::iscanl([](Int i, Int acc, Int) { return acc + i; }, Int{0}, ints({10, 20}))),
            (std::vector<Int>{0, 0, 1}));
  EXPECT_EQ(elems(U::iscanr([](Int i, Int, Int acc) { return acc + i; }, Int{0}, ints({10, 20}))),
            (std::vector<Int>{1, 1, 0}));
  // Over pairs, into a scalar result.
  EXPECT_EQ(elems(U::scanl([](double acc, const IntDouble& x) { return acc + x.second; }, 0.5,
                           U::zip(ints({1, 2}), U::fromList<double>({1.0, 2.0})))),
            (std::vector<double>{0.5, 1.5, 3.5}));

  const U::Vector<Unit> longest = U::replicate(std::numeric_limits<Int>::max(), Unit{});
  const auto keep = [](Unit, Unit) { return Unit{}; };
  const std::vector<Entry> sizeChain = {arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)};
  const std::function<void()> scans[] = {
      [&] { (void)U::scanl(keep, Unit{}, longest); },
      [&] { (void)U::scanrPrime(keep, Unit{}, longest); },
      [&] { (void)U::iscanl([](Int, Unit, Unit) { return Unit{}; }, Unit{}, longest); },
  };
  for (const auto& scan : scans) {
    const Platform::Error e = raisedBy(scan);
    EXPECT_EQ(e.message(), "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808");
    EXPECT_EQ(entriesOf(e.callStack()), sizeChain);
  }
}

// The plain postscans leave z to f, as the strict slots compute every
// accumulator they write but never z itself; the strict postscans compute z
// before the allocation.
TEST(UnboxedScan, WhenThePostscansComputeTheirStartValue) {
  const auto bad = Platform::Lazy<Int>::defer([]() -> Int { throw 7; });
  const auto second = [](Platform::Lazy<Int>, Int x) { return x; };  // ignores the accumulator
  const auto first = [](Int x, Platform::Lazy<Int>) { return x; };
  const U::Vector<Int> two = ints({1, 2});
  // 2^60 units: their 8-byte accumulators pass the limit.
  const U::Vector<Unit> huge = U::replicate(Int{1} << 60, Unit{});
  const auto count = [](Int a, Unit) { return a + 1; };
  const chains::Outcome<U::Vector<Int>> rows[] = {
      {"postscanl, f ignores z", [&] { return U::postscanl(second, bad, two); }, "[1,2]"},
      {"postscanr, f ignores z", [&] { return U::postscanr(first, bad, two); }, "[1,2]"},
      {"postscanl, f uses z", [&] { return U::postscanl(std::minus<>{}, bad, two); }, "z"},
      {"postscanl' of empty", [&] { return U::postscanlPrime(second, bad, U::empty<Int>()); }, "z"},
      {"postscanl' with room refused", [&] { return U::postscanlPrime(count, bad, huge); }, "z"},
      {"prescanl' with room refused", [&] { return U::prescanlPrime(count, bad, huge); },
       "Primitive.basicUnsafeNew: length too large: 1152921504606846976"},
  };
  chains::expectOutcomes(rows, "z");  // "z": the failing start value
}

// A built result holds its storage alone, and the two parts of a partition
// hold theirs between them: the build hands its buffers on to the result
// rather than sharing them with handles it drops. A count left over would
// keep the storage alive; one too few would free it under the result.
TEST(UnboxedBuild, ResultsAreTheOnlyHoldersOfTheirStorage) {
  const auto byKey = [](const IntDouble& x) { return x.first % 2 == 0; };
  const U::Vector<IntDouble> pairs = U::zip(ints({1, 2, 3, 4, 5}), U::fromList<double>({0.5, 1.5, 2.5, 3.5, 4.5}));
  const auto [even, odd] = U::partition(byKey, pairs);
  EXPECT_EQ(elems(even), (std::vector<IntDouble>{{2, 1.5}, {4, 3.5}}));
  EXPECT_EQ(elems(odd), (std::vector<IntDouble>{{1, 0.5}, {3, 2.5}, {5, 4.5}}));
  EXPECT_EQ(even.column<0>().byteArray().useCount(), 2);
  EXPECT_EQ(odd.column<1>().byteArray().useCount(), 2);

  const auto [small, large] = U::partition([](Int x) { return x < 3; }, ints({4, 1, 5, 2}));
  EXPECT_EQ(elems(large), (std::vector<Int>{4, 5}));
  EXPECT_EQ(small.byteArray().useCount(), 2);

  const auto plus = [](Int a, Int b) { return a + b; };
  const U::Vector<Int> sums = U::scanlPrime(plus, Int{0}, ints({1, 2, 3}));
  const U::Vector<Int> kept = U::filter([](Int x) { return x != 2; }, ints({1, 2, 3}));
  const U::Vector<IntDouble> moved = U::backpermute(pairs, ints({4, 0}));
  const U::Vector<Int> updated = U::update(ints({1, 2, 3}), U::zip(ints({1}), ints({9})));
  const U::Vector<IntDouble> numbered = U::indexed(U::fromList<double>({0.5, 1.5}));
  EXPECT_EQ(elems(moved), (std::vector<IntDouble>{{5, 4.5}, {1, 0.5}}));
  EXPECT_EQ(elems(updated), (std::vector<Int>{1, 9, 3}));
  for (const Int count : {sums.byteArray().useCount(), kept.byteArray().useCount(),
                          moved.column<0>().byteArray().useCount(), moved.column<1>().byteArray().useCount(),
                          updated.byteArray().useCount(), numbered.column<1>().byteArray().useCount()})
    EXPECT_EQ(count, 1);
}

// The truth-value reductions read the bytes of the array's own slice, and
// stop at the first deciding one.
TEST(UnboxedFold, TruthValues) {
  EXPECT_FALSE(U::or_(U::empty<bool>()));
  EXPECT_TRUE(U::and_(U::empty<bool>()));
  EXPECT_TRUE(U::or_(U::fromList<bool>({false, false, true})));
  EXPECT_FALSE(U::and_(U::fromList<bool>({true, false, true})));
  const U::Vector<bool> v = U::fromList<bool>({false, true, true, false});
  EXPECT_TRUE(U::and_(U::slice(1, 2, v)));
  EXPECT_FALSE(U::or_(U::slice(3, 1, v)));
  EXPECT_FALSE(U::or_(U::slice(0, 1, v)));
}

}  // namespace unboxed_ops_test

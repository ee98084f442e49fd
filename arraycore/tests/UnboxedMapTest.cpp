// Unboxed arrays: the pair representation, and the maps (map, imap,
// concatMap, indexed) over it and over the scalars.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>

#include "AllocCount.hpp"
#include "UnboxedTestSupport.hpp"

namespace unboxed_map_test {

namespace {

using unboxedtest::elems;

using PairMI = MVectorImpl<U::MVector<std::pair<Int, double>>>;
using PairVI = VectorImpl<U::Vector<std::pair<Int, double>>>;

// (i, i / 2) at 0 .. n-1.
U::MVector<std::pair<Int, double>> halves(Int n) {
  // basicUnsafeNew leaves the elements unset, so the loop writes every index before halves
  // returns. For example, index 3 holds (3, 1.5), which the next test reads back.
  const U::MVector<std::pair<Int, double>> mv = PairMI::basicUnsafeNew(n);
  for (Int i = 0; i < n; ++i) PairMI::basicUnsafeWrite(mv, i, {i, static_cast<double>(i) / 2});
  return mv;
}

}  // namespace

// A pair array is its length and one array per component; each component
// keeps its own offset and storage.
TEST(UnboxedPairs, ColumnsKeepTheComponents) {
  // The pair element's vector type must be exactly PairVI, and column<1> of a pair vector must be
  // a plain Vector<double>. The column accessors below depend on both.
  static_assert(std::is_same_v<U::Unbox<std::pair<Int, double>>::Vector, PairVI>);
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(U::Vector<std::pair<Int, double>>().column<1>())>,
                               U::Vector<double>>);
  // A zero-length pair array also has zero-length columns; nothing is written.
  const auto empty = PairMI::basicUnsafeNew(0);
  EXPECT_EQ(PairMI::basicLength(empty), 0);
  EXPECT_EQ(empty.column<0>().length(), 0);
  EXPECT_EQ(empty.column<1>().length(), 0);

  const auto mv = halves(10);
  EXPECT_EQ(PairMI::basicUnsafeRead(mv, 3), (std::pair<Int, double>{3, 1.5}));
  // Each column read alone at index 3 gives one component of the pair read above: 3 from the Int
  // column and 1.5 from the double column.
  EXPECT_EQ(MVectorImpl<U::MVector<Int>>::basicUnsafeRead(mv.column<0>(), 3), 3);
  EXPECT_EQ(MVectorImpl<U::MVector<double>>::basicUnsafeRead(mv.column<1>(), 3), 1.5);

  // slice(2, 3) copies nothing: both columns move their offset to 2, so slice index k is index 2 +
  // k of mv.
  const auto s = PairMI::basicUnsafeSlice(2, 3, mv);
  EXPECT_EQ(PairMI::basicLength(s), 3);
  EXPECT_EQ(s.column<0>().offset(), 2);
  EXPECT_EQ(s.column<1>().offset(), 2);
  for (Int k = 0; k < 3; ++k) EXPECT_EQ(PairMI::basicUnsafeRead(s, k), PairMI::basicUnsafeRead(mv, 2 + k));

  // Growing the three-element prefix by 2 gives length 5. Only the first three elements are
  // checked, because they are the ones copied from mv.
  const auto g = PairMI::basicUnsafeGrow(PairMI::basicUnsafeSlice(0, 3, mv), 2);
  EXPECT_EQ(PairMI::basicLength(g), 5);
  for (Int k = 0; k < 3; ++k) EXPECT_EQ(PairMI::basicUnsafeRead(g, k), PairMI::basicUnsafeRead(mv, k));

  // Freezing s gives mv's indices 2..4, so the values are (i, i/2) for i = 2, 3, 4.
  const U::Vector<std::pair<Int, double>> v = PairVI::basicUnsafeFreeze(s);
  EXPECT_EQ(elems(v), (std::vector<std::pair<Int, double>>{{2, 1.0}, {3, 1.5}, {4, 2.0}}));
  // The frozen double column reports the same byte array contents as mv's double column.
  EXPECT_EQ(v.column<1>().byteArray().contents(), mv.column<1>().byteArray().contents());

  // basicSet on the slice writes through to mv's indices 2..4. Index 4, the slice's last element,
  // changes, while index 5 keeps (5, 2.5).
  PairMI::basicSet(s, {7, 0.25});
  EXPECT_EQ(PairMI::basicUnsafeRead(mv, 4), (std::pair<Int, double>{7, 0.25}));
  EXPECT_EQ(PairMI::basicUnsafeRead(mv, 5), (std::pair<Int, double>{5, 2.5}));
}

// The first columns decide when they overlap; otherwise the second do.
TEST(UnboxedPairs, OverlapIsThatOfAnyColumn) {
  using IntMI = MVectorImpl<U::MVector<Int>>;
  using DblMI = MVectorImpl<U::MVector<double>>;
  const U::MVector<Int> a = IntMI::basicUnsafeNew(4), b = IntMI::basicUnsafeNew(4);
  const U::MVector<double> x = DblMI::basicUnsafeNew(4), y = DblMI::basicUnsafeNew(4);
  using MV = U::MVector<std::pair<Int, double>>;
  // a and b are separate Int storages, and x and y are separate double storages. A shared Int
  // column (a, a) or a shared double column (x, x) is enough to report overlap.
  EXPECT_TRUE(PairMI::basicOverlaps(MV(4, a, x), MV(4, a, y)));
  EXPECT_TRUE(PairMI::basicOverlaps(MV(4, a, x), MV(4, b, x)));
  EXPECT_FALSE(PairMI::basicOverlaps(MV(4, a, x), MV(4, b, y)));
  // The halves 0..1 and 2..3 of the same storages are disjoint in both columns, so they do not
  // overlap.
  EXPECT_FALSE(PairMI::basicOverlaps(MV(2, IntMI::basicUnsafeSlice(0, 2, a), DblMI::basicUnsafeSlice(0, 2, x)),
                                     MV(2, IntMI::basicUnsafeSlice(2, 2, a), DblMI::basicUnsafeSlice(2, 2, x))));
}

TEST(UnboxedMap, MapAndImap) {
  // slice(1, 4) drops both 9s and leaves 1, 2, 3, 4 at storage offset 1.
  const U::Vector<Int> v = U::slice(1, 4, U::fromList<Int>({9, 1, 2, 3, 4, 9}));
  EXPECT_EQ(elems(U::map([](Int x) { return x * 10; }, v)), (std::vector<Int>{10, 20, 30, 40}));
  const U::Vector<double> halves = U::map([](Int x) { return static_cast<double>(x) / 2; }, v);
  EXPECT_EQ(elems(halves), (std::vector<double>{0.5, 1.0, 1.5, 2.0}));
  // The result comes from an offset-1 source yet starts at offset 0, because map writes into its
  // own storage.
  EXPECT_EQ(halves.offset(), 0);
  // Each index is added to its element: 0+0.5, 1+1.0, 2+1.5, 3+2.0.
  EXPECT_EQ(elems(U::imap([](Int i, double x) { return static_cast<double>(i) + x; }, halves)),
            (std::vector<double>{0.5, 2.0, 3.5, 5.0}));
  EXPECT_EQ(elems(U::map([](Int x) { return std::pair<Int, char32_t>(x, U'a'); }, U::take(2, v))),
            (std::vector<std::pair<Int, char32_t>>{{1, U'a'}, {2, U'a'}}));
  // A Unit result still has the source's length of 4.
  EXPECT_EQ(U::length(U::map([](Int) { return Unit{}; }, v)), 4);
  EXPECT_TRUE(U::null(U::map([](Int x) { return x; }, U::empty<Int>())));
  EXPECT_TRUE(U::null(U::imap([](Int i, Int) { return i; }, U::empty<Int>())));
}

// f runs once per element, in index order, as the element is written: an
// error on the third element comes after two calls, never before.
TEST(UnboxedMap, MapStopsAtTheFailingElement) {
  std::vector<Int> seen;
  // seen records each call. The third call throws, so the last element, 8, is never passed to f.
  const auto f = [&seen](Int x) {
    seen.push_back(x);
    if (seen.size() == 3) throw std::runtime_error("third");
    return x;
  };
  EXPECT_THROW((void)U::map(f, U::fromList<Int>({5, 6, 7, 8})), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<Int>{5, 6, 7}));
}

// map and imap allocate the result storage once; the source is only read.
TEST(UnboxedMap, OneAllocationPerResult) {
  const U::Vector<double> v = U::generate<double>(1000, [](Int i) { return static_cast<double>(i); });
  // The counter difference must be exactly 2, one allocation per map or imap call.
  const std::size_t before = alloccount::allocations();
  const U::Vector<double> w = U::map([](double x) { return x + 1; }, v);
  const U::Vector<Int> k = U::imap([](Int i, double x) { return i + static_cast<Int>(x); }, v);
  EXPECT_EQ(alloccount::allocations() - before, 2u);
  // At index 999 the results are 999 + 1 = 1000 and 999 + 999 = 1998.
  EXPECT_EQ(U::at(w, 999), 1000.0);
  EXPECT_EQ(U::at(k, 999), 1998);
}

// concatMap grows 0, 1, 2, 4, ... and hands out a slice of its buffer.
TEST(UnboxedMap, ConcatMapGrowsItsBuffer) {
  const U::Vector<Int> ones = U::concatMap([](Int x) { return U::singleton<Int>(x); }, U::fromList<Int>({1, 2, 3, 4, 5}));
  EXPECT_EQ(elems(ones), (std::vector<Int>{1, 2, 3, 4, 5}));
  // Five singleton chunks take the buffer through 0, 1, 2, 4 and 8 elements. Only five are used,
  // but the byte array holds 8 Ints of 8 bytes each.
  EXPECT_EQ(ones.byteArray().size(), 8 * 8);
  const U::Vector<Int> five = U::concatMap([](Int x) { return U::replicate<Int>(5, x); }, U::fromList<Int>({7}));
  // The test expects the buffer sized to the single chunk of five, not rounded up to 8.
  EXPECT_EQ(five.byteArray().size(), 5 * 8);
  EXPECT_TRUE(U::null(U::concatMap([](Int) { return U::empty<Int>(); }, U::fromList<Int>({1, 2}))));
  // x = 2 gives {1.0, 1.0} and x = 4 gives {2.0, 1.0}; the chunks are concatenated in source
  // order.
  EXPECT_EQ(elems(U::concatMap([](Int x) { return U::fromList<double>({0.5 * static_cast<double>(x), 1.0}); },
                               U::fromList<Int>({2, 4}))),
            (std::vector<double>{1.0, 1.0, 2.0, 1.0}));
}

TEST(UnboxedMap, IndexedPairsEachElementWithItsIndex) {
  // The slice is 1.5, 2.5, 3.5 at storage offset 2. The indices still start at 0, not at the
  // offset.
  const U::Vector<double> v = U::slice(2, 3, U::fromList<double>({0, 0, 1.5, 2.5, 3.5}));
  const U::Vector<std::pair<Int, double>> ix = U::indexed(v);
  EXPECT_EQ(elems(ix), (std::vector<std::pair<Int, double>>{{0, 1.5}, {1, 2.5}, {2, 3.5}}));
  EXPECT_EQ(ix.column<0>().offset(), 0);
  // The index column is fresh storage of exactly 3 Ints.
  EXPECT_EQ(ix.column<0>().byteArray().size(), 3 * 8);
  EXPECT_EQ(ix.column<1>().offset(), 0);
  EXPECT_TRUE(U::null(U::indexed(U::empty<Int>())));
  // A Unit source still yields a full index column.
  EXPECT_EQ(elems(U::indexed(U::fromList<Unit>({Unit{}, Unit{}}))),
            (std::vector<std::pair<Int, Unit>>{{0, Unit{}}, {1, Unit{}}}));
}

// A unit array's length is all indexed sees: the Int column's allocation rule
// rejects it before anything is allocated.
TEST(UnboxedMap, IndexedAllocationErrors) {
  const Entry negative = chains::arraycoreSite("error", "Data.Vector.Primitive.Mutable", 139, 15, 139, 20);
  const Entry tooLarge = chains::arraycoreSite("error", "Data.Vector.Primitive.Mutable", 140, 16, 140, 21);
  // The message carries the requested length unchanged. The call stack holds only the allocation
  // site's entry.
  Platform::Error e = raisedBy([] { (void)U::indexed(U::Vector<Unit>(1152921504606846976)); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: length too large: 1152921504606846976");
  EXPECT_EQ(entriesOf(e.callStack()), std::vector<Entry>{tooLarge});
  // A negative length takes the other branch: its own message and its own single entry.
  e = raisedBy([] { (void)U::indexed(U::Vector<Unit>(-3)); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: negative length: -3");
  EXPECT_EQ(entriesOf(e.callStack()), std::vector<Entry>{negative});
}

RC_GTEST_PROP(UnboxedMap, MapsMatchTheList, (const std::vector<Int>& xs)) {
  const U::Vector<Int> v = U::fromList<Int>(xs);
  std::vector<Int> mapped, imapped;
  std::vector<std::pair<Int, Int>> pairs;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The reference is computed in uint64, so multiplying by 3 and subtracting i wrap for any
    // generated value instead of overflowing a signed Int. The lambdas below do the same, so both
    // sides agree.
    mapped.push_back(static_cast<Int>(static_cast<std::uint64_t>(xs[i]) * 3u));
    imapped.push_back(static_cast<Int>(static_cast<std::uint64_t>(xs[i]) - i));
    pairs.emplace_back(static_cast<Int>(i), xs[i]);
  }
  RC_ASSERT(elems(U::map([](Int x) { return static_cast<Int>(static_cast<std::uint64_t>(x) * 3u); }, v)) == mapped);
  RC_ASSERT(elems(U::imap([](Int i, Int x) { return static_cast<Int>(static_cast<std::uint64_t>(x) - i); }, v)) ==
            imapped);
  // indexed must equal (i, xs[i]) for every position i.
  RC_ASSERT(elems(U::indexed(v)) == pairs);
}

}  // namespace unboxed_map_test

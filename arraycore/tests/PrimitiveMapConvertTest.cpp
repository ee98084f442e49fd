/*
 * Tests the immutable primitive vector module's maps, traversals, comparisons and conversions by
 * checking elements, capacities, call order and raised errors. Sources come from `counting`, which
 * slices a generated array so that nonzero offsets are exercised, and from `poisonedAt`, a lazy
 * range that throws if one chosen cell is read. Errors are caught with raisedBy, and their
 * messages and call-stack entries are compared with chains built by the shared chain helpers.
 * Capacities and contents are read through `capacity` and `elems`. The last test is a property
 * that compares list round trips, map and eqBy with a plain std::vector model.
 */
#include <Data/Vector/Primitive.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Ordering.hpp>

#include "Chains.hpp"
#include "PrimitiveArrays.hpp"

namespace primitive_map_convert_test {

namespace P = Data::Vector::Primitive;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::Int;
using Platform::Ordering;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;
using primitive::capacity;
using primitive::elems;

namespace {

// [0, 1, ..., total-1] seen from `offset` on.
template <class T>
P::Vector<T> counting(Int offset, Int length, Int total) {
  // The whole array is generated first and then sliced, so the result keeps a nonzero offset
  // whenever `offset` is nonzero; e.g. counting<std::uint8_t>(5, 3, 10) holds 5, 6, 7 at offset 5.
  return P::slice(offset, length, P::generate(total, [](Int i) { return static_cast<T>(i); }));
}
// A list whose element at position `bad` cannot be examined.
auto poisonedAt(int bad) {
  // The view is lazy, so the throw fires only when a consumer reads cell `bad`. This lets a test
  // show that a function stops before that cell.
  return std::views::iota(0, 100) | std::views::transform([bad](int i) -> Int {
           if (i == bad) throw std::runtime_error("examined");
           return i;
         });
}

}  // namespace

TEST(PrimitiveMap, PositionsCountFromTheSliceAndResultsStartAtZero) {
  const P::Vector<std::uint8_t> v = counting<std::uint8_t>(5, 3, 10);
  std::vector<Int> positions;
  // The lambda records each position it is given. Positions are relative to the slice, so they
  // start at 0 even though the source starts at offset 5. Each byte is widened to Int before the
  // multiply: 5 becomes 5000.
  const P::Vector<Int> w = P::imap([&](Int i, std::uint8_t x) { return positions.push_back(i), Int{x} * 1000; }, v);
  EXPECT_EQ(positions, (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(elems(w), (std::vector<Int>{5000, 6000, 7000}));
  // The result is a fresh array rather than a slice of the source's array, so its offset is 0.
  EXPECT_EQ(w.offset(), 0);
  EXPECT_EQ(w.byteArray().size(), 8 * 3);  // sized by the result type
  positions.clear();
  (void)P::imapM_<Platform::Direct>([&](Int i, std::uint8_t) { return positions.push_back(i), 0; }, v);
  // The effectful indexed form receives the same slice-relative positions.
  EXPECT_EQ(positions, (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(elems(P::map([](std::uint8_t x) { return static_cast<double>(x) / 2; }, v)),
            (std::vector<double>{2.5, 3, 3.5}));
}

TEST(PrimitiveMap, AnEmptySourceCallsNothing) {
  int calls = 0;
  const P::Vector<double> none = P::empty<double>();
  // Each form below gets a function that counts its calls. On an empty source none of them may run
  // it, and the shared count is checked once at the end.
  EXPECT_TRUE(P::null(P::map([&](double x) { return ++calls, x; }, none)));
  EXPECT_TRUE(P::null(P::imap([&](Int, double x) { return ++calls, x; }, none)));
  EXPECT_TRUE(P::null(P::concatMap([&](double) { return ++calls, P::singleton(1.0); }, none)));
  EXPECT_TRUE(P::null(P::mapM<Platform::Id>([&](double x) { return ++calls, x; }, none)));
  // The discarding form still yields Platform::Unit when nothing runs.
  EXPECT_EQ(P::mapM_<Platform::Id>([&](double x) { return ++calls, x; }, none), Platform::Unit{});
  EXPECT_EQ(calls, 0);
}

// The buffer grows to max(k + m, c + max(c, 1)) when a block does not fit.
TEST(PrimitiveMap, ConcatMapGrowsItsBufferAndKeepsIt) {
  // Five singleton blocks, with c starting at 0: the first block gives max(1, 1) = 1, then max(2,
  // 2) = 2, then max(3, 4) = 4. The fourth block fits, and the fifth gives max(5, 8) = 8.
  const P::Vector<Int> fives = P::concatMap([](Int x) { return P::singleton(x); }, counting<Int>(0, 5, 5));
  EXPECT_EQ(elems(fives), (std::vector<Int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(capacity(fives), 8);  // 1, 2, 4, 4, 8
  const P::Vector<Int> sizes = P::fromList<Int>({10, 3, 25});
  // Blocks of 10, 3 and 25 copies: max(10, 1) = 10, then max(13, 20) = 20, then max(38, 40) = 40.
  // The buffer ends two cells larger than the 38 elements it holds.
  const P::Vector<Int> blocks = P::concatMap([](Int m) { return P::replicate(m, m); }, sizes);
  EXPECT_EQ(P::length(blocks), 38);
  EXPECT_EQ(capacity(blocks), 40);  // 10, 20, 40: 38 is below 20 + 20
  // Index 10 is the first cell of the second block, whose elements are all 3.
  EXPECT_EQ(P::at(blocks, 10), 3);
  const P::Vector<Int> empties = P::concatMap([](Int) { return P::empty<Int>(); }, sizes);
  EXPECT_TRUE(P::null(empties));
  // No block ever needed room, so no buffer is allocated at all.
  EXPECT_EQ(capacity(empties), 0);
}

TEST(PrimitiveMap, TraversalsRunInOrderAndAStopBuildsNothing) {
  const P::Vector<Int> v = counting<Int>(0, 4, 4);
  std::vector<Int> ran;
  const auto odd = [&](Int x) -> std::optional<double> {
    ran.push_back(x);
    if (x == 1) return std::nullopt;
    return static_cast<double>(x);
  };
  // mapM stops at the first nullopt: 0 runs, 1 fails, and 2 and 3 are never reached.
  EXPECT_FALSE(P::mapM<Platform::Maybe>(odd, v));
  EXPECT_EQ(ran, (std::vector<Int>{0, 1}));
  // `ran` is not cleared here, so only the Maybe result of forM_ is checked.
  EXPECT_FALSE(P::forM_<Platform::Maybe>(v, odd));
  // Dropping the failing element lets every step succeed, and the results are gathered in source
  // order.
  const auto ok = P::forM<Platform::Maybe>(P::drop(2, v), odd);
  ASSERT_TRUE(ok);
  EXPECT_EQ(elems(*ok), (std::vector<double>{2, 3}));
  // With the identity context the indexed traversal is a plain indexed map: i * x gives 0, 1, 4,
  // 9.
  const auto indexed = P::iforM<Platform::Id>(v, [](Int i, Int x) { return static_cast<std::int32_t>(i * x); });
  EXPECT_EQ(elems(indexed), (std::vector<std::int32_t>{0, 1, 4, 9}));
  using E = Platform::EitherC<std::string>;
  // Positions 0 and 1 give right; position 2 gives left, which becomes the whole result.
  const auto left = P::imapM<E>([](Int i, Int) { return i < 2 ? Platform::Either<std::string, Int>::right(i)
                                                              : Platform::Either<std::string, Int>::left("stop"); },
                                v);
  ASSERT_TRUE(left.isLeft());
  EXPECT_EQ(left.fromLeft(), "stop");
}

// The result width decides the allocation limit: 2^60 one-byte elements fit
// their source but not eight-byte results. The allocation rule raises before
// f is applied.
TEST(PrimitiveMap, AWiderResultMeetsItsOwnLimit) {
  // The source is built directly over an empty byte array, so no memory is taken for its 2^60
  // elements.
  const P::Vector<std::uint8_t> huge(0, Int{1} << 60, Data::Primitive::ByteArray());
  int calls = 0;
  // Eight-byte results would need 2^63 bytes, which is past the limit, so the allocation raises
  // before any element is mapped.
  const auto e = raisedBy([&] { (void)P::map([&](std::uint8_t x) { return ++calls, Int{x}; }, huge); });
  // The message names the requested element count, 2^60, not a byte count.
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: length too large: 1152921504606846976");
  EXPECT_EQ(calls, 0);
}

TEST(PrimitiveCompare, EqByAndCmpByReadLengthsAndPairsInOrder) {
  int calls = 0;
  const auto eq = [&](Int x, double y) { return ++calls, static_cast<double>(x) == y; };
  // The lengths 2 and 3 differ, so eqBy answers false without calling eq.
  EXPECT_FALSE(P::eqBy(eq, counting<Int>(0, 2, 2), counting<double>(0, 3, 3)));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(P::eqBy(eq, P::empty<Int>(), P::empty<double>()));
  // The offsets and totals differ but both slices hold 1, 2, 3, so only the slice contents matter.
  EXPECT_TRUE(P::eqBy(eq, counting<Int>(1, 3, 5), counting<double>(1, 3, 4)));
  const auto cmp = [&](Int x, Int y) { return ++calls, x <=> y; };
  calls = 0;
  // Empty sorts before nonempty, and a proper prefix sorts before the longer vector.
  EXPECT_EQ(P::cmpBy(cmp, P::empty<Int>(), P::empty<Int>()), Ordering::EQ);
  EXPECT_EQ(P::cmpBy(cmp, P::empty<Int>(), P::singleton(Int{1})), Ordering::LT);
  EXPECT_EQ(P::cmpBy(cmp, P::fromList<Int>({1, 2, 3}), P::fromList<Int>({1, 2})), Ordering::GT);
  calls = 0;
  // The first pair, 1 against 2, decides LT. The later pair is never compared, so cmp runs exactly
  // once.
  EXPECT_EQ(P::cmpBy(cmp, P::fromList<Int>({1, 5}), P::fromList<Int>({2, 0})), Ordering::LT);
  EXPECT_EQ(calls, 1);
}

TEST(PrimitiveConvert, ListsInAndOut) {
  EXPECT_TRUE(P::null(P::fromList(std::vector<float>{})));
  const P::Vector<Int> three = P::fromList<Int>({7, 8, 9});
  // Three elements land in a capacity of 4, so fromList does not size its buffer exactly to the
  // list length.
  EXPECT_EQ(capacity(three), 4);
  std::vector<Int> back;
  // toList yields a range, which is copied out so it can be compared with a std::vector.
  for (Int x : P::toList(three)) back.push_back(x);
  EXPECT_EQ(back, (std::vector<Int>{7, 8, 9}));
  EXPECT_TRUE(std::ranges::empty(P::toList(P::empty<Int>())));
  // fromListN examines no cell past the n-th, and none for n <= 0.
  EXPECT_TRUE(P::null(P::fromListN(0, poisonedAt(0))));
  EXPECT_TRUE(P::null(P::fromListN(-5, poisonedAt(0))));
  // Cells 0 and 1 are read and the poisoned cell 2 is not, so nothing throws.
  EXPECT_EQ(elems(P::fromListN(2, poisonedAt(2))), (std::vector<Int>{0, 1}));
  // The list runs out before n: two elements are kept, but the buffer is allocated for all five.
  const P::Vector<Int> short2 = P::fromListN<Int>(5, {1, 2});
  EXPECT_EQ(elems(short2), (std::vector<Int>{1, 2}));
  EXPECT_EQ(capacity(short2), 5);
}

TEST(PrimitiveConvert, UnsafeCastKeepsTheSliceOrRaisesOnTheCallersChain) {
  const P::Vector<Int> v = counting<Int>(2, 3, 6);
  // Int and double have the same element size here, so the cast keeps offset and length and
  // changes only the element type.
  const P::Vector<double> d = P::unsafeCast<double>(v);
  EXPECT_EQ(d.offset(), 2);
  EXPECT_EQ(d.length(), 3);
  // Four-byte and eight-byte elements differ, so the cast raises with `error` placed on top of the
  // pushed chain.
  const auto e = raisedBy([&] { (void)P::unsafeCast<Int>(chains::pushedChain(), counting<std::int32_t>(0, 2, 2)); });
  EXPECT_EQ(e.message(), "Element size mismatch");
  std::vector<Entry> expect = {chains::arraycoreSite("error", "Data.Vector.Primitive", 1831, 17, 1831, 22)};
  expect.insert(expect.end(), chains::pushedEntries.begin(), chains::pushedEntries.end());
  EXPECT_EQ(entriesOf(e.callStack()), expect);
  // A frozen chain takes no `error` entry, so the stack is exactly the pushed entries.
  const auto frozen = raisedBy([&] { (void)P::unsafeCast<float>(chains::pushedChain().freeze(), v); });
  EXPECT_EQ(entriesOf(frozen.callStack()), chains::pushedEntries);
  // Without a chain the caller's own location is the one entry below `error`.
  const auto here = raisedBy([&] { (void)P::unsafeCast<std::int8_t>(v); });
  const auto entries = entriesOf(here.callStack());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].function, "unsafeCast");
}

TEST(PrimitiveConvert, FreezeAndThawCopyTheUnsafeFormsShare) {
  using MI = MVectorImpl<P::MVector<Int>>;
  // A two-element mutable slice holding 1 and 2, at offset 1 of a thawed array of 0..3.
  const P::MVector<Int> mv = MI::basicUnsafeSlice(1, 2, P::unsafeThaw(counting<Int>(0, 4, 4)));
  // freeze copies into a new array of exactly the slice length, while unsafeFreeze shares mv's
  // bytes.
  const P::Vector<Int> copy = P::freeze(mv);
  const P::Vector<Int> shared = P::unsafeFreeze(mv);
  EXPECT_EQ(copy.offset(), 0);
  EXPECT_EQ(capacity(copy), 2);
  // The write through mv shows which result shares storage: copy keeps 1, shared sees -1.
  MI::basicUnsafeWrite(mv, 0, -1);
  EXPECT_EQ(elems(copy), (std::vector<Int>{1, 2}));
  EXPECT_EQ(elems(shared), (std::vector<Int>{-1, 2}));
  // thaw makes a copy, so writing to the thawed vector leaves shared untouched.
  const P::MVector<Int> thawed = P::thaw(shared);
  MI::basicUnsafeWrite(thawed, 1, -2);
  EXPECT_EQ(elems(shared), (std::vector<Int>{-1, 2}));
}

TEST(PrimitiveConvert, CopyChecksTheLengthsWithAFixedChain) {
  using MI = MVectorImpl<P::MVector<Int>>;
  const P::MVector<Int> target = MI::basicUnsafeReplicate(3, 0);
  // Three target cells against four source cells trip the length check. The four-entry chain
  // carries nothing from the caller.
  const auto e = raisedBy([&] { P::copy(target, counting<Int>(0, 4, 4)); });
  EXPECT_EQ(e.message(), "length mismatch");
  EXPECT_EQ(entriesOf(e.callStack()),
            (std::vector<Entry>{chains::arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
                                chains::arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
                                chains::arraycoreSite("check", "Data.Vector.Generic", 2432, 16, 2432, 21),
                                chains::arraycoreSite("copy", "Data.Vector.Primitive", 1892, 8, 1892, 14)}));
  // The failed copy wrote nothing into the target.
  EXPECT_EQ(elems(P::unsafeFreeze(target)), (std::vector<Int>{0, 0, 0}));
  // counting(1, 3, 4) holds 1, 2, 3 at offset 1, which matches the target length.
  P::copy(target, counting<Int>(1, 3, 4));
  EXPECT_EQ(elems(P::unsafeFreeze(target)), (std::vector<Int>{1, 2, 3}));
  // Two empty vectors have equal lengths, so this copy must not raise.
  P::copy(MI::basicUnsafeSlice(0, 0, target), P::empty<Int>());
}

RC_GTEST_PROP(PrimitiveConvert, ListRoundTripsAndMapsAgreeWithTheModel, (std::vector<double> xs)) {
  // The property must hold for any list of doubles, including an empty one and ones containing
  // NaN.
  const P::Vector<double> v = P::fromList(xs);
  RC_ASSERT(elems(v) == xs);
  std::vector<double> back;
  for (double x : P::toList(v)) back.push_back(x);
  RC_ASSERT(back == xs);
  std::vector<double> twice;
  for (double x : xs) twice.push_back(x * 2);
  RC_ASSERT(elems(P::map([](double x) { return x * 2; }, v)) == twice);
  // NaN is unequal to itself, so element-wise equality of v with its forced copy holds exactly
  // when xs contains no NaN.
  RC_ASSERT(P::eqBy([](double a, double b) { return a == b; }, v, P::force(v)) ==
            std::ranges::none_of(xs, [](double x) { return x != x; }));
}

}  // namespace primitive_map_convert_test

/*
 * Tests primitive mutable vectors through the generic mutable class slot MI, where each vector is
 * a byte array with an element offset and a length. The allocation rule turns an element count and
 * width into a byte count. It raises fixed messages with fixed one-entry call chains for negative
 * or too large counts, and a division-by-zero error for width 0. Later tests build vectors with
 * numbered, then inspect either the whole byte array (storageOf) or only the slice (elemsOf). That
 * way they see both what an operation wrote and what it left alone outside the slice.
 */
#include <Data/Vector/Primitive/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"

namespace primitive_mutable_test {

namespace PM = Data::Vector::Primitive::Mutable;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::Int;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;

// An element type of size 0: only the allocation rule looks at it.
struct Weightless {};
}  // namespace primitive_mutable_test

template <>
struct Data::Primitive::Prim<primitive_mutable_test::Weightless> {
  using Weightless = primitive_mutable_test::Weightless;
  // Width 0 is what makes the allocation rule divide by zero; the accessors return or store
  // nothing.
  static constexpr Int sizeOf = 0;
  static Weightless indexOffAddr(const Weightless*, Int) { return {}; }
  static void writeOffAddr(Weightless*, Int, Weightless) {}
  static void setOffAddr(Weightless*, Int, Weightless) {}
};

namespace primitive_mutable_test {

namespace {

template <class T>
using MI = MVectorImpl<PM::MVector<T>>;

// Builds the expected call-chain entry for an error raised by error in
// Data.Vector.Primitive.Mutable over the given source span; chains are compared whole, so the span
// must match exactly.
Entry allocSite(int sl, int sc, int el, int ec) {
  return chains::arraycoreSite("error", "Data.Vector.Primitive.Mutable", sl, sc, el, ec);
}
// Negative counts and too-large counts are raised from two different places, so each has its own
// one-entry chain.
const std::vector<Entry> negativeChain = {allocSite(139, 15, 139, 20)};
const std::vector<Entry> tooLargeChain = {allocSite(140, 16, 140, 21)};

template <class T>
PM::MVector<T> numbered(Int n) {
  // Element i holds i + 1, so no element equals the zero a cleared or initialized slot would hold,
  // and a shifted copy shows up as a wrong value.
  PM::MVector<T> v = MI<T>::basicUnsafeNew(n);
  for (Int i = 0; i < n; ++i) MI<T>::basicUnsafeWrite(v, i, static_cast<T>(i + 1));
  return v;
}

// The whole byte array, as elements.
template <class T>
std::vector<T> storageOf(const PM::MVector<T>& v) {
  // Reads from the start of the byte array, ignoring the vector's offset and length, so elements
  // before and after the slice are included; the byte size over the element size gives the count,
  // e.g. 40 bytes of int32_t give 10.
  const T* p = reinterpret_cast<const T*>(v.byteArray().contents());
  return std::vector<T>(p, p + v.byteArray().size() / static_cast<Int>(sizeof(T)));
}
template <class T>
std::vector<T> elemsOf(const PM::MVector<T>& v) {
  // Only the slice: data() already starts at the offset, and length() elements follow.
  return std::vector<T>(v.data(), v.data() + v.length());
}

}  // namespace

// The limits per element width: at the limit the tests pass (the byte count
// is formed without overflow), one past it and at -1 they raise.
TEST(PrimitiveAllocation, LimitsPerElementWidth) {
  struct Row {
    Int size, limit;
  };
  // Each limit is the largest Int divided by the width, rounded down: for width 8,
  // 1152921504606846975 × 8 = 9223372036854775800 still fits, while one more element would need
  // 9223372036854775808 bytes.
  const Row rows[] = {{1, 9223372036854775807}, {2, 4611686018427387903}, {4, 2305843009213693951},
                      {8, 1152921504606846975}, {16, 576460752303423487}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    EXPECT_EQ(PM::allocationBytes(r.limit, r.size), r.limit * r.size);
    // Width 1 is skipped because its limit is already the largest Int, so limit + 1 would
    // overflow.
    if (r.size > 1) {
      const auto e = raisedBy([&] { (void)PM::allocationBytes(r.limit + 1, r.size); });
      EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: length too large: " + std::to_string(r.limit + 1));
      EXPECT_EQ(entriesOf(e.callStack()), tooLargeChain);
    }
    // -1 is refused for every width, with the negative-length chain rather than the too-large one.
    const auto neg = raisedBy([&] { (void)PM::allocationBytes(-1, r.size); });
    EXPECT_EQ(neg.message(), "Primitive.basicUnsafeNew: negative length: -1");
    EXPECT_EQ(entriesOf(neg.callStack()), negativeChain);
  }
}

// The same texts through the class slot of each element type, before any
// storage is requested.
TEST(PrimitiveAllocation, TheSlotRaisesTheExactTexts) {
  // Runs f, checks that it raised with the too-large chain, and returns the message so each call
  // below can compare its own number.
  const auto tooLarge = [](auto f) {
    const auto e = raisedBy(f);
    EXPECT_EQ(entriesOf(e.callStack()), tooLargeChain);
    return e.message();
  };
  EXPECT_EQ(tooLarge([] { (void)MI<double>::basicUnsafeNew(1152921504606846976); }),
            "Primitive.basicUnsafeNew: length too large: 1152921504606846976");
  // Int is 8 bytes wide here, so even the largest Int is far past its limit of
  // 1152921504606846975.
  EXPECT_EQ(tooLarge([] { (void)MI<Int>::basicUnsafeNew(Platform::maxInt); }),
            "Primitive.basicUnsafeNew: length too large: 9223372036854775807");
  EXPECT_EQ(tooLarge([] { (void)MI<float>::basicUnsafeNew(2305843009213693952); }),
            "Primitive.basicUnsafeNew: length too large: 2305843009213693952");
  EXPECT_EQ(tooLarge([] { (void)MI<char32_t>::basicUnsafeNew(2305843009213693952); }),
            "Primitive.basicUnsafeNew: length too large: 2305843009213693952");
  EXPECT_EQ(tooLarge([] { (void)MI<std::uint16_t>::basicUnsafeNew(4611686018427387904); }),
            "Primitive.basicUnsafeNew: length too large: 4611686018427387904");
  // The smallest Int is included: the message prints the count as given, full negative value and
  // all.
  for (Int n : {Int{-1}, Int{-7}, Platform::minInt}) {
    const auto e = raisedBy([&] { (void)MI<std::int8_t>::basicUnsafeNew(n); });
    EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: negative length: " + std::to_string(n));
    EXPECT_EQ(entriesOf(e.callStack()), negativeChain);
  }
  // Replicate allocates through new, so a negative count reports the basicUnsafeNew text.
  const auto replicate = raisedBy([] { (void)MI<Int>::basicUnsafeReplicate(-3, 9); });
  EXPECT_EQ(replicate.message(), "Primitive.basicUnsafeNew: negative length: -3");
}

// Size 0 raises the division-by-zero error (no trap), but a negative length
// is still reported as such first.
TEST(PrimitiveAllocation, SizeZeroIsACleanDivisionByZero) {
  // This error carries an empty call stack, unlike the length errors; counts 0 and 5 give the same
  // error, so the width is refused whatever the count.
  const auto zero = raisedBy([] { (void)MI<Weightless>::basicUnsafeNew(0); });
  EXPECT_EQ(zero.message(), "divide by zero");
  EXPECT_TRUE(zero.callStack().empty());
  EXPECT_EQ(raisedBy([] { (void)MI<Weightless>::basicUnsafeNew(5); }).message(), "divide by zero");
  // A negative count is reported ahead of the zero width, so the sign test comes first.
  EXPECT_EQ(raisedBy([] { (void)MI<Weightless>::basicUnsafeNew(-1); }).message(),
            "Primitive.basicUnsafeNew: negative length: -1");
}

TEST(PrimitiveMutable, FreshArraysStartAtZeroOverStorageOfExactlyTheirSize) {
  for (Int n : {0, 1, 5}) {
    const PM::MVector<double> v = MI<double>::basicUnsafeNew(n);
    EXPECT_EQ(v.offset(), 0);
    EXPECT_EQ(v.length(), n);
    // double takes 8 bytes, so n elements take exactly 8 × n bytes with nothing spare, and 0 gives
    // an empty byte array.
    EXPECT_EQ(v.byteArray().size(), 8 * n);
  }
  const PM::MVector<std::int16_t> r = MI<std::int16_t>::basicUnsafeReplicate(3, -2);
  EXPECT_EQ(storageOf(r), (std::vector<std::int16_t>{-2, -2, -2}));
  EXPECT_EQ(MI<Int>::basicUnsafeReplicate(0, 1).byteArray().size(), 0);
}

TEST(PrimitiveMutable, SlicesShareTheByteArrayAndAddOffsets) {
  const PM::MVector<Int> v = numbered<Int>(10);
  // s starts at element 4 of v and t at element 1 of s, so t's offset is 4 + 1 = 5 in the shared
  // byte array; its element 0 is v's element 5, which holds 6.
  const PM::MVector<Int> s = MI<Int>::basicUnsafeSlice(4, 5, v);
  const PM::MVector<Int> t = MI<Int>::basicUnsafeSlice(1, 2, s);
  EXPECT_EQ(t.offset(), 5);
  EXPECT_EQ(t.length(), 2);
  EXPECT_EQ(MI<Int>::basicUnsafeRead(t, 0), 6);
  // Writing through t changes the byte array v also sees: t's element 1 is v's element 6.
  MI<Int>::basicUnsafeWrite(t, 1, -1);
  EXPECT_EQ(MI<Int>::basicUnsafeRead(v, 6), -1);
}

TEST(PrimitiveMutable, OverlapIsSameStorageAndAStartInsideTheOther) {
  const PM::MVector<Int> v = numbered<Int>(8);
  const PM::MVector<Int> w = numbered<Int>(8);
  const auto s = [&](Int i, Int m) { return MI<Int>::basicUnsafeSlice(i, m, v); };
  struct Row {
    Int i, m, j, n;
    bool overlaps;
  };
  // Each row is two slices of v, as start and length, and whether they share storage: touching
  // ranges such as [0,3) and [3,5) do not overlap, and an empty slice counts when its start lies
  // inside the other, as 2 within [0,4), but not against another empty slice at 2.
  const Row rows[] = {{0, 4, 3, 2, true},  {0, 3, 3, 2, false}, {2, 0, 0, 4, true},
                      {2, 0, 2, 0, false}, {3, 2, 0, 4, true},  {4, 4, 0, 4, false}};
  for (const Row& r : rows) {
    EXPECT_EQ(MI<Int>::basicOverlaps(s(r.i, r.m), s(r.j, r.n)), r.overlaps) << r.i << ',' << r.m << ' ' << r.j << ',' << r.n;
    // Overlap is symmetric, so every row is also checked with the slices swapped.
    EXPECT_EQ(MI<Int>::basicOverlaps(s(r.j, r.n), s(r.i, r.m)), r.overlaps);
  }
  // Two separately allocated vectors of the same length and contents never overlap.
  EXPECT_FALSE(MI<Int>::basicOverlaps(v, w));
  // Identity, not contents or element type: a thawed alias of the same bytes counts.
  EXPECT_TRUE(MI<Int>::basicOverlaps(v, PM::MVector<Int>(0, 8, v.byteArray())));
}

namespace {
// Copies (or moves) m elements from i to j within one byte array of n
// elements of T and checks the storage against a copy through a temporary;
// the source slice is longer than the target, whose length alone counts.
template <class T>
void copyWithinOneStorage(Int n, Int i, Int j, Int m, bool viaMove) {
  const PM::MVector<T> v = numbered<T>(n);
  // The expected storage copies the m source elements into a temporary first, so it reflects
  // reading every source element before any write, even when the ranges overlap.
  std::vector<T> expect = storageOf(v);
  const std::vector<T> tmp(expect.begin() + i, expect.begin() + i + m);
  std::copy(tmp.begin(), tmp.end(), expect.begin() + j);
  const auto target = MI<T>::basicUnsafeSlice(j, m, v);
  // n - i is at least m because of how m is drawn, so the source always covers the elements the
  // target takes.
  const auto source = MI<T>::basicUnsafeSlice(i, n - i, v);
  if (viaMove)
    MI<T>::basicUnsafeMove(target, source);
  else
    MI<T>::basicUnsafeCopy(target, source);
  // Compared over the whole byte array, so a write outside the target slice also fails the
  // property.
  RC_ASSERT(storageOf(v) == expect);
}
}  // namespace

// Copy and move within one byte array equal a copy through a temporary
// buffer, for elements of every width at any offsets (so byte positions
// that are not multiples of 8).
RC_GTEST_PROP(PrimitiveMutable, CopyAndMoveWithinOneStorageAreCopiesThroughATemporary, ()) {
  // i and j fall in [0, n) and m in [0, n - max(i, j)], so i + m and j + m both stay within n;
  // e.g. n 10, i 3, j 7 allows m up to 3.
  const Int n = *rc::gen::inRange<Int>(1, 40);
  const Int i = *rc::gen::inRange<Int>(0, n);
  const Int j = *rc::gen::inRange<Int>(0, n);
  const Int m = *rc::gen::inRange<Int>(0, n - std::max(i, j) + 1);
  const bool viaMove = *rc::gen::arbitrary<bool>();
  // inRange is half-open, so 0 to 4 are drawn and the default branch is double.
  switch (*rc::gen::inRange(0, 5)) {
    case 0:
      copyWithinOneStorage<std::int8_t>(n, i, j, m, viaMove);
      break;
    case 1:
      copyWithinOneStorage<std::uint16_t>(n, i, j, m, viaMove);
      break;
    case 2:
      copyWithinOneStorage<std::int32_t>(n, i, j, m, viaMove);
      break;
    case 3:
      copyWithinOneStorage<float>(n, i, j, m, viaMove);
      break;
    default:
      copyWithinOneStorage<double>(n, i, j, m, viaMove);
      break;
  }
}

TEST(PrimitiveMutable, CopyBetweenStoragesWritesOnlyTheTarget) {
  const PM::MVector<double> a = numbered<double>(4);
  const PM::MVector<double> b = MI<double>::basicUnsafeReplicate(6, 0.5);
  // Elements 1 to 3 of a (2, 3, 4) land at elements 1 to 3 of b; b's other elements keep 0.5.
  MI<double>::basicUnsafeCopy(MI<double>::basicUnsafeSlice(1, 3, b), MI<double>::basicUnsafeSlice(1, 3, a));
  EXPECT_EQ(storageOf(b), (std::vector<double>{0.5, 2, 3, 4, 0.5, 0.5}));
  // An empty target moves nothing, even with all of a as the source.
  MI<double>::basicUnsafeMove(MI<double>::basicUnsafeSlice(0, 0, b), a);  // nothing
  EXPECT_EQ(storageOf(a), (std::vector<double>{1, 2, 3, 4}));
}

TEST(PrimitiveMutable, InitializeSetAndClearTouchOnlyTheSlice) {
  const PM::MVector<Int> v = numbered<Int>(7);
  // Clear leaves a primitive vector's contents as they were.
  MI<Int>::basicClear(v);
  EXPECT_EQ(storageOf(v), (std::vector<Int>{1, 2, 3, 4, 5, 6, 7}));
  // Initialize writes zeros over elements 2 to 4 only.
  MI<Int>::basicInitialize(MI<Int>::basicUnsafeSlice(2, 3, v));
  EXPECT_EQ(storageOf(v), (std::vector<Int>{1, 2, 0, 0, 0, 6, 7}));
  MI<Int>::basicSet(MI<Int>::basicUnsafeSlice(1, 2, v), 9);
  EXPECT_EQ(storageOf(v), (std::vector<Int>{1, 9, 9, 0, 0, 6, 7}));
}

TEST(PrimitiveMutable, GrowGivesFreshStorageWithTheOldElementsInFront) {
  // The 9-element vector is reachable only through v, which starts at element 2 and holds 3 to 7.
  const PM::MVector<Int> v = MI<Int>::basicUnsafeSlice(2, 5, numbered<Int>(9));
  // Growing by 0 still allocates: the copy starts at offset 0 over its own storage, so writes to
  // one are not seen in the other.
  const PM::MVector<Int> same = MI<Int>::basicUnsafeGrow(v, 0);
  EXPECT_EQ(same.offset(), 0);
  EXPECT_EQ(elemsOf(same), (std::vector<Int>{3, 4, 5, 6, 7}));
  EXPECT_FALSE(MI<Int>::basicOverlaps(same, v));
  MI<Int>::basicUnsafeWrite(same, 0, -1);
  MI<Int>::basicUnsafeWrite(v, 1, -2);
  EXPECT_EQ(elemsOf(same), (std::vector<Int>{-1, 4, 5, 6, 7}));
  EXPECT_EQ(elemsOf(v), (std::vector<Int>{3, -2, 5, 6, 7}));
  // 5 old elements plus 3 give length 8, and the fresh storage holds exactly 8 Ints of 8 bytes, 64
  // bytes.
  const PM::MVector<Int> grown = MI<Int>::basicUnsafeGrow(v, 3);
  EXPECT_EQ(grown.length(), 8);
  EXPECT_EQ(grown.byteArray().size(), 64);
}

// length + by is a plain wrapping sum; the allocation rule then reports the
// wrapped, negative number and the old array is left as it was.
TEST(PrimitiveMutable, GrowPastTheLargestIntIsANegativeLength) {
  const PM::MVector<std::int8_t> v = numbered<std::int8_t>(5);
  // 5 plus the largest Int wraps to the smallest Int + 4, -9223372036854775804, which the
  // allocation rule reports as a negative length.
  const auto e = raisedBy([&] { (void)MI<std::int8_t>::basicUnsafeGrow(v, Platform::maxInt); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: negative length: -9223372036854775804");
  EXPECT_EQ(entriesOf(e.callStack()), negativeChain);
  // v still holds 1 to 5 after the failed grow.
  EXPECT_EQ(elemsOf(v), (std::vector<std::int8_t>{1, 2, 3, 4, 5}));
}

}  // namespace primitive_mutable_test

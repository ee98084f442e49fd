/*
 * Tests the primitive vector layer over Int in two parts. The first part covers the low-level
 * VectorImpl and MVectorImpl operations: freeze, thaw, slice, index, copy and elemseq. The second
 * covers the checked and clamping functions in P. Test arrays come from tens, which fills a whole
 * byte array and freezes a slice of it, so offsets and shared storage can be checked against known
 * values. Each failing case runs through chains::raisedBy and is compared on both its message and
 * its call-stack entries, which indexChain and sliceChain build. A property test checks that
 * nested slices add their offsets and keep the same storage.
 */
#include <Data/Vector/Primitive.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Lazy.hpp>

#include "Chains.hpp"

namespace primitive_access_test {

namespace P = Data::Vector::Primitive;
using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::CallStack;
using Platform::Int;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;

namespace {

using VI = VectorImpl<P::Vector<Int>>;
using MI = MVectorImpl<P::MVector<Int>>;

// Copies length() elements from data(). data() already points at the slice's first element: a
// slice at offset 5 of tens(4, 5, 9) yields {10, 20}.
std::vector<Int> elems(const P::Vector<Int>& v) { return std::vector<Int>(v.data(), v.data() + v.length()); }

// 0, 10, 20, ..., as the slice (offset, length) of a byte array of `total`.
P::Vector<Int> tens(Int offset, Int length, Int total) {
  P::MVector<Int> mv = MI::basicUnsafeNew(total);
  // Every slot of the whole array gets (i - offset) * 10, so the slice starting at offset reads 0,
  // 10, 20, and so on. For tens(4, 5, 9), slots 0 to 8 hold -40 to 40 and the slice holds 0 to 40.
  for (Int i = 0; i < total; ++i) MI::basicUnsafeWrite(mv, i, (i - offset) * 10);
  return VI::basicUnsafeSlice(offset, length, VI::basicUnsafeFreeze(mv));
}

// The three site helpers differ only in the module name they pass to chains::arraycoreSite.
Entry checkSite(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", sl, sc, el, ec);
}
Entry genericSite(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic", sl, sc, el, ec);
}
Entry primSite(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Primitive", sl, sc, el, ec);
}
// Every failed index check shares the first three entries. Only the checkIndex site and the
// function below it vary.
std::vector<Entry> indexChain(Entry checkIndex, Entry bottom) {
  return {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27),
          checkSite("check", 119, 5, 119, 10), std::move(checkIndex), std::move(bottom)};
}
// Same fixed error and checkError entries as indexChain, with a different check site. Generic's
// checkSlice follows, and only the last entry varies.
std::vector<Entry> sliceChain(Entry bottom) {
  return {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27),
          checkSite("check", 146, 5, 146, 10), genericSite("checkSlice", 396, 15, 396, 25), std::move(bottom)};
}

}  // namespace

TEST(PrimitiveVector, FreezeThawAndSliceKeepTheFieldsAndTheStorage) {
  // A 3-element slice at offset 2 of a 6-element buffer, so the freeze and thaw below must carry a
  // nonzero offset through.
  P::MVector<Int> mv = MI::basicUnsafeSlice(2, 3, MI::basicUnsafeNew(6));
  const P::Vector<Int> v = VI::basicUnsafeFreeze(mv);
  EXPECT_EQ(v.offset(), 2);
  EXPECT_EQ(v.length(), 3);
  EXPECT_EQ(v.byteArray().contents(), mv.byteArray().contents());
  const P::MVector<Int> back = VI::basicUnsafeThaw(v);
  EXPECT_EQ(back.offset(), 2);
  EXPECT_EQ(back.length(), 3);
  // The thawed array and the original cover the same range of the same storage, so they overlap.
  EXPECT_TRUE(MI::basicOverlaps(back, mv));
  // The inner array starts at offset 4. Slicing from 1 moves the offset to 5, where tens put 10
  // and 20.
  const P::Vector<Int> s = VI::basicUnsafeSlice(1, 2, tens(4, 5, 9));
  EXPECT_EQ(s.offset(), 5);
  EXPECT_EQ(s.length(), 2);
  EXPECT_EQ(elems(s), (std::vector<Int>{10, 20}));
}

// Element 1 of an array at offset 2 is bytes 24 to 31 of the byte array.
TEST(PrimitiveVector, IndexingReadsAtOffsetPlusIndex) {
  const P::Vector<Int> v = tens(2, 3, 5);
  const auto* bytes = reinterpret_cast<const unsigned char*>(v.byteArray().contents());
  Int fromBytes = 0;
  // Offset 2 plus index 1 is element 3, and 3 * 8 bytes gives byte 24. tens wrote (3 - 2) * 10 =
  // 10 there.
  std::memcpy(&fromBytes, bytes + 24, 8);
  EXPECT_EQ(VI::basicUnsafeIndexM(v, 1).unBox, fromBytes);
  EXPECT_EQ(fromBytes, 10);
}

// The element is read when indexing runs: a later write through a thawed
// alias does not change it.
TEST(PrimitiveVector, AnIndexedElementIsReadAtOnce) {
  const P::Vector<Int> v = tens(0, 3, 3);
  const auto box = VI::basicUnsafeIndexM(v, 2);
  // The thawed array aliases v's storage, so this write really changes element 2. The box read
  // earlier keeps 20.
  MI::basicUnsafeWrite(VI::basicUnsafeThaw(v), 2, -1);
  EXPECT_EQ(box.unBox, 20);
}

TEST(PrimitiveVector, CopyIntoATargetIsOneBlockOfTheTargetsLength) {
  const P::Vector<Int> src = tens(1, 4, 6);
  P::MVector<Int> dst = MI::basicUnsafeReplicate(5, 7);
  // The target slice has length 3, so only 0, 10 and 20 are copied and src's 30 is left out.
  // Positions 0 and 4 keep the replicated 7.
  VI::basicUnsafeCopy(MI::basicUnsafeSlice(1, 3, dst), src);
  EXPECT_EQ(elems(VI::basicUnsafeFreeze(dst)), (std::vector<Int>{7, 0, 10, 20, 7}));
  // A zero-length target with an empty source must pass without error.
  VI::basicUnsafeCopy(MI::basicUnsafeSlice(0, 0, dst), P::empty<Int>());
}

// elemseq computes the element before it yields the value, so a failing
// element fails there even though nothing else uses it.
TEST(PrimitiveVector, ElemseqComputesTheElementFirst) {
  using Platform::Lazy;
  // The deferred value throws int 5. elemseq forces it, so the throw escapes even though 7 is the
  // result.
  EXPECT_THROW((void)VI::elemseq(Lazy<Int>::defer([]() -> Int { throw 5; }), 7), int);
  EXPECT_EQ(VI::elemseq(Lazy<Int>::defer([] { return Int{3}; }), 7), 7);
  EXPECT_EQ(VI::elemseq(Int{3}, 7), 7);
}

TEST(PrimitiveAccess, LengthNullAndTheNeverFailingForms) {
  // tens(3, 4, 10) gives elements 0, 10, 20, 30 at offset 3.
  const P::Vector<Int> v = tens(3, 4, 10);
  EXPECT_EQ(P::length(v), 4);
  EXPECT_TRUE(P::null(P::empty<Int>()));
  EXPECT_TRUE(P::null(P::slice(2, 0, v)));
  EXPECT_EQ(P::atMaybe(v, 3), std::optional<Int>(30));
  // atMaybe gives nullopt on both sides of the range, for -1 and for the length 4.
  EXPECT_EQ(P::atMaybe(v, -1), std::nullopt);
  EXPECT_EQ(P::atMaybe(v, 4), std::nullopt);
  EXPECT_EQ(P::head(v), 0);
  EXPECT_EQ(P::last(v), 30);
  EXPECT_EQ(P::unsafeIndex(v, 2), 20);
  EXPECT_EQ(P::unsafeLast(v), 30);
}

TEST(PrimitiveAccess, TakeDropAndSplitClamp) {
  const P::Vector<Int> v = tens(1, 4, 6);
  EXPECT_TRUE(P::null(P::take(-3, v)));
  EXPECT_TRUE(P::null(P::take(0, v)));
  EXPECT_EQ(elems(P::take(10, v)), elems(v));
  // Dropping past the end yields an empty slice at the end of v, offset 1 + 4 = 5, not at offset
  // 0.
  const P::Vector<Int> d = P::drop(10, v);
  EXPECT_TRUE(P::null(d));
  EXPECT_EQ(d.offset(), 5);
  EXPECT_EQ(elems(P::drop(-1, v)), elems(v));
  const auto [a, b] = P::splitAt(10, v);
  EXPECT_EQ(elems(a), elems(v));
  EXPECT_TRUE(P::null(b));
  // Each tail moves the offset by one, from 1 to 3, and keeps the same storage.
  const P::Vector<Int> tt = P::tail(P::tail(v));
  EXPECT_EQ(tt.offset(), 3);
  EXPECT_EQ(tt.byteArray().contents(), v.byteArray().contents());
}

TEST(PrimitiveAccess, UnconsAndUnsnoc) {
  EXPECT_EQ(P::uncons(P::empty<Int>()), std::nullopt);
  EXPECT_EQ(P::unsnoc(P::empty<Int>()), std::nullopt);
  // One element, 0, at offset 2. The empty rest from uncons sits at offset 3, and the empty init
  // from unsnoc stays at offset 2.
  const P::Vector<Int> one = tens(2, 1, 3);
  const auto u = P::uncons(one);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->first, 0);
  EXPECT_EQ(u->second.offset(), 3);
  EXPECT_TRUE(P::null(u->second));
  const auto s = P::unsnoc(one);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->first.offset(), 2);
  EXPECT_EQ(s->second, 0);
}

// Every failing check, with its exact message and fixed chain. The chains of
// !, indexM and slice end in this module whatever chain the caller has.
TEST(PrimitiveAccess, ChecksRaiseTheirMessagesWithFixedChains) {
  const P::Vector<Int> v = tens(1, 4, 6);
  const P::Vector<Int> none = P::empty<Int>();
  using Id = Platform::Id;
  struct Row {
    const char* what;
    std::function<void()> f;
    std::string message;
    std::vector<Entry> chain;
  };
  // Direct calls to ! and indexM end at Primitive's own site. Through head, last, headM and lastM,
  // the bottom entry is instead Generic's ! or indexM.
  const auto atChain = indexChain(genericSite("checkIndex", 245, 11, 245, 21), primSite("!", 338, 7, 338, 12));
  const auto indexMChain =
      indexChain(genericSite("checkIndex", 329, 14, 329, 24), primSite("indexM", 393, 10, 393, 18));
  // last on an empty array indexes length - 1, hence the index -1. init and tail of an empty array
  // ask for length -1, hence (0,-1,0) and (1,-1,0).
  const Row rows[] = {
      {"! -1", [&] { (void)P::at(v, -1); }, "index out of bounds (-1,4)", atChain},
      {"! n", [&] { (void)P::at(v, 4); }, "index out of bounds (4,4)", atChain},
      {"head", [&] { (void)P::head(none); }, "index out of bounds (0,0)",
       indexChain(genericSite("checkIndex", 245, 11, 245, 21), genericSite("!", 259, 12, 259, 13))},
      {"last", [&] { (void)P::last(none); }, "index out of bounds (-1,0)",
       indexChain(genericSite("checkIndex", 245, 11, 245, 21), genericSite("!", 264, 12, 264, 13))},
      {"indexM", [&] { (void)P::indexM<Id>(v, 9); }, "index out of bounds (9,4)", indexMChain},
      {"headM", [&] { (void)P::headM<Id>(none); }, "index out of bounds (0,0)",
       indexChain(genericSite("checkIndex", 329, 14, 329, 24), genericSite("indexM", 335, 11, 335, 17))},
      {"lastM", [&] { (void)P::lastM<Id>(none); }, "index out of bounds (-1,0)",
       indexChain(genericSite("checkIndex", 329, 14, 329, 24), genericSite("indexM", 341, 11, 341, 17))},
      {"slice 1 0 empty", [&] { (void)P::slice(1, 0, none); }, "invalid slice (1,0,0)",
       sliceChain(primSite("slice", 436, 9, 436, 16))},
      {"slice -1 2", [&] { (void)P::slice(-1, 2, v); }, "invalid slice (-1,2,4)",
       sliceChain(primSite("slice", 436, 9, 436, 16))},
      {"slice 2 3", [&] { (void)P::slice(2, 3, v); }, "invalid slice (2,3,4)",
       sliceChain(primSite("slice", 436, 9, 436, 16))},
      {"init", [&] { (void)P::init(none); }, "invalid slice (0,-1,0)", sliceChain(genericSite("slice", 402, 10, 402, 15))},
      {"tail", [&] { (void)P::tail(none); }, "invalid slice (1,-1,0)", sliceChain(genericSite("slice", 408, 10, 408, 15))},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // raisedBy returns the Platform::Error that the row raises, and the message and chain are
    // compared in full.
    const Platform::Error e = raisedBy(r.f);
    EXPECT_EQ(e.message(), r.message);
    EXPECT_EQ(entriesOf(e.callStack()), r.chain);
  }
}

TEST(PrimitiveAccess, TheCheckedFormsPassInsideTheBounds) {
  const P::Vector<Int> v = tens(1, 4, 6);
  EXPECT_EQ(P::at(v, 0), 0);
  EXPECT_EQ(P::at(v, 3), 30);
  // In the Maybe monad, an in-range indexM yields the element wrapped in an optional.
  EXPECT_EQ(P::indexM<Platform::Maybe>(v, 2), std::optional<Int>(20));
  EXPECT_EQ(P::headM<Platform::Id>(v), 0);
  EXPECT_EQ(P::lastM<Platform::Id>(v), 30);
  // A zero-length slice at 0 is valid even on an empty array, unlike slice 1 0 in the failing
  // table.
  EXPECT_TRUE(P::null(P::slice(0, 0, P::empty<Int>())));
  EXPECT_EQ(elems(P::slice(1, 3, v)), (std::vector<Int>{10, 20, 30}));
  // init and tail of one element give the valid slices (0,0) and (1,0).
  EXPECT_TRUE(P::null(P::init(P::singleton(Int{5}))));
  EXPECT_TRUE(P::null(P::tail(P::singleton(Int{5}))));
}

TEST(PrimitiveAccess, CoercionKeepsTheSliceAndTheBits) {
  const P::Vector<Int> v = tens(1, 2, 4);
  // map builds a fresh array at offset 0. The element 0 - 10 = -10, read as Word, is the wrapped
  // unsigned value.
  const P::Vector<Platform::Word> w = P::unsafeCoerceVector<Platform::Word>(P::map([](Int x) { return x - 10; }, v));
  EXPECT_EQ(w.offset(), 0);
  EXPECT_EQ(P::at(w, 0), static_cast<Platform::Word>(-10));
  // Coercion reinterprets in place, so the slice's offset 1 and length 2 carry over unchanged.
  const P::Vector<double> d = P::unsafeCoerceVector<double>(v);
  EXPECT_EQ(d.offset(), 1);
  EXPECT_EQ(d.length(), 2);
}

// Any valid slice of a slice is the slice of the original at the summed
// offset, sharing its storage.
RC_GTEST_PROP(PrimitiveAccess, SlicesOfSlicesAddOffsets, ()) {
  const Int n = *rc::gen::inRange<Int>(0, 30);
  const Int i = *rc::gen::inRange<Int>(0, n + 1);
  // The generators keep 0 <= i, i + m <= n, j >= 0 and j + k <= m, so both slices are always
  // valid.
  const Int m = *rc::gen::inRange<Int>(0, n - i + 1);
  const Int j = *rc::gen::inRange<Int>(0, m + 1);
  const Int k = *rc::gen::inRange<Int>(0, m - j + 1);
  // tens(0, n, n) covers the whole buffer, so v itself starts at offset 0 and s's offset is
  // exactly i + j.
  const P::Vector<Int> v = tens(0, n, n);
  const P::Vector<Int> s = P::slice(j, k, P::slice(i, m, v));
  RC_ASSERT(s.offset() == i + j);
  RC_ASSERT(elems(s) == elems(P::slice(i + j, k, v)));
  RC_ASSERT(s.byteArray().contents() == v.byteArray().contents());
}

}  // namespace primitive_access_test

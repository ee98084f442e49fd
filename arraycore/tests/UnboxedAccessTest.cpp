// Unboxed arrays: representations, length, indexing and slicing with their
// fixed chains, the builders and the text form.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <functional>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <Data/Vector/Primitive.hpp>
#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Show.hpp>

#include "UnboxedTestSupport.hpp"

namespace unboxed_access_test {

namespace P = Data::Vector::Primitive;

namespace {

using unboxedtest::elems;

// 0, 10, 20, ... as the slice (offset, length) of an array of `total`.
U::Vector<Int> tens(Int offset, Int length, Int total) {
  // Generates total elements valued (i - offset) * 10 and slices from offset, so the slice reads
  // 0, 10, 20, ... For example, tens(1, 2, 4) generates -10, 0, 10, 20 and keeps 0, 10.
  return U::slice(offset, length, U::generate<Int>(total, [offset](Int i) { return (i - offset) * 10; }));
}

// A call-stack entry: the function name, its module, and the start and end line and column.
Entry site(const char* fn, const char* module, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, module, sl, sc, el, ec);
}
Entry generic(const char* fn, int sl, int sc, int el, int ec) { return site(fn, "Data.Vector.Generic", sl, sc, el, ec); }
Entry unboxed(const char* fn, int sl, int sc, int el, int ec) { return site(fn, "Data.Vector.Unboxed", sl, sc, el, ec); }

// The first four entries are the same for every slice failure; only the entry of the calling
// function, placed last, differs between cases.
std::vector<Entry> sliceChain(Entry bottom) {
  return {site("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
          site("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
          site("check", "Data.Vector.Internal.Check", 146, 5, 146, 10), generic("checkSlice", 396, 15, 396, 25),
          std::move(bottom)};
}

}  // namespace

// The scalar arrays are the primitive arrays under another name: the same
// offset, length and byte array, made from one and read back as one.
TEST(UnboxedRepresentation, ScalarsAreThePrimitiveArrays) {
  using VI = U::Unbox<Int>::Vector;
  using MI = U::Unbox<Int>::MVector;
  // Compile-time checks that the unboxed Int and double arrays are thin wrappers holding the
  // primitive array types, and that rebinding changes only the element type.
  static_assert(std::is_same_v<VI, VectorImpl<U::Vector<Int>>>);
  static_assert(std::is_same_v<typename VI::Mutable, U::MVector<Int>>);
  static_assert(std::is_same_v<MI, MVectorImpl<U::MVector<Int>>>);
  static_assert(std::is_same_v<U::Vector<Int>::Held, P::Vector<Int>>);
  static_assert(std::is_same_v<U::Vector<double>::Held, P::Vector<double>>);
  static_assert(std::is_same_v<VI::Rebind<double>, U::Vector<double>>);
  // Types that may be unboxed include fixed-width integers, chars, floats and Unit; std::string is
  // rejected.
  static_assert(U::Unboxable<std::int8_t> && U::Unboxable<char32_t> && U::Unboxable<float> && U::Unboxable<Unit>);
  static_assert(!U::Unboxable<std::string>);

  // Built as a primitive array of 8-byte elements at offset 0, read as Int.
  const P::Vector<Int> p = P::fromList<Int>({5, 6, 7, 8});
  // Wraps p without copying; the byte array identity check that follows depends on this.
  const U::Vector<Int> v(p);
  EXPECT_EQ(v.offset(), 0);
  EXPECT_EQ(v.length(), 4);
  EXPECT_EQ(v.byteArray().contents(), p.byteArray().contents());
  EXPECT_EQ(VI::basicLength(v), 4);
  // Slicing moves the held offset to 1 while keeping the byte array.
  const U::Vector<Int> s = VI::basicUnsafeSlice(1, 2, v);
  EXPECT_EQ(s.held().offset(), 1);
  EXPECT_EQ(s.held().byteArray().contents(), p.byteArray().contents());
  EXPECT_EQ(elems(s), (std::vector<Int>{6, 7}));

  // A mutable array of n Ints is n * 8 bytes; freezing and thawing keep the
  // offset, the length and the storage.
  const U::MVector<double> mv = MI::Rebind<double>(P::MVector<double>(2, 4, Data::Primitive::newByteArray(48)));
  const U::Vector<double> frozen = VectorImpl<U::Vector<double>>::basicUnsafeFreeze(mv);
  EXPECT_EQ(frozen.offset(), 2);
  EXPECT_EQ(frozen.length(), 4);
  EXPECT_EQ(frozen.byteArray().contents(), mv.byteArray().contents());
  const U::MVector<double> thawed = VectorImpl<U::Vector<double>>::basicUnsafeThaw(frozen);
  // The thawed view lies over the same storage as mv, so the two overlap.
  EXPECT_TRUE(MVectorImpl<U::MVector<double>>::basicOverlaps(thawed, mv));
}

// The scalar allocation rule is the primitive family's: its messages and its
// one-entry chains, per element width.
TEST(UnboxedRepresentation, AllocationLimitsPerWidth) {
  // Runs make and returns the error it raises.
  const auto newFails = [](auto make) { return raisedBy(make); };
  const Entry negative = site("error", "Data.Vector.Primitive.Mutable", 139, 15, 139, 20);
  const Entry tooLarge = site("error", "Data.Vector.Primitive.Mutable", 140, 16, 140, 21);

  Platform::Error e = newFails([] { MVectorImpl<U::MVector<Int>>::basicUnsafeNew(-1); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: negative length: -1");
  EXPECT_EQ(entriesOf(e.callStack()), std::vector<Entry>{negative});
  // 2^60 Ints of 8 bytes each is 2^63 bytes, and the message quotes the element count.
  e = newFails([] { MVectorImpl<U::MVector<Int>>::basicUnsafeNew(1152921504606846976); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: length too large: 1152921504606846976");
  EXPECT_EQ(entriesOf(e.callStack()), std::vector<Entry>{tooLarge});
  // With 2-byte elements, 2^62 reaches the same 2^63-byte total; with 4-byte chars, 2^61 does, so
  // the length refused depends on the element width.
  e = newFails([] { MVectorImpl<U::MVector<std::uint16_t>>::basicUnsafeNew(4611686018427387904); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: length too large: 4611686018427387904");
  e = newFails([] { MVectorImpl<U::MVector<char32_t>>::basicUnsafeNew(2305843009213693952); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: length too large: 2305843009213693952");
  // Growing a length of 3 by -5 asks for -2, so the negative-length error reports -2.
  e = newFails([] { MVectorImpl<U::MVector<Int>>::basicUnsafeGrow(MVectorImpl<U::MVector<Int>>::basicUnsafeNew(3), -5); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: negative length: -2");
  e = newFails([] { U::errorLengthTooLarge(7); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: length too large: 7");
  EXPECT_EQ(entriesOf(e.callStack()), std::vector<Entry>{tooLarge});
  e = newFails([] { U::errorNegativeLength(-7); });
  EXPECT_EQ(e.message(), "Primitive.basicUnsafeNew: negative length: -7");
  EXPECT_EQ(entriesOf(e.callStack()), std::vector<Entry>{negative});
}

TEST(UnboxedRepresentation, GrowCopiesOnlyTheSliceAndLeavesItUnchanged) {
  using MI = MVectorImpl<U::MVector<Int>>;
  const U::MVector<Int> whole = MI::basicUnsafeNew(8);
  // The slots hold 0, 11, 22, …, 77.
  for (Int i = 0; i < 8; ++i) MI::basicUnsafeWrite(whole, i, i * 11);
  const U::MVector<Int> s = MI::basicUnsafeSlice(4, 2, whole);
  // The new array has offset 0 and length 2+3 = 5 in new storage, and its first two slots are
  // copied from the slice.
  const U::MVector<Int> g = MI::basicUnsafeGrow(s, 3);
  EXPECT_EQ(g.offset(), 0);
  EXPECT_EQ(g.length(), 5);
  EXPECT_EQ(MI::basicUnsafeRead(g, 0), 44);
  EXPECT_EQ(MI::basicUnsafeRead(g, 1), 55);
  EXPECT_FALSE(MI::basicOverlaps(g, s));
  // The source slice still reads 44.
  EXPECT_EQ(MI::basicUnsafeRead(s, 0), 44);
  // A negative amount that leaves a length keeps what fits, writing nothing
  // past the new array.
  const U::MVector<Int> shrunk = MI::basicUnsafeGrow(MI::basicUnsafeSlice(1, 5, whole), -3);
  EXPECT_EQ(shrunk.length(), 2);
  EXPECT_EQ(MI::basicUnsafeRead(shrunk, 0), 11);
  EXPECT_EQ(MI::basicUnsafeRead(shrunk, 1), 22);
}

// Overlap is storage identity and offsets: an empty slice inside another
// overlaps it; two empty slices at one offset do not.
TEST(UnboxedRepresentation, Overlaps) {
  using MI = MVectorImpl<U::MVector<Int>>;
  // a and b are separate storages; slices of different storages never overlap.
  const U::MVector<Int> a = MI::basicUnsafeNew(10), b = MI::basicUnsafeNew(10);
  struct Case {
    Int i, m, j, n;
    bool same, expected;
  };
  // Rows are (i, m) against (j, n). The ranges [2,5) and [4,6) overlap, while [2,4) and [4,6) only
  // touch. An empty slice at 3 lies within [2,5), but two empty slices at 3 don't overlap.
  for (const Case& c : std::vector<Case>{{2, 3, 4, 2, true, true},
                                         {2, 2, 4, 2, true, false},
                                         {3, 0, 2, 3, true, true},
                                         {3, 0, 3, 0, true, false},
                                         {2, 3, 2, 3, false, false}}) {
    EXPECT_EQ(MI::basicOverlaps(MI::basicUnsafeSlice(c.i, c.m, a), MI::basicUnsafeSlice(c.j, c.n, c.same ? a : b)),
              c.expected)
        << c.i << ',' << c.m << " vs " << c.j << ',' << c.n;
  }
}

// Slots read and write at offset + i of the storage, and an element read is
// a value: writing the storage later does not change it.
TEST(UnboxedRepresentation, ScalarSlotsWorkOnTheSlice) {
  using W16 = MVectorImpl<U::MVector<std::uint16_t>>;
  const U::MVector<std::uint16_t> whole = W16::basicUnsafeNew(6);
  // The storage slots hold 100 to 105.
  for (Int i = 0; i < 6; ++i) W16::basicUnsafeWrite(whole, i, static_cast<std::uint16_t>(100 + i));
  using VW = VectorImpl<U::Vector<std::uint16_t>>;
  // Offset 3 and length 2 read 103 and 104.
  const U::Vector<std::uint16_t> v = VW::basicUnsafeSlice(3, 2, VW::basicUnsafeFreeze(whole));
  const std::uint16_t read = VW::basicUnsafeIndexM(v, 1).unBox;
  EXPECT_EQ(read, 104);
  // Index 1 of the slice is storage slot 3+1 = 4.
  W16::basicUnsafeWrite(VW::basicUnsafeThaw(v), 1, 7);
  EXPECT_EQ(read, 104);
  EXPECT_EQ(VW::basicUnsafeIndexM(v, 1).unBox, 7);

  using D = MVectorImpl<U::MVector<double>>;
  const U::MVector<double> ds = D::basicUnsafeReplicate(5, -1.5);
  // Zeroes slots 1 and 2 only; the zero is +0.0, so its sign bit is clear.
  D::basicInitialize(D::basicUnsafeSlice(1, 2, ds));
  EXPECT_EQ(D::basicUnsafeRead(ds, 0), -1.5);
  EXPECT_FALSE(std::signbit(D::basicUnsafeRead(ds, 1)));
  EXPECT_EQ(D::basicUnsafeRead(ds, 2), 0.0);
  EXPECT_EQ(D::basicUnsafeRead(ds, 3), -1.5);
  // A copy between overlapping slices of one storage is a move.
  D::basicUnsafeWrite(ds, 0, 10.0);
  // Target slots 1..4 receive source 10, 0, 0, -1.5, giving 10, 10, 0, 0, -1.5. A forward copy one
  // slot at a time would have spread 10 over every slot.
  D::basicUnsafeCopy(D::basicUnsafeSlice(1, 4, ds), D::basicUnsafeSlice(0, 4, ds));
  EXPECT_EQ(elems(VectorImpl<U::Vector<double>>::basicUnsafeFreeze(ds)),
            (std::vector<double>{10.0, 10.0, 0.0, 0.0, -1.5}));

  using C = MVectorImpl<U::MVector<char32_t>>;
  const U::MVector<char32_t> cs = C::basicUnsafeReplicate(3, U'z');
  // Setting an empty slice changes nothing.
  C::basicSet(C::basicUnsafeSlice(0, 0, cs), U'a');
  C::basicInitialize(cs);
  EXPECT_EQ(C::basicUnsafeRead(cs, 2), U'\0');
}

// A unit array is its length: no storage, no test, the unit value anywhere.
TEST(UnboxedRepresentation, UnitIsALength) {
  using MI = MVectorImpl<U::MVector<Unit>>;
  using VI = VectorImpl<U::Vector<Unit>>;
  // A unit array has no storage and no negative-length check, so its length is simply -5.
  EXPECT_EQ(MI::basicLength(MI::basicUnsafeNew(-5)), -5);
  EXPECT_EQ(MI::basicLength(MI::basicUnsafeGrow(MI::basicUnsafeNew(2), 3)), 5);
  // maxInt + 1 wraps around to the smallest Int.
  EXPECT_EQ(MI::basicLength(MI::basicUnsafeGrow(MI::basicUnsafeNew(Platform::maxInt), 1)),
            std::numeric_limits<Int>::min());
  EXPECT_FALSE(MI::basicOverlaps(MI::basicUnsafeNew(3), MI::basicUnsafeNew(3)));
  const U::Vector<Unit> v = U::replicate(4, Unit{});
  EXPECT_EQ(U::length(v), 4);
  // No bounds check: slicing 7, 9 from a length of 4 gives length 9.
  EXPECT_EQ(VI::basicLength(VI::basicUnsafeSlice(7, 9, v)), 9);
  // Any index yields the unit value, even one far past the length.
  EXPECT_EQ(VI::basicUnsafeIndexM(v, 1000).unBox, Unit{});
  EXPECT_EQ(U::at(v, 3), Unit{});
  EXPECT_EQ(U::length(U::generate<Unit>(6, [](Int) { return Unit{}; })), 6);
}

TEST(UnboxedBuild, FromListToListGenerate) {
  EXPECT_EQ(elems(U::fromList<Int>({3, -1, 4})), (std::vector<Int>{3, -1, 4}));
  EXPECT_EQ(elems(U::fromList<double>(std::vector<double>{0.5, 2.0})), (std::vector<double>{0.5, 2.0}));
  EXPECT_EQ(elems(U::generate<double>(4, [](Int i) { return 1.5 * static_cast<double>(i); })),
            (std::vector<double>{0.0, 1.5, 3.0, 4.5}));
  // A negative count gives an empty array.
  EXPECT_EQ(U::length(U::generate<Int>(-3, [](Int i) { return i; })), 0);
  // Only the first 2 of the list's 3 elements are taken.
  EXPECT_EQ(elems(U::fromListN<Int>(2, std::vector<Int>{1, 2, 3})), (std::vector<Int>{1, 2}));
  EXPECT_EQ(elems(U::replicate<char32_t>(2, U'x')), (std::vector<char32_t>{U'x', U'x'}));
  EXPECT_TRUE(U::null(U::empty<float>()));
  // A list build starts its storage at offset 0.
  EXPECT_EQ(U::fromList<Int>({1, 2}).offset(), 0);
}

RC_GTEST_PROP(UnboxedBuild, FromListToListRoundTrip, (const std::vector<Int>& xs)) {
  // The list's elements must come back unchanged and in order.
  RC_ASSERT(elems(U::fromList<Int>(xs)) == xs);
}

// The list text form over the elements, precedence ignored.
TEST(UnboxedShow, ListForm) {
  const auto shown = [](const auto& v, int d) {
    // The "<" prefix shows that showsPrec appends to out rather than replacing it.
    std::string out = "<";
    Platform::showsPrec(d, v, out);
    return out;
  };
  EXPECT_EQ(shown(U::fromList<Int>({1, -2, 30}), 0), "<[1,-2,30]");
  // Precedence 11 does not parenthesise the -2 inside the list brackets.
  EXPECT_EQ(shown(U::fromList<Int>({-2}), 11), "<[-2]");
  EXPECT_EQ(shown(U::empty<Int>(), 11), "<[]");
  EXPECT_EQ(shown(U::empty<double>(), 0), "<[]");
  // Only the slice's two elements are shown, not the four generated.
  EXPECT_EQ(shown(tens(1, 2, 4), 0), "<[0,10]");
}

// Doubles in the list form: shortest digits, positional between 0.1 and 10^7,
// exponent form outside, negatives unparenthesised at precedence 0.
TEST(UnboxedShow, DoubleElements) {
  struct Case {
    double x;
    const char* text;
  };
  // Each case is shown inside a one-element list.
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : std::vector<Case>{{1.0, "1.0"},
                                         {0.1, "0.1"},
                                         {-0.5, "-0.5"},
                                         {1234567.5, "1234567.5"},
                                         {9999999.0, "9999999.0"},
                                         {1.0e7, "1.0e7"},
                                         {0.01, "1.0e-2"},
                                         {1.2345e-5, "1.2345e-5"},
                                         {0.0, "0.0"},
                                         {-0.0, "-0.0"},
                                         {100.0, "100.0"},
                                         {0.30000000000000004, "0.30000000000000004"},
                                         {5.0e-324, "5.0e-324"},
                                         {1.7976931348623157e308, "1.7976931348623157e308"},
                                         {inf, "Infinity"},
                                         {-inf, "-Infinity"},
                                         {std::nan(""), "NaN"}}) {
    EXPECT_EQ(Platform::show(U::fromList<double>({c.x})), std::string("[") + c.text + "]") << c.text;
  }
  EXPECT_EQ(Platform::show(U::fromList<double>({1.5, -2.0, 0.001})), "[1.5,-2.0,1.0e-3]");
  // Floats also print their shortest digits, so 0.1f shows as 0.1.
  EXPECT_EQ(Platform::show(U::fromList<float>({0.1f, 3.0f})), "[0.1,3.0]");
  std::string out;
  // At precedence 7 a negative double gets parentheses and a positive one does not; both are
  // appended in turn to out.
  Platform::showsPrec(7, -2.5, out);
  Platform::showsPrec(7, 2.5, out);
  EXPECT_EQ(out, "(-2.5)2.5");
}

// Index checks: the unsigned test, the messages, and fixed chains that hold
// nothing of the caller.
TEST(UnboxedAccess, IndexChains) {
  const U::Vector<Int> three = U::fromList<Int>({1, 2, 3});
  const U::Vector<Int> none = U::empty<Int>();
  using Id = Platform::Id;
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* message;
    std::vector<Entry> below;
  };
  // The bad index appears in each message: -1 and 3 for a length of 3, 0 for head of empty, and
  // length - 1 = -1 for last of empty.
  const std::vector<Case> cases = {
      {"!", [&] { (void)U::at(three, -1); }, "index out of bounds (-1,3)",
       {generic("checkIndex", 245, 11, 245, 21), unboxed("!", 306, 7, 306, 12)}},
      {"! at n", [&] { (void)U::at(three, 3); }, "index out of bounds (3,3)",
       {generic("checkIndex", 245, 11, 245, 21), unboxed("!", 306, 7, 306, 12)}},
      {"head", [&] { (void)U::head(none); }, "index out of bounds (0,0)",
       {generic("checkIndex", 245, 11, 245, 21), generic("!", 259, 12, 259, 13)}},
      {"last", [&] { (void)U::last(none); }, "index out of bounds (-1,0)",
       {generic("checkIndex", 245, 11, 245, 21), generic("!", 264, 12, 264, 13)}},
      {"indexM", [&] { (void)U::indexM<Id>(three, 7); }, "index out of bounds (7,3)",
       {generic("checkIndex", 329, 14, 329, 24), unboxed("indexM", 361, 10, 361, 18)}},
      {"headM", [&] { (void)U::headM<Id>(none); }, "index out of bounds (0,0)",
       {generic("checkIndex", 329, 14, 329, 24), generic("indexM", 335, 11, 335, 17)}},
      {"lastM", [&] { (void)U::lastM<Id>(none); }, "index out of bounds (-1,0)",
       {generic("checkIndex", 329, 14, 329, 24), generic("indexM", 341, 11, 341, 17)}},
  };
  for (const Case& c : cases) {
    const Platform::Error e = raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message) << c.name;
    // Each case adds the checkIndex entry and the entry of its caller below the common index-check
    // chain.
    EXPECT_EQ(entriesOf(e.callStack()), chains::indexCheckChain(c.below)) << c.name;
  }
  EXPECT_EQ(U::at(three, 2), 3);
  EXPECT_EQ(U::indexM<Id>(three, 0), 1);
  EXPECT_EQ(U::head(three), 1);
  EXPECT_EQ(U::last(three), 3);
  EXPECT_EQ(U::atMaybe(three, -1), std::nullopt);
  EXPECT_EQ(U::atMaybe(three, 3), std::nullopt);
  EXPECT_EQ(U::atMaybe(three, 1), std::optional<Int>(2));
  // tens(2, 3, 6) reads 0, 10, 20, so index 1 is 10.
  EXPECT_EQ(U::unsafeIndex(tens(2, 3, 6), 1), 10);
  EXPECT_EQ(U::unsafeLast(three), 3);
}

TEST(UnboxedAccess, SliceChains) {
  const U::Vector<Int> two = U::fromList<Int>({1, 2});
  const U::Vector<Int> none = U::empty<Int>();
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* message;
    Entry bottom;
  };
  // Messages read (start, length, total). A start of 3 fails on a length-2 array even with 0
  // elements, because 3 is past the end. init and tail of an empty array ask for length -1.
  const std::vector<Case> cases = {
      {"slice past", [&] { (void)U::slice(3, 0, two); }, "invalid slice (3,0,2)", unboxed("slice", 403, 9, 403, 16)},
      {"slice negative", [&] { (void)U::slice(-1, 5, two); }, "invalid slice (-1,5,2)",
       unboxed("slice", 403, 9, 403, 16)},
      {"slice long", [&] { (void)U::slice(1, 2, two); }, "invalid slice (1,2,2)", unboxed("slice", 403, 9, 403, 16)},
      {"init", [&] { (void)U::init(none); }, "invalid slice (0,-1,0)", generic("slice", 402, 10, 402, 15)},
      {"tail", [&] { (void)U::tail(none); }, "invalid slice (1,-1,0)", generic("slice", 408, 10, 408, 15)},
  };
  for (const Case& c : cases) {
    const Platform::Error e = raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message) << c.name;
    EXPECT_EQ(entriesOf(e.callStack()), sliceChain(c.bottom)) << c.name;
  }
  // A start equal to the length with 0 elements is a valid empty slice.
  EXPECT_TRUE(U::null(U::slice(2, 0, two)));
  EXPECT_EQ(elems(U::slice(1, 1, two)), std::vector<Int>{2});
  EXPECT_TRUE(U::null(U::init(U::singleton<Int>(4))));
  EXPECT_TRUE(U::null(U::tail(U::singleton<Int>(4))));
}

// Clamping and splitting never fail and never copy.
TEST(UnboxedAccess, ClampingAndSplitting) {
  // The slice 0, 10, 20 begins at storage offset 1.
  const U::Vector<Int> v = tens(1, 3, 5);
  EXPECT_TRUE(U::null(U::take(-5, v)));
  EXPECT_EQ(elems(U::take(100, v)), (std::vector<Int>{0, 10, 20}));
  const U::Vector<Int> dropped = U::drop(100, v);
  EXPECT_TRUE(U::null(dropped));
  // The empty remainder sits at offset 1+3 = 4, the end of the slice.
  EXPECT_EQ(dropped.offset(), 4);
  const auto [l, r] = U::splitAt(-1, v);
  EXPECT_TRUE(U::null(l));
  EXPECT_EQ(elems(r), (std::vector<Int>{0, 10, 20}));
  // Both halves are views over v's storage.
  EXPECT_EQ(r.byteArray().contents(), v.byteArray().contents());

  const U::Vector<Int> one = U::singleton<Int>(9);
  const auto u = U::uncons(one);
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->first, 9);
  EXPECT_TRUE(U::null(u->second));
  const auto s = U::unsnoc(one);
  ASSERT_TRUE(s.has_value());
  EXPECT_TRUE(U::null(s->first));
  EXPECT_EQ(s->second, 9);
  EXPECT_FALSE(U::uncons(U::empty<Int>()).has_value());
  EXPECT_FALSE(U::unsnoc(U::empty<Int>()).has_value());
  EXPECT_EQ(elems(U::unsafeSlice(1, 2, v)), (std::vector<Int>{10, 20}));
  // Dropping 2 of 0, 10, 20 leaves 20.
  EXPECT_EQ(elems(U::unsafeDrop(2, v)), std::vector<Int>{20});
  EXPECT_EQ(elems(U::unsafeInit(v)), (std::vector<Int>{0, 10}));
}

RC_GTEST_PROP(UnboxedAccess, SliceMatchesTheList, (const std::vector<Int>& xs, Int a, Int b)) {
  const Int n = static_cast<Int>(xs.size());
  // A double modulo maps any a, including a negative one, into [0, n]. For example, n = 3 and a =
  // -1 gives ((-1 % 4) + 4) % 4 = 3.
  const Int i = n == 0 ? 0 : ((a % (n + 1)) + (n + 1)) % (n + 1);
  // n - i + 1 is at least 1, so m lands in [0, n - i] with no division by zero, even when n is 0.
  const Int m = ((b % (n - i + 1)) + (n - i + 1)) % (n - i + 1);
  const std::vector<Int> expected(xs.begin() + i, xs.begin() + i + m);
  RC_ASSERT(elems(U::slice(i, m, U::fromList<Int>(xs))) == expected);
}

}  // namespace unboxed_access_test

// The foreign-memory family's class implementations: allocation rule and its
// errors, addresses, slices, fills, copies, growth, overlap, freezing, and the
// mutable raw-memory interop.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <limits>
#include <memory>
#include <vector>

#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Storable/Internal.hpp>
#include <Data/Vector/Storable/Mutable.hpp>

#include "Chains.hpp"

namespace storable_class_test {

namespace {

// A three-byte element, to reach the fill by doubling copies.
struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An over-aligned element.
struct alignas(64) Line {
  // alignas(64) raises both the alignment and the size to 64, although the payload is one 8-byte
  // double. expectAligned uses it to check that addresses are multiples of 64, not just of 8.
  double x;
};

}  // namespace

}  // namespace storable_class_test

// These specializations sit at global scope with qualified names, outside the test namespace,
// because an explicit specialization must be declared in a namespace enclosing the template. Both
// element types take their Storable behaviour from BytesStorable.
template <>
struct Foreign::Storable<storable_class_test::Rgb> : Foreign::detail::BytesStorable<storable_class_test::Rgb> {};
template <>
struct Foreign::Storable<storable_class_test::Line> : Foreign::detail::BytesStorable<storable_class_test::Line> {};

namespace storable_class_test {

namespace {

namespace S = Data::Vector::Storable;
namespace SM = Data::Vector::Storable::Mutable;
using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Foreign::Ptr;
using Platform::Int;

// MI exposes the mutable implementation's static methods for MVector<T>. VI exposes the immutable
// ones for Vector<T>. Each test calls the class methods directly through these aliases.
template <class T>
using MI = MVectorImpl<SM::MVector<T>>;
template <class T>
using VI = VectorImpl<S::Vector<T>>;

// Reads slots 0 to length−1 through basicUnsafeRead, so for a slice it returns only that slice's
// window, counted from the slice's own pointer.
template <class T>
std::vector<T> elems(const SM::MVector<T>& v) {
  std::vector<T> out;
  for (Int i = 0; i < v.length; ++i) out.push_back(MI<T>::basicUnsafeRead(v, i));
  return out;
}

// Allocates exactly xs.size() slots and then writes each one in order. An empty input gives a
// length-0 array, which still owns a block, as expectAligned checks.
template <class T>
SM::MVector<T> mfrom(const std::vector<T>& xs) {
  auto v = MI<T>::basicUnsafeNew(static_cast<Int>(xs.size()));
  for (std::size_t i = 0; i < xs.size(); ++i) MI<T>::basicUnsafeWrite(v, static_cast<Int>(i), xs[i]);
  return v;
}

// The expected call-stack entries for the two allocation errors. Negative and too-large lengths
// are reported from separate sites, and each raised error must carry exactly one of them.
const chains::Entry negativeLengthSite = chains::arraycoreSite("error", "Data.Vector.Storable.Mutable", 162, 15, 162, 20);
const chains::Entry tooLargeSite = chains::arraycoreSite("error", "Data.Vector.Storable.Mutable", 163, 16, 163, 21);

// One allocation-error case: a label, an action that must raise, the exact message text, and the
// single call-stack entry expected.
struct AllocCase {
  const char* what;
  std::function<void()> run;
  std::string message;
  chains::Entry site;
};

TEST(StorableAllocation, ErrorsCarryTheCountAndAFixedChain) {
  // Each bound is maxInt divided by the element size, rounded down. For 8 bytes, (2^63−1)/8 =
  // 2^60−1, so 1152921504606846976 is the first refused count. For the 4-byte bool cell the first
  // refused count is 2^61. For Rgb's 3 bytes it is ⌊(2^63−1)/3⌋+1. Replicate validates through
  // basicUnsafeNew, so its message names that function. For growth, 3 + maxInt wraps to
  // −9223372036854775806, and 3 + 1152921504606846974 lands one past the 8-byte bound.
  const std::vector<AllocCase> cases = {
      {"new -1", [] { (void)MI<double>::basicUnsafeNew(-1); }, "Storable.basicUnsafeNew: negative length: -1",
       negativeLengthSite},
      {"new minInt", [] { (void)MI<char>::basicUnsafeNew(Platform::minInt); },
       "Storable.basicUnsafeNew: negative length: -9223372036854775808", negativeLengthSite},
      {"8-byte limit + 1", [] { (void)MI<double>::basicUnsafeNew(1152921504606846976); },
       "Storable.basicUnsafeNew: length too large: 1152921504606846976", tooLargeSite},
      {"4-byte limit + 1", [] { (void)MI<bool>::basicUnsafeNew(2305843009213693952); },
       "Storable.basicUnsafeNew: length too large: 2305843009213693952", tooLargeSite},
      {"3-byte limit + 1", [] { (void)MI<Rgb>::basicUnsafeNew(3074457345618258603); },
       "Storable.basicUnsafeNew: length too large: 3074457345618258603", tooLargeSite},
      {"replicate -5", [] { (void)MI<int>::basicUnsafeReplicate(-5, 1); }, "Storable.basicUnsafeNew: negative length: -5",
       negativeLengthSite},
      // Growth reports the wrapped total, not the increase.
      {"grow past maxInt",
       [] { (void)MI<char>::basicUnsafeGrow(MI<char>::basicUnsafeNew(3), Platform::maxInt); },
       "Storable.basicUnsafeNew: negative length: -9223372036854775806", negativeLengthSite},
      {"grow past the limit",
       [] { (void)MI<double>::basicUnsafeGrow(MI<double>::basicUnsafeNew(3), 1152921504606846974); },
       "Storable.basicUnsafeNew: length too large: 1152921504606846977", tooLargeSite},
  };
  for (const auto& c : cases) {
    // raisedBy runs the action and hands back the Platform::Error it raised, so both the message
    // and the stack can be compared.
    const Platform::Error e = chains::raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message) << c.what;
    // The stack must equal the one site exactly; any extra frame fails the case.
    EXPECT_EQ(chains::entriesOf(e.callStack()), std::vector<chains::Entry>{c.site}) << c.what;
  }
}

TEST(StorableAllocation, LimitsPassExactlyAtTheBound) {
  // The limit test passes; the platform then cannot give 2^63 bytes, which is
  // its own failure, not the family's error.
  try {
    (void)MI<double>::basicUnsafeNew(1152921504606846975);
    // Reaching this line means the allocation actually succeeded, which no platform is expected to
    // do.
    ADD_FAILURE() << "an 8 EiB block was handed out";
  } catch (const Platform::Error& e) {
    // A Platform::Error here would mean the family's own check rejected a count that should pass.
    ADD_FAILURE() << "the limit test refused the bound: " << e.message();
  } catch (const std::bad_alloc&) {
  }
  // A size-0 element type admits the whole Int range and takes no bytes.
  auto u = MI<Platform::Unit>::basicUnsafeNew(Platform::maxInt);
  EXPECT_EQ(u.length, Platform::maxInt);
  // Slicing multiplies the index by the size, 1000 × 0 = 0, so the slice pointer equals the
  // array's.
  EXPECT_EQ(MI<Platform::Unit>::basicUnsafeSlice(1000, 5, u).ptr, u.ptr) << "every slot lies at the block's first byte";
}

template <class T>
void expectAligned(const char* what) {
  // Sizes 0, 1, 7 and 1000 cover the empty case, a single element, an odd count and a large block.
  for (Int n : {0, 1, 7, 1000}) {
    const auto v = MI<T>::basicUnsafeNew(n);
    // The address modulo alignment<T> must be zero. For Line that means a multiple of 64.
    EXPECT_EQ(v.ptr.address() % static_cast<std::uintptr_t>(Foreign::alignment<T>()), 0u) << what << " n=" << n;
    EXPECT_EQ(v.length, n);
    EXPECT_TRUE(v.owner) << what << ": even an empty array has a block";
  }
}

TEST(StorableAllocation, AddressesAreAlignedAlsoForEmptyArrays) {
  expectAligned<char>("char");
  expectAligned<double>("double");
  expectAligned<bool>("bool");
  expectAligned<Rgb>("rgb");
  expectAligned<Line>("64-aligned");
  const auto a = MI<double>::basicUnsafeNew(0);
  const auto b = MI<double>::basicUnsafeNew(0);
  // Distinct empty blocks keep two empty arrays from ever sharing an address.
  EXPECT_NE(a.ptr, b.ptr) << "each empty array has a block of its own";
}

TEST(StorableClass, SlicesMoveTheAddressByIndexTimesSize) {
  const auto d = MI<double>::basicUnsafeNew(10);
  const auto ds = MI<double>::basicUnsafeSlice(3, 4, d);
  // Index 3 × 8 bytes = 24. The length is the requested 4, and the owner is shared with the
  // parent.
  EXPECT_EQ(ds.ptr.address() - d.ptr.address(), 24u);
  EXPECT_EQ(ds.length, 4);
  EXPECT_EQ(ds.owner, d.owner);
  const auto r = MI<Rgb>::basicUnsafeNew(10);
  // Index 5 × 3 bytes = 15.
  EXPECT_EQ(MI<Rgb>::basicUnsafeSlice(5, 2, r).ptr.address() - r.ptr.address(), 15u);
  const auto bv = VI<bool>::basicUnsafeFreeze(MI<bool>::basicUnsafeNew(10));
  const auto bs = VI<bool>::basicUnsafeSlice(3, 2, bv);
  // Index 3 × 12 / 3 ⇒ 12 bytes, so a bool cell takes 4 bytes.
  EXPECT_EQ(bs.ptr.address() - bv.ptr.address(), 12u);
  // A slice of a slice adds up; writes through one are seen by the other.
  const auto dss = MI<double>::basicUnsafeSlice(1, 2, ds);
  // Offsets add: 3 + 1 = 4 elements × 8 = 32 bytes from d's start, so dss[0] is d[4].
  EXPECT_EQ(dss.ptr.address() - d.ptr.address(), 32u);
  MI<double>::basicUnsafeWrite(dss, 0, 6.5);
  EXPECT_EQ(MI<double>::basicUnsafeRead(d, 4), 6.5);
}

TEST(StorableClass, InitializeZeroesEveryByte) {
  const auto v = MI<double>::basicUnsafeNew(5);
  // All 5 × 8 = 40 bytes are set to 0xFF, which reads back as NaN. Only slots 1 to 3 are then
  // zeroed, so the NaNs at both ends show the zeroing stays within the slice.
  std::memset(v.ptr.bytes(), 0xFF, 40);
  MI<double>::basicInitialize(MI<double>::basicUnsafeSlice(1, 3, v));
  const auto xs = elems(v);
  EXPECT_TRUE(std::isnan(xs[0]));
  EXPECT_EQ((std::vector<double>{xs[1], xs[2], xs[3]}), (std::vector<double>{0, 0, 0}));
  EXPECT_TRUE(std::isnan(xs[4]));
}

TEST(StorableClass, FillRepeatsTheElementBitForBit) {
  // Word fill: a NaN payload and a negative zero come out unchanged.
  const std::uint32_t payload = 0x7FC12345u;
  float nan;
  std::memcpy(&nan, &payload, 4);
  for (Int n : {1, 2, 7}) {
    // Bits are compared through memcpy rather than as floats, because a NaN never compares equal
    // to itself.
    const auto v = MI<float>::basicUnsafeReplicate(n, nan);
    for (Int i = 0; i < n; ++i) {
      std::uint32_t bits;
      std::memcpy(&bits, v.ptr.bytes() + 4 * i, 4);
      EXPECT_EQ(bits, payload) << "n=" << n << " i=" << i;
    }
  }
  const auto z = MI<double>::basicUnsafeReplicate(3, -0.0);
  // −0.0 == 0.0 holds, so signbit is the only way to see that the sign bit survived the fill.
  for (double x : elems(z)) EXPECT_TRUE(std::signbit(x));
  // Doubling copies for a 3-byte element, every count up to past a power of 2.
  for (Int n = 0; n <= 9; ++n) {
    const auto v = MI<Rgb>::basicUnsafeNew(n + 1);
    MI<Rgb>::basicUnsafeWrite(v, n, Rgb{9, 9, 9});  // a sentinel just past the fill
    // The fill goes through a slice of length n, so the sentinel at index n must stay {9, 9, 9}.
    MI<Rgb>::basicSet(MI<Rgb>::basicUnsafeSlice(0, n, v), Rgb{1, 2, 3});
    std::vector<Rgb> want(static_cast<std::size_t>(n), Rgb{1, 2, 3});
    want.push_back(Rgb{9, 9, 9});
    EXPECT_EQ(elems(v), want) << "n=" << n;
  }
  // Bytes and truth values.
  EXPECT_EQ(elems(MI<char>::basicUnsafeReplicate(4, 'q')), (std::vector<char>{'q', 'q', 'q', 'q'}));
  // true is stored as a 4-byte cell holding 1, so 3 elements span 12 bytes.
  const auto t = MI<bool>::basicUnsafeReplicate(3, true);
  std::int32_t cells[3];
  std::memcpy(cells, t.ptr.bytes(), 12);
  EXPECT_EQ((std::vector<std::int32_t>(cells, cells + 3)), (std::vector<std::int32_t>{1, 1, 1}));
  // A zero-count replicate is not an error and yields length 0.
  EXPECT_EQ(MI<double>::basicUnsafeReplicate(0, 1.0).length, 0);
}

TEST(StorableClass, CopyMoveAndGrow) {
  const auto src = mfrom<int>({1, 2, 3, 4, 5});
  // A shorter target takes only its own length.
  const auto dst = mfrom<int>({0, 0, 0, 0, 0});
  // The target slice has length 2, so only src[0] and src[1] are copied; the copy length follows
  // the target.
  MI<int>::basicUnsafeCopy(MI<int>::basicUnsafeSlice(0, 2, dst), src);
  EXPECT_EQ(elems(dst), (std::vector<int>{1, 2, 0, 0, 0}));
  // The frozen source is copied into dst[2..4], giving 1, 2, 3 there.
  VI<int>::basicUnsafeCopy(MI<int>::basicUnsafeSlice(2, 3, dst), VI<int>::basicUnsafeFreeze(src));
  EXPECT_EQ(elems(dst), (std::vector<int>{1, 2, 1, 2, 3}));
  // Overlapping move, both directions.
  const auto m = mfrom<int>({1, 2, 3, 4, 5});
  // The destination starts one slot after the source inside the same block. A naive forward copy
  // would smear 1 across every slot, so the result {1, 1, 2, 3, 4} shows the move handles overlap.
  MI<int>::basicUnsafeMove(MI<int>::basicUnsafeSlice(1, 4, m), MI<int>::basicUnsafeSlice(0, 4, m));
  EXPECT_EQ(elems(m), (std::vector<int>{1, 1, 2, 3, 4}));
  // The reverse direction on {1, 1, 2, 3, 4} shifts slots 1 to 4 down by one, giving {1, 2, 3, 4,
  // 4}.
  MI<int>::basicUnsafeMove(MI<int>::basicUnsafeSlice(0, 4, m), MI<int>::basicUnsafeSlice(1, 4, m));
  EXPECT_EQ(elems(m), (std::vector<int>{1, 2, 3, 4, 4}));
  // Growth: a fresh block, old elements first, the argument unchanged.
  const auto g = MI<int>::basicUnsafeGrow(src, 2);
  // The new length is 5 + 2. Only the first 5 slots are checked, since the values in the 2 added
  // slots are not asserted.
  EXPECT_EQ(g.length, 5 + 2);
  EXPECT_NE(g.owner, src.owner);
  const auto gs = elems(g);
  EXPECT_EQ((std::vector<int>(gs.begin(), gs.begin() + 5)), (std::vector<int>{1, 2, 3, 4, 5}));
  // Writing g[0] leaves src untouched, which shows growth copies into a new block rather than
  // aliasing the old one.
  MI<int>::basicUnsafeWrite(g, 0, 99);
  EXPECT_EQ(elems(src), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(StorableClass, OverlapIsByAddressRange) {
  const auto v = MI<double>::basicUnsafeNew(10);
  // Every case slices the same 10-double block, so overlap is decided purely by address ranges.
  const auto at = [&](Int i, Int m) { return MI<double>::basicUnsafeSlice(i, m, v); };
  struct Case {
    const char* what;
    SM::MVector<double> a, b;
    bool overlaps;
  };
  // An empty slice overlaps only when its address falls inside the other slice's non-empty range.
  // So at(4,0) overlaps at(4,3), but at(7,0) does not, and neither does an empty slice with
  // itself. Each case is also checked swapped, so the answer must not depend on argument order.
  const std::vector<Case> cases = {
      {"slice with itself", at(2, 3), at(2, 3), true},
      {"empty slice with itself", at(2, 0), at(2, 0), false},
      {"the two halves", at(0, 5), at(5, 5), false},
      {"array and its last element", v, at(9, 1), true},
      {"empty at the start of a non-empty one", at(4, 0), at(4, 3), true},
      {"empty just past a non-empty one", at(7, 0), at(4, 3), false},
      {"different blocks", v, MI<double>::basicUnsafeNew(10), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MI<double>::basicOverlaps(c.a, c.b), c.overlaps) << c.what;
    EXPECT_EQ(MI<double>::basicOverlaps(c.b, c.a), c.overlaps) << c.what << " (swapped)";
  }
  // Two foreign pointers over the same memory with different owners overlap.
  double raw[4] = {};
  // Neither pointer owns the stack array: w1 has no owner and w2 a fresh, unrelated one. w2 covers
  // raw[1..3], which lies inside w1's raw[0..3], so overlap ignores owners.
  const auto w1 = SM::unsafeFromForeignPtr0(Foreign::ForeignPtr<double>{Ptr<double>(raw), nullptr}, 4);
  const auto w2 = SM::unsafeFromForeignPtr(Foreign::ForeignPtr<double>{Ptr<double>(raw), std::make_shared<int>()}, 3, 1);
  EXPECT_TRUE(MI<double>::basicOverlaps(w1, w2));
}

TEST(StorableClass, FreezeAndThawKeepTheThreeFields) {
  const auto mv = mfrom<double>({1.5, 2.5});
  const auto v = VI<double>::basicUnsafeFreeze(mv);
  // Freezing then thawing keeps length, pointer and owner exactly as they were.
  const auto back = VI<double>::basicUnsafeThaw(v);
  EXPECT_EQ(back.length, mv.length);
  EXPECT_EQ(back.ptr, mv.ptr);
  EXPECT_EQ(back.owner, mv.owner);
  MI<double>::basicUnsafeWrite(back, 1, 7.0);
  // unBox unwraps the value that basicUnsafeIndexM returns.
  EXPECT_EQ(VI<double>::basicUnsafeIndexM(v, 1).unBox, 7.0) << "thawing shares the memory";
}

// A builder freezes its array as it dies: the owner is handed on, not shared
// for a moment, so the result holds the only reference and the same fields.
TEST(StorableClass, FreezingADyingArrayHandsItsOwnerOn) {
  auto mv = mfrom<double>({1.5, 2.5, 3.5});
  const auto ptr = mv.ptr;
  // The block address is taken before the move, because the move empties mv.owner.
  const void* block = mv.owner.get();
  const auto v = VI<double>::basicUnsafeFreeze(std::move(mv));
  EXPECT_EQ(v.length, 3);
  EXPECT_EQ(v.ptr, ptr);
  EXPECT_EQ(v.owner.get(), block);
  // A count of 1 means the freeze took over mv's reference rather than copying it.
  EXPECT_EQ(v.owner.use_count(), 1) << "the dying array kept a share of its owner";
  EXPECT_FALSE(mv.owner) << "a moved-from owner is empty";
  EXPECT_EQ(VI<double>::basicUnsafeIndexM(v, 2).unBox, 3.5);
}

TEST(StorableClass, TruthValuesReadAnyNonZeroCellAsTrue) {
  const auto mv = MI<bool>::basicUnsafeNew(4);
  const std::int32_t cells[4] = {2, 0, -7, 1};
  // The cells are written as raw 32-bit integers, bypassing the bool write path.
  std::memcpy(mv.ptr.bytes(), cells, 16);
  const auto v = VI<bool>::basicUnsafeFreeze(mv);
  const std::vector<bool> want = {true, false, true, true};
  // Cells holding 2 and −7 also read as true; only 0 reads as false.
  for (Int i = 0; i < 4; ++i) EXPECT_EQ(VI<bool>::basicUnsafeIndexM(v, i).unBox, want[static_cast<std::size_t>(i)]);
}

// Random lengths and element positions: what is written at i is read at i,
// through the array and through any slice covering i.
RC_GTEST_PROP(StorableClass, WritesAreSeenThroughEverySlice, (std::vector<std::int16_t> xs)) {
  const auto v = mfrom(xs);
  const Int n = static_cast<Int>(xs.size());
  // inRange excludes its upper end, so i runs from 0 to n and m from 0 to n−i. This allows empty
  // slices, including one at the very end.
  const Int i = *rc::gen::inRange<Int>(0, n + 1);
  const Int m = *rc::gen::inRange<Int>(0, n - i + 1);
  const auto s = MI<std::int16_t>::basicUnsafeSlice(i, m, v);
  for (Int k = 0; k < m; ++k) RC_ASSERT(MI<std::int16_t>::basicUnsafeRead(s, k) == xs[static_cast<std::size_t>(i + k)]);
  // Without the guard, an empty slice would have no last slot to write.
  if (m > 0) {
    MI<std::int16_t>::basicUnsafeWrite(s, m - 1, std::int16_t{-4242});
    // Slot m−1 of the slice is slot i+m−1 of the parent array.
    RC_ASSERT(MI<std::int16_t>::basicUnsafeRead(v, i + m - 1) == std::int16_t{-4242});
  }
}

// ===========================================================================
// Mutable raw-memory interop

TEST(StorableMutableInterop, ForeignPointersInAndOut) {
  const auto v = mfrom<double>({0, 1, 2, 3, 4, 5, 6, 7});
  const auto s = MI<double>::basicUnsafeSlice(5, 2, v);
  // The returned pointer already points at the slice start, 5 × 8 = 40 bytes in, so the offset
  // comes back as 0.
  const auto [fp, off, n] = SM::unsafeToForeignPtr(s);
  EXPECT_EQ(fp.ptr.address() - v.ptr.address(), 40u);
  EXPECT_EQ(off, 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(fp.owner, v.owner);

  const auto [fp0, n0] = SM::unsafeToForeignPtr0(v);
  // Offset 2 and length 3 move the pointer by 2 × 8 = 16 bytes, giving the elements 2, 3, 4.
  const auto w = SM::unsafeFromForeignPtr(fp0, 2, 3);
  const auto [fpw, nw] = SM::unsafeToForeignPtr0(w);
  EXPECT_EQ(fpw.ptr.address() - v.ptr.address(), 16u);
  EXPECT_EQ(nw, 3);
  EXPECT_EQ(fpw.owner, v.owner);
  EXPECT_EQ(elems(w), (std::vector<double>{2, 3, 4}));
  // A 4-byte view of the same pointer moves by 8 bytes.
  const auto w4 = SM::unsafeFromForeignPtr(Foreign::ForeignPtr<float>{fp0.ptr.castPtr<float>(), fp0.owner}, 2, 3);
  EXPECT_EQ(w4.ptr.address() - v.ptr.address(), 8u);
  EXPECT_EQ(n0, 8);
  // The zero-offset form with fp0 gives back v's own pointer.
  EXPECT_EQ(SM::unsafeFromForeignPtr0(fp0, 8).ptr, v.ptr);
}

TEST(StorableMutableInterop, UnsafeWithKeepsTheMemoryAliveWhileTheActionRuns) {
  std::weak_ptr<const void> watch;
  // v lives only inside this lambda, so its block can be released once the lambda returns.
  const double got = [&] {
    auto v = mfrom<double>({1.0, 2.0});
    watch = v.owner;
    return SM::unsafeWith(v, [&](Ptr<double> p) {
      // Dropping v gives up the array's share, leaving unsafeWith's hold as the only thing keeping
      // the block alive.
      v = SM::MVector<double>{};  // the last array value goes away
      EXPECT_FALSE(watch.expired());
      return p.get()[1];
    });
  }();
  EXPECT_EQ(got, 2.0);
  // Once the action has finished and v is gone, nothing refers to the block any more.
  EXPECT_TRUE(watch.expired());
}

TEST(StorableMutableInterop, SetPtrAndUpdPtrKeepTheOwner) {
  namespace I = Data::Vector::Storable::Internal;
  std::weak_ptr<const void> watch;
  SM::MVector<int> w;
  {
    const auto v = mfrom<int>({10, 20, 30});
    watch = v.owner;
    const auto [fp, n] = SM::unsafeToForeignPtr0(v);
    // plusPtr counts bytes, so 4 bytes is one int and the new pointer lands on 20, with fp's owner
    // carried over.
    const auto moved = I::setPtr(fp, I::getPtr(fp).plusPtr(4));
    w = SM::unsafeFromForeignPtr0(moved, 2);
    // Moving the pointer 8 bytes lands on 30, and the owner stays fp's.
    const auto up = I::updPtr([](Ptr<int> p) { return p.plusPtr(8); }, fp);
    EXPECT_EQ(up.owner, fp.owner);
    EXPECT_EQ(Foreign::peek(up.ptr), 30);
  }
  // w is the only holder left once the scope ends, so the block is alive only because setPtr kept
  // the owner.
  EXPECT_FALSE(watch.expired()) << "an array built from setPtr's result keeps the first pointer's storage";
  EXPECT_EQ(elems(w), (std::vector<int>{20, 30}));
}

TEST(StorableMutableInterop, UnsafeCastKeepsTheBytes) {
  const auto bytes = mfrom<std::uint8_t>({1, 2, 3});
  // 3 bytes make 1 whole uint16 (3 / 2 rounded down) at the same address; the odd byte is dropped.
  const auto halves = SM::unsafeCast<std::uint16_t>(bytes);
  EXPECT_EQ(halves.length, 1);
  EXPECT_EQ(halves.ptr.address(), bytes.ptr.address());
  const auto one = mfrom<std::uint64_t>({0x0807060504030201u});
  const auto eight = SM::unsafeCast<std::uint8_t>(one);
  // The expected bytes follow from a little-endian host, where the lowest byte is stored first.
  EXPECT_EQ(elems(eight), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(eight.owner, one.owner);
  // Three 3-byte elements are 9 bytes: two 4-byte ones, the rest dropped.
  EXPECT_EQ(SM::unsafeCast<float>(MI<Rgb>::basicUnsafeNew(3)).length, 2);
  // The element size of Unit is 0, so the byte count is divided by zero. That error, unlike the
  // allocation errors, carries an empty call stack.
  const Platform::Error e = chains::raisedBy([&] { (void)SM::unsafeCast<Platform::Unit>(one); });
  EXPECT_EQ(e.message(), "divide by zero");
  EXPECT_TRUE(e.callStack().empty());
  // Same-size coercion keeps both the length and the address.
  const auto same = SM::unsafeCoerceMVector<std::int64_t>(one);
  EXPECT_EQ(same.length, 1);
  EXPECT_EQ(same.ptr.address(), one.ptr.address());
}

TEST(StorableMutableInterop, FullEvaluationReadsNoElement) {
  // An array over memory that is not there: rnf must not touch it.
  const SM::MVector<double> bogus{1000, Ptr<double>(reinterpret_cast<void*>(std::uintptr_t{8})), nullptr};
  EXPECT_EQ(Platform::rnf(bogus), Platform::Unit{});
  // liftRnf is given an element function but must not apply it to any element.
  EXPECT_EQ(SM::liftRnf([](double) { return Platform::Unit{}; }, bogus), Platform::Unit{});
}

TEST(StorableMutableInterop, SetAsPrimFillsWords) {
  const auto v = MI<std::uint16_t>::basicUnsafeNew(4);
  // A count of 3 fills the first three 16-bit words starting from v.ptr. Slot 3 is then written
  // separately.
  SM::storableSetAsPrim<std::uint16_t>(3, Foreign::ForeignPtr<std::uint16_t>{v.ptr, v.owner}, std::uint16_t{0xABCD});
  MI<std::uint16_t>::basicUnsafeWrite(v, 3, std::uint16_t{1});
  EXPECT_EQ(elems(v), (std::vector<std::uint16_t>{0xABCD, 0xABCD, 0xABCD, 1}));
  // No element: nothing is written (not even the first).
  SM::storableSetAsPrim<std::uint16_t>(0, Foreign::ForeignPtr<std::uint16_t>{v.ptr, v.owner}, std::uint16_t{7});
  EXPECT_EQ(MI<std::uint16_t>::basicUnsafeRead(v, 0), 0xABCD);
}

}  // namespace

}  // namespace storable_class_test

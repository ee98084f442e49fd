// The boxed arrays' storage and class implementations: the uninitialised
// element, overlap, fills, moves and growth of the mutable array, and the
// conversions of the immutable one.
#include <Data/Vector.hpp>
#include <Data/Vector/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>
#include <Platform/List.hpp>

#include "Boxed.hpp"
#include "Chains.hpp"

namespace boxed_array_test {

namespace V = Data::Vector;
namespace VM = Data::Vector::Mutable;
using chains::Entry;
using Platform::Int;
using Platform::Lazy;
using boxed::failing;
using boxed::values;
using MImpl = Data::Vector::Generic::Mutable::Base::MVectorImpl<VM::MVector<char>>;
using VImpl = Data::Vector::Generic::Base::VectorImpl<V::Vector<int>>;

namespace {

// The uninitialised element's message is compared as exact text.
const std::string uninitialisedText =
    "Data.Vector.Mutable: uninitialised element. If you are trying to compact a vector, use the "
    "'Data.Vector.force' function to remove uninitialised elements from the underlying array.";

// The error that using x raises.
template <class T>
Platform::Error errorOf(const Lazy<T>& x) {
  // chains::raisedBy runs the action and gives back the Platform::Error it raised, so the element
  // is forced here and nowhere else.
  return chains::raisedBy([&] { (void)x.get(); });
}

// Besides the text, the uninitialised error's chain must be exactly one entry, the error call in
// Data.Vector.Mutable.
void expectUninitialised(const Platform::Error& e) {
  EXPECT_EQ(e.message(), uninitialisedText);
  EXPECT_EQ(chains::entriesOf(e.callStack()),
            (std::vector<Entry>{chains::arraycoreSite("error", "Data.Vector.Mutable", 215, 17, 215, 22)}));
}

// A mutable array over "ABCDE".
VM::MVector<char> letters(const std::string& s = "ABCDE") {
  // Every slot of a fresh array is written in order with an evaluated character, so the array
  // holds no uninitialised slots afterwards.
  VM::MVector<char> m = VM::new_<char>(static_cast<Int>(s.size()));
  for (std::size_t i = 0; i < s.size(); ++i) MImpl::basicUnsafeWrite(m, static_cast<Int>(i), Lazy<char>::value(s[i]));
  return m;
}

// Reads each slot of the window from 0 to _size and forces it; an uninitialised slot raises out of
// here.
std::string text(const VM::MVector<char>& m) {
  std::string out;
  for (Int i = 0; i < m._size; ++i) out += MImpl::basicUnsafeRead(m, i).get();
  return out;
}

}  // namespace

TEST(BoxedUninitialised, FreshSlotsOfNewRaiseTheOneSharedError) {
  // A fresh array starts at offset 0, and its storage is exactly as long as asked.
  const VM::MVector<int> m = VM::new_<int>(3);
  EXPECT_EQ(m._offset, 0);
  EXPECT_EQ(m._size, 3);
  EXPECT_EQ(m._array.size(), 3);
  // Reading is fine; using raises, the same error every time.
  const Lazy<int> x = VM::read(m, 1);
  // The same handle raises the same error on every use, and so does another slot read with
  // unsafeRead.
  const Platform::Error first = errorOf(x);
  expectUninitialised(first);
  expectUninitialised(errorOf(x));
  expectUninitialised(errorOf(VM::unsafeRead(m, 2)));
  // The uninitialised element of another element type gives the same text, since one error is
  // shared across types.
  EXPECT_EQ(std::string(errorOf(VM::uninitialised<std::string>()).what()), std::string(first.what()));

  // Frozen, indexed, copied, sliced: still only a use raises.
  const V::Vector<int> v = V::unsafeFreeze(m);
  // Freezing shares the slots, so the element taken out through VectorImpl is still the
  // uninitialised one.
  const Lazy<int> z = VImpl::basicUnsafeIndexM(v, 0).unBox;
  expectUninitialised(errorOf(z));
  // force copies handles as they are, so a hole copied by slice then force still raises on use.
  expectUninitialised(errorOf(V::head(V::force(V::slice(1, 1, v)))));

  // Zips and folds that read slots where they lie see the same element.
  const VM::MVector<int> w = VM::new_<int>(3);
  // Slot 1 of w is left unwritten; the other two hold 4 and 6.
  VM::write(w, 0, 4);
  VM::write(w, 2, 6);
  const V::Vector<int> holes = V::unsafeFreeze(w);
  // Adding 1, 2, 3 slot by slot gives 4+1 = 5 and 6+3 = 9 at the ends, while the middle slot holds
  // the uninitialised error, raised only when that element is used.
  const V::Vector<int> zipped = V::zipWith([](int x, int y) { return x + y; }, holes, V::fromList(std::vector<int>{1, 2, 3}));
  EXPECT_EQ(zipped.array.index(0).get(), 5);
  expectUninitialised(errorOf(zipped.array.index(1)));
  EXPECT_EQ(zipped.array.index(2).get(), 9);
  // Folds force every element, so sum and maximum both raise on the hole.
  expectUninitialised(chains::raisedBy([&] { (void)V::sum(holes); }));
  expectUninitialised(chains::raisedBy([&] { (void)V::maximum(holes); }));
}

TEST(BoxedUninitialised, NewChecksItsLengthWithAFixedChain) {
  // A length of zero is allowed; only a negative one fails.
  EXPECT_EQ(VM::new_<int>(0)._size, 0);
  const Platform::Error e = chains::raisedBy([] { (void)VM::new_<int>(-1); });
  EXPECT_EQ(e.message(), "negative length -1");
  // The failure of new_ carries five entries, from the error call down to new in
  // Data.Vector.Mutable.
  EXPECT_EQ(chains::entriesOf(e.callStack()),
            (std::vector<Entry>{
                chains::arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
                chains::arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
                chains::arraycoreSite("check", "Data.Vector.Internal.Check", 132, 22, 132, 27),
                chains::arraycoreSite("checkLength", "Data.Vector.Generic.Mutable", 465, 9, 465, 20),
                chains::arraycoreSite("new", "Data.Vector.Mutable", 322, 7, 322, 12),
            }));
}

TEST(BoxedMutable, OverlapComparesOffsetsOfTheSameStorage) {
  // Two storages with equal contents, so the last case can compare identical ranges that belong to
  // different storages.
  const VM::MVector<char> a = letters("ABCDEFG");
  const VM::MVector<char> other = letters("ABCDEFG");
  const auto cut = [](const VM::MVector<char>& m, Int o, Int n) { return MImpl::basicUnsafeSlice(o, n, m); };
  struct Case {
    Int o1, n1, o2, n2;
    bool same, want;
  };
  // Each case gives the offset and length of both windows, whether the second is cut from the same
  // storage, and the expected answer; the window at offset 0 with length 2 ends where the one at
  // offset 2 begins, so they do not overlap.
  const std::vector<Case> cases = {
      {3, 0, 2, 4, true, true},   // an empty array inside a non-empty one
      {3, 0, 3, 0, true, false},  // two empty arrays never overlap
      {0, 2, 2, 2, true, false},  {0, 2, 1, 1, true, true},
      {1, 3, 1, 3, false, false},  // equal ranges of two storages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.o1 << ',' << c.n1 << " / " << c.o2 << ',' << c.n2);
    const VM::MVector<char> x = cut(a, c.o1, c.n1);
    const VM::MVector<char> y = cut(c.same ? a : other, c.o2, c.n2);
    // Overlap must be symmetric, so both argument orders are checked.
    EXPECT_EQ(VM::overlaps(x, y), c.want);
    EXPECT_EQ(VM::overlaps(y, x), c.want);
  }
}

TEST(BoxedMutable, SetFillsTheWindowWithOneHandleAndNothingElse) {
  for (Int n : {0, 1, 2, 3, 4, 5, 8}) {
    SCOPED_TRACE(n);
    // One guard slot on each side of the window, which basicSet must leave as '.'; n = 0 checks
    // that an empty window writes nothing.
    const VM::MVector<char> whole = letters(std::string(static_cast<std::size_t>(n) + 2, '.'));
    const VM::MVector<char> inner = MImpl::basicUnsafeSlice(1, n, whole);
    const Lazy<char> x = Lazy<char>::defer([] { return 'x'; });
    MImpl::basicSet(inner, x);
    // Built in place: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + s + ".".
    std::string want(static_cast<std::size_t>(n) + 2, 'x');
    want.front() = want.back() = '.';
    EXPECT_EQ(text(whole), want);
    // Each slot must hold the handle x itself, not an evaluated copy of it.
    for (Int i = 0; i < n; ++i) EXPECT_TRUE(sameCell(MImpl::basicUnsafeRead(inner, i), x));
  }
}

TEST(BoxedMutable, MoveWithinOneStorageGivesWhatTheSourceHeld) {
  struct Case {
    Int from, to, n;
    std::string want;
  };
  // Each case moves n slots from one offset to another within ABCDE: moving ABCD from 0 to 1 gives
  // AABCD and needs copying from the end, while moving BCDE from 1 to 0 gives BCDEE and needs
  // copying from the start.
  const std::vector<Case> cases = {
      {0, 1, 4, "AABCD"}, {1, 0, 4, "BCDEE"}, {0, 2, 3, "ABABC"}, {0, 2, 2, "ABABE"},
      {0, 1, 2, "AABDE"}, {2, 2, 3, "ABCDE"}, {4, 0, 1, "EBCDE"}, {0, 0, 0, "ABCDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " x" << c.n);
    const VM::MVector<char> m = letters();
    MImpl::basicUnsafeMove(MImpl::basicUnsafeSlice(c.to, c.n, m), MImpl::basicUnsafeSlice(c.from, c.n, m));
    EXPECT_EQ(text(m), c.want);
  }
  // Between two storages, a plain copy; the source is unchanged.
  const VM::MVector<char> src = letters("xyz");
  const VM::MVector<char> dst = letters();
  // dst's window of three at offset 1 takes xyz, and the slots at both ends keep A and E.
  MImpl::basicUnsafeMove(MImpl::basicUnsafeSlice(1, 3, dst), src);
  EXPECT_EQ(text(dst), "AxyzE");
  EXPECT_EQ(text(src), "xyz");
}

TEST(BoxedMutable, GrowCopiesIntoFreshStorageAndLeavesTheTailUninitialised) {
  const VM::MVector<char> m = MImpl::basicUnsafeSlice(1, 3, letters());
  // Growing by zero still gives fresh storage starting at offset 0; the writes below show that it
  // and the source window no longer share slots.
  const VM::MVector<char> same = MImpl::basicUnsafeGrow(m, 0);
  const VM::MVector<char> g = MImpl::basicUnsafeGrow(m, 2);
  EXPECT_EQ(same._offset, 0);
  EXPECT_EQ(text(same), "BCD");
  EXPECT_EQ(g._size, 5);
  // Growing by 2 makes five slots, and only the first three are copied; slot 4 raises on use.
  expectUninitialised(errorOf(MImpl::basicUnsafeRead(g, 4)));
  MImpl::basicUnsafeWrite(same, 0, Lazy<char>::value('z'));
  MImpl::basicUnsafeWrite(m, 1, Lazy<char>::value('q'));
  EXPECT_EQ(text(same), "zCD");
  EXPECT_EQ(text(m), "BqD");
  // The copied prefix of g keeps the values m had before its later write.
  EXPECT_EQ(text(MImpl::basicUnsafeSlice(0, 3, g)), "BCD");
}

TEST(BoxedMutable, ClearDropsTheElementsAndReplicateSharesOne) {
  const VM::MVector<char> m = letters();
  // Clearing slots 1 and 2 leaves them uninitialised and keeps the slots on either side.
  MImpl::basicClear(MImpl::basicUnsafeSlice(1, 2, m));
  EXPECT_EQ(MImpl::basicUnsafeRead(m, 0).get(), 'A');
  expectUninitialised(errorOf(MImpl::basicUnsafeRead(m, 1)));
  expectUninitialised(errorOf(MImpl::basicUnsafeRead(m, 2)));
  EXPECT_EQ(MImpl::basicUnsafeRead(m, 3).get(), 'D');

  bool ran = false;
  const Lazy<char> x = Lazy<char>::defer([&ran] {
    ran = true;
    return 'r';
  });
  // Replicate puts the same handle in every slot without evaluating it, so ran stays false.
  const VM::MVector<char> r = MImpl::basicUnsafeReplicate(3, x);
  EXPECT_FALSE(ran);
  for (Int i = 0; i < 3; ++i) EXPECT_TRUE(sameCell(MImpl::basicUnsafeRead(r, i), x));
}

TEST(BoxedConversions, ToArraySharesOnlyWhenTheArrayIsItsWholeStorage) {
  // fromListN with an exact count gives storage of exactly three slots, so the whole array is its
  // storage and toArray hands that storage back.
  const V::Vector<int> v = V::fromListN(3, {1, 2, 3});
  EXPECT_TRUE(sameArray(V::toArray(v), v.array));
  struct Case {
    Int offset, length;
  };
  for (const Case& c : std::vector<Case>{{0, 2}, {1, 2}, {1, 0}, {3, 0}}) {
    SCOPED_TRACE(testing::Message() << c.offset << ',' << c.length);
    const V::Array<int> a = V::toArray(V::unsafeSlice(c.offset, c.length, v));
    // A proper slice must not hand back the shared storage; sharing is tolerated only when the
    // result is empty.
    EXPECT_FALSE(sameArray(a, v.array) && a.size() > 0);
    EXPECT_EQ(a.size(), c.length);
    const std::vector<int> all = {1, 2, 3};
    EXPECT_EQ(values(V::fromArray(a)), std::vector<int>(all.begin() + c.offset, all.begin() + c.offset + c.length));
  }
  // fromList's storage keeps a spare tail: toArray copies the elements away.
  const V::Vector<int> grown = V::fromList({1, 2, 3, 4, 5});
  // For five elements fromList leaves eight slots, so toArray must copy out just the five.
  EXPECT_EQ(grown.array.size(), 8);
  EXPECT_EQ(V::toArray(grown).size(), 5);

  const V::Vector<int> none = V::fromArray(V::Array<int>());
  EXPECT_EQ(none.offset, 0);
  EXPECT_EQ(none.length, 0);
  // An array made from empty storage is that whole storage, so toArray shares it again.
  EXPECT_TRUE(sameArray(V::toArray(none), none.array));
}

TEST(BoxedConversions, ArraySliceShowsTheWholeStorage) {
  const V::Vector<int> v = V::fromList({1, 2, 3, 4, 5});
  // toArraySlice gives the whole eight-slot storage with the slice's offset 1 and length 3.
  const auto [a, o, n] = V::toArraySlice(V::slice(1, 3, v));
  EXPECT_TRUE(sameArray(a, v.array));
  EXPECT_EQ(o, 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(a.size(), 8);
  // Slot 6 lies in fromList's spare tail beyond its five elements, so it holds the uninitialised
  // element.
  expectUninitialised(errorOf(VM::detail::element(a.index(6))));
  // Offset 3, length 2 of the storage 1..5 picks 4 and 5.
  const V::Vector<int> back = V::unsafeFromArraySlice(a, 3, 2);
  EXPECT_EQ(values(back), (std::vector<int>{4, 5}));
}

TEST(BoxedConversions, FreezeCopiesAndUnsafeFreezeShares) {
  const VM::MVector<int> m = VM::new_<int>(2);
  VM::write(m, 0, 1);
  VM::write(m, 1, 2);
  const V::Vector<int> copy = V::freeze(m);
  const V::Vector<int> shared = V::unsafeFreeze(m);
  // The write after both freezes shows up only in the shared one.
  VM::write(m, 0, 10);
  EXPECT_EQ(values(copy), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(shared), (std::vector<int>{10, 2}));
  EXPECT_FALSE(sameArray(copy.array, shared.array));

  // Thawing the empty array gives an empty mutable array at offset 0.
  const VM::MVector<int> t = V::thaw(V::empty<int>());
  EXPECT_EQ(t._offset, 0);
  EXPECT_EQ(t._size, 0);
  const V::Vector<int> src = V::fromList({5, 6});
  const VM::MVector<int> thawed = V::thaw(src);
  VM::write(thawed, 0, 50);
  // thaw copied, so src keeps 5; unsafeThaw instead reuses src's storage pointer.
  EXPECT_EQ(values(src), (std::vector<int>{5, 6}));
  const VM::MVector<int> inPlace = V::unsafeThaw(src);
  EXPECT_EQ(inPlace._array.data(), src.array.data());
}

TEST(BoxedConversions, CopyChecksTheLengthWithAFixedChain) {
  const VM::MVector<int> t = V::thaw(V::fromList({0, 0, 0, 0}));
  // A target of four and a source of three fail with length mismatch and a four-entry chain.
  const Platform::Error e = chains::raisedBy([&] { V::copy(t, V::fromList({1, 2, 3})); });
  EXPECT_EQ(e.message(), "length mismatch");
  EXPECT_EQ(chains::entriesOf(e.callStack()),
            (std::vector<Entry>{
                chains::arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
                chains::arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
                chains::arraycoreSite("check", "Data.Vector.Generic", 2432, 16, 2432, 21),
                chains::arraycoreSite("copy", "Data.Vector", 2246, 8, 2246, 14),
            }));
  // The failed copy leaves the target as it was.
  EXPECT_EQ(values(V::freeze(t)), (std::vector<int>{0, 0, 0, 0}));

  const V::Vector<int> src = V::fromList({1, 2, 3, 4});
  V::copy(t, src);
  EXPECT_EQ(values(V::freeze(t)), (std::vector<int>{1, 2, 3, 4}));
}

TEST(BoxedConversions, ElementsPassThroughUnevaluated) {
  const Lazy<int> bad = Lazy<int>::defer([]() -> int { throw std::runtime_error("bad"); });
  const V::Vector<int> v = V::fromList({Lazy<int>::value(1), bad});
  const V::Vector<int> frozen = V::freeze(V::thaw(v));
  // The handle survives thaw and freeze as the same cell, still unevaluated.
  EXPECT_TRUE(sameCell(V::at(frozen, 1), bad));
  // elemseq returns its second argument without using the failing element.
  EXPECT_EQ(VImpl::elemseq(bad, 7), 7);
  EXPECT_THROW((void)V::at(frozen, 1).get(), std::runtime_error);
}


// Numbers at the edges of what a handle holds in itself (a 64-bit number
// whose top bits a handle reserves is kept in a cell) come through building,
// reading, sums, scans, filters and reversal exactly; storage grown for a list of
// unknown length keeps spare slots that raise the uninitialised element.
template <class T>
void expectNumbersExact(const std::vector<T>& xs) {
  using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
  // Compares bit patterns so that -0.0 and 0.0, and different NaNs, count as different.
  const auto bitsOfAll = [](const std::vector<T>& ys) {
    std::vector<Bits> out;
    for (T y : ys) out.push_back(std::bit_cast<Bits>(y));
    return out;
  };
  // Equal bits, or both NaN (a sum's NaN may take either operand's bits).
  const auto same = [](T a, T b) {
    if constexpr (std::is_floating_point_v<T>)
      if (std::isnan(a) && std::isnan(b)) return true;
    return std::bit_cast<Bits>(a) == std::bit_cast<Bits>(b);
  };
  // partial holds the prefix sums starting from 0: for xs 1, 2 it would be 0, 1, 3, the shape of
  // what scanl' gives.
  T hand = 0;
  std::vector<T> partial = {T(0)};
  for (T x : xs) {
    hand += x;
    partial.push_back(hand);
  }
  // Keeps an element by its bit pattern modulo 3, mixing kept and dropped elements in a pattern
  // unrelated to their values.
  const auto keep = [](T x) { return std::bit_cast<Bits>(x) % 3 != 0; };
  std::vector<T> kept;
  std::copy_if(xs.begin(), xs.end(), std::back_inserter(kept), keep);
  const std::vector<T> reversed(xs.rbegin(), xs.rend());
  for (bool sized : {true, false}) {
    SCOPED_TRACE(testing::Message() << typeid(T).name() << (sized ? " sized" : " from a list"));
    // sized builds from a list of known length; the other path goes through Platform::fromRange,
    // whose storage is expected to grow beyond the elements.
    const V::Vector<T> v = sized ? V::fromList(xs) : V::fromList(Platform::fromRange(xs));
    EXPECT_EQ(bitsOfAll(values(v)), bitsOfAll(xs));
    EXPECT_TRUE(same(V::sum(v), hand));
    // Accumulators at the reserved bits are kept as exactly as elements.
    const std::vector<T> scanned = values(V::scanlPrime([](T a, T x) { return static_cast<T>(a + x); }, T(0), v));
    ASSERT_EQ(scanned.size(), partial.size());
    for (std::size_t k = 0; k < partial.size(); ++k) EXPECT_TRUE(same(scanned[k], partial[k])) << k;
    // So are those of the scans as long as their input (all but the last,
    // all but the first).
    const auto plus = [](T a, T x) { return static_cast<T>(a + x); };
    // prescanl' gives each partial sum before its element and postscanl' each one after it, so
    // pre[k] = partial[k] and post[k] = partial[k+1].
    const std::vector<T> pre = values(V::prescanlPrime(plus, T(0), v));
    const std::vector<T> post = values(V::postscanlPrime(plus, T(0), v));
    ASSERT_EQ(pre.size(), xs.size());
    ASSERT_EQ(post.size(), xs.size());
    for (std::size_t k = 0; k < xs.size(); ++k) {
      EXPECT_TRUE(same(pre[k], partial[k])) << "prescanl' " << k;
      EXPECT_TRUE(same(post[k], partial[k + 1])) << "postscanl' " << k;
    }
    EXPECT_EQ(bitsOfAll(values(V::filter(keep, v))), bitsOfAll(kept));
    EXPECT_EQ(bitsOfAll(values(V::reverse(v))), bitsOfAll(reversed));
    EXPECT_EQ(bitsOfAll(values(V::force(V::slice(1, v.length - 1, v)))),
              bitsOfAll(std::vector<T>(xs.begin() + 1, xs.end())));
    const auto [a, o, n] = V::toArraySlice(v);
    // Only storage built from the list of unknown length has spare slots past offset plus length.
    EXPECT_EQ(a.size() > n, !sized);
    for (Int k = o + n; k < a.size(); ++k) expectUninitialised(errorOf(VM::detail::element(a.index(k))));
  }
}

TEST(BoxedNumbers, EdgesOfTheHandleComeThroughExactly) {
  const auto d = [](std::uint64_t b) { return std::bit_cast<double>(b); };
  // The list mixes ordinary doubles with chosen bit patterns, NaN, the smallest denormal and an
  // infinity; the second list has no NaN.
  expectNumbersExact<double>({0.0, -0.0, 1.5, d(0xFFFC'0000'0000'0000), -1.0, d(0xFFFF'FFFF'FFFF'FFFF),
                              std::numeric_limits<double>::quiet_NaN(), d(0xFFFB'FFFF'FFFF'FFFF),
                              std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::infinity()});
  expectNumbersExact<double>({-0.0, 0.5, 1e300, -1e300, std::numeric_limits<double>::denorm_min(), -0.25});
  // Every partial sum stays in range; the total has the reserved top bits.
  expectNumbersExact<std::int64_t>({0x7FFC'0000'0000'0000, -0x7FFC'0000'0000'0000,
                                    std::numeric_limits<std::int64_t>::max(),
                                    std::numeric_limits<std::int64_t>::min(), -1, 0, 0x7FFC'0000'0000'0002, 1,
                                    -0x7FFC'0000'0000'0001, 0x7FFC'0000'0001'0000});
  expectNumbersExact<std::uint64_t>({0, std::numeric_limits<std::uint64_t>::max(), 0x7FFC'0000'0000'0000,
                                     0x7FFF'FFFF'FFFF'FFFF, 1, 0x8000'0000'0000'0000});
  expectNumbersExact<std::int32_t>({std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max(), -1, 0, 7});
  expectNumbersExact<float>({-0.0f, std::bit_cast<float>(0xFFFF'FFFFu), 2.5f});
}

// A filter over numbers asks its test once of each element, in order, and
// keeps what a plain loop keeps, whatever the runs of kept and dropped
// elements and wherever an element that is not held in its handle (a
// deferred one, in a cell) falls; a test that throws midway leaves nothing
// behind.
TEST(BoxedNumbers, FilterAsksEachElementOnceInOrderWhateverTheRuns) {
  struct Pattern {
    const char* name;
    std::function<bool(Int)> keep;
  };
  // The patterns cover no kept element, all kept, alternation, runs of eight, runs broken at the
  // sixteenth element, and a single switch at 20.
  const std::vector<Pattern> patterns = {
      {"none", [](Int) { return false; }},
      {"all", [](Int) { return true; }},
      {"every other", [](Int i) { return i % 2 == 0; }},
      {"first half of every sixteen", [](Int i) { return i % 16 < 8; }},
      {"all but the last of every sixteen", [](Int i) { return i % 16 != 15; }},
      {"from 20 on", [](Int i) { return i >= 20; }},
  };
  // Lengths around sixteen test runs that end exactly at, before and after a block edge, plus
  // longer arrays.
  for (const Int n : {Int{1}, Int{15}, Int{16}, Int{17}, Int{64}, Int{100}}) {
    // cellAt -1 puts no deferred element in; otherwise it marks the one element built deferred, in
    // a cell; 17 is past the end for the short lengths, where it adds none.
    for (const Int cellAt : {Int{-1}, Int{0}, Int{17}, n - 1}) {
      std::vector<Lazy<double>> xs;
      for (Int i = 0; i < n; ++i)
        xs.push_back(i == cellAt ? Lazy<double>::defer([i] { return static_cast<double>(i); })
                                 : Lazy<double>::value(static_cast<double>(i)));
      const V::Vector<double> v = V::fromList(xs);
      for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(testing::Message() << pattern.name << ", " << n << " elements, cell at " << cellAt);
        std::vector<double> asked, expected;
        for (Int i = 0; i < n; ++i)
          if (pattern.keep(i)) expected.push_back(static_cast<double>(i));
        const V::Vector<double> kept = V::filter(
            [&](double x) {
              asked.push_back(x);
              return pattern.keep(static_cast<Int>(x));
            },
            v);
        EXPECT_EQ(values(kept), expected);
        // The test must be asked exactly once per element, and the next line checks that the order
        // matches positions 0 to n-1.
        ASSERT_EQ(asked.size(), static_cast<std::size_t>(n));
        for (Int i = 0; i < n; ++i) EXPECT_EQ(asked[static_cast<std::size_t>(i)], static_cast<double>(i));
        // Only arrays longer than twenty hold an element 20 for the throwing test to meet.
        if (n > 20) {
          // Thrown at element 20, in the middle of a run.
          const auto throwing = [&](double x) {
            if (x == 20.0) throw std::runtime_error("at 20");
            return pattern.keep(static_cast<Int>(x));
          };
          EXPECT_THROW((void)V::filter(throwing, v), std::runtime_error);
        }
      }
    }
  }
}

}  // namespace boxed_array_test

#include <Data/Primitive/ByteArray.hpp>
#include <Data/Primitive/Types.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace byte_array_test {

namespace P = Data::Primitive;
using Platform::Int;

namespace {

std::vector<std::uint8_t> bytesOf(const P::MutableByteArray& a) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(a.size()));
  std::memcpy(out.data(), a.contents(), out.size());
  return out;
}

P::MutableByteArray numbered(Int n) {
  P::MutableByteArray a = P::newByteArray(n);
  for (Int i = 0; i < n; ++i) a.contents()[i] = static_cast<std::byte>(i);
  return a;
}

}  // namespace

// Sizes on both sides of the header's switch to a second size word; every
// block holds its size, its first and last bytes, and an aligned start.
TEST(ByteArray, FreshArraysHaveTheirSizeAndAnAlignedStart) {
  constexpr Int wide = P::detail::Owner::wideSize;
  for (Int n : {Int{0}, Int{1}, Int{7}, Int{64}, wide - 1, wide, wide + 1}) {
    P::MutableByteArray a = P::newByteArray(n);
    EXPECT_EQ(a.size(), n);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.contents()) % P::byteArrayAlignment, 0u) << n;
    EXPECT_EQ(a.useCount(), 1);
    if (n > 0) {
      a.contents()[0] = std::byte{0x11};
      a.contents()[n - 1] = std::byte{0x22};
      EXPECT_EQ(a.contents()[0], n == 1 ? std::byte{0x22} : std::byte{0x11});
      EXPECT_EQ(a.contents()[n - 1], std::byte{0x22});
    }
    const P::ByteArray frozen = P::unsafeFreezeByteArray(a);
    EXPECT_EQ(frozen.size(), n);
  }
  const P::ByteArray none;
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(none.contents(), nullptr);
}

// A size past 32 bits is kept whole (the block is never touched but at its
// two ends, so its pages are never faulted in).
TEST(ByteArray, ASizeOfMoreThanFourGibibytesIsKeptWhole) {
  const Int n = (Int{1} << 32) + 3;
  P::MutableByteArray a = P::newByteArray(n);
  EXPECT_EQ(a.size(), n);
  a.contents()[n - 1] = std::byte{7};
  const P::MutableByteArray b = a;
  EXPECT_EQ(b.useCount(), 2);
  EXPECT_EQ(P::unsafeFreezeByteArray(b).size(), n);
  EXPECT_EQ(b.contents()[n - 1], std::byte{7});
}

// Every primitive element type lies aligned in a fresh array, at its first
// and its last index, whichever header form the size took.
template <class T>
void expectAlignedElements() {
  for (Int n : {Int{1}, Int{3}, Int{100}, P::detail::Owner::wideSize / P::sizeOf<T> + 1}) {
    P::MutableByteArray a = P::newByteArray(n * P::sizeOf<T>);
    const auto at = reinterpret_cast<std::uintptr_t>(a.contents());
    EXPECT_EQ(at % alignof(T), 0u) << n;
    P::Prim<T>::writeByteArray(a, 0, static_cast<T>(1));
    P::Prim<T>::writeByteArray(a, n - 1, static_cast<T>(2));
    EXPECT_EQ(P::Prim<T>::readByteArray(a, n - 1), static_cast<T>(2));
    EXPECT_EQ(P::Prim<T>::readByteArray(a, 0), static_cast<T>(n == 1 ? 2 : 1));
  }
}

TEST(ByteArray, EveryPrimitiveElementLiesAligned) {
  expectAlignedElements<std::int8_t>();
  expectAlignedElements<std::uint16_t>();
  expectAlignedElements<std::int32_t>();
  expectAlignedElements<std::uint32_t>();
  expectAlignedElements<Int>();
  expectAlignedElements<Platform::Word>();
  expectAlignedElements<float>();
  expectAlignedElements<double>();
  expectAlignedElements<char32_t>();
}

TEST(ByteArray, FreezeAndThawKeepTheStorageIdentity) {
  P::MutableByteArray a = numbered(4);
  const std::byte* where = a.contents();
  const P::MutableByteArray alias = a;
  EXPECT_EQ(a.useCount(), 2);
  const P::ByteArray frozen = P::unsafeFreezeByteArray(a);
  EXPECT_EQ(frozen.contents(), where);
  const P::MutableByteArray thawed = P::unsafeThawByteArray(frozen);
  EXPECT_TRUE(P::sameMutableByteArray(thawed, alias));
  EXPECT_EQ(alias.useCount(), 4);  // a, alias, frozen, thawed
}

TEST(ByteArray, IdentityIsTheBlockNotTheContents) {
  const P::MutableByteArray a = numbered(4);
  const P::MutableByteArray b = numbered(4);
  EXPECT_EQ(bytesOf(a), bytesOf(b));
  EXPECT_FALSE(P::sameMutableByteArray(a, b));
  EXPECT_TRUE(P::sameMutableByteArray(a, a));
  EXPECT_FALSE(P::sameByteArray(P::unsafeFreezeByteArray(a), P::unsafeFreezeByteArray(b)));
}

TEST(ByteArray, TheLastHandleFreesTheBlockFromAnyThread) {
  // Handles are copied and dropped on several threads at once; the count is
  // atomic, so the block ends with exactly the handles still alive, and the
  // size that shares its header word is untouched, in either header form.
  for (Int n : {Int{32}, P::detail::Owner::wideSize}) {
    const P::MutableByteArray a = numbered(n);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([a] {
        for (int k = 0; k < 10000; ++k) {
          P::ByteArray f = P::unsafeFreezeByteArray(a);
          P::MutableByteArray g = P::unsafeThawByteArray(f);
          (void)g;
        }
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(a.useCount(), 1);
    EXPECT_EQ(a.size(), n);
  }
}

// A copy inside one block goes through memmove: every overlap gives what a
// copy through a temporary buffer gives.
RC_GTEST_PROP(ByteArray, CopyWithinOneBlockIsCopyThroughATemporary, ()) {
  const Int n = *rc::gen::inRange<Int>(1, 64);
  const Int soff = *rc::gen::inRange<Int>(0, n);
  const Int doff = *rc::gen::inRange<Int>(0, n);
  const Int len = *rc::gen::inRange<Int>(0, n - std::max(soff, doff) + 1);
  P::MutableByteArray a = numbered(n);
  std::vector<std::uint8_t> expect = bytesOf(a);
  const std::vector<std::uint8_t> tmp(expect.begin() + soff, expect.begin() + soff + len);
  std::copy(tmp.begin(), tmp.end(), expect.begin() + doff);
  if (*rc::gen::arbitrary<bool>())
    P::copyMutableByteArray(a, doff, a, soff, len);
  else
    P::moveByteArray(a, doff, a, soff, len);
  RC_ASSERT(bytesOf(a) == expect);
}

TEST(ByteArray, CopiesBetweenBlocksTouchOnlyTheTargetRange) {
  const P::MutableByteArray src = numbered(8);
  P::MutableByteArray dst = P::newByteArray(8);
  P::fillByteArray(dst, 0, 8, 0xAA);
  P::copyMutableByteArray(dst, 2, src, 5, 3);
  EXPECT_EQ(bytesOf(dst), (std::vector<std::uint8_t>{0xAA, 0xAA, 5, 6, 7, 0xAA, 0xAA, 0xAA}));
  P::copyByteArray(dst, 0, P::unsafeFreezeByteArray(src), 0, 1);
  EXPECT_EQ(bytesOf(dst)[0], 0);
  P::copyByteArray(dst, 0, P::unsafeFreezeByteArray(src), 7, 0);  // nothing
  EXPECT_EQ(bytesOf(dst)[0], 0);
}

TEST(Prim, SizesAreTheMachineWidths) {
  EXPECT_EQ(P::sizeOf<std::int8_t>, 1);
  EXPECT_EQ(P::sizeOf<std::uint16_t>, 2);
  EXPECT_EQ(P::sizeOf<std::int32_t>, 4);
  EXPECT_EQ(P::sizeOf<float>, 4);
  EXPECT_EQ(P::sizeOf<char32_t>, 4);
  EXPECT_EQ(P::sizeOf<Int>, 8);
  EXPECT_EQ(P::sizeOf<Platform::Word>, 8);
  EXPECT_EQ(P::sizeOf<double>, 8);
  EXPECT_FALSE(P::PrimType<bool>);
  EXPECT_FALSE(P::PrimType<std::vector<int>>);
}

TEST(Prim, ReadsAndWritesAreAtElementIndices) {
  P::MutableByteArray a = P::newByteArray(32);
  P::fillByteArray(a, 0, 32, 0);
  P::Prim<Int>::writeByteArray(a, 1, -2);
  EXPECT_EQ(P::Prim<Int>::readByteArray(a, 1), -2);
  EXPECT_EQ(bytesOf(a)[8], 0xFE);   // little-endian, bytes 8..15
  EXPECT_EQ(bytesOf(a)[15], 0xFF);
  EXPECT_EQ(bytesOf(a)[7], 0);
  P::Prim<std::uint16_t>::writeByteArray(a, 0, 0x1234);
  EXPECT_EQ(P::Prim<std::uint16_t>::indexByteArray(P::unsafeFreezeByteArray(a), 0), 0x1234);
}

// Fills: a value whose bytes are all alike takes the memset path, any other
// the typed loop (or, for a long run of 64-bit words, the string store);
// each covers exactly n elements from the start index.
template <class T>
void expectFill(T x) {
  for (const Int n : {Int{37}, Int{127}, Int{128}, Int{129}, Int{1000}}) {
    P::MutableByteArray a = P::newByteArray((n + 2) * P::sizeOf<T>);
    P::fillByteArray(a, 0, a.size(), 0x5C);
    P::Prim<T>::setByteArray(a, 1, n, x);
    const auto* p = reinterpret_cast<const unsigned char*>(a.contents());
    for (Int i = 0; i < n + 2; ++i) {
      const bool inside = i >= 1 && i <= n;
      T expect;
      if (inside)
        expect = x;
      else
        std::memset(&expect, 0x5C, sizeof(T));
      EXPECT_EQ(std::memcmp(p + i * P::sizeOf<T>, &expect, sizeof(T)), 0) << "n " << n << ", element " << i;
    }
  }
}

TEST(Prim, FillsSetExactlyTheRangeForEveryWidth) {
  expectFill<std::uint8_t>(0x7E);
  expectFill<std::int16_t>(0);
  expectFill<std::int16_t>(0x0102);
  expectFill<std::int32_t>(-1);
  expectFill<std::uint32_t>(0xDEADBEEF);
  expectFill<Int>(0x0101010101010101);
  expectFill<Int>(42);
  expectFill<float>(1.5f);
  expectFill<double>(-0.0);
  expectFill<char32_t>(U'\u00e9');
}

TEST(Prim, AFillKeepsTheBitsOfANaN) {
  const double nan = std::bit_cast<double>(std::uint64_t{0x7FF80000DEADBEEF});
  P::MutableByteArray a = P::newByteArray(3 * 8);
  P::Prim<double>::setByteArray(a, 0, 3, nan);
  for (Int i = 0; i < 3; ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(P::Prim<double>::readByteArray(a, i)), 0x7FF80000DEADBEEFu);
}

}  // namespace byte_array_test

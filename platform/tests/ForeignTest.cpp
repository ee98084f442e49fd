// The element-layout class, addresses and foreign pointers.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <Foreign/ForeignPtr.hpp>
#include <Foreign/Ptr.hpp>
#include <Foreign/Storable.hpp>
#include <Platform/Error.hpp>

namespace foreign_test {

namespace {

using Foreign::Ptr;
using Platform::Int;

TEST(StorableLayout, SizesAndAlignments) {
  EXPECT_EQ(Foreign::sizeOf<double>(), 8);
  EXPECT_EQ(Foreign::alignment<double>(), 8);
  EXPECT_EQ(Foreign::sizeOf<std::int16_t>(), 2);
  EXPECT_EQ(Foreign::sizeOf<char>(), 1);
  // A bool is laid out as four bytes with four-byte alignment, not as the one byte of a C++ bool.
  EXPECT_EQ(Foreign::sizeOf<bool>(), 4);
  EXPECT_EQ(Foreign::alignment<bool>(), 4);
  EXPECT_EQ(Foreign::sizeOf<Platform::Unit>(), 0);
  EXPECT_EQ(Foreign::sizeOf<Ptr<int>>(), 8);
  static_assert(Foreign::IsStorable<float>);
  static_assert(!Foreign::IsStorable<std::vector<int>>);
}

TEST(StorableLayout, TruthValueIsAFourByteInteger) {
  // Any nonzero cell reads as true; 0x10000 has its low two bytes zero, so it reads true only if
  // all four bytes are looked at.
  std::int32_t cells[5] = {0, 1, 2, -1, 0x10000};
  const Ptr<bool> p(cells);
  const bool expected[5] = {false, true, true, true, true};
  for (Int i = 0; i < 5; ++i) EXPECT_EQ(Foreign::peekElemOff(p, i), expected[i]) << "cell " << i;
  // true is written as 1 and false as 0 over the whole four-byte cell.
  Foreign::pokeElemOff(p, 0, true);
  Foreign::pokeElemOff(p, 1, false);
  EXPECT_EQ(cells[0], 1);
  EXPECT_EQ(cells[1], 0);
  EXPECT_EQ(cells[2], 2) << "a write touches its own four bytes only";
}

// Elements read and written at addresses that are not aligned for them: the
// bytes round-trip exactly (ASan/UBSan builds would flag a misaligned access).
RC_GTEST_PROP(StorableLayout, UnalignedElementsRoundTrip, (std::vector<double> xs, std::uint8_t shift)) {
  // shift % 7 is 0 to 6, so the offset is 1 to 7 and never a multiple of 8; the 16 spare bytes
  // hold the shifted run.
  const Int off = 1 + shift % 7;  // never 8-aligned
  std::vector<unsigned char> raw(xs.size() * 8 + 16);
  const Ptr<double> p(raw.data() + off);
  for (Int i = 0; i < static_cast<Int>(xs.size()); ++i) Foreign::pokeElemOff(p, i, xs[static_cast<std::size_t>(i)]);
  for (Int i = 0; i < static_cast<Int>(xs.size()); ++i) {
    const double y = Foreign::peekElemOff(p, i);
    RC_ASSERT(std::memcmp(&y, &xs[static_cast<std::size_t>(i)], 8) == 0);
  }
}

TEST(StorableLayout, ByteOffsetsAndUnit) {
  unsigned char raw[16] = {};
  const Ptr<void> base(raw);
  Foreign::pokeByteOff<std::uint16_t>(base, 3, 0xBEEF);
  EXPECT_EQ(Foreign::peekByteOff<std::uint16_t>(base, 3), 0xBEEF);
  // The value lands low byte first, 0xEF at raw[3] and 0xBE at raw[4], with no alignment needed at
  // offset 3.
  EXPECT_EQ(raw[3] | (raw[4] << 8), 0xBEEF);
  Foreign::poke(Ptr<Platform::Unit>(raw), Platform::Unit{});
  EXPECT_EQ(Foreign::peek(Ptr<Platform::Unit>(raw)), Platform::Unit{});
}

TEST(PtrArithmetic, WrapsLikeAMachineAddress) {
  const Ptr<int> p(reinterpret_cast<void*>(std::uintptr_t{16}));
  // 16 - 32 wraps modulo 2^64 to the largest address minus 15, and adding 32 back returns to 16.
  EXPECT_EQ(p.plusPtr(-32).address(), std::numeric_limits<std::uintptr_t>::max() - 15);
  EXPECT_EQ(p.plusPtr(-32).plusPtr(32), p);
  EXPECT_EQ(p.castPtr<char>().address(), 16u);
}

TEST(ForeignPtrOwner, PinnedBlocksAreAlignedAndDistinct) {
  for (Int align : {1, 2, 8, 16, 64, 4096}) {
    for (Int bytes : {0, 1, 100}) {
      auto a = Foreign::mallocPlainForeignPtrAlignedBytes<char>(bytes, align);
      auto b = Foreign::mallocPlainForeignPtrAlignedBytes<char>(bytes, align);
      EXPECT_EQ(a.ptr.address() % static_cast<std::uintptr_t>(align), 0u) << bytes << " bytes at " << align;
      // Even a zero-byte block gets an aligned address distinct from the next block's.
      EXPECT_NE(a.ptr, b.ptr);
      EXPECT_TRUE(a.owner);
      if (bytes > 0) std::memset(a.ptr.bytes(), 0xAB, static_cast<std::size_t>(bytes));
    }
  }
}

// The block lives inside its owner's allocation: it stays whole while any
// copy of the owner does, and whichever thread drops the last copy frees it
// as it was allocated (an over-aligned one with its alignment).
TEST(ForeignPtrOwner, APinnedBlockLivesAsLongAsItsOwnerOnAnyThread) {
  for (Int align : {1, 8, 16, 32, 4096}) {
    // For align 4096 this is 12293 bytes, so the block runs past several alignment units.
    const Int bytes = 3 * align + 5;
    auto fp = Foreign::mallocPlainForeignPtrAlignedBytes<unsigned char>(bytes, align);
    auto* p = reinterpret_cast<unsigned char*>(fp.ptr.bytes());
    for (Int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(i);
    Foreign::Owner kept = fp.owner;
    // Clearing fp leaves kept as the block's only owner, which the thread's use_count check relies
    // on.
    fp = {};
    // The owner is moved into the thread, which reads the pattern back and then drops the last
    // copy there.
    std::thread([kept = std::move(kept), p, bytes, align]() mutable {
      for (Int i = 0; i < bytes; ++i) EXPECT_EQ(p[i], static_cast<unsigned char>(i)) << i << " at " << align;
      EXPECT_EQ(kept.use_count(), 1);
      kept.reset();
    }).join();
  }
}

TEST(ForeignPtrOwner, ReleaseActionRunsOnceWhenTheLastHolderLetsGo) {
  int released = 0;
  {
    auto buf = std::shared_ptr<double[]>(new double[4]{1, 2, 3, 4}, [&](double* d) {
      ++released;
      delete[] d;
    });
    // The aliasing constructor shares buf's control block, so the array's deleter runs only when
    // the foreign pointer and all its copies are gone too.
    auto fp = Foreign::fromSharedPtr(std::shared_ptr<double>(buf, buf.get()));
    buf.reset();
    auto copy = fp;
    // copy now holds the last reference, and the array stays readable until the scope closes.
    fp = {};
    EXPECT_EQ(released, 0);
    EXPECT_EQ(Foreign::peekElemOff(copy.ptr, 3), 4.0);
  }
  EXPECT_EQ(released, 1);

  int seen = 0;
  std::int32_t cell = 7;
  {
    // fp and again share one release action; it runs once with the pointer, adding the cell's 7 to
    // seen rather than 14.
    auto fp = Foreign::newForeignPtr(Ptr<std::int32_t>(&cell), [&](Ptr<std::int32_t> p) { seen += Foreign::peek(p); });
    auto again = fp;
  }
  EXPECT_EQ(seen, 7);
}

TEST(ForeignPtrOwner, NegativeSizesAndBadAlignmentsAreRefused) {
  // A negative size and an alignment of 3 are both rejected with Platform::Error rather than
  // allocating.
  EXPECT_THROW(Foreign::mallocPlainForeignPtrAlignedBytes<char>(-1, 8), Platform::Error);
  EXPECT_THROW(Foreign::mallocPlainForeignPtrAlignedBytes<char>(8, 3), Platform::Error);
}

}  // namespace

}  // namespace foreign_test

// The default slots of the two array classes, run on the recording family,
// which overrides only the required slots.
#include <gtest/gtest.h>

#include <vector>

#include <Platform/Error.hpp>

#include "Recording.hpp"

namespace class_defaults_test {

using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::Int;
using Platform::Lazy;
using recording::Call;
using MV = recording::MVec<int>;
using MI = MVectorImpl<MV>;

namespace {

// The copies (target offset, source offset, length) a call made.
std::vector<std::vector<Int>> copies() {
  // Gathers the arguments of every logged basicUnsafeCopy call, in call order.
  std::vector<std::vector<Int>> out;
  for (const Call& c : recording::callsOf("basicUnsafeCopy")) out.push_back(c.args);
  return out;
}

}  // namespace

// basicSet writes element 0, then fills by copying the filled prefix onto the next part, doubling
// each time and cutting the last copy short. For n=5: one element goes to offset 1, two to offset
// 2, and one to offset 4. n=1 still makes one zero-length copy.
TEST(MVectorDefaults, SetFillsByDoublingCopies) {
  struct Case {
    Int n;
    std::vector<std::vector<Int>> copies;
  };
  const std::vector<Case> cases{
      {0, {}},
      {1, {{1, 0, 0}}},
      {2, {{1, 0, 1}}},
      {5, {{1, 0, 1}, {2, 0, 2}, {4, 0, 1}}},
      {8, {{1, 0, 1}, {2, 0, 2}, {4, 0, 4}}},
  };
  for (const Case& c : cases) {
    MV v = recording::mfromStd<int>(std::vector<int>(static_cast<std::size_t>(c.n), 0));
    recording::clearLog();
    MI::basicSet(v, 7);
    EXPECT_EQ(copies(), c.copies) << "n = " << c.n;
    // Each copy cuts its target before its source.
    std::vector<std::vector<Int>> slices;
    // Expected slice pairs are (offset, length), the target first, then the source.
    for (const auto& cp : c.copies) {
      slices.push_back({cp[0], cp[2]});
      slices.push_back({cp[1], cp[2]});
    }
    EXPECT_EQ(recording::argsOf("basicUnsafeSlice"), slices) << "n = " << c.n;
    EXPECT_EQ(recording::toStd(v), std::vector<int>(static_cast<std::size_t>(c.n), 7)) << "n = " << c.n;
  }
}

// For 2^k elements, the copies have lengths 1, 2, ..., 2^(k-1), which is k copies. For k=0, one
// zero-length copy remains, as in the n=1 case.
TEST(MVectorDefaults, SetOnAPowerOfTwoMakesOneCopyPerDoubling) {
  for (Int k = 0; k <= 10; ++k) {
    MV v = recording::mfromStd<int>(std::vector<int>(std::size_t{1} << k, 0));
    recording::clearLog();
    MI::basicSet(v, 1);
    EXPECT_EQ(static_cast<Int>(copies().size()), k == 0 ? 1 : k) << "2^" << k;
    EXPECT_EQ(recording::callsOf("basicUnsafeWrite").front().args, std::vector<Int>{0});
  }
}

// An empty source means zero length, so no element is written and the target keeps its contents.
TEST(MVectorDefaults, CopyReadsTheSourceLengthOnly) {
  MV target = recording::mfromStd<int>({1, 2, 3});
  recording::clearLog();
  MVectorImpl<MV>::MVectorDefaults::basicUnsafeCopy(target, recording::mfromStd<int>({}));
  EXPECT_TRUE(recording::callsOf("basicUnsafeWrite").empty());
  EXPECT_EQ(recording::toStd(target), (std::vector<int>{1, 2, 3}));
}

// Slices [1,5) and [0,4) of one store overlap, so the move goes through exactly one basicUnsafeNew
// temporary and the result shifts right by one.
TEST(MVectorDefaults, MoveThroughATemporaryOnlyWhenTheOperandsOverlap) {
  MV v = recording::mfromStd<int>({1, 2, 3, 4, 5});
  recording::clearLog();
  MI::basicUnsafeMove(MI::basicUnsafeSlice(1, 4, v), MI::basicUnsafeSlice(0, 4, v));
  EXPECT_EQ(recording::toStd(v), (std::vector<int>{1, 1, 2, 3, 4}));
  EXPECT_EQ(recording::callsOf("basicUnsafeNew").size(), 1u);

  MV w = recording::mfromStd<int>({1, 2, 3, 4});
  recording::clearLog();
  // Disjoint halves [0,2) and [2,4) are moved by a single direct copy with no temporary.
  MI::basicUnsafeMove(MI::basicUnsafeSlice(0, 2, w), MI::basicUnsafeSlice(2, 2, w));
  EXPECT_EQ(recording::toStd(w), (std::vector<int>{3, 4, 3, 4}));
  EXPECT_EQ(copies().size(), 1u);
  EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
}

TEST(MVectorDefaults, GrowLeavesTheArgumentValid) {
  MV v = recording::mfromStd<int>({4, 5});
  recording::clearLog();
  // Growing by 0 keeps the contents. Growing by 3 yields a new store of length 5, while the
  // original stays intact and no basicInitialize call is made.
  MV same = MI::basicUnsafeGrow(v, 0);
  EXPECT_EQ(recording::toStd(same), (std::vector<int>{4, 5}));
  MV grown = MI::basicUnsafeGrow(v, 3);
  EXPECT_EQ(grown.length, 5);
  EXPECT_NE(grown.store, v.store);
  EXPECT_EQ(recording::toStd(v), (std::vector<int>{4, 5}));
  EXPECT_TRUE(recording::callsOf("basicInitialize").empty());
}

// A negative amount that leaves a non-negative length keeps the elements that
// fit (a write past the new array would overrun its storage).
TEST(MVectorDefaults, GrowByANegativeAmountKeepsWhatFits) {
  MV v = recording::mfromStd<int>({1, 2, 3, 4, 5});
  MV shorter = MI::basicUnsafeGrow(v, -2);
  EXPECT_EQ(shorter.length, 3);
  EXPECT_EQ(shorter.store->size(), 3u);
  EXPECT_EQ(recording::toStd(shorter), (std::vector<int>{1, 2, 3}));
  // Shrinking by the whole length yields an empty array.
  EXPECT_EQ(MI::basicUnsafeGrow(v, -5).length, 0);
  EXPECT_EQ(recording::toStd(v), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Replicating zero times issues no writes, while a count of 3 fills every slot with the value.
TEST(MVectorDefaults, ReplicateOfNothingWritesNothing) {
  recording::clearLog();
  MV v = MI::basicUnsafeReplicate(0, 9);
  EXPECT_EQ(v.length, 0);
  EXPECT_TRUE(recording::callsOf("basicUnsafeWrite").empty());
  EXPECT_EQ(recording::toStd(MI::basicUnsafeReplicate(3, 9)), (std::vector<int>{9, 9, 9}));
}

// Copying Lazy elements transfers the cells themselves, so boom is never forced; sameCell confirms
// identity. elemseq also returns its second argument without forcing the first.
TEST(VectorDefaults, CopyMovesDeferredElementsWithoutForcingThem) {
  using LV = recording::Vec<Lazy<int>>;
  int runs = 0;
  auto boom = Lazy<int>::defer([&runs]() -> int {
    ++runs;
    Platform::raise("forced", Platform::CallStack());
  });
  LV src = recording::fromStd<Lazy<int>>({Lazy<int>::value(1), boom});
  auto target = MVectorImpl<recording::MVec<Lazy<int>>>::basicUnsafeNew(2);
  VectorImpl<LV>::basicUnsafeCopy(target, src);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(sameCell((*target.store)[1], boom));
  EXPECT_EQ(VectorImpl<LV>::elemseq(boom, 5), 5);
  EXPECT_EQ(runs, 0);
}

// The recording mutable and immutable types must satisfy the MVector and Vector concepts for the
// defaults above to apply.
static_assert(Data::Vector::Generic::Mutable::Base::MVector<MV>);
static_assert(Data::Vector::Generic::Base::Vector<recording::Vec<int>>);

}  // namespace class_defaults_test

// The public operations of the boxed mutable module: their checks with fixed
// call-site chains (compared as data), construction and growth, element
// access, fills, copies and moves, conversions to and from arrays of
// references, and the traversals and folds run over a mutable array.
#include <Data/Vector/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/Vector.hpp>
#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Counted.hpp"

namespace boxed_mutable_ops_test {

namespace VM = Data::Vector::Mutable;
using chains::Entry;
using Platform::Int;
using Platform::Lazy;

namespace {

// Allocates one slot per element of xs and fills each with unsafeWrite; skipping the bounds check
// holds because every index i is below the length just allocated. An empty xs gives a length-0
// array.
VM::MVector<int> ints(const std::vector<int>& xs) {
  VM::MVector<int> m = VM::new_<int>(static_cast<Int>(xs.size()));
  for (std::size_t i = 0; i < xs.size(); ++i) VM::unsafeWrite(m, static_cast<Int>(i), xs[i]);
  return m;
}

// Forces each slot's handle with get in index order, so a slot holding a raising computation makes
// this throw instead of returning; tests that expect such slots read them one at a time.
std::vector<int> valuesOf(const VM::MVector<int>& m) {
  std::vector<int> out;
  for (Int i = 0; i < VM::length(m); ++i) out.push_back(VM::unsafeRead(m, i).get());
  return out;
}

// A deferred element that raises a runtime_error carrying what when forced; making, storing or
// moving it runs nothing.
Lazy<int> failing(const char* what) {
  return Lazy<int>::defer([what]() -> int { throw std::runtime_error(what); });
}

// Each helper builds expected call-site entries in one module, so the chains below are spelled out
// as data and compared whole.
const auto check = chains::siteIn("Data.Vector.Internal.Check");
const auto genericMutable = chains::siteIn("Data.Vector.Generic.Mutable");
const auto boxedMutable = chains::siteIn("Data.Vector.Mutable");
using chains::checkErrorThen;

}  // namespace

// three and four give lengths for the index, slice and copy checks to fail against; none is empty,
// so init asks for slice (0,-1,0), a length of -1.
TEST(BoxedMutableChecks, EveryCheckFailsWithItsMessageAndFixedChain) {
  const VM::MVector<int> three = ints({1, 2, 3});
  const VM::MVector<int> four = ints({1, 2, 3, 4});
  const VM::MVector<int> none = VM::new_<int>(0);
  const auto inc = [](int x) { return x + 1; };
  // Each entry names the call, runs it, and gives the expected message and chain; index messages
  // carry the index and the length, as "(3,3)" for writing index 3 into three elements, and slice
  // messages carry start, length and array length.
  chains::expectFailures({
      {"new", [] { (void)VM::new_<int>(-1); }, "negative length -1",
       checkErrorThen({check("check", 132, 22, 132, 27), genericMutable("checkLength", 465, 9, 465, 20),
                       boxedMutable("new", 322, 7, 322, 12)})},
      {"grow", [&] { (void)VM::grow(three, -1); }, "negative length -1",
       checkErrorThen({check("check", 132, 22, 132, 27), genericMutable("checkLength", 543, 13, 543, 24),
                       boxedMutable("grow", 407, 8, 407, 14)})},
      {"read", [&] { (void)VM::read(three, -1); }, "index out of bounds (-1,3)",
       checkErrorThen({check("check", 119, 5, 119, 10), genericMutable("checkIndex", 652, 12, 652, 22),
                       boxedMutable("read", 441, 8, 441, 14)})},
      {"write", [&] { VM::write(three, 3, 7); }, "index out of bounds (3,3)",
       checkErrorThen({check("check", 119, 5, 119, 10), genericMutable("checkIndex", 676, 15, 676, 25),
                       boxedMutable("write", 463, 9, 463, 16)})},
      {"modify", [&] { VM::modify(three, inc, 4); }, "index out of bounds (4,3)",
       checkErrorThen({check("check", 119, 5, 119, 10), genericMutable("checkIndex", 682, 16, 682, 26),
                       boxedMutable("modify", 468, 10, 468, 18)})},
      {"modifyM", [&] { VM::modifyM(three, inc, -2); }, "index out of bounds (-2,3)",
       checkErrorThen({check("check", 119, 5, 119, 10), genericMutable("checkIndex", 690, 17, 690, 27),
                       boxedMutable("modifyM", 475, 11, 475, 20)})},
      {"swap i", [&] { VM::swap(three, 5, 9); }, "index out of bounds (5,3)",
       checkErrorThen({check("check", 119, 5, 119, 10), genericMutable("checkIndex", 696, 14, 696, 24),
                       boxedMutable("swap", 480, 8, 480, 14)})},
      {"swap j", [&] { VM::swap(three, 1, 9); }, "index out of bounds (9,3)",
       checkErrorThen({check("check", 119, 5, 119, 10), genericMutable("checkIndex", 697, 14, 697, 24),
                       boxedMutable("swap", 480, 8, 480, 14)})},
      {"exchange", [&] { (void)VM::exchange(three, 3, 0); }, "index out of bounds (3,3)",
       checkErrorThen({check("check", 119, 5, 119, 10), genericMutable("checkIndex", 703, 18, 703, 28),
                       boxedMutable("exchange", 485, 12, 485, 22)})},
      {"init", [&] { (void)VM::init(none); }, "invalid slice (0,-1,0)",
       checkErrorThen({check("check", 146, 5, 146, 10), genericMutable("checkSlice", 373, 15, 373, 25),
                       genericMutable("slice", 411, 10, 411, 15)})},
      {"tail", [&] { (void)VM::tail(none); }, "invalid slice (1,-1,0)",
       checkErrorThen({check("check", 146, 5, 146, 10), genericMutable("checkSlice", 373, 15, 373, 25),
                       genericMutable("slice", 417, 10, 417, 15)})},
      {"slice", [&] { (void)VM::slice(1, 3, three); }, "invalid slice (1,3,3)",
       checkErrorThen({check("check", 146, 5, 146, 10), genericMutable("checkSlice", 373, 15, 373, 25),
                       boxedMutable("slice", 240, 9, 240, 16)})},
      {"slice negative start", [&] { (void)VM::slice(-1, 0, three); }, "invalid slice (-1,0,3)",
       checkErrorThen({check("check", 146, 5, 146, 10), genericMutable("checkSlice", 373, 15, 373, 25),
                       boxedMutable("slice", 240, 9, 240, 16)})},
      {"copy overlapping", [&] { VM::copy(VM::slice(0, 2, four), VM::slice(1, 3, four)); }, "overlapping vectors",
       checkErrorThen({genericMutable("check", 946, 16, 946, 21), boxedMutable("copy", 535, 8, 535, 14)})},
      {"copy lengths", [&] { VM::copy(four, three); }, "length mismatch",
       checkErrorThen({genericMutable("check", 947, 16, 947, 21), boxedMutable("copy", 535, 8, 535, 14)})},
      {"move lengths", [&] { VM::move(three, four); }, "length mismatch",
       checkErrorThen({genericMutable("check", 962, 16, 962, 21), boxedMutable("move", 556, 8, 556, 14)})},
  });
  // Nothing was written by a failing check.
  EXPECT_EQ(valuesOf(three), (std::vector<int>{1, 2, 3}));
  // Every failing call must have thrown before writing, so both arrays still hold their original
  // elements.
  EXPECT_EQ(valuesOf(four), (std::vector<int>{1, 2, 3, 4}));
}

// readMaybe at -1 and at the length gives no value instead of failing; take and drop clamp their
// count into 0..length, so take(-5) is empty, take(9) keeps all three and drop(-5) drops nothing.
TEST(BoxedMutableAccess, UncheckedAndClampingFormsNeverFail) {
  const VM::MVector<int> v = ints({10, 11, 12});
  EXPECT_FALSE(VM::readMaybe(v, -1).has_value());
  EXPECT_FALSE(VM::readMaybe(v, 3).has_value());
  EXPECT_EQ(VM::readMaybe(v, 2)->get(), 12);

  EXPECT_EQ(VM::length(VM::take(-5, v)), 0);
  EXPECT_EQ(valuesOf(VM::take(9, v)), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(valuesOf(VM::drop(-5, v)), (std::vector<int>{10, 11, 12}));
  // splitAt(1) gives the first element and the remaining two.
  const auto [front, back] = VM::splitAt(1, v);
  EXPECT_EQ(valuesOf(front), (std::vector<int>{10}));
  EXPECT_EQ(valuesOf(back), (std::vector<int>{11, 12}));

  // one is a length-1 window at offset 1; unsafeInit keeps offset 1 with length 0 and unsafeTail
  // moves the offset to 2, both without checks. A length-0 slice starting at the very end is
  // valid.
  const VM::MVector<int> one = VM::slice(1, 1, v);
  EXPECT_EQ(VM::unsafeInit(one)._offset, 1);
  EXPECT_EQ(VM::unsafeTail(one)._offset, 2);
  EXPECT_EQ(VM::length(VM::unsafeTail(one)), 0);
  EXPECT_EQ(VM::slice(3, 0, v)._size, 0);
}

TEST(BoxedMutableAccess, WritesSwapsAndExchangesStoreReferencesUnevaluated) {
  const VM::MVector<int> v = ints({1, 2, 3});
  // The raising handle is stored unforced; swap(0,2) moves it to slot 2, giving [3, 2, raising],
  // and swapping a slot with itself changes nothing.
  VM::write(v, 0, failing("stored"));
  VM::swap(v, 0, 2);
  VM::swap(v, 1, 1);
  EXPECT_EQ(VM::read(v, 0).get(), 3);
  EXPECT_EQ(VM::read(v, 1).get(), 2);
  // exchange hands back the handle slot 2 held, the raising one, unforced until old.get(), and
  // stores 9 in its place.
  const Lazy<int> old = VM::exchange(v, 2, 9);
  EXPECT_THROW((void)old.get(), std::runtime_error);
  EXPECT_EQ(VM::read(v, 2).get(), 9);

  // modify defers f; modifyM runs it at once.
  int calls = 0;
  // modify stores a deferred application of f at slot 1, so calls stays 0 until the read forces
  // it; f throws on 2, so that read throws and calls becomes 1.
  VM::modify(v, [&](int x) -> int {
    ++calls;
    if (x == 2) throw std::runtime_error("f");
    return x;
  }, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_THROW((void)VM::read(v, 1).get(), std::runtime_error);
  EXPECT_EQ(calls, 1);
  // modifyM runs f at once on slot 0, which holds 3, so calls reaches 2 and the slot holds 30.
  VM::modifyM(v, [&](int x) { return ++calls, x * 10; }, 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(VM::read(v, 0).get(), 30);
}

// Zero or negative counts give empty arrays and run neither the action nor the generator, so runs
// is still 0 after the five empty builds.
TEST(BoxedMutableBuild, ConstructionAndGrowth) {
  EXPECT_EQ(VM::length(VM::new_<int>(0)), 0);
  int runs = 0;
  const auto action = [&] { return ++runs; };
  EXPECT_EQ(VM::length(VM::replicate(-5, 1)), 0);
  EXPECT_EQ(VM::length(VM::generate(-5, [&](Int i) { return ++runs + static_cast<int>(i); })), 0);
  EXPECT_EQ(VM::length(VM::generateM(0, [&](Int i) { return ++runs + static_cast<int>(i); })), 0);
  EXPECT_EQ(VM::length(VM::replicateM(-2, action)), 0);
  EXPECT_EQ(runs, 0);
  // replicateM runs action once per slot in index order, so runs goes 1, 2, 3 and those are the
  // values stored.
  EXPECT_EQ(valuesOf(VM::replicateM(3, action)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(valuesOf(VM::generateM(3, [](Int i) { return static_cast<int>(i * i); })), (std::vector<int>{0, 1, 4}));

  // generate defers f per element.
  const VM::MVector<int> g = VM::generate(3, [&](Int i) { return ++runs, static_cast<int>(i) * 2; });
  // runs was 3 after replicateM and generate has applied f to nothing yet; reading slot 2 forces
  // one application, giving 2*2 = 4 and runs 4.
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(VM::read(g, 2).get(), 4);
  EXPECT_EQ(runs, 4);

  // grow by 0 gives an independent copy; the grown tail is uninitialised.
  const VM::MVector<int> v = ints({1, 2});
  // grow by 0 copies into new storage, so the write to same leaves v as [1, 2].
  const VM::MVector<int> same = VM::grow(v, 0);
  VM::write(same, 0, 5);
  EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 2}));
  // Growing the window (offset 1, length 1) by 2 copies its one element, 2, to offset 0 of a new
  // array of size 3; slot 2 was never written, so reading it raises Platform::Error.
  const VM::MVector<int> more = VM::grow(VM::slice(1, 1, v), 2);
  EXPECT_EQ(more._offset, 0);
  EXPECT_EQ(more._size, 3);
  EXPECT_EQ(VM::read(more, 0).get(), 2);
  EXPECT_THROW((void)VM::read(more, 2).get(), Platform::Error);

  // clone copies exactly the window.
  const VM::MVector<int> c = VM::clone(VM::slice(1, 1, v));
  // clone allocates only the window's one element, not v's whole backing array.
  EXPECT_EQ(c._array.size(), 1);
  EXPECT_EQ(valuesOf(c), (std::vector<int>{2}));
}

// A growth whose total is past the largest Int fails before it allocates
// (a record of a wrapped, negative length would let a checked read pass its
// test); one that cannot be allocated fails as an allocation does. The
// source stays as it was.
TEST(BoxedMutableBuild, GrowthPastWhatCanBeAllocatedFails) {
  // With length 3, 3 + maxInt wraps to -9223372036854775806 and 3 + (maxInt - 1) to
  // -9223372036854775807, the values in the two messages.
  const VM::MVector<int> v = ints({1, 2, 3});
  constexpr Int maxInt = std::numeric_limits<Int>::max();
  // Both wrapping cases expect the same one-entry chain from the size module.
  const std::vector<Entry> overflow = {
      chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)};
  chains::expectFailures({
      {"grow, total wraps", [&] { (void)VM::grow(v, maxInt); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775806", overflow},
      {"unsafeGrow, total wraps", [&] { (void)VM::unsafeGrow(v, maxInt - 1); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775807", overflow},
  });
  // 3 + (maxInt - 3) is exactly maxInt, which passes the overflow check but cannot be allocated,
  // so it throws bad_alloc.
  EXPECT_THROW((void)VM::grow(v, maxInt - 3), std::bad_alloc);
  // None of the three failures changed v.
  EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 2, 3}));
}

// The unchecked growth by a negative amount, which only it lets through,
// gives the shorter array holding the elements that fit, as the other
// families' growth does, and copies nothing past the new storage.
TEST(BoxedMutableBuild, UncheckedGrowthByANegativeAmountKeepsTheElementsThatFit) {
  const VM::MVector<int> v = ints({1, 2, 3});
  // Slot 1 holds a deferred 20, so the kept elements are carried as handles and forced only by
  // valuesOf.
  VM::write(v, 1, Lazy<int>::defer([] { return 20; }));
  struct Case {
    const char* name;
    VM::MVector<int> from;
    Int by;
    std::vector<int> kept;
  };
  // Length 3 shrunk by 1 keeps [1, 20]; shrunk by 3 keeps nothing; the window at offset 1 of
  // length 2 shrunk by 1 keeps its first element, 20.
  const std::vector<Case> cases = {
      {"all but one", v, -1, {1, 20}},
      {"none left", v, -3, {}},
      {"a window", VM::slice(1, 2, v), -1, {20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VM::MVector<int> out = VM::unsafeGrow(c.from, c.by);
    EXPECT_EQ(valuesOf(out), c.kept);
    // The new storage has exactly the kept length.
    EXPECT_EQ(out._array.size(), static_cast<Int>(c.kept.size()));
  }
  // The shrinking built new arrays and left the source as it was.
  EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 20, 3}));
}

TEST(BoxedMutableCopy, CopiesAndMovesBetweenRecords) {
  const VM::MVector<int> v = ints({1, 2, 3, 4});
  // The same empty record copies nothing and succeeds; the same record moves
  // onto itself unchanged.
  const VM::MVector<int> empty = VM::slice(2, 0, v);
  VM::copy(empty, empty);
  VM::move(v, v);
  EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 2, 3, 4}));
  const VM::MVector<int> t = VM::new_<int>(2);
  // t, of length 2, receives the last two elements.
  VM::copy(t, VM::slice(2, 2, v));
  EXPECT_EQ(valuesOf(t), (std::vector<int>{3, 4}));
  // Moving slots 0..2 onto slots 1..3 overlaps; move acts as if through a temporary, giving [1, 1,
  // 2, 3], where a forward slot-by-slot copy would give [1, 1, 1, 1].
  VM::move(VM::slice(1, 3, v), VM::slice(0, 3, v));
  EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 1, 2, 3}));

  // set fills every slot of t with 7; after clear, reading slot 0 raises Platform::Error.
  VM::set(t, 7);
  EXPECT_EQ(valuesOf(t), (std::vector<int>{7, 7}));
  VM::clear(t);
  EXPECT_THROW((void)VM::read(t, 0).get(), Platform::Error);
}

// A move between slices of one record gives what a copy through a temporary
// gives, whether the references it carries are evaluated or still deferred,
// and evaluates none of them.
RC_GTEST_PROP(BoxedMutableCopy, MoveIsACopyThroughATemporary, (const std::vector<std::pair<bool, int>>& xs)) {
  // len is drawn up to n - max(from, to), so both from+len and to+len stay within n; for an empty
  // xs all three are 0.
  const Int n = static_cast<Int>(xs.size());
  const Int from = *rc::gen::inRange<Int>(0, n + 1);
  const Int to = *rc::gen::inRange<Int>(0, n + 1);
  const Int len = *rc::gen::inRange<Int>(0, n - std::max(from, to) + 1);
  // forced counts evaluations of deferred slots; the move must leave it at 0.
  int forced = 0;
  VM::MVector<int> v = VM::new_<int>(n);
  for (Int i = 0; i < n; ++i) {
    const auto [deferred, x] = xs[static_cast<std::size_t>(i)];
    VM::write(v, i, deferred ? Lazy<int>::defer([x, &forced] { return ++forced, x; }) : Lazy<int>::value(x));
  }
  // model applies the same move to plain ints by copying the source range out first, so overlap in
  // either direction gives the right result.
  std::vector<int> model;
  for (const auto& x : xs) model.push_back(x.second);
  const std::vector<int> tmp(model.begin() + from, model.begin() + from + len);
  std::copy(tmp.begin(), tmp.end(), model.begin() + to);
  // move takes the destination first, then the source.
  VM::move(VM::slice(to, len, v), VM::slice(from, len, v));
  // forced is checked before valuesOf, which forces every handle.
  RC_ASSERT(forced == 0);
  RC_ASSERT(valuesOf(v) == model);
}

TEST(BoxedMutableArrays, ConversionsToAndFromArraysOfReferencesCopy) {
  const VM::MVector<int> big = ints({0, 1, 2, 3, 4, 5, 6, 7});
  // toMutableArray of the window copies just its two elements, 5 and 6, into an array of size 2.
  const Data::Primitive::MutableArray<int> a = VM::toMutableArray(VM::slice(5, 2, big));
  EXPECT_EQ(a.size(), 2);
  EXPECT_EQ(a.read(0).get(), 5);

  const VM::MVector<int> seven = VM::slice(0, 7, big);
  const Data::Primitive::MutableArray<int> src = VM::toMutableArray(seven);
  // fromMutableArray covers the whole array, offset 0 and size 7; writing 42 into r leaves src's
  // slot 0 at 0, so the conversion copied.
  const VM::MVector<int> r = VM::fromMutableArray(src);
  EXPECT_EQ(r._offset, 0);
  EXPECT_EQ(r._size, 7);
  VM::write(r, 0, 42);
  EXPECT_EQ(src.read(0).get(), 0);
}

TEST(BoxedMutablePermutation, NextPermutationInLexicographicOrder) {
  struct Case {
    std::vector<int> in;
    bool moved;
    std::vector<int> out;
  };
  // [1,2,3] steps to [1,3,2] and [1,3,2] to [2,1,3]; [3,2,1] is the last order and a single
  // element has no next, so those return false unchanged.
  const std::vector<Case> cases = {
      {{1, 2, 3}, true, {1, 3, 2}}, {{3, 2, 1}, false, {3, 2, 1}}, {{1}, false, {1}}, {{1, 3, 2}, true, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    const VM::MVector<int> v = ints(c.in);
    EXPECT_EQ(VM::nextPermutation(v), c.moved);
    EXPECT_EQ(valuesOf(v), c.out);
  }
}

TEST(BoxedMutableFolds, FoldsAndTraversalsVisitInIndexOrder) {
  const VM::MVector<int> v = ints({1, 2, 3});
  const auto minus = [](int a, int b) { return a - b; };
  // foldl computes ((0-1)-2)-3 = -6 and foldr computes 1-(2-(3-0)) = 2; the primed forms return
  // plain values, the others a Lazy. ifoldl sums i*x: 0*1 + 1*2 + 2*3 = 8.
  EXPECT_EQ(VM::foldl(minus, 0, v).get(), -6);
  EXPECT_EQ(VM::foldr(minus, 0, v).get(), 2);
  EXPECT_EQ(VM::foldlPrime(minus, 0, v), -6);
  EXPECT_EQ(VM::foldrPrime(minus, 0, v), 2);
  EXPECT_EQ(VM::ifoldl([](int a, Int i, int x) { return a + static_cast<int>(i) * x; }, 0, v).get(), 8);

  // The elements are captured when the fold runs.
  const Lazy<int> sum = VM::foldl([](int a, int b) { return a + b; }, 0, v);
  // sum still forces to 1+2+3 = 6 although slot 0 now holds 100.
  VM::write(v, 0, 100);
  EXPECT_EQ(sum.get(), 6);

  // Each step reads its element when it runs, so an earlier write is seen.
  std::vector<int> seen;
  // Each step writes 9 into the next slot before it is visited, so seen gets 100, then 9 and 9.
  VM::imapM_([&](Int i, int x) {
    seen.push_back(x);
    if (i + 1 < VM::length(v)) VM::write(v, i + 1, 9);
  }, v);
  EXPECT_EQ(seen, (std::vector<int>{100, 9, 9}));

  // An empty array: nothing runs; a strict fold still evaluates z.
  const VM::MVector<int> none = VM::new_<int>(0);
  int runs = 0;
  // mapM_ and foldM over an empty array call their function zero times, and foldM returns z, 5.
  VM::mapM_([&](int) { ++runs; }, none);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(VM::foldM([&](int a, int) { return ++runs, a; }, 5, none), 5);
  EXPECT_EQ(runs, 0);
  // foldMPrime forces z even with no elements, so the raising z throws at the call; foldM returns
  // it unforced and throws only on get.
  EXPECT_THROW((void)VM::foldMPrime([](int a, int) { return a; }, failing("z"), none), std::runtime_error);
  EXPECT_THROW((void)VM::foldM([](int a, int) { return a; }, failing("z"), none).get(), std::runtime_error);
}

using counted::Counted;

// An operation whose function, comparison or element raises part-way leaves
// the array whole: the same length, every slot readable and holding one of
// the elements it held (those that write before they call nothing else hold
// exactly their old ones), and the array written, read and frozen as before;
// once it is dropped no copy is alive.
TEST(BoxedMutableFailures, ARaisePartWayLeavesEverySlotWholeAndTheArrayUsable) {
  // reorders marks operations allowed to permute the elements; their held values are compared
  // after sorting.
  struct Case {
    const char* name;
    std::function<void(const VM::MVector<Counted>&, int at)> run;
    bool reorders = false;
  };
  using counted::raiseAt;
  // nextPermutation gets the raising point through the shared Counted::raisingAt, the others
  // through raiseAt inside their function; the last case instead stores a raising element at slot
  // at.
  const std::vector<Case> cases = {
      {"nextPermutation", [](const auto& m, int at) { Counted::raisingAt = at, (void)VM::nextPermutation(m); }},
      {"unstablePartition",
       [&](const auto& m, int at) { (void)VM::unstablePartition([&](const Counted& c) { return raiseAt(at, c.v), c.v % 2 == 1; }, m); },
       true},
      {"modifyM", [&](const auto& m, int at) { VM::modifyM(m, [&](const Counted& c) { return raiseAt(at, c.v), Counted(-1); }, at); }},
      {"mapM_", [&](const auto& m, int at) { VM::mapM_([&](const Counted& c) { raiseAt(at, c.v); }, m); }},
      {"imapM_", [&](const auto& m, int at) { VM::imapM_([&](Int, const Counted& c) { raiseAt(at, c.v); }, m); }},
      {"foldM", [&](const auto& m, int at) { (void)VM::foldM([&](int a, const Counted& c) { return raiseAt(at, c.v), a + 1; }, 0, m); }},
      {"foldMPrime",
       [&](const auto& m, int at) { (void)VM::foldMPrime([&](int a, const Counted& c) { return raiseAt(at, c.v), a + 1; }, 0, m); }},
      {"a raising element, nextPermutation",
       [](const auto& m, int at) {
         // The deferred Counted raises only when forced, so the failure comes from nextPermutation
         // reading that element.
         VM::write(m, at, Lazy<Counted>::defer([at]() -> Counted { throw std::runtime_error("at " + std::to_string(at)); }));
         (void)VM::nextPermutation(m);
       }},
  };
  for (const Case& c : cases) {
    // Raising points at the first, middle and last of the nine elements.
    for (const int at : {0, 4, 8}) {
      SCOPED_TRACE(testing::Message() << c.name << ", raising at " << at);
      // live is shared across cases, so it is reset before each run for the final count to reflect
      // this run alone.
      Counted::live = 0;
      {
        // Values 0..8 equal the original indices, so held can be checked against the starting
        // order.
        const VM::MVector<Counted> m = VM::generate(9, [](Int i) { return Counted(static_cast<int>(i)); });
        try {
          c.run(m, at);
          ADD_FAILURE() << "no error";
        } catch (const std::runtime_error&) {
        }
        // Reset to -1 so the reads and writes that follow do not raise again.
        Counted::raisingAt = -1;
        ASSERT_EQ(VM::length(m), 9);
        std::vector<int> held;
        for (Int i = 0; i < 9; ++i) {
          try {
            // A read that raises means the slot holds the raising element written in by the last
            // case.
            held.push_back(VM::read(m, i).get().v);
          } catch (const std::runtime_error&) {
            held.push_back(-2);  // the raising element written in
          }
        }
        std::vector<int> was = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        // Only where that element was written is -2 expected, at slot at.
        if (held[static_cast<std::size_t>(at)] == -2) was[static_cast<std::size_t>(at)] = -2;
        // unstablePartition may leave the elements in any order, so only the set of values is
        // compared.
        if (c.reorders) std::sort(held.begin(), held.end());
        EXPECT_EQ(held, was);
        // Writing, reading and freezing afterwards show the array still works; the frozen vector
        // has length 9 and shows the new 40.
        VM::write(m, at, Counted(40));
        EXPECT_EQ(VM::read(m, at).get().v, 40);
        const Data::Vector::Vector<Counted> frozen = Data::Vector::freeze(m);
        EXPECT_EQ(Data::Vector::length(frozen), 9);
        EXPECT_EQ(Data::Vector::at(frozen, at).get().v, 40);
      }
      // m and frozen are gone once the inner scope ends; live at 0 means no Counted made during
      // the failed operation is still alive.
      EXPECT_EQ(Counted::live, 0);
    }
  }
}

}  // namespace boxed_mutable_ops_test

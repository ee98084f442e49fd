/*
 * Checks the mutable array accessors: length and null, clamping take, drop and splitAt, checked
 * slice, read, write, modify, modifyM, swap and exchange, their unchecked forms, and readMaybe.
 * Slices share one store and differ only in offset and length, and the tests assert that directly.
 * A failing check is compared by its message and by the entries of its call stack: the check
 * module's entries, then the accessor's own checkIndex or checkSlice site, then the caller's chain
 * or location. Logged reads and writes, and allocation counts, show that failures touch nothing
 * and passing checks allocate nothing.
 */
#include <Data/Vector/Generic/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "AllocCount.hpp"
#include "Chains.hpp"
#include "Recording.hpp"

namespace mutable_access_test {

namespace M = Data::Vector::Generic::Mutable;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;
using MVec = recording::MVec<int>;
using LMVec = recording::MVec<Lazy<int>>;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;
using chains::pushedChain;
using chains::pushedEntries;
using chains::userOuter;

namespace {

// An entry for a site in the check module, given by function name and span.
Entry checkSite(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", sl, sc, el, ec);
}
Entry mutableSite(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic.Mutable", sl, sc, el, ec);
}

// A failed index check carries error, checkError and check from the check module, followed by the
// accessor's own checkIndex site passed in as own.
std::vector<Entry> indexChain(Entry own) {
  return {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27),
          checkSite("check", 119, 5, 119, 10), std::move(own)};
}
// The same first two check-module entries, a different check site, then the slice check in the
// mutable module.
std::vector<Entry> sliceChain() {
  return {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27),
          checkSite("check", 146, 5, 146, 10), mutableSite("checkSlice", 373, 15, 373, 25)};
}

}  // namespace

TEST(MutableSlicing, LengthAndNullSeeTheSliceNotTheStorage) {
  const MVec v = recording::mfromStd<int>({1, 2, 3, 4, 5});
  EXPECT_EQ(M::length(v), 5);
  EXPECT_FALSE(M::null(v));
  // slice(1, 2) of five elements has length 2, whatever the store's size; a slice at offset 5 of
  // length 0 is null.
  const MVec s = M::slice(CallStack(), 1, 2, v);
  EXPECT_EQ(M::length(s), 2);
  EXPECT_TRUE(M::null(M::slice(CallStack(), 5, 0, v)));
  EXPECT_TRUE(M::null(recording::mfromStd<int>({})));
}

TEST(MutableSlicing, TakeDropAndSplitAtClamp) {
  struct Case {
    const char* name;
    std::function<std::vector<MVec>(const MVec&)> run;
    std::vector<std::pair<Int, Int>> slices;  // (offset, length) of each result
  };
  // take n keeps min(max(n, 0), len) elements and drop starts at that point, so a negative count,
  // INT64_MIN included, acts as 0 and a count past 3 acts as 3.
  const std::vector<Case> cases = {
      {"take -5", [](const MVec& v) { return std::vector<MVec>{M::take(-5, v)}; }, {{0, 0}}},
      {"take 0", [](const MVec& v) { return std::vector<MVec>{M::take(0, v)}; }, {{0, 0}}},
      {"take 2", [](const MVec& v) { return std::vector<MVec>{M::take(2, v)}; }, {{0, 2}}},
      {"take 10", [](const MVec& v) { return std::vector<MVec>{M::take(10, v)}; }, {{0, 3}}},
      {"drop -1", [](const MVec& v) { return std::vector<MVec>{M::drop(-1, v)}; }, {{0, 3}}},
      {"drop 1", [](const MVec& v) { return std::vector<MVec>{M::drop(1, v)}; }, {{1, 2}}},
      {"drop 10", [](const MVec& v) { return std::vector<MVec>{M::drop(10, v)}; }, {{3, 0}}},
      {"splitAt 2",
       [](const MVec& v) {
         auto [a, b] = M::splitAt(2, v);
         return std::vector<MVec>{a, b};
       },
       {{0, 2}, {2, 1}}},
      {"splitAt -1",
       [](const MVec& v) {
         auto [a, b] = M::splitAt(-1, v);
         return std::vector<MVec>{a, b};
       },
       {{0, 0}, {0, 3}}},
      {"splitAt 7",
       [](const MVec& v) {
         auto [a, b] = M::splitAt(7, v);
         return std::vector<MVec>{a, b};
       },
       {{0, 3}, {3, 0}}},
      {"take of INT64_MIN", [](const MVec& v) { return std::vector<MVec>{M::take(INT64_MIN, v)}; }, {{0, 0}}},
      {"drop of INT64_MIN", [](const MVec& v) { return std::vector<MVec>{M::drop(INT64_MIN, v)}; }, {{0, 3}}},
  };
  const MVec v = recording::mfromStd<int>({10, 11, 12});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<Int, Int>> got;
    for (const MVec& r : c.run(v)) {
      EXPECT_EQ(r.store, v.store) << "a slice shares the storage";
      got.emplace_back(r.offset, r.length);
    }
    EXPECT_EQ(got, c.slices);
  }
}

TEST(MutableSlicing, SlicesThatFitSucceedUpToTheEnd) {
  const MVec empty = recording::mfromStd<int>({});
  EXPECT_EQ(M::slice(CallStack(), 0, 0, empty).length, 0);
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  // Offset 3 with length 0 fits a three-element array, since the offset may equal the length.
  const MVec atEnd = M::slice(CallStack(), 3, 0, v);
  EXPECT_EQ(atEnd.offset, 3);
  EXPECT_EQ(atEnd.length, 0);
  EXPECT_EQ(recording::toStd(M::slice(1, 2, v)), (std::vector<int>{2, 3}));

  // init and tail of one element are empty, at either end.
  const MVec one = recording::mfromStd<int>({9});
  EXPECT_EQ(std::make_pair(M::init(one).offset, M::init(one).length), std::make_pair(Int{0}, Int{0}));
  EXPECT_EQ(std::make_pair(M::tail(one).offset, M::tail(one).length), std::make_pair(Int{1}, Int{0}));
  EXPECT_EQ(recording::toStd(M::init(v)), (std::vector<int>{1, 2}));
  EXPECT_EQ(recording::toStd(M::tail(v)), (std::vector<int>{2, 3}));
}

TEST(MutableSlicing, AWriteThroughASliceShowsInTheArrayAtTheShiftedPosition) {
  const MVec v = recording::mfromStd<int>({1, 2, 3, 4});
  // take 3 then drop 1 leaves offset 1 and length 2, so s[1] is v[2] and s[0] is v[1].
  const MVec s = M::drop(1, M::take(3, v));
  M::write(CallStack(), s, 1, 30);
  EXPECT_EQ(M::read(CallStack(), v, 2), 30);
  M::write(CallStack(), v, 1, 20);
  EXPECT_EQ(M::read(CallStack(), s, 0), 20);
}

TEST(MutableAccess, FailedChecksCarryTheirChainsAndTouchNothing) {
  struct Case {
    const char* name;
    std::function<void(const CallStack&, const MVec&)> run;
    std::string message;
    std::vector<Entry> above;  // the entries put above the caller's chain
  };
  // swap reports the first bad index it meets: (0, 3) fails at the second index's check site, and
  // (5, 7) fails at the first's, with 5 in the message.
  const std::vector<Case> cases = {
      {"slice 2 2", [](const CallStack& cs, const MVec& v) { (void)M::slice(cs, 2, 2, v); }, "invalid slice (2,2,3)",
       sliceChain()},
      {"slice -1 0", [](const CallStack& cs, const MVec& v) { (void)M::slice(cs, -1, 0, v); },
       "invalid slice (-1,0,3)", sliceChain()},
      {"slice 1 INT64_MAX", [](const CallStack& cs, const MVec& v) { (void)M::slice(cs, 1, INT64_MAX, v); },
       "invalid slice (1,9223372036854775807,3)", sliceChain()},
      {"read 3", [](const CallStack& cs, const MVec& v) { (void)M::read(cs, v, 3); }, "index out of bounds (3,3)",
       indexChain(mutableSite("checkIndex", 652, 12, 652, 22))},
      {"read -1", [](const CallStack& cs, const MVec& v) { (void)M::read(cs, v, -1); }, "index out of bounds (-1,3)",
       indexChain(mutableSite("checkIndex", 652, 12, 652, 22))},
      {"write 3", [](const CallStack& cs, const MVec& v) { M::write(cs, v, 3, 0); }, "index out of bounds (3,3)",
       indexChain(mutableSite("checkIndex", 676, 15, 676, 25))},
      {"modify 4", [](const CallStack& cs, const MVec& v) { M::modify(cs, v, [](int x) { return x + 1; }, 4); },
       "index out of bounds (4,3)", indexChain(mutableSite("checkIndex", 682, 16, 682, 26))},
      {"modifyM -2", [](const CallStack& cs, const MVec& v) { M::modifyM(cs, v, [](int x) { return x; }, -2); },
       "index out of bounds (-2,3)", indexChain(mutableSite("checkIndex", 690, 17, 690, 27))},
      {"swap 0 3", [](const CallStack& cs, const MVec& v) { M::swap(cs, v, 0, 3); }, "index out of bounds (3,3)",
       indexChain(mutableSite("checkIndex", 697, 14, 697, 24))},
      {"swap 5 7", [](const CallStack& cs, const MVec& v) { M::swap(cs, v, 5, 7); }, "index out of bounds (5,3)",
       indexChain(mutableSite("checkIndex", 696, 14, 696, 24))},
      {"exchange 3", [](const CallStack& cs, const MVec& v) { (void)M::exchange(cs, v, 3, 0); },
       "index out of bounds (3,3)", indexChain(mutableSite("checkIndex", 703, 18, 703, 28))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MVec v = recording::mfromStd<int>({1, 2, 3});

    recording::clearLog();
    // With an empty caller chain the stack holds exactly the entries above.
    const auto fromEmpty = raisedBy([&] { c.run(CallStack(), v); });
    EXPECT_EQ(fromEmpty.message(), c.message);
    EXPECT_EQ(entriesOf(fromEmpty.callStack()), c.above);
    // The failure comes before any element access, so no read or write is logged.
    EXPECT_TRUE(recording::callsOf("basicUnsafeRead").empty());
    EXPECT_TRUE(recording::callsOf("basicUnsafeWrite").empty());
    EXPECT_EQ(*v.store, (std::vector<int>{1, 2, 3}));

    // A pushed chain is appended below the check entries.
    const auto fromPushed = raisedBy([&] { c.run(pushedChain(), v); });
    EXPECT_EQ(fromPushed.message(), c.message);
    std::vector<Entry> joined = c.above;
    joined.insert(joined.end(), pushedEntries.begin(), pushedEntries.end());
    EXPECT_EQ(entriesOf(fromPushed.callStack()), joined);

    // A frozen chain comes back exactly as given.
    const auto fromFrozen = raisedBy([&] { c.run(pushedChain().freeze(), v); });
    EXPECT_EQ(fromFrozen.message(), c.message);
    EXPECT_TRUE(fromFrozen.callStack().frozen());
    EXPECT_EQ(entriesOf(fromFrozen.callStack()), pushedEntries);
    EXPECT_EQ(*v.store, (std::vector<int>{1, 2, 3}));
  }
}

TEST(MutableAccess, InitAndTailOfAnEmptyArrayFailWithFixedChains) {
  struct Case {
    const char* name;
    std::function<void(const MVec&)> run;
    std::string message;
    Entry bottom;
  };
  // init slices len - 1 elements from 0 and tail slices len - 1 from 1, so on an empty array both
  // ask for length -1 and fail the slice check; the chain then ends at the slice call inside init
  // or tail.
  const std::vector<Case> cases = {
      {"init", [](const MVec& v) { (void)M::init(v); }, "invalid slice (0,-1,0)", mutableSite("slice", 411, 10, 411, 15)},
      {"tail", [](const MVec& v) { (void)M::tail(v); }, "invalid slice (1,-1,0)", mutableSite("slice", 417, 10, 417, 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = raisedBy([&] { c.run(recording::mfromStd<int>({})); });
    EXPECT_EQ(e.message(), c.message);
    std::vector<Entry> expected = sliceChain();
    expected.push_back(c.bottom);
    EXPECT_EQ(entriesOf(e.callStack()), expected);
  }
}

// The error a statement raises, with the line the statement is written on.
#define RAISED_ON_THIS_LINE(stmt) \
  std::make_pair(raisedBy([&] { stmt; }), __LINE__)

TEST(MutableAccess, WithoutAChainTheCallersLocationIsTheBottomEntry) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  struct Case {
    const char* name;
    std::pair<Platform::Error, int> raised;
    std::vector<Entry> above;
  };
  const auto same = [](int x) { return x; };
  // Each statement sits on one source line, so the caller entry's start and end lines must equal
  // the line the macro records.
  const std::vector<Case> cases = {
      {"read", RAISED_ON_THIS_LINE((void)M::read(v, 3)), indexChain(mutableSite("checkIndex", 652, 12, 652, 22))},
      {"write", RAISED_ON_THIS_LINE(M::write(v, -1, 5)), indexChain(mutableSite("checkIndex", 676, 15, 676, 25))},
      {"modify", RAISED_ON_THIS_LINE(M::modify(v, same, 3)), indexChain(mutableSite("checkIndex", 682, 16, 682, 26))},
      {"modifyM", RAISED_ON_THIS_LINE(M::modifyM(v, same, 3)),
       indexChain(mutableSite("checkIndex", 690, 17, 690, 27))},
      {"swap", RAISED_ON_THIS_LINE(M::swap(v, 1, 9)), indexChain(mutableSite("checkIndex", 697, 14, 697, 24))},
      {"exchange", RAISED_ON_THIS_LINE((void)M::exchange(v, 3, 0)),
       indexChain(mutableSite("checkIndex", 703, 18, 703, 28))},
      {"slice", RAISED_ON_THIS_LINE((void)M::slice(2, 2, v)), sliceChain()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entries = entriesOf(c.raised.first.callStack());
    // Exactly one entry lies below the check entries: the caller's own location.
    ASSERT_EQ(entries.size(), c.above.size() + 1);
    EXPECT_EQ(std::vector<Entry>(entries.begin(), entries.end() - 1), c.above);
    const Entry& caller = entries.back();
    // The bottom entry's function is the accessor's name, which is why each case is named after
    // it.
    EXPECT_EQ(caller.function, c.name);
    EXPECT_EQ(caller.file, __FILE__);
    EXPECT_EQ(caller.package, "");
    EXPECT_EQ(caller.startLine, c.raised.second);
    EXPECT_EQ(caller.endLine, c.raised.second);
    EXPECT_GT(caller.startCol, 0);
  }
  // A passing check builds no chain and allocates nothing.
  const recording::MVec<int, false> quiet{v.store, 0, 3};
  const std::size_t before = alloccount::allocations();
  EXPECT_EQ(M::read(quiet, 2), 3);
  M::write(quiet, 0, 4);
  M::swap(quiet, 0, 1);
  (void)M::slice(1, 2, quiet);
  EXPECT_EQ(alloccount::allocations(), before);
}

TEST(MutableAccess, ReadMaybeAnswersNothingOutOfRangeWithoutTouchingTheArray) {
  const MVec v = recording::mfromStd<int>({4, 5, 6});
  recording::clearLog();
  // Out-of-range indices, INT64_MIN included, answer nullopt without logging a read; only the
  // in-range index 2 is read.
  EXPECT_EQ(M::readMaybe(v, -1), std::nullopt);
  EXPECT_EQ(M::readMaybe(v, 3), std::nullopt);
  EXPECT_EQ(M::readMaybe(v, INT64_MIN), std::nullopt);
  EXPECT_TRUE(recording::callsOf("basicUnsafeRead").empty());
  EXPECT_EQ(M::readMaybe(v, 2), std::optional<int>(6));
}

TEST(MutableAccess, ElementActions) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  // exchange returns the old element, 2, and stores 20 in its place.
  EXPECT_EQ(M::exchange(CallStack(), v, 1, 20), 2);
  EXPECT_EQ(M::read(CallStack(), v, 1), 20);

  M::swap(CallStack(), v, 0, 2);
  EXPECT_EQ(*v.store, (std::vector<int>{3, 20, 1}));
  // Swapping an index with itself leaves the array unchanged.
  M::swap(CallStack(), v, 1, 1);
  EXPECT_EQ(*v.store, (std::vector<int>{3, 20, 1}));

  M::modify(CallStack(), v, [](int x) { return x * 10; }, 2);
  EXPECT_EQ(M::read(CallStack(), v, 2), 10);

  // Starting from {3, 20, 10}: write 7 at 0, exchange it for 8, swap slots 0 and 1 to get {20, 8,
  // 10}, then add one at 0, giving {21, 8, 10}.
  M::unsafeWrite(v, 0, 7);
  EXPECT_EQ(M::unsafeRead(v, 0), 7);
  EXPECT_EQ(M::unsafeExchange(v, 0, 8), 7);
  M::unsafeSwap(v, 0, 1);
  M::unsafeModify(v, [](int x) { return x + 1; }, 0);
  EXPECT_EQ(*v.store, (std::vector<int>{21, 8, 10}));
  EXPECT_EQ(recording::toStd(M::unsafeSlice(1, 2, v)), (std::vector<int>{8, 10}));
  EXPECT_EQ(recording::toStd(M::unsafeTake(1, v)), (std::vector<int>{21}));
  EXPECT_EQ(recording::toStd(M::unsafeDrop(1, v)), (std::vector<int>{8, 10}));
  EXPECT_EQ(recording::toStd(M::unsafeInit(v)), (std::vector<int>{21, 8}));
  EXPECT_EQ(recording::toStd(M::unsafeTail(v)), (std::vector<int>{8, 10}));
}

TEST(MutableAccess, ModifyMRunsItsEffectBetweenTheReadAndTheWrite) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  recording::clearLog();
  M::modifyM(CallStack(), v,
             [](int x) {
               recording::log().push_back({"effect", {x}});
               return x + 100;
             },
             1);
  std::vector<std::string> order;
  for (const auto& c : recording::log())
    if (c.op != "basicLength") order.push_back(c.op + " " + std::to_string(c.args.at(0)));
  // The effect sees the old value 2, after the read of index 1 and before the write of 102.
  EXPECT_EQ(order, (std::vector<std::string>{"basicUnsafeRead 1", "effect 2", "basicUnsafeWrite 1"}));
  EXPECT_EQ(*v.store, (std::vector<int>{1, 102, 3}));
}

TEST(MutableAccess, ModifyDefersTheApplicationInADeferredSlot) {
  int calls = 0;
  const auto addOne = [&calls](int x) {
    ++calls;
    return x + 1;
  };
  LMVec lv{std::make_shared<std::vector<Lazy<int>>>(
               std::vector<Lazy<int>>{Lazy<int>::value(1), Lazy<int>::defer([] { return 41; })}),
           0, 2};
  // The checked and unchecked modify both stack their functions on the deferred 41 without calling
  // them; forcing gives 41 + 1 + 1 = 43 and makes two calls.
  M::modify(CallStack(), lv, addOne, 1);
  M::modify(lv, addOne, 1);
  EXPECT_EQ(calls, 0);
  const Lazy<int> x = M::read(CallStack(), lv, 1);
  EXPECT_FALSE(x.ready());
  EXPECT_EQ(x.get(), 43);
  EXPECT_EQ(calls, 2);

  // A failing application fails when the element is used, not when stored.
  M::modify(CallStack(), lv, [](int) -> int { Platform::raise("boom", CallStack()); }, 0);
  const Lazy<int> y = M::read(CallStack(), lv, 0);
  EXPECT_THROW((void)y.get(), Platform::Error);

  // A function that takes the old element deferred may ignore a failing one.
  M::modify(CallStack(), lv, [](const Lazy<int>&) { return 7; }, 0);
  EXPECT_EQ(M::read(CallStack(), lv, 0).get(), 7);

  // A strict slot gets the value at once.
  const MVec v = recording::mfromStd<int>({5});
  // In a strict slot calls goes from 2 to 3 at once, and 5 becomes 6.
  M::modify(CallStack(), v, addOne, 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ((*v.store)[0], 6);
}

RC_GTEST_PROP(MutableSlicingLaws, SliceOfASliceIsOneSliceWithSummedOffsets, (std::vector<int> xs)) {
  const MVec v = recording::mfromStd<int>(xs);
  const Int n = static_cast<Int>(xs.size());
  // Each bound is drawn inside the previous one (i in [0, n], m in [0, n - i], j in [0, m], k in
  // [0, m - j]), so both slices always fit.
  const Int i = *rc::gen::inRange<Int>(0, n + 1);
  const Int m = *rc::gen::inRange<Int>(0, n - i + 1);
  const Int j = *rc::gen::inRange<Int>(0, m + 1);
  const Int k = *rc::gen::inRange<Int>(0, m - j + 1);
  const MVec twice = M::slice(CallStack(), j, k, M::slice(CallStack(), i, m, v));
  const MVec once = M::slice(CallStack(), i + j, k, v);
  RC_ASSERT(twice.offset == once.offset);
  RC_ASSERT(twice.length == once.length);
  RC_ASSERT(recording::toStd(twice) == std::vector<int>(xs.begin() + (i + j), xs.begin() + (i + j + k)));
}

RC_GTEST_PROP(MutableSlicingLaws, TakeAndDropSplitTheArray, (std::vector<int> xs, Int n)) {
  const MVec v = recording::mfromStd<int>(xs);
  const MVec t = M::take(n, v);
  const MVec d = M::drop(n, v);
  std::vector<int> joined = recording::toStd(t);
  const std::vector<int> rest = recording::toStd(d);
  joined.insert(joined.end(), rest.begin(), rest.end());
  RC_ASSERT(joined == xs);
  RC_ASSERT(t.offset + t.length == d.offset);
  const Int len = static_cast<Int>(xs.size());
  // n is any Int, so take clamps it into [0, len]; e.g. n = -3 gives an empty take and a drop of
  // the whole array.
  RC_ASSERT(t.length == std::min(std::max(n, Int{0}), len));

  const auto [a, b] = M::splitAt(n, v);
  RC_ASSERT(a.offset == t.offset && a.length == t.length);
  RC_ASSERT(b.offset == d.offset && b.length == d.length);
}

RC_GTEST_PROP(MutableSlicingLaws, CheckedSliceAcceptsExactlyTheFittingBounds, (std::vector<int> xs, Int i, Int m)) {
  const MVec v = recording::mfromStd<int>(xs);
  const Int n = static_cast<Int>(xs.size());
  // Written with n - i, which cannot overflow once 0 <= i <= n, rather than i + m, which can
  // overflow when m is near INT64_MAX.
  const bool fits = i >= 0 && m >= 0 && i <= n && m <= n - i;
  bool raised = false;
  try {
    (void)M::slice(CallStack(), i, m, v);
  } catch (const Platform::Error& e) {
    raised = true;
    // The message quotes the offset, the length and the array's length, as given.
    RC_ASSERT(e.message() == "invalid slice (" + std::to_string(i) + "," + std::to_string(m) + "," +
                                 std::to_string(n) + ")");
  }
  // A raise happens exactly when the bounds do not fit.
  RC_ASSERT(raised == !fits);
}

}  // namespace mutable_access_test

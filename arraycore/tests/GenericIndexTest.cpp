// Length, indexing and slicing of the generic immutable operations, over the
// recording family: results, sharing, laziness of the elements read, and the
// exact messages and call-site chains of the failures.
#include <Data/Vector/Generic.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"

namespace generic_index_test {

namespace G = Data::Vector::Generic;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;
using LVec = recording::Vec<Lazy<int>>;

using chains::Entry;

namespace {

// Builds the expected chain entry for a call site inside Data.Vector.Internal.Check; every failure
// chain below starts with three such entries.
Entry check(const std::string& fn, int l1, int c1, int l2, int c2) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", l1, c1, l2, c2);
}
// Builds the expected chain entry for a call site inside Data.Vector.Generic, such as checkIndex
// or the "!" that head and last go through.
Entry generic(const std::string& fn, int l1, int c1, int l2, int c2) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic", l1, c1, l2, c2);
}

// A caller's own chain of one entry.
const Platform::SrcLoc kCallerLoc{"app-1.0", "App.Main", "src/App/Main", 12, 3, 12, 40};
// Mirrors kCallerLoc field for field, so the entry that callerChain pushes compares equal to this
// expected entry.
const Entry kCaller{"caller", "app-1.0", "App.Main", "src/App/Main", 12, 3, 12, 40};
// Each call builds a new one-entry chain, so no case shares a chain with another or with the
// frozen copy used later.
CallStack callerChain() { return CallStack().push("caller", kCallerLoc); }

// Compares the chain's entries in order, innermost first; on a mismatch the rendered chain is
// printed to show what was actually recorded.
void expectEntries(const CallStack& chain, const std::vector<Entry>& want) {
  EXPECT_EQ(chains::entriesOf(chain), want) << chain.render();
}

Vec ints(std::vector<int> xs) { return recording::fromStd<int>(std::move(xs)); }

// A lazy array whose element at `bad` raises when it is used.
LVec lazyWithBad(int n, int bad) {
  // Element i holds i * 10, except at `bad`, which holds a deferred computation that throws; for
  // example, lazyWithBad(3, 1) is {0, <bad>, 20}.
  std::vector<Lazy<int>> xs;
  for (int i = 0; i < n; ++i)
    xs.push_back(i == bad ? Lazy<int>::defer([]() -> int { throw std::runtime_error("bad element"); })
                          : Lazy<int>::value(i * 10));
  return recording::fromStd<Lazy<int>>(std::move(xs));
}

// The innermost three entries are shared by every failure: error, called from checkError, called
// from check. kCheckIdx and kCheckSl differ only in which check site is used, the one for indexes
// or the one for slices.
const Entry kError = check("error", 100, 12, 100, 19);
const Entry kCheckError = check("checkError", 106, 17, 106, 27);
const Entry kCheckIdx = check("check", 119, 5, 119, 10);
const Entry kCheckSl = check("check", 146, 5, 146, 10);

}  // namespace

// The empty array has length 0 and is null. The unsafeSlice of start 1 and length 1 over three
// elements reports 1.
TEST(GenericLength, LengthAndNull) {
  EXPECT_EQ(G::length(ints({})), 0);
  EXPECT_TRUE(G::null(ints({})));
  EXPECT_EQ(G::length(ints({4, 5, 6})), 3);
  EXPECT_FALSE(G::null(ints({4, 5, 6})));
  // A slice's length, not its storage's.
  EXPECT_EQ(G::length(G::unsafeSlice(1, 1, ints({4, 5, 6}))), 1);
}

// On {7, 8, 9}, each plain, unsafe and monadic accessor is checked. With Maybe, indexM yields an
// optional; with Id, the M forms yield the bare element.
TEST(GenericIndex, ElementsAndTheirAbsence) {
  const Vec v = ints({7, 8, 9});
  EXPECT_EQ(G::at(v, 0), 7);
  EXPECT_EQ(G::at(callerChain(), v, 2), 9);
  EXPECT_EQ(G::head(v), 7);
  EXPECT_EQ(G::last(v), 9);
  EXPECT_EQ(G::unsafeIndex(v, 1), 8);
  EXPECT_EQ(G::unsafeHead(v), 7);
  EXPECT_EQ(G::unsafeLast(v), 9);
  EXPECT_EQ(G::atMaybe(v, 1), std::optional<int>(8));
  // Both sides of the bounds give nullopt rather than an error: -1 is below, and 3 equals the
  // length.
  EXPECT_EQ(G::atMaybe(v, -1), std::nullopt);
  EXPECT_EQ(G::atMaybe(v, 3), std::nullopt);
  EXPECT_EQ(G::indexM<Platform::Maybe>(v, 1), std::optional<int>(8));
  EXPECT_EQ(G::headM<Platform::Id>(v), 7);
  EXPECT_EQ(G::lastM<Platform::Id>(v), 9);
  EXPECT_EQ(G::unsafeIndexM<Platform::Id>(v, 2), 9);
  EXPECT_EQ(G::unsafeHeadM<Platform::Id>(v), 7);
  EXPECT_EQ(G::unsafeLastM<Platform::Id>(v), 9);
}

// Every index failure: the message and the whole chain, innermost first.
TEST(GenericIndex, FailureTable) {
  // A three-element array and an empty one, the targets of every case below.
  const Vec three = ints({1, 2, 3});
  const Vec none = ints({});
  struct Case {
    std::string name;
    std::function<void()> run;
    std::string message;
    std::vector<Entry> chain;
  };
  // Messages read "(index,length)". With an explicit callerChain the outermost entry is kCaller.
  // head and last record their own use of "!" instead, and indexM records its own site. On an
  // empty array, head asks for index 0 and last for length - 1 = -1. The minInt case prints
  // -9223372036854775808, so Int is 64 bits here.
  const std::vector<Case> cases = {
      {"! -1", [&] { (void)G::at(callerChain(), three, -1); }, "index out of bounds (-1,3)",
       {kError, kCheckError, kCheckIdx, generic("checkIndex", 245, 11, 245, 21), kCaller}},
      {"! n", [&] { (void)G::at(callerChain(), three, 3); }, "index out of bounds (3,3)",
       {kError, kCheckError, kCheckIdx, generic("checkIndex", 245, 11, 245, 21), kCaller}},
      {"! min", [&] { (void)G::at(callerChain(), three, Platform::minInt); },
       "index out of bounds (-9223372036854775808,3)",
       {kError, kCheckError, kCheckIdx, generic("checkIndex", 245, 11, 245, 21), kCaller}},
      {"indexM n", [&] { (void)G::indexM<Platform::Id>(callerChain(), three, 3); }, "index out of bounds (3,3)",
       {kError, kCheckError, kCheckIdx, generic("checkIndex", 329, 14, 329, 24), kCaller}},
      {"head", [&] { (void)G::head(none); }, "index out of bounds (0,0)",
       {kError, kCheckError, kCheckIdx, generic("checkIndex", 245, 11, 245, 21), generic("!", 259, 12, 259, 13)}},
      {"last", [&] { (void)G::last(none); }, "index out of bounds (-1,0)",
       {kError, kCheckError, kCheckIdx, generic("checkIndex", 245, 11, 245, 21), generic("!", 264, 12, 264, 13)}},
      {"headM", [&] { (void)G::headM<Platform::Maybe>(none); }, "index out of bounds (0,0)",
       {kError, kCheckError, kCheckIdx, generic("checkIndex", 329, 14, 329, 24), generic("indexM", 335, 11, 335, 17)}},
      {"lastM", [&] { (void)G::lastM<Platform::Maybe>(none); }, "index out of bounds (-1,0)",
       {kError, kCheckError, kCheckIdx, generic("checkIndex", 329, 14, 329, 24), generic("indexM", 341, 11, 341, 17)}},
  };
  // SCOPED_TRACE labels any failure with the case name. chains::raisedBy runs the case and returns
  // the Platform::Error it raised.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::Error e = chains::raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message);
    expectEntries(e.callStack(), c.chain);
  }
}

// With no explicit chain, at records the location of the calling expression in this test file.
// That location is the fifth entry, named "!".
TEST(GenericIndex, CapturedCallerLocation) {
  const Vec v = ints({1, 2});
  // The call sits on the next source line, so its recorded start line is __LINE__ + 1.
  const int line = __LINE__ + 1;
  const Platform::Error e = chains::raisedBy([&] { (void)G::at(v, 2); });
  EXPECT_EQ(e.message(), "index out of bounds (2,2)");
  const auto got = e.callStack().entries();
  // ASSERT stops the test here if the size is wrong, so got[3] and got[4] are never read out of
  // range.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[3].function, "checkIndex");
  EXPECT_EQ(got[4].function, "!");
  EXPECT_EQ(got[4].loc.startLine, line);
  EXPECT_NE(std::string(got[4].loc.file).find("GenericIndexTest.cpp"), std::string::npos);

  // Same check for indexM: index -1 on length 2 fails, and the outermost entry is named "indexM"
  // at the next line.
  const int line2 = __LINE__ + 1;
  const Platform::Error e2 = chains::raisedBy([&] { (void)G::indexM<Platform::Id>(v, -1); });
  const auto got2 = e2.callStack().entries();
  ASSERT_EQ(got2.size(), 5u);
  EXPECT_EQ(got2[4].function, "indexM");
  EXPECT_EQ(got2[4].loc.startLine, line2);
}

// A frozen caller's chain is what the failure reports, unchanged.
TEST(GenericIndex, FrozenChainPassesThrough) {
  // A frozen chain gets no library frames pushed onto it. Each failure reports exactly the single
  // caller entry, and the chain stays frozen, for at, indexM and slice alike.
  const CallStack frozen = callerChain().freeze();
  const Vec v = ints({1});
  for (const auto& run : std::vector<std::function<void()>>{
           [&] { (void)G::at(frozen, v, 1); },
           [&] { (void)G::indexM<Platform::Id>(frozen, v, 5); },
           [&] { (void)G::slice(frozen, 0, 2, v); },
       }) {
    const Platform::Error e = chains::raisedBy(run);
    EXPECT_TRUE(e.callStack().frozen());
    expectEntries(e.callStack(), {kCaller});
  }
}

// Reading an element hands it over as stored: a failing deferred element
// fails only when used.
TEST(GenericIndex, ReadsDoNotEvaluate) {
  // v is {0, <bad>, 20}. Reading index 1 returns the deferred element itself, not yet ready, and
  // it throws only on get.
  const LVec v = lazyWithBad(3, 1);
  const Lazy<int> x = G::at(v, 1);
  EXPECT_FALSE(x.ready());
  EXPECT_THROW((void)x.get(), std::runtime_error);
  const Lazy<int> y = G::indexM<Platform::Id>(v, 1);
  EXPECT_THROW((void)y.get(), std::runtime_error);
  // uncons of {<bad>, 10} returns the bad head without forcing it, plus the one-element slice {10}
  // as the rest.
  const auto u = G::uncons(lazyWithBad(2, 0));
  ASSERT_TRUE(u.has_value());
  EXPECT_THROW((void)u->first.get(), std::runtime_error);
  EXPECT_EQ(G::at(u->second, 0).get(), 10);
  // last reads index 2 only, so the bad element at index 1 is not forced.
  EXPECT_EQ(G::last(v).get(), 20);
}

// Slice messages read "(start,length,total)". Every case ends in checkSlice, then either kCaller
// or the slice site inside init or tail.
TEST(GenericSlice, FailureTable) {
  const Vec four = ints({1, 2, 3, 4});
  const Vec none = ints({});
  // The checkSlice site is shared by every case in the table.
  const Entry checkSlice = generic("checkSlice", 396, 15, 396, 25);
  struct Case {
    std::string name;
    std::function<void()> run;
    std::string message;
    std::vector<Entry> chain;
  };
  // On an empty array, init asks for slice(0, length - 1) = (0, -1), and tail asks for slice(1,
  // length - 1) = (1, -1). Both are rejected by the length check.
  const std::vector<Case> cases = {
      {"start -1", [&] { (void)G::slice(callerChain(), -1, 0, four); }, "invalid slice (-1,0,4)",
       {kError, kCheckError, kCheckSl, checkSlice, kCaller}},
      {"length -1", [&] { (void)G::slice(callerChain(), 0, -1, four); }, "invalid slice (0,-1,4)",
       {kError, kCheckError, kCheckSl, checkSlice, kCaller}},
      {"past end", [&] { (void)G::slice(callerChain(), 2, 3, four); }, "invalid slice (2,3,4)",
       {kError, kCheckError, kCheckSl, checkSlice, kCaller}},
      {"start past end", [&] { (void)G::slice(callerChain(), 5, 0, four); }, "invalid slice (5,0,4)",
       {kError, kCheckError, kCheckSl, checkSlice, kCaller}},
      {"huge length", [&] { (void)G::slice(callerChain(), 1, Platform::maxInt, four); },
       "invalid slice (1,9223372036854775807,4)", {kError, kCheckError, kCheckSl, checkSlice, kCaller}},
      {"init", [&] { (void)G::init(none); }, "invalid slice (0,-1,0)",
       {kError, kCheckError, kCheckSl, checkSlice, generic("slice", 402, 10, 402, 15)}},
      {"tail", [&] { (void)G::tail(none); }, "invalid slice (1,-1,0)",
       {kError, kCheckError, kCheckSl, checkSlice, generic("slice", 408, 10, 408, 15)}},
  };
  // Same loop shape as the index table: the message, then the whole chain.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::Error e = chains::raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message);
    expectEntries(e.callStack(), c.chain);
  }

  // Without a chain, slice records the caller's line as the fifth entry; here that is start 3 past
  // the end of four elements.
  const int line = __LINE__ + 1;
  const Platform::Error e = chains::raisedBy([&] { (void)G::slice(3, 2, four); });
  const auto got = e.callStack().entries();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[4].function, "slice");
  EXPECT_EQ(got[4].loc.startLine, line);
}

// Slices share the source's storage: no element is copied.
TEST(GenericSlice, SlicesShareStorage) {
  // The log is cleared after building v, so any basicUnsafeNew seen afterwards would come from the
  // slice. The slice keeps v's store and offsets into it at 1.
  const Vec v = ints({1, 2, 3, 4, 5});
  recording::clearLog();
  const Vec s = G::slice(callerChain(), 1, 3, v);
  EXPECT_EQ(s.store, v.store);
  EXPECT_EQ(s.offset, 1);
  EXPECT_EQ(s.toStd(), (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
  // A start equal to the length with length 0 is a valid, empty slice.
  EXPECT_EQ(G::slice(callerChain(), 5, 0, v).length, 0);
  // init and tail of a one-element array are both empty.
  EXPECT_TRUE(G::init(ints({9})).toStd().empty());
  EXPECT_TRUE(G::tail(ints({9})).toStd().empty());
  EXPECT_EQ(G::init(v).toStd(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(G::tail(v).toStd(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(G::unsafeInit(v).toStd(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(G::unsafeTail(v).toStd(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(G::unsafeTake(2, v).toStd(), (std::vector<int>{1, 2}));
  EXPECT_EQ(G::unsafeDrop(2, v).toStd(), (std::vector<int>{3, 4, 5}));
}

// take and drop clamp k into [0, n]. For n = 3: k = 100 takes all three, and drop leaves an empty
// slice at offset 3. k = -5 takes nothing, and drop keeps all at offset 0. maxInt and minInt check
// that clamping does not overflow. splitAt must agree with take and drop.
TEST(GenericSlice, ClampingCounts) {
  const Vec v = ints({1, 2, 3});
  struct Case {
    Int k;
    std::vector<int> taken, dropped;
    Int dropOffset;
  };
  for (const Case& c : std::vector<Case>{{-5, {}, {1, 2, 3}, 0},
                                         {0, {}, {1, 2, 3}, 0},
                                         {1, {1}, {2, 3}, 1},
                                         {3, {1, 2, 3}, {}, 3},
                                         {100, {1, 2, 3}, {}, 3},
                                         {Platform::maxInt, {1, 2, 3}, {}, 3},
                                         {Platform::minInt, {}, {1, 2, 3}, 0}}) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(G::take(c.k, v).toStd(), c.taken);
    const Vec d = G::drop(c.k, v);
    EXPECT_EQ(d.toStd(), c.dropped);
    // The drop offset shows the result is a slice of the same store, moved by the clamped k.
    EXPECT_EQ(d.offset, c.dropOffset);
    const auto [l, r] = G::splitAt(c.k, v);
    EXPECT_EQ(l.toStd(), c.taken);
    EXPECT_EQ(r.toStd(), c.dropped);
  }
}

// Empty input gives nullopt. For {4}, uncons yields 4 and an empty rest.
TEST(GenericSlice, UnconsAndUnsnoc) {
  EXPECT_FALSE(G::uncons(ints({})).has_value());
  EXPECT_FALSE(G::unsnoc(ints({})).has_value());
  const auto u = G::uncons(ints({4}));
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->first, 4);
  EXPECT_EQ(u->second.length, 0);
  const Vec v = ints({4, 5, 6});
  // Clearing the log isolates the length, slice and index calls made by unsnoc. Slice arguments
  // are (start, length).
  recording::clearLog();
  const auto s = G::unsnoc(v);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->first.toStd(), (std::vector<int>{4, 5}));
  EXPECT_EQ(s->second, 6);
  // The parts are taken in the order of the pair, as uncons takes them.
  EXPECT_EQ(recording::log(), (std::vector<recording::Call>{
                                  {"vbasicLength", {3}}, {"vbasicUnsafeSlice", {0, 2}}, {"basicUnsafeIndexM", {2}}}));
  recording::clearLog();
  (void)G::uncons(v);
  // uncons reads index 0 first, then slices (1, 2) for the rest: the reverse of unsnoc's order.
  EXPECT_EQ(recording::log(), (std::vector<recording::Call>{
                                  {"vbasicLength", {3}}, {"basicUnsafeIndexM", {0}}, {"vbasicUnsafeSlice", {1, 2}}}));
}

// The predicate sees 1, 2 and 5, then stops at 5, the first failure. The result is a slice of v's
// store.
TEST(GenericSlice, DropWhile) {
  const Vec v = ints({1, 2, 5, 1, 1});
  int tested = 0;
  const Vec d = G::dropWhile(
      [&](int x) {
        ++tested;
        return x < 3;
      },
      v);
  EXPECT_EQ(d.toStd(), (std::vector<int>{5, 1, 1}));
  EXPECT_EQ(d.store, v.store);
  EXPECT_EQ(tested, 3);  // nothing after the first failing element

  // When the very first element fails, the whole array comes back sharing the store.
  const Vec whole = G::dropWhile([](int) { return false; }, v);
  EXPECT_EQ(whole.store, v.store);
  EXPECT_EQ(whole.length, 5);

  // Every element passes (or there are none): a fresh empty array.
  for (const Vec& src : {v, ints({})}) {
    recording::clearLog();
    // Whether every element passes or the array is empty, the result is a new array from
    // basicUnsafeNew(0), not a slice of src.
    const Vec e = G::dropWhile([](int) { return true; }, src);
    EXPECT_EQ(e.length, 0);
    EXPECT_NE(e.store, src.store);
    EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<recording::Call>{{"basicUnsafeNew", {0}}}));
  }

  // A predicate on deferred elements stops before the failing one.
  const LVec lv = lazyWithBad(4, 2);
  // lv is {0, 10, <bad>, 30}. The predicate passes 0 and fails at 10, so it stops before index 2.
  // The rest {10, <bad>, 30} has length 3.
  const LVec rest = G::dropWhile([](int x) { return x < 10; }, lv);
  EXPECT_EQ(rest.length, 3);
}

// i0 % (n + 3) takes the sign of i0, so i and m range over [-(n + 3), n + 1]. This reaches
// negative, in-range and overlong slices alike. For example, n = 4 and i0 = 10 gives 10 % 7 - 1 =
// 2. n + 3 is at least 3, so there is no division by zero.
RC_GTEST_PROP(GenericSlice, SliceMatchesTheModel, (const std::vector<int>& xs, int i0, int m0)) {
  const Vec v = ints(xs);
  const Int n = static_cast<Int>(xs.size());
  const Int i = i0 % (n + 3) - 1;
  const Int m = m0 % (n + 3) - 1;
  // This is the model's rule: a start and a length, both non-negative, whose sum stays within the
  // array.
  const bool valid = i >= 0 && m >= 0 && i + m <= n;
  try {
    const Vec s = G::slice(CallStack(), i, m, v);
    // If slice returns, the model must call the slice valid, and both slice and unsafeSlice must
    // match the std::vector range.
    RC_ASSERT(valid);
    RC_ASSERT(s.toStd() == std::vector<int>(xs.begin() + i, xs.begin() + i + m));
    RC_ASSERT(G::unsafeSlice(i, m, v).toStd() == s.toStd());
  } catch (const Platform::Error& e) {
    // If slice raises, the model must call it invalid, and the message must carry i, m and n
    // exactly.
    RC_ASSERT(!valid);
    RC_ASSERT(e.message() == "invalid slice (" + std::to_string(i) + "," + std::to_string(m) + "," +
                                 std::to_string(n) + ")");
  }
}

// take's length is k clamped to [0, n]. Joining take and drop gives back xs, and splitAt gives the
// same pair.
RC_GTEST_PROP(GenericSlice, TakeAndDropSplitTheArray, (const std::vector<int>& xs, int k)) {
  const Vec v = ints(xs);
  const Int n = static_cast<Int>(xs.size());
  const Vec t = G::take(k, v);
  const Vec d = G::drop(k, v);
  RC_ASSERT(G::length(t) == std::min<Int>(std::max<Int>(k, 0), n));
  std::vector<int> joined = t.toStd();
  for (int x : d.toStd()) joined.push_back(x);
  RC_ASSERT(joined == xs);
  const auto [l, r] = G::splitAt(k, v);
  RC_ASSERT(l.toStd() == t.toStd());
  RC_ASSERT(r.toStd() == d.toStd());
  // Slices of slices are slices of the source.
  if (n >= 2) RC_ASSERT(G::tail(G::init(v)).toStd() == G::init(G::tail(v)).toStd());
}

// Inside the bounds, at and atMaybe return the same element. Outside, atMaybe is empty and at
// raises Platform::Error.
RC_GTEST_PROP(GenericIndex, AtAgreesWithAtMaybe, (const std::vector<int>& xs, int i)) {
  const Vec v = ints(xs);
  const auto m = G::atMaybe(v, i);
  // The cast to size_t comes after the i >= 0 test, so a negative i cannot wrap to a huge index.
  if (i >= 0 && static_cast<std::size_t>(i) < xs.size()) {
    RC_ASSERT(m == std::optional<int>(xs[static_cast<std::size_t>(i)]));
    RC_ASSERT(G::at(v, i) == xs[static_cast<std::size_t>(i)]);
  } else {
    RC_ASSERT(!m.has_value());
    RC_ASSERT_THROWS_AS((void)G::at(v, i), Platform::Error);
  }
}

}  // namespace generic_index_test

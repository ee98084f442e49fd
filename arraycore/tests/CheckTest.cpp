/*
 * Tests the bounds and assertion helpers of Data.Vector.Internal.Check. A failing check raises a
 * Platform error, and the tests compare its message and call-stack entries with expected chains
 * built by the chains helpers. They also cover boundary tables at the Int extremes and show that
 * kinds other than Bounds evaluate nothing. Further tests check that deferred arguments are forced
 * left to right, that a pass allocates nothing and that each helper returns its last argument.
 * Property tests compare checkIndex and checkSlice against exact 128-bit models.
 */
#include <Data/Vector/Internal/Check.hpp>

#include <gtest/gtest.h>

#include "Chains.hpp"
#include <rapidcheck/gtest.h>

#include <Platform/Error.hpp>

#include "AllocCount.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace check_test {

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;
using chains::pushedChain;
using chains::pushedEntries;
using chains::userOuter;

namespace {

namespace C = Data::Vector::Internal::Check;
using C::Checks;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;

// The extremes of Int, used to probe bound arithmetic that could overflow.
constexpr Int kMax = INT64_MAX;
constexpr Int kMin = INT64_MIN;

// Fixes the module name and forwards the function name and four position numbers to
// chains::arraycoreSite, so expected entries read compactly.
Entry checkSite(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", sl, sc, el, ec);
}

// One deliberately failing call, the exact message it must raise, and the entries it adds on top
// of whatever stack the caller passes.
struct Failing {
  const char* name;
  std::function<void(const CallStack&)> run;
  std::string message;
  std::vector<Entry> above;  // entries added above the caller's chain
};

// Each case breaks its rule: index -1 in length 0, slice 3+2 past length 4, length -1, and a false
// condition. The three wrappers add a check entry under error and checkError, while plain check
// adds only the latter two.
std::vector<Failing> failingChecks() {
  const Entry error = checkSite("error", 100, 12, 100, 19);
  const Entry checkError = checkSite("checkError", 106, 17, 106, 27);
  return {
      {"index", [](const CallStack& cs) { C::checkIndex(cs, Checks::Bounds, Int{-1}, Int{0}); },
       "index out of bounds (-1,0)", {error, checkError, checkSite("check", 119, 5, 119, 10)}},
      {"slice", [](const CallStack& cs) { C::checkSlice(cs, Checks::Bounds, Int{3}, Int{2}, Int{4}); },
       "invalid slice (3,2,4)", {error, checkError, checkSite("check", 146, 5, 146, 10)}},
      {"length", [](const CallStack& cs) { C::checkLength(cs, Checks::Bounds, Int{-1}); }, "negative length -1",
       {error, checkError, checkSite("check", 132, 22, 132, 27)}},
      {"check", [](const CallStack& cs) { C::check(cs, Checks::Bounds, "custom failure", false); }, "custom failure",
       {error, checkError}},
  };
}

// Each case runs with four callers: empty, pushed, frozen pushed and frozen empty. A frozen stack
// gets no entries added from inside, so only the caller's own entries remain.
TEST(Check, FailureChainsOverEmptyPushedAndFrozenCallers) {
  for (const auto& f : failingChecks()) {
    SCOPED_TRACE(f.name);

    const auto fromEmpty = raisedBy([&] { f.run(CallStack()); });
    EXPECT_EQ(fromEmpty.message(), f.message);
    EXPECT_EQ(entriesOf(fromEmpty.callStack()), f.above);

    const auto fromPushed = raisedBy([&] { f.run(pushedChain()); });
    EXPECT_EQ(fromPushed.message(), f.message);
    std::vector<Entry> joined = f.above;
    // Expected order is the check's own entries first, then the caller's pushed entries.
    joined.insert(joined.end(), pushedEntries.begin(), pushedEntries.end());
    EXPECT_EQ(entriesOf(fromPushed.callStack()), joined);

    const auto fromFrozen = raisedBy([&] { f.run(pushedChain().freeze()); });
    EXPECT_EQ(fromFrozen.message(), f.message);
    EXPECT_TRUE(fromFrozen.callStack().frozen());
    // Frozen: exactly the caller's entries, nothing above them.
    EXPECT_EQ(entriesOf(fromFrozen.callStack()), pushedEntries);

    const auto fromFrozenEmpty = raisedBy([&] { f.run(CallStack().freeze()); });
    EXPECT_TRUE(entriesOf(fromFrozenEmpty.callStack()).empty());
  }
}

TEST(Check, IndexBoundary) {
  struct Case {
    Int i, n;
    bool passes;
  };
  // Passes only for 0 <= i < n. For example, {5,5} fails because i equals n, {0,0} fails because
  // nothing fits in an empty array, and {kMin,kMax} fails although n is huge.
  const Case cases[] = {
      {0, 1, true},       {4, 5, true},         {5, 5, false},       {6, 5, false},     {-1, 0, false},
      {-1, 5, false},     {0, 0, false},        {kMin, kMax, false}, {kMax - 1, kMax, true},
      {kMax, kMax, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.n));
    EXPECT_EQ(C::inRange(c.i, c.n), c.passes);
    if (c.passes) {
      // On a pass, the trailing 7 comes back unchanged.
      EXPECT_EQ(C::checkIndex(CallStack(), Checks::Bounds, c.i, c.n, 7), 7);
    } else {
      const auto e = raisedBy([&] { C::checkIndex(CallStack(), Checks::Bounds, c.i, c.n); });
      EXPECT_EQ(e.message(), "index out of bounds (" + std::to_string(c.i) + "," + std::to_string(c.n) + ")");
    }
  }
}

TEST(Check, SliceBoundary) {
  struct Case {
    Int i, m, n;
    bool passes;
  };
  // Passes only when i >= 0, m >= 0 and i + m <= n. For example, {5,0,5} passes because 5+0 = 5 <=
  // 5, and {2,4,5} fails because 6 > 5.
  const Case cases[] = {
      {0, 0, 0, true},
      {5, 0, 5, true},  // empty slice at the end
      {0, 5, 5, true},
      {2, 3, 5, true},
      {6, 0, 5, false},
      {2, 4, 5, false},
      {-1, 0, 5, false},
      {-1, 0, kMax, false},
      {-1, -1, -1, false},
      {0, -1, 5, false},
      {0, -1, kMax, false},
      // Both near the largest integer: i + m would overflow, the test does not.
      {kMax - 1, kMax - 1, 5, false},
      {kMax, kMax, 5, false},
      {kMax, 0, kMax, true},
      {0, kMax, kMax, true},
      {1, kMax, kMax, false},
      {kMax, 1, kMax, false},
      // A negative array length: n - i would wrap to a large positive bound.
      {1, 0, kMin, false},
      {0, 0, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.m) + "," + std::to_string(c.n));
    if (c.passes) {
      EXPECT_EQ(C::checkSlice(CallStack(), Checks::Bounds, c.i, c.m, c.n, 7), 7);
    } else {
      const auto e = raisedBy([&] { C::checkSlice(CallStack(), Checks::Bounds, c.i, c.m, c.n); });
      EXPECT_EQ(e.message(), "invalid slice (" + std::to_string(c.i) + "," + std::to_string(c.m) + "," +
                                 std::to_string(c.n) + ")");
    }
  }
  // Near-maximum operands must print in full decimal, which shows the message uses the original
  // values and not a wrapped sum.
  EXPECT_EQ(raisedBy([] { C::checkSlice(CallStack(), Checks::Bounds, kMax - 1, kMax - 1, Int{5}); }).message(),
            "invalid slice (9223372036854775806,9223372036854775806,5)");
}

TEST(Check, LengthBoundary) {
  // Zero and kMax are both valid lengths, and only negatives fail.
  EXPECT_EQ(C::checkLength(CallStack(), Checks::Bounds, Int{0}, 1), 1);
  EXPECT_EQ(C::checkLength(CallStack(), Checks::Bounds, kMax, 1), 1);
  EXPECT_EQ(raisedBy([] { C::checkLength(CallStack(), Checks::Bounds, Int{-1}); }).message(), "negative length -1");
  EXPECT_EQ(raisedBy([] { C::checkLength(CallStack(), Checks::Bounds, kMin); }).message(),
            "negative length -9223372036854775808");
}

// For Unsafe and Internal, doChecks is false. Every argument is left unforced, including Lazy
// failures that would throw and counting lambdas, and the last argument is returned. The counter
// staying 0 proves no lambda ran.
TEST(Check, KindsOtherThanBoundsEvaluateNothing) {
  int evaluated = 0;
  auto counted = [&] {
    ++evaluated;
    return Int{-1};
  };
  const auto failingInt = Lazy<Int>::failure(std::make_exception_ptr(std::runtime_error("evaluated")));
  const auto failingBool = Lazy<bool>::failure(std::make_exception_ptr(std::runtime_error("evaluated")));
  const auto failingText = [&]() -> std::string {
    ++evaluated;
    return "evaluated";
  };
  for (Checks kind : {Checks::Unsafe, Checks::Internal}) {
    EXPECT_FALSE(C::doChecks(kind));
    EXPECT_EQ(C::checkIndex(CallStack(), kind, failingInt, counted, 1), 1);
    EXPECT_EQ(C::checkIndex(CallStack(), kind, counted, failingInt, 2), 2);
    EXPECT_EQ(C::checkSlice(CallStack(), kind, counted, failingInt, counted, 3), 3);
    EXPECT_EQ(C::checkLength(CallStack(), kind, failingInt, 4), 4);
    EXPECT_EQ(C::check(CallStack(), kind, failingText, failingBool, 5), 5);
    EXPECT_EQ(C::check(CallStack(), kind, failingText, [&] {
      ++evaluated;
      return false;
    }, 6), 6);
  }
  EXPECT_EQ(evaluated, 0);
  EXPECT_TRUE(C::doChecks(Checks::Bounds));
}

TEST(Check, BoundsEvaluatesDeferredArgumentsLeftToRight) {
  std::string order;
  // Each deferred argument appends its name to order when called, so the string records evaluation
  // order.
  auto arg = [&](char name, Int v) {
    return [&order, name, v] {
      order += name;
      return v;
    };
  };
  EXPECT_EQ(C::checkIndex(CallStack(), Checks::Bounds, arg('i', 1), arg('n', 2), 0), 0);
  EXPECT_EQ(order, "in");
  order.clear();
  EXPECT_EQ(C::checkSlice(CallStack(), Checks::Bounds, arg('i', 1), arg('m', 1), arg('n', 2), 0), 0);
  EXPECT_EQ(order, "imn");

  // A Lazy argument's own error surfaces, the first one first.
  const auto bad = Lazy<Int>::failure(std::make_exception_ptr(std::runtime_error("bad i")));
  const auto badN = Lazy<Int>::failure(std::make_exception_ptr(std::runtime_error("bad n")));
  // The failing i is forced first, so its own runtime_error escapes rather than a Platform error.
  try {
    C::checkIndex(CallStack(), Checks::Bounds, bad, badN);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "bad i");
  }
  // Deferred integers failing the test give the same message as plain ones.
  const auto e = raisedBy([] {
    // Lazy values, lambdas and plain Ints can be mixed in one call and format identically.
    C::checkSlice(CallStack(), Checks::Bounds, Lazy<Int>::value(-1), [] { return Int{2}; }, Int{3});
  });
  EXPECT_EQ(e.message(), "invalid slice (-1,2,3)");
}

// The message is built only after the condition fails. Two passing forms leave the counter at 0,
// and one failure raises it to 1.
TEST(Check, CheckEvaluatesItsMessageOnlyOnFailure) {
  int built = 0;
  auto message = [&] {
    ++built;
    return std::string("built");
  };
  EXPECT_EQ(C::check(CallStack(), Checks::Bounds, message, true, 1), 1);
  EXPECT_EQ(C::check(CallStack(), Checks::Bounds, message, [] { return true; }, 2), 2);
  EXPECT_EQ(built, 0);
  EXPECT_EQ(raisedBy([&] { C::check(CallStack(), Checks::Bounds, message, Lazy<bool>::value(false)); }).message(),
            "built");
  EXPECT_EQ(built, 1);
  // A deferred Lazy<std::string> is also accepted as the message.
  auto deferredText = Lazy<std::string>::defer([] { return std::string("from a cell"); });
  EXPECT_EQ(raisedBy([&] { C::check(CallStack(), Checks::Bounds, deferredText, false); }).message(), "from a cell");
}

// Counts global allocations across 400 passing checks on a non-empty caller stack and expects
// none.
TEST(Check, PassPathAllocatesNothing) {
  const CallStack caller = pushedChain();
  const auto before = alloccount::allocations();
  Int sum = 0;
  for (Int k = 0; k < 100; ++k) {
    sum += C::checkIndex(caller, Checks::Bounds, k, Int{100}, k);
    // Slice k, 100-k in length 100 always ends exactly at 100, so it passes.
    sum += C::checkSlice(caller, Checks::Bounds, k, Int{100} - k, Int{100}, Int{1});
    sum += C::checkLength(caller, Checks::Bounds, k, Int{1});
    sum += C::check(caller, Checks::Bounds, "never built", k >= 0, Int{1});
  }
  EXPECT_EQ(alloccount::allocations(), before);
  // checkIndex returns k, giving 0+1+...+99 = 4950. The other three return 1 each over 100
  // iterations, adding 300.
  EXPECT_EQ(sum, 4950 + 300);
}

// An lvalue last argument returns as a reference to the same object, while an rvalue unique_ptr is
// returned by value.
TEST(Check, ReturnsItsLastArgument) {
  int target = 3;
  int& same = C::checkIndex(CallStack(), Checks::Bounds, Int{0}, Int{1}, target);
  EXPECT_EQ(&same, &target);
  // An rvalue is moved through, not referenced.
  auto owned = C::checkLength(CallStack(), Checks::Bounds, Int{0}, std::make_unique<int>(9));
  static_assert(std::is_same_v<decltype(owned), std::unique_ptr<int>>);
  EXPECT_EQ(*owned, 9);
}

// Internal wraps the text in a two-line banner through internalError, adding internalError and
// error entries above the caller. Other kinds raise the text as is with only the error entry.
TEST(Check, CheckErrorByKind) {
  const CallStack caller = CallStack().push("outer", userOuter);

  // Internal goes through internalError: banner, message, newline.
  const auto internal = raisedBy([&] { C::checkError(caller, Checks::Internal, "it broke"); });
  EXPECT_EQ(internal.message(),
            "*** Internal error in package arraycore ***\n"
            "*** Please submit a bug report at https://github.com/arraycore-suite/arraycore/issues\n"
            "it broke\n");
  EXPECT_EQ(entriesOf(internal.callStack()),
            (std::vector<Entry>{checkSite("error", 89, 5, 89, 12), checkSite("internalError", 99, 19, 99, 32),
                                {"outer", "user-1.0", "User.Outer", "src/User/Outer", 7, 3, 7, 20}}));

  // Every other kind raises the message unchanged.
  for (Checks kind : {Checks::Bounds, Checks::Unsafe}) {
    const auto e = raisedBy([&] { C::checkError(caller, kind, "plain"); });
    EXPECT_EQ(e.message(), "plain");
    EXPECT_EQ(entriesOf(e.callStack()),
              (std::vector<Entry>{checkSite("error", 100, 12, 100, 19),
                                  {"outer", "user-1.0", "User.Outer", "src/User/Outer", 7, 3, 7, 20}}));
  }

  // On a frozen empty stack, internalError adds no entries, yet the message still ends with the
  // text and a newline.
  const auto direct = raisedBy([] { C::internalError(CallStack().freeze(), "frozen"); });
  EXPECT_TRUE(direct.callStack().frozen());
  EXPECT_TRUE(direct.callStack().empty());
  EXPECT_EQ(direct.message().substr(direct.message().size() - 7), "frozen\n");
}

TEST(Check, MessageBuilders) {
  // The _msgHash builders take plain Ints and render extremes, including negatives, in decimal.
  EXPECT_EQ(C::checkIndex_msgHash(kMax, kMin), "index out of bounds (9223372036854775807,-9223372036854775808)");
  EXPECT_EQ(C::checkSlice_msgHash(-1, -2, -3), "invalid slice (-1,-2,-3)");
  EXPECT_EQ(C::checkLength_msgHash(kMin), "negative length -9223372036854775808");

  std::string order;
  auto cell = [&](char name, Int v) {
    return Lazy<Int>::defer([&order, name, v] {
      order += name;
      return v;
    });
  };
  // checkSlice_msg forces its Lazy cells in order i, m, n.
  EXPECT_EQ(C::checkSlice_msg(cell('i', 1), cell('m', -2), cell('n', 3)), "invalid slice (1,-2,3)");
  EXPECT_EQ(order, "imn");
  order.clear();
  const auto bad = Lazy<Int>::failure(std::make_exception_ptr(std::runtime_error("bad m")));
  // A failing m stops formatting, so order shows i was forced but n never was.
  EXPECT_THROW(C::checkSlice_msg(cell('i', 1), bad, cell('n', 3)), std::runtime_error);
  EXPECT_EQ(order, "i");
}

TEST(Check, KindsCompareByKind) {
  const Checks all[] = {Checks::Bounds, Checks::Unsafe, Checks::Internal};
  // All nine ordered pairs of the three kinds: == holds only on the diagonal, and != holds
  // everywhere else.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(all[a] == all[b], a == b) << a << ' ' << b;
      EXPECT_EQ(all[a] != all[b], a != b) << a << ' ' << b;
    }
}

// Exact models in 128 bits.
RC_GTEST_PROP(CheckLaws, IndexPassesExactlyInRange, (Int i, Int n)) {
  // ~n is -n-1, which maps negatives onto non-negatives. For example, -1 becomes 0 and kMin
  // becomes kMax.
  if (n < 0) n = ~n;  // an array length is never negative
  const bool inside = static_cast<__int128>(i) >= 0 && static_cast<__int128>(i) < n;
  bool passed = true;
  try {
    C::checkIndex(CallStack(), Checks::Bounds, i, n);
  } catch (const Platform::Error&) {
    passed = false;
  }
  RC_ASSERT(passed == inside);
}

RC_GTEST_PROP(CheckLaws, SlicePassesExactlyWhenInside, (Int i, Int m, Int n)) {
  // Bias towards the edges, where overflow would hide.
  const Int edges[] = {0, 1, -1, kMax, kMin, kMax - 1};
  // inRange(0,3) yields 0, 1 or 2, so each operand is replaced by one of the six edges in two
  // draws out of three.
  if (*rc::gen::inRange(0, 3)) i = edges[*rc::gen::inRange(0, 6)];
  if (*rc::gen::inRange(0, 3)) m = edges[*rc::gen::inRange(0, 6)];
  if (*rc::gen::inRange(0, 3)) n = edges[*rc::gen::inRange(0, 6)];
  // The sum is taken in 128 bits, so kMax + kMax does not wrap. A negative n makes inside false
  // whenever i and m are non-negative.
  const bool inside = i >= 0 && m >= 0 && static_cast<__int128>(i) + m <= n;
  bool passed = true;
  try {
    C::checkSlice(CallStack(), Checks::Bounds, i, m, n);
  } catch (const Platform::Error&) {
    passed = false;
  }
  RC_ASSERT(passed == inside);
}

}  // namespace

}  // namespace check_test

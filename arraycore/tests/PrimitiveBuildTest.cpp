/*
 * Tests how P builds vectors. It covers counted builders on zero or negative counts, the doubling
 * growth of unfolds and enumerations, and the bounds of floating enumerations. It also covers
 * construct with its prefix or suffix, append, concat and force into fresh storage, and the length
 * checks with their messages and call chains. capacity and elems read the size of the underlying
 * buffer and the live elements, so a test can tell an exact allocation from a grown buffer.
 * alloccount measures allocations around a single call, and a property test checks append, concat
 * and fromListN against std::vector.
 */
#include <Data/Vector/Primitive.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <limits>
#include <vector>

#include <Platform/Error.hpp>

#include "AllocCount.hpp"
#include "Chains.hpp"
#include "PrimitiveArrays.hpp"

namespace primitive_build_test {

namespace P = Data::Vector::Primitive;
using Platform::Int;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;
using primitive::capacity;
using primitive::elems;

namespace {


// The chain of a negative length caught by Generic.Mutable's checkLength. Only the site of
// Generic's new varies, passed in by the caller, so constructN and constructrN each get their own.
std::vector<Entry> lengthChain(int line, int sc, int ec) {
  return {chains::arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
          chains::arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
          chains::arraycoreSite("check", "Data.Vector.Internal.Check", 132, 22, 132, 27),
          chains::arraycoreSite("checkLength", "Data.Vector.Generic.Mutable", 465, 9, 465, 20),
          chains::arraycoreSite("new", "Data.Vector.Generic", line, sc, line, ec)};
}

// An unfold step that counts its calls and stops after `stop` elements.
struct Counter {
  int* calls;
  Int stop;
  // Every call counts, including the one that returns nullopt. With stop 5, states 0 to 4 yield 0,
  // 1, 4, 9, 16, and the sixth call, at 5, ends the unfold.
  std::optional<std::pair<Int, Int>> operator()(Int s) const {
    ++*calls;
    if (s >= stop) return std::nullopt;
    return std::pair<Int, Int>(s * s, s + 1);
  }
};

}  // namespace

// Every count here is zero or negative, so the shared counter must stay 0. This proves that no
// builder calls its function before checking the count.
TEST(PrimitiveBuild, NegativeCountsGiveEmptyArraysWithoutCallingF) {
  int calls = 0;
  const auto f = [&](Int i) { return ++calls, i; };
  EXPECT_TRUE(P::null(P::replicate(-2, 1.5)));
  EXPECT_TRUE(P::null(P::generate(-2, f)));
  EXPECT_TRUE(P::null(P::iterateN(0, f, Int{1})));
  EXPECT_TRUE(P::null(P::unfoldrN(-1, Counter{&calls, 9}, Int{0})));
  EXPECT_TRUE(P::null(P::unfoldrExactN(0, [&](Int s) { return ++calls, std::pair<Int, Int>(s, s); }, Int{0})));
  EXPECT_TRUE(P::null(P::enumFromN(Int{3}, -5)));
  EXPECT_TRUE(P::null(P::enumFromStepN(1.0, 2.0, 0)));
  EXPECT_TRUE(P::null(P::constructN<Int>(0, [&](const P::Vector<Int>&) { return ++calls, Int{0}; })));
  EXPECT_EQ(calls, 0);
}

TEST(PrimitiveBuild, KnownSizesAllocateExactly) {
  const P::Vector<std::int16_t> r = P::replicate<std::int16_t>(5, 7);
  EXPECT_EQ(elems(r), (std::vector<std::int16_t>{7, 7, 7, 7, 7}));
  EXPECT_EQ(capacity(r), 5);
  int calls = 0;
  // The seed is the first element, so three elements need only two calls: 2, then 2 * 3 = 6, then
  // 6 * 3 = 18.
  const P::Vector<Int> it = P::iterateN(3, [&](Int x) { return ++calls, x * 3; }, Int{2});
  EXPECT_EQ(elems(it), (std::vector<Int>{2, 6, 18}));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(elems(P::generate(4, [](Int i) { return static_cast<float>(i) / 2; })),
            (std::vector<float>{0, 0.5f, 1, 1.5f}));
  EXPECT_EQ(elems(P::singleton(U'x')), std::vector<char32_t>{U'x'});
  EXPECT_EQ(capacity(P::empty<double>()), 0);
  // Enumeration follows the element type's arithmetic, so 255 + 1 wraps to 0 in uint8.
  EXPECT_EQ(elems(P::enumFromN(std::uint8_t{254}, 3)), (std::vector<std::uint8_t>{254, 255, 0}));
}

namespace {
// What a number implementation was asked for, in order.
std::vector<std::string> numberTrace;
// Only fromInteger is traced, recorded as "one", so the trace shows when the step value is made.
struct TracedNum {
  static double plus(double a, double b) { return a + b; }
  static double times(double a, double b) { return a * b; }
  static double fromInteger(long k) {
    numberTrace.push_back("one");
    return static_cast<double>(k);
  }
};
}  // namespace

// enumFromN takes x, then the element type's one, then n: both values are
// made, in this order, whatever the count.
TEST(PrimitiveBuild, EnumFromNEvaluatesTheStartBeforeTheStep) {
  for (const Int n : {Int{3}, Int{0}, Int{-2}}) {
    SCOPED_TRACE(n);
    numberTrace.clear();
    const auto x = Platform::Lazy<double>::defer([]() -> double {
      numberTrace.push_back("x");
      return 2.5;
    });
    // The count is checked only after both x and one are made, so the trace is the same for 3, 0
    // and -2. The elements step by 1 from 2.5.
    const P::Vector<double> v = P::enumFromN<double, TracedNum>(x, n);
    EXPECT_EQ(elems(v), n > 0 ? (std::vector<double>{2.5, 3.5, 4.5}) : std::vector<double>{});
    EXPECT_EQ(numberTrace, (std::vector<std::string>{"x", "one"}));
  }
}

// Repeated addition, not x + i*y.
TEST(PrimitiveBuild, EnumFromStepNAddsRepeatedly) {
  const P::Vector<double> v = P::enumFromStepN(0.1, 0.1, 3);
  // Each element adds the step to the previous element, so rounding builds up exactly as in this
  // chained sum.
  EXPECT_EQ(elems(v), (std::vector<double>{0.1, 0.1 + 0.1, (0.1 + 0.1) + 0.1}));
}

// The growth rule: capacities 0, 1, 2, 4, 8, ...; the result is the written
// prefix of the last buffer.
TEST(PrimitiveBuild, UnfoldsAndEnumerationsGrowByDoubling) {
  int calls = 0;
  const P::Vector<Int> u = P::unfoldr(Counter{&calls, 5}, Int{0});
  EXPECT_EQ(elems(u), (std::vector<Int>{0, 1, 4, 9, 16}));
  // Five elements grow the buffer through capacities 1, 2, 4 and 8, and the result keeps the
  // size-8 buffer.
  EXPECT_EQ(capacity(u), 8);
  EXPECT_EQ(calls, 6);  // once more for the final step
  calls = 0;
  const P::Vector<Int> three = P::unfoldrN(3, Counter{&calls, 1000}, Int{0});
  EXPECT_EQ(elems(three), (std::vector<Int>{0, 1, 4}));
  // Reaching n = 3 stops before a further call, so the step is called only 3 times. The buffer
  // still doubles to 4 rather than taking n.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(capacity(three), 4);
  // The step stops at 2 before the count of 5 is reached, so the result is shorter than n.
  EXPECT_EQ(elems(P::unfoldrN(5, Counter{&calls, 2}, Int{0})), (std::vector<Int>{0, 1}));
  const P::Vector<std::int32_t> e = P::enumFromTo(1, 5);
  EXPECT_EQ(elems(e), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(capacity(e), 8);
  EXPECT_TRUE(P::null(P::enumFromTo(5, 1)));
  EXPECT_EQ(elems(P::enumFromThenTo<char32_t>(U'a', U'c', U'g')), (std::vector<char32_t>{U'a', U'c', U'e', U'g'}));
}

// Floating point enumerates by counting from x, up to half a step past the
// bound, as the element type's own enumeration does.
TEST(PrimitiveBuild, FloatingEnumerationsGoHalfAStepPastTheBound) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    P::Vector<double> got;
    std::vector<double> want;
  };
  const std::vector<Case> cases = {
      {P::enumFromTo(1.0, 3.0), {1.0, 2.0, 3.0}},
      {P::enumFromTo(1.0, 3.4), {1.0, 2.0, 3.0}},
      {P::enumFromTo(1.0, 3.5), {1.0, 2.0, 3.0, 4.0}},
      {P::enumFromTo(3.0, 1.0), {}},
      {P::enumFromTo(1.0, nan), {}},
      {P::enumFromThenTo(1.0, 1.5, 2.0), {1.0, 1.5, 2.0}},
      {P::enumFromThenTo(5.0, 4.0, 1.0), {5.0, 4.0, 3.0, 2.0, 1.0}},
      {P::enumFromThenTo(5.0, 4.0, 6.0), {}},
      // Each value from the count: 0.1 + 2 * 0.1, not 0.1 + 0.1 + 0.1.
      {P::enumFromThenTo(0.1, 0.2, 0.5), {0.1, 0.2, 0.1 + 2 * (0.2 - 0.1), 0.1 + 3 * (0.2 - 0.1), 0.1 + 4 * (0.2 - 0.1)}},
  };
  for (const Case& c : cases) EXPECT_EQ(elems(c.got), c.want);
  // The limit is 2.0 + 0.5, so 2.5 is included and the last element lies beyond the bound.
  EXPECT_EQ(elems(P::enumFromTo(0.5f, 2.0f)), (std::vector<float>{0.5f, 1.5f, 2.5f}));
}

TEST(PrimitiveBuild, ConstructSeesTheElementsBuiltSoFar) {
  std::vector<std::vector<Int>> seen;
  const P::Vector<Int> v = P::constructN<Int>(3, [&](const P::Vector<Int>& pre) {
    seen.push_back(elems(pre));
    // f sees the prefix built so far: empty, then {1}, then {1, 10}. Each new element is the last
    // one times 10.
    return P::length(pre) == 0 ? Int{1} : P::last(pre) * 10;
  });
  EXPECT_EQ(elems(v), (std::vector<Int>{1, 10, 100}));
  EXPECT_EQ(seen, (std::vector<std::vector<Int>>{{}, {1}, {1, 10}}));
  seen.clear();
  const P::Vector<Int> r = P::constructrN<Int>(3, [&](const P::Vector<Int>& suf) {
    seen.push_back(elems(suf));
    // constructrN fills from the right and passes the suffix built so far. Lengths 0, 1 and 2 give
    // 1, 2 and 3, placed right to left as {3, 2, 1}.
    return P::length(suf) + 1;
  });
  EXPECT_EQ(elems(r), (std::vector<Int>{3, 2, 1}));
  EXPECT_EQ(seen, (std::vector<std::vector<Int>>{{}, {1}, {2, 1}}));
}

TEST(PrimitiveBuild, ConstructRejectsANegativeLengthWithAFixedChain) {
  const auto e = raisedBy([] { (void)P::constructN<Int>(-1, [](const P::Vector<Int>&) { return Int{0}; }); });
  EXPECT_EQ(e.message(), "negative length -1");
  // Both builders raise the same message with the given length. Their chains differ only in the
  // site of Generic's new.
  EXPECT_EQ(entriesOf(e.callStack()), lengthChain(627, 11, 16));
  const auto r = raisedBy([] { (void)P::constructrN<Int>(-4, [](const P::Vector<Int>&) { return Int{0}; }); });
  EXPECT_EQ(r.message(), "negative length -4");
  EXPECT_EQ(entriesOf(r.callStack()), lengthChain(652, 19, 24));
}

TEST(PrimitiveBuild, AppendingCopiesIntoFreshStorage) {
  const P::Vector<Int> a = P::fromList<Int>({1, 2, 3});
  // b is a drop slice at offset 1, so append and cons must copy from the right offset.
  const P::Vector<Int> b = P::drop(1, P::fromList<Int>({0, 4, 5}));
  const P::Vector<Int> none = P::empty<Int>();
  EXPECT_TRUE(P::null(P::append(none, none)));
  const P::Vector<Int> same = P::append(a, none);
  EXPECT_EQ(elems(same), elems(a));
  // Appending an empty array still allocates, so the result never shares a's storage.
  EXPECT_NE(same.byteArray().contents(), a.byteArray().contents());
  EXPECT_EQ(elems(P::append(a, b)), (std::vector<Int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(elems(P::cons(Int{0}, b)), (std::vector<Int>{0, 4, 5}));
  EXPECT_EQ(elems(P::snoc(b, Int{6})), (std::vector<Int>{4, 5, 6}));
  EXPECT_TRUE(P::null(P::concat(std::vector<P::Vector<Int>>{})));
  const P::Vector<Int> c = P::concat({a, none, b});
  EXPECT_EQ(elems(c), (std::vector<Int>{1, 2, 3, 4, 5}));
  // concat allocates the exact sum of the lengths, 3 + 0 + 2 = 5.
  EXPECT_EQ(capacity(c), 5);
}

// concat sums the lengths without a test; a total that wraps below 0 is the
// allocation rule's negative length, one beyond the width's limit its "too
// large", both before anything is copied.
TEST(PrimitiveBuild, ConcatTotalsGoThroughTheAllocationRule) {
  // A vector of length maxInt over an empty byte array. maxInt + 2 wraps to the negative value in
  // the message.
  const P::Vector<Int> big = P::Vector<Int>(0, Platform::maxInt, Data::Primitive::ByteArray());
  const auto neg = raisedBy([&] { (void)P::concat({big, P::fromList<Int>({1, 2})}); });
  EXPECT_EQ(neg.message(), "Primitive.basicUnsafeNew: negative length: -9223372036854775807");
  // This length plus the singleton's 1 is the length reported as too large.
  const P::Vector<Int> half = P::Vector<Int>(0, 1152921504606846975, Data::Primitive::ByteArray());
  const auto large = raisedBy([&] { (void)P::concat({half, P::singleton(Int{1})}); });
  EXPECT_EQ(large.message(), "Primitive.basicUnsafeNew: length too large: 1152921504606846976");
}

TEST(PrimitiveBuild, ForceCopiesASliceIntoStorageOfItsOwnSize) {
  const P::Vector<double> v = P::generate(1000, [](Int i) { return static_cast<double>(i); });
  // The slice of 3 from a 1000-element array is copied to offset 0 in a buffer of exactly 3.
  const P::Vector<double> f = P::force(P::slice(10, 3, v));
  EXPECT_EQ(elems(f), (std::vector<double>{10, 11, 12}));
  EXPECT_EQ(f.offset(), 0);
  EXPECT_EQ(capacity(f), 3);
}

// The element of singleton and cons is computed before anything else.
TEST(PrimitiveBuild, AnElementIsComputedFirst) {
  const auto failing = []() -> Int { throw std::runtime_error("element"); };
  // failing() runs as an argument before cons is entered, so the throw comes from evaluating the
  // element.
  EXPECT_THROW((void)P::cons(failing(), P::empty<Int>()), std::runtime_error);
  // generate calls f for each index and lets the error thrown at index 1 escape.
  EXPECT_THROW((void)P::generate(3, [](Int i) -> Int { return i == 1 ? throw std::runtime_error("f") : i; }),
               std::runtime_error);
}

// One allocation for every known-size result.
TEST(PrimitiveBuild, OneAllocationPerKnownSizeResult) {
  // v is built outside the counted lambdas, so only the operation under test is counted.
  const P::Vector<double> v = P::replicate(100, 1.0);
  const auto count = [](auto f) {
    const auto before = alloccount::allocations();
    f();
    return alloccount::allocations() - before;
  };
  EXPECT_EQ(count([&] { (void)P::generate(100, [](Int i) { return static_cast<double>(i); }); }), 1u);
  EXPECT_EQ(count([&] { (void)P::replicate(100, 2.0); }), 1u);
  EXPECT_EQ(count([&] { (void)P::append(v, v); }), 1u);
  EXPECT_EQ(count([&] { (void)P::force(v); }), 1u);
  EXPECT_EQ(count([&] { (void)P::map([](double x) { return x + 1; }, v); }), 1u);
  EXPECT_EQ(count([&] { (void)P::imap([](Int i, double x) { return x * static_cast<double>(i); }, v); }), 1u);
  // fromListN takes only the first 100 of the 1000 values and still allocates only once.
  EXPECT_EQ(count([&] { (void)P::fromListN(100, std::views::iota(0, 1000)); }), 1u);
}

RC_GTEST_PROP(PrimitiveBuild, BuildersAgreeWithTheListModel, (std::vector<std::int32_t> xs, std::vector<std::int32_t> ys)) {
  const P::Vector<std::int32_t> a = P::fromList(xs);
  const P::Vector<std::int32_t> b = P::fromList(ys);
  std::vector<std::int32_t> both = xs;
  both.insert(both.end(), ys.begin(), ys.end());
  RC_ASSERT(elems(P::append(a, b)) == both);
  RC_ASSERT(elems(P::concat({a, b, a})).size() == 2 * xs.size() + ys.size());
  const Int n = *rc::gen::inRange<Int>(-2, static_cast<Int>(xs.size()) + 3);
  // fromListN clamps n to between 0 and xs's length for the elements. k is that clamped count: n =
  // 5 with 3 elements gives k = 3.
  const P::Vector<std::int32_t> pre = P::fromListN(n, xs);
  const auto k = static_cast<std::size_t>(std::clamp<Int>(n, 0, static_cast<Int>(xs.size())));
  RC_ASSERT(elems(pre) == std::vector<std::int32_t>(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(k)));
  // The buffer has max(n, 0) slots even when xs is shorter: n = 5 with 3 elements gives capacity 5
  // with 3 elements written.
  RC_ASSERT(capacity(pre) == std::max<Int>(n, 0));
}

}  // namespace primitive_build_test

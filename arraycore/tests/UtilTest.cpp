/*
 * Tests for the Fusion Util helpers, each standing alone with no shared state. Id is an identity
 * wrapper: its M<T> is T itself, unId hands back what it is given, and its functor, applicative
 * and monad members apply functions directly. Failing or counting Lazy cells show which operands a
 * member forces and which it passes on untouched. delay_inline returns its own argument, and
 * delayed_min picks the smaller Int, even at compile time.
 */
#include <Data/Vector/Fusion/Util.hpp>

#include <gtest/gtest.h>

#include <Platform/Lazy.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace util_test {

namespace {

namespace U = Data::Vector::Fusion::Util;
using Platform::Int;
using Platform::Lazy;

// The address check shows unId returns an lvalue by reference. The move-only unique_ptr shows an
// rvalue is moved into a value of its own, since it cannot be copied.
TEST(Util, IdIsTheValueItHolds) {
  static_assert(std::is_same_v<U::Id::M<int>, int>);
  int x = 5;
  int& same = U::unId(x);
  EXPECT_EQ(&same, &x);
  // An rvalue comes back as a value of its own.
  auto owned = U::unId(std::make_unique<int>(3));
  static_assert(std::is_same_v<decltype(owned), std::unique_ptr<int>>);
  EXPECT_EQ(*owned, 3);
  EXPECT_EQ(U::unId(U::Id::pure(7)), 7);
}

// bind hands the Lazy cell itself to the continuation, so the stored runtime_error surfaces only
// when the continuation calls get. With a plain int, bind is plain application: 4 doubled gives 8.
TEST(Util, BindDoesNotForceWhatTheContinuationIgnores) {
  const auto raising = Lazy<Int>::failure(std::make_exception_ptr(std::runtime_error("forced")));
  EXPECT_EQ(U::Id::bind(raising, [](const Lazy<Int>&) { return 1; }), 1);
  EXPECT_THROW(U::Id::bind(raising, [](const Lazy<Int>& v) { return v.get(); }), std::runtime_error);
  EXPECT_EQ(U::Id::bind(4, [](int v) { return v * 2; }), 8);
}

// The functor, applicative and monad members of Id: plain application, and
// an operand that a member drops is never forced.
TEST(Util, IdFunctorApplicativeAndMonadMembers) {
  const auto raising = Lazy<Int>::failure(std::make_exception_ptr(std::runtime_error("forced")));
  const auto three = Lazy<Int>::value(3);
  auto minus = [](Int a, Int b) { return a - b; };
  // Wrapping each call in a std::function runs it inside EXPECT_EQ, so a mismatch is reported
  // under its name.
  struct Case {
    const char* name;
    std::function<Int()> run;
    Int expected;
  };
  const Case cases[] = {
      {"fmap", [] { return U::Id::fmap([](Int v) { return v + 1; }, Int{4}); }, 5},
      {"fmap forces what f takes as a value", [&] { return U::Id::fmap([](Int v) { return v * 2; }, three); }, 6},
      {"fmap hands a deferred argument on", [&] { return U::Id::fmap([](const Lazy<Int>&) { return Int{1}; }, raising); }, 1},
      {"<$", [&] { return U::Id::replaceAll(Int{9}, raising); }, 9},
      {"pure", [] { return U::Id::pure(Int{7}); }, 7},
      {"return", [] { return U::Id::return_(Int{8}); }, 8},
      {"<*>", [] { return U::Id::ap([](Int v) { return v - 1; }, Int{4}); }, 3},
      {"liftA2 in argument order", [&] { return U::Id::liftA2(minus, Int{7}, Int{2}); }, 5},
      {"liftA2 with a deferred second argument", [&] {
         // The second parameter is a const Lazy<Int>&, so raising arrives unforced and 4 comes
         // back.
         return U::Id::liftA2([](Int a, const Lazy<Int>&) { return a; }, Int{4}, raising);
       }, 4},
      {"*>", [&] { return U::Id::apRight(raising, Int{2}); }, 2},
      {"<*", [&] { return U::Id::apLeft(Int{2}, raising); }, 2},
      {">>", [&] { return U::Id::then(raising, Int{6}); }, 6},
      {">>=", [&] { return U::Id::bind(raising, [](const Lazy<Int>&) { return Int{1}; }); }, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;

  // A deferred operand that is kept comes back as the same cell, unevaluated.
  int runs = 0;
  // The thunk bumps runs each time it is evaluated, so runs staying 0 after the four calls shows
  // none of them evaluated the kept cell.
  const auto counted = Lazy<Int>::defer([&runs] { return Int{++runs}; });
  EXPECT_TRUE(sameCell(U::Id::apRight(raising, counted), counted));
  EXPECT_TRUE(sameCell(U::Id::apLeft(counted, raising), counted));
  EXPECT_TRUE(sameCell(U::Id::then(Int{0}, counted), counted));
  EXPECT_TRUE(sameCell(U::Id::replaceAll(counted, raising), counted));
  EXPECT_EQ(runs, 0);
  // Here f takes Int by value, so fmap must force the raising cell, unlike the case where f takes
  // the Lazy itself.
  EXPECT_THROW(U::Id::fmap([](Int v) { return v; }, raising), std::runtime_error);
}

TEST(Util, DelayInlineIsTheIdentity) {
  int calls = 0;
  auto f = [&calls](int v) {
    ++calls;
    return v + 1;
  };
  // The reference is to f itself, not a copy: a call through same updates f's captured counter, so
  // calls reaches 1.
  auto& same = U::delay_inline(f);
  EXPECT_EQ(&same, &f);
  EXPECT_EQ(U::delay_inline([](int v) { return v * 3; })(2), 6);
  EXPECT_EQ(same(1), 2);
  EXPECT_EQ(calls, 1);
}

TEST(Util, DelayedMin) {
  struct Case {
    Int m, n, expected;
  };
  // In the extreme pairs, the difference m - n cannot fit in an Int, yet the smaller value must
  // still come back.
  for (const auto& c : {Case{3, -2, -2}, Case{-2, 3, -2}, Case{4, 4, 4}, Case{INT64_MIN, INT64_MAX, INT64_MIN},
                        Case{INT64_MAX, INT64_MIN, INT64_MIN}}) {
    EXPECT_EQ(U::delayed_min(c.m, c.n), c.expected) << c.m << ' ' << c.n;
  }
  // delayed_min works in a constant expression.
  static_assert(U::delayed_min(3, -2) == -2);
}

}  // namespace

}  // namespace util_test

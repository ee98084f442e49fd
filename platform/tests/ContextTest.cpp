/*
 * Checks the four contexts Id, Direct, Maybe and EitherC<std::string> through their pure and bind
 * operations and the fmapM helper built on them. Id and Direct share one typed suite, where an
 * action is its plain value and bind calls its continuation at once. Maybe and EitherC get their
 * own tests showing that bind stops at an absent value or a Left and never calls later
 * continuations. Property tests then check left identity, right identity and associativity for the
 * two contexts that can fail.
 */
#include <Platform/Context.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace context_test {

namespace {

using Platform::Direct;
using Platform::Either;
using Platform::EitherC;
using Platform::Id;
using Platform::Maybe;
using Platform::Unit;
using E = EitherC<std::string>;

// Each of the four contexts must satisfy the Platform::Context concept, checked at compile time.
static_assert(Platform::Context<Id> && Platform::Context<Direct> && Platform::Context<Maybe> &&
              Platform::Context<E>);

// ---------------------------------------------------------------------------
// Id and Direct: an action is its value.

template <class C>
class PlainContext : public ::testing::Test {};
using PlainContexts = ::testing::Types<Id, Direct>;
TYPED_TEST_SUITE(PlainContext, PlainContexts);

TYPED_TEST(PlainContext, BindRunsTheContinuationOnceAtOnce) {
  using C = TypeParam;
  std::string log;
  auto r = C::bind(C::pure(20), [&](int x) {
    log += "k";
    return C::pure(x + 1);
  });
  // bind hands back the continuation's plain result, so it compares directly with an int.
  EXPECT_EQ(r, 21);
  EXPECT_EQ(log, "k");
  // Sequenced actions run in order.
  C::bind(C::bind(C::pure(Unit{}),
                  [&](Unit) {
                    log += "a";
                    return C::pure(Unit{});
                  }),
          [&](Unit) {
            log += "b";
            return C::pure(Unit{});
          });
  // The inner bind's continuation runs before the outer one, appending a then b after the earlier
  // k.
  EXPECT_EQ(log, "kab");
}

TYPED_TEST(PlainContext, MoveOnlyValuesPassThrough) {
  using C = TypeParam;
  // A unique_ptr made by pure is moved into the continuation, so pure and bind accept move-only
  // values.
  auto r = C::bind(C::pure(std::make_unique<int>(4)), [](std::unique_ptr<int> p) { return C::pure(*p * 2); });
  EXPECT_EQ(r, 8);
  std::unique_ptr<int> held = std::make_unique<int>(5);
  // Bound from an lvalue, the value reaches the continuation by reference and is not moved out, so
  // held still owns its int.
  auto viaRef = C::bind(held, [](std::unique_ptr<int>& p) { return C::pure(*p); });
  EXPECT_EQ(viaRef, 5);
  EXPECT_NE(held, nullptr);
}

// ---------------------------------------------------------------------------
// Maybe: short-circuits on an absent value.

TEST(MaybeContext, BindRunsTheContinuationOnceOnAValueAndNeverOnNothing) {
  int runs = 0;
  auto k = [&runs](int x) {
    ++runs;
    return std::optional<std::string>(std::to_string(x));
  };
  EXPECT_EQ(Maybe::bind(Maybe::pure(7), k), std::optional<std::string>("7"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Maybe::bind(std::optional<int>(), k), std::nullopt);
  EXPECT_EQ(runs, 1);
}

TEST(MaybeContext, AChainStopsAtTheFirstNothing) {
  std::string log;
  auto step = [&log](char name, bool gives) {
    return [&log, name, gives](int x) -> std::optional<int> {
      log += name;
      if (!gives) return std::nullopt;
      return x + 1;
    };
  };
  // Step b gives nothing, so step c is never called and the log ends after ab.
  auto r = Maybe::bind(Maybe::bind(Maybe::bind(Maybe::pure(0), step('a', true)), step('b', false)), step('c', true));
  EXPECT_EQ(r, std::nullopt);
  EXPECT_EQ(log, "ab");
}

TEST(MaybeContext, MovesOutOfAnRvalue) {
  auto r = Maybe::bind(std::optional<std::unique_ptr<int>>(std::make_unique<int>(3)),
                       [](std::unique_ptr<int> p) { return Maybe::pure(*p); });
  EXPECT_EQ(r, std::optional<int>(3));
}

// ---------------------------------------------------------------------------
// EitherC: short-circuits on a Left.

TEST(EitherContext, BindRunsTheContinuationOnceOnARightAndNeverOnALeft) {
  int runs = 0;
  auto k = [&runs](int x) {
    ++runs;
    return E::pure(x * 0.5);
  };
  auto right = E::bind(E::pure(3), k);
  ASSERT_TRUE(right.isRight());
  EXPECT_EQ(right.fromRight(), 1.5);
  EXPECT_EQ(runs, 1);
  // The Left keeps its string while the Right type follows the continuation's result, from int to
  // double, as the static_assert checks.
  auto left = E::bind(Either<std::string, int>::left("bad"), k);
  static_assert(std::is_same_v<decltype(left), Either<std::string, double>>);
  ASSERT_TRUE(left.isLeft());
  EXPECT_EQ(left.fromLeft(), "bad");
  EXPECT_EQ(runs, 1);
}

TEST(EitherContext, AChainKeepsTheFirstLeft) {
  std::string log;
  auto step = [&log](char name, bool right) {
    return [&log, name, right](int x) {
      log += name;
      return right ? Either<std::string, int>::right(x + 1) : Either<std::string, int>::left(std::string(1, name));
    };
  };
  // Step b makes the first Left, named b; step c would give a Left named c but is never called.
  auto r = E::bind(E::bind(E::bind(E::pure(0), step('a', true)), step('b', false)), step('c', false));
  EXPECT_EQ(r, (Either<std::string, int>::left("b")));
  EXPECT_EQ(log, "ab");
}

TEST(EitherContext, TheRightIsPassedAsItIsHeld) {
  // Moved out of an rvalue.
  auto moved = E::bind(Either<std::string, std::unique_ptr<int>>::right(std::make_unique<int>(3)),
                       [](std::unique_ptr<int> p) { return E::pure(*p); });
  EXPECT_EQ(moved, (Either<std::string, int>::right(3)));
  // Referred to in an lvalue, which the continuation may change.
  auto held = Either<std::string, int>::right(4);
  // Bound from an lvalue Either, the continuation gets an int& into the held Right, so its write
  // shows in held afterwards.
  E::bind(held, [](int& x) {
    x = 40;
    return E::pure(Unit{});
  });
  EXPECT_EQ(held.fromRight(), 40);
  // Read from a const one.
  const auto fixed = Either<std::string, int>::right(5);
  EXPECT_EQ(E::bind(fixed, [](const int& x) { return E::pure(x); }), (Either<std::string, int>::right(5)));
}

// ---------------------------------------------------------------------------
// fmapM

TEST(FmapM, MapsInsideEveryContextAndSkipsTheFunctionOnFailure) {
  int runs = 0;
  auto f = [&runs](int x) {
    ++runs;
    return x + 1;
  };
  EXPECT_EQ(Platform::fmapM<Id>(1, f), 2);
  EXPECT_EQ(Platform::fmapM<Direct>(2, f), 3);
  EXPECT_EQ(Platform::fmapM<Maybe>(std::optional<int>(3), f), std::optional<int>(4));
  EXPECT_EQ(Platform::fmapM<E>(E::pure(4), f), (Either<std::string, int>::right(5)));
  EXPECT_EQ(runs, 4);
  // An absent value or a Left comes back unchanged and f is not called, so runs stays at 4.
  EXPECT_EQ(Platform::fmapM<Maybe>(std::optional<int>(), f), std::nullopt);
  EXPECT_EQ(Platform::fmapM<E>(Either<std::string, int>::left("no"), f), (Either<std::string, int>::left("no")));
  EXPECT_EQ(runs, 4);
}

// ---------------------------------------------------------------------------
// The monad laws, for the two contexts that can fail.

std::optional<int> maybeOf(bool present, int x) { return present ? std::optional<int>(x) : std::nullopt; }

// Continuations that fail on some inputs: nothing on multiples of d.
auto maybeStep(int d, int add) {
  return [d, add](int x) -> std::optional<int> {
    // Any x divisible by d fails, so 0 always fails; with d = 3, add = 2 and x = 7 the step gives
    // 7 / 2 + 2 = 5.
    if (x % d == 0) return std::nullopt;
    return x / 2 + add;
  };
}
auto eitherStep(int d, int add) {
  return [d, add](int x) {
    if (x % d == 0) return Either<std::string, int>::left("multiple " + std::to_string(x));
    return Either<std::string, int>::right(x / 2 + add);
  };
}

RC_GTEST_PROP(MaybeContext, MonadLaws, (bool present, int x)) {
  // Reduces x to the range (-1000, 1000); the sign follows x because the C++ remainder keeps the
  // dividend's sign.
  const int a = x % 1000;
  // inRange excludes its upper end, so d is 1 to 4, and with d = 1 every input fails; h divides by
  // d + 1, so it fails on different inputs than k.
  const int d = *rc::gen::inRange(1, 5);
  const int add = *rc::gen::inRange(-50, 50);
  auto k = maybeStep(d, add);
  auto h = maybeStep(d + 1, -add);
  const auto m = maybeOf(present, a);
  // Left identity, right identity and associativity, in that order; m is absent when present is
  // false, which exercises the short circuit on each side.
  RC_ASSERT(Maybe::bind(Maybe::pure(a), k) == k(a));
  RC_ASSERT(Maybe::bind(m, [](int v) { return Maybe::pure(v); }) == m);
  RC_ASSERT(Maybe::bind(Maybe::bind(m, k), h) == Maybe::bind(m, [&](int v) { return Maybe::bind(k(v), h); }));
}

RC_GTEST_PROP(EitherContext, MonadLaws, (bool right, int x)) {
  const int a = x % 1000;
  const int d = *rc::gen::inRange(1, 5);
  const int add = *rc::gen::inRange(-50, 50);
  auto k = eitherStep(d, add);
  auto h = eitherStep(d + 1, -add);
  const auto m = right ? Either<std::string, int>::right(a) : Either<std::string, int>::left("m");
  RC_ASSERT(E::bind(E::pure(a), k) == k(a));
  RC_ASSERT(E::bind(m, [](int v) { return E::pure(v); }) == m);
  // In the associativity law, a Left from m or from k must reach the result unchanged on both
  // sides.
  RC_ASSERT(E::bind(E::bind(m, k), h) == E::bind(m, [&](int v) { return E::bind(k(v), h); }));
}

}  // namespace

}  // namespace context_test

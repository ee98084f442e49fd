/*
 * Tests Platform::call, which decides for each argument position whether the function gets a
 * deferred Lazy handle or a plain value forced out of it, preferring the value. The helpers build
 * deferred arguments that either note each forcing in a log or throw when forced. expectForm then
 * tries one function with a deferred, a plain and an already evaluated argument. The cases cover
 * overloads, rejection at compile time through callable, handle identity, the order of forcing,
 * which error comes out, results returned by reference, and a right fold that stops early.
 */
#include <Platform/Call.hpp>

#include <gtest/gtest.h>

#include <Platform/Error.hpp>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace call_test {

namespace {

using Platform::call;
using Platform::callable;
using Platform::Lazy;

// A deferred argument that notes in `log` when it is forced.
Lazy<int> noted(int v, std::string& log, char name) {
  // log is captured by reference, so it must outlive every forcing; each forcing appends name,
  // which lets the tests read which arguments were forced and in what order.
  return Lazy<int>::defer([v, &log, name] {
    log += name;
    return v;
  });
}

Lazy<int> failing(const char* what) {
  // Forcing throws a runtime_error carrying what, so a test can tell which argument was forced
  // first.
  return Lazy<int>::defer([what]() -> int { throw std::runtime_error(what); });
}

int plainFunction(int x) { return x + 1; }

// The functions under test answer x + 1 when they get a value, and when they
// get a handle: 100 + x if it is already evaluated, else -1 without forcing.
template <class L>
int lazyAnswer(const L& x) {
  // ready() is asked before get() so the handle is never forced here; -1 shows it arrived
  // unevaluated, and the 100 shows it arrived as a handle.
  return x.ready() ? 100 + x.get() : -1;
}

template <class F>
void expectForm(const char* label, F f, bool receivesLazy) {
  SCOPED_TRACE(label);
  std::string log;
  // With x = 20: a value-taking f forces the handle and answers 21 with log "x"; a handle-taking f
  // answers -1 with an empty log.
  const int fromDeferred = call(f, noted(20, log, 'x'));
  EXPECT_EQ(fromDeferred, receivesLazy ? -1 : 21);
  EXPECT_EQ(log, receivesLazy ? "" : "x");
  // A handle-taking f answers 120 here, so a plain 20 reaches it as an already evaluated handle.
  const int fromPlain = call(f, 20);
  EXPECT_EQ(fromPlain, receivesLazy ? 120 : 21);
  const int fromEvaluated = call(f, Lazy<int>::value(20));
  EXPECT_EQ(fromEvaluated, receivesLazy ? 120 : 21);
}

struct ValueOrLazy {
  int operator()(int x) const { return x + 1; }
  int operator()(const Lazy<int>& x) const { return lazyAnswer(x); }
};

TEST(Call, EachFunctionReceivesWhatItsSignatureAsksFor) {
  // Bodies that would not compile for a Lazy prove the Lazy form is never tried.
  expectForm("int", [](int x) { return x + 1; }, false);
  expectForm("long", [](long x) { return static_cast<int>(x + 1); }, false);
  expectForm("const auto&", [](const auto& x) { return x + 1; }, false);
  expectForm("auto", [](auto x) { return x + 1; }, false);
  expectForm("std::function<int(int)>", std::function<int(int)>([](int x) { return x + 1; }), false);
  expectForm("function pointer", &plainFunction, false);
  // Both overloads fit, yet the value one is chosen: a value is preferred over a handle.
  expectForm("both overloads", ValueOrLazy{}, false);
  expectForm("Lazy<int>", [](Lazy<int> x) { return lazyAnswer(x); }, true);
  expectForm("const Lazy<int>&", [](const Lazy<int>& x) { return lazyAnswer(x); }, true);
  // A generic Lazy<U> parameter still counts as asking for a handle.
  expectForm("Lazy<U>", []<class U>(Lazy<U> x) { return lazyAnswer(x); }, true);
  expectForm("std::function<int(Lazy<int>)>",
             std::function<int(Lazy<int>)>([](Lazy<int> x) { return lazyAnswer(x); }), true);
}

TEST(Call, WhatCannotBeCalledIsRejectedAtCompileTime) {
  auto str = [](const std::string& s) { return s.size(); };
  static_assert(!callable<decltype(str), int>);
  static_assert(!callable<decltype(str), Lazy<int>>);
  // A Lazy<std::string> can be forced to the string str takes; a Lazy<int> cannot become one.
  static_assert(callable<decltype(str), Lazy<std::string>>);
  auto lazyLong = [](Lazy<long>) { return 0; };
  static_assert(!callable<decltype(lazyLong), Lazy<int>>, "no conversion between handles of different types");
  static_assert(std::is_same_v<Platform::CallResult<decltype(str), Lazy<std::string>>, std::size_t>);
}

TEST(Call, AHandlePassedOnIsTheSameCell) {
  auto arg = Lazy<int>::defer([] { return 1; });
  // The callee gets the caller's own cell, not a copy, and nothing forces it.
  EXPECT_TRUE(call([&](const Lazy<int>& x) { return sameCell(x, arg); }, arg));
  EXPECT_FALSE(arg.ready());
}

// Positions are decided first to last, a value before a handle.
struct ValueFirst {
  int operator()(int, Lazy<int>) const { return 1; }
  int operator()(Lazy<int>, int) const { return 2; }
};
struct LazyThenValue {
  int operator()(Lazy<int>, int) const { return 2; }
  int operator()(Lazy<int>, Lazy<int>) const { return 3; }
};

TEST(Call, EarlierPositionsAreDecidedFirst) {
  // Read with the first position as the left bit: ValueFirst takes position 0 as a value, so
  // position 1 must be a handle (0b01). LazyThenValue has no overload with a value first, so
  // position 0 is a handle and position 1 is then a value (0b10).
  static_assert(Platform::lazyPositions<ValueFirst, Lazy<int>, Lazy<int>> == 0b01);
  static_assert(Platform::lazyPositions<LazyThenValue, Lazy<int>, int> == 0b10);
  std::string log;
  // Only a is forced, because its position takes a value.
  EXPECT_EQ(call(ValueFirst{}, noted(1, log, 'a'), noted(2, log, 'b')), 1);
  EXPECT_EQ(log, "a");
  log.clear();
  EXPECT_EQ(call(LazyThenValue{}, noted(1, log, 'a'), noted(2, log, 'b')), 2);
  EXPECT_EQ(log, "b");
}

TEST(Call, ValueArgumentsAreForcedLeftToRightBeforeTheCall) {
  struct Case {
    const char* label;
    std::function<std::string(std::string&)> run;
    std::string forced;
  };
  const std::vector<Case> cases = {
      {"three values",
       [](std::string& log) {
         return std::to_string(call([](int a, int b, int c) { return a * 100 + b * 10 + c; }, noted(1, log, 'p'),
                                    noted(2, log, 'q'), noted(3, log, 'r')));
       },
       "pqr"},
      {"middle deferred",
       [](std::string& log) {
         // b arrives unforced (ready() is false, adding 0), so the result is 103 and only p and r
         // are logged.
         return std::to_string(call([](int a, Lazy<int> b, int c) { return a * 100 + (b.ready() ? 50 : 0) + c; },
                                    noted(1, log, 'p'), noted(2, log, 'q'), noted(3, log, 'r')));
       },
       "pr"},
      {"plain and deferred mixed",
       [](std::string& log) {
         // The plain 6 passes as it is; the deferred 7 is forced because const auto& takes a
         // value.
         return std::to_string(call([](const auto& a, const auto& b) { return a * b; }, 6, noted(7, log, 'q')));
       },
       "q"},
  };
  const std::vector<std::string> results = {"123", "103", "42"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    std::string log;
    EXPECT_EQ(cases[i].run(log), results[i]);
    EXPECT_EQ(log, cases[i].forced);
  }
}

TEST(Call, TheFirstFailingValueArgumentIsTheErrorRaised) {
  int calls = 0;
  auto both = [&calls](int a, int b) {
    ++calls;
    return a + b;
  };
  auto secondOnly = [&calls](Lazy<int>, int b) {
    ++calls;
    return b;
  };
  auto message = [](auto&& run) -> std::string {
    try {
      run();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no error";
  };
  // Value arguments are forced left to right before the call, so the first failure is the one
  // raised and the function never runs.
  EXPECT_EQ(message([&] { call(both, failing("first"), failing("second")); }), "first");
  EXPECT_EQ(message([&] { call(both, 1, failing("second")); }), "second");
  // secondOnly takes position 0 as a handle, so only the second argument is forced.
  EXPECT_EQ(message([&] { call(secondOnly, failing("first"), failing("second")); }), "second");
  EXPECT_EQ(calls, 0);
  // The first handle is never forced, so its error never surfaces.
  EXPECT_EQ(call(secondOnly, failing("ignored"), 5), 5);
  // The test expects forcing a default-constructed handle to raise Platform::Error.
  EXPECT_THROW(call(both, Lazy<int>(), 1), Platform::Error);
}

// A function may give back one of its arguments by reference. An argument
// made for the call (a small value forced out of its handle, a handle made
// for a value) dies with it, so such a result comes back copied; one that
// refers to what the caller holds comes back as the reference it is.
TEST(Call, AResultReferringToAnArgumentMadeForTheCallIsCopiedOut) {
  const auto same = [](const int& x) -> const int& { return x; };
  const auto sameHandle = [](const Lazy<int>& x) -> const Lazy<int>& { return x; };
  const auto second = [](const int&, const int& y) -> const int& { return y; };
  // The forced 6 lives only for the call, so the reference result comes back as a copy.
  EXPECT_EQ(call(same, Lazy<int>::defer([] { return 6; })), 6);
  EXPECT_EQ(call(second, 1, Lazy<int>::value(2)), 2);
  EXPECT_EQ(call(sameHandle, 8).get(), 8);
  const int held = 7;
  // held belongs to the caller, so the very same object comes back.
  EXPECT_EQ(&call(same, held), &held);
  const Lazy<std::string> text = Lazy<std::string>::value(std::string(40, 'x'));
  // The result refers to the string inside text's cell, the same address as text.get().
  EXPECT_EQ(&call([](const std::string& s) -> const std::string& { return s; }, text), &text.get());
}

TEST(Call, NoArguments) { EXPECT_EQ(call([] { return 5; }), 5); }

// A right fold whose function receives the rest of the fold deferred when it
// asks for it, so it can stop early.
template <class F>
Lazy<bool> foldrFrom(F& f, const std::vector<int>& xs, std::size_t i, int& visited) {
  // Each step is deferred, so visited counts only the elements the fold actually reaches.
  return Lazy<bool>::defer([&f, &xs, i, &visited]() -> bool {
    if (i == xs.size()) return false;
    ++visited;
    // call decides from f's signature whether the rest is passed deferred or forced first.
    return call(f, xs[i], foldrFrom(f, xs, i + 1, visited));
  });
}

TEST(Call, RightFoldStopsEarlyWhenTheRestIsTakenDeferred) {
  const std::vector<int> xs = {1, 3, 4, 5, 7, 9};
  auto anyEvenLazy = [](int x, Lazy<bool> rest) { return x % 2 == 0 || rest.get(); };
  auto anyEvenGeneric = []<class U>(const int& x, const Lazy<U>& rest) { return x % 2 == 0 || rest.get(); };
  auto anyEvenStrict = [](int x, bool rest) { return x % 2 == 0 || rest; };
  int visited = 0;
  EXPECT_TRUE(foldrFrom(anyEvenLazy, xs, 0, visited).get());
  // 4 is the third element, and || never forces the rest after it: visited is 3.
  EXPECT_EQ(visited, 3);
  visited = 0;
  EXPECT_TRUE(foldrFrom(anyEvenGeneric, xs, 0, visited).get());
  EXPECT_EQ(visited, 3);
  visited = 0;
  EXPECT_TRUE(foldrFrom(anyEvenStrict, xs, 0, visited).get());
  // A bool parameter forces the whole rest before f runs, so all 6 elements are visited.
  EXPECT_EQ(visited, 6);
}

}  // namespace

}  // namespace call_test

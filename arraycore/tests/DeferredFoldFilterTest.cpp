// Deferred values through the mutable action folds and the boxed catMaybes:
// an action fold passes f's result on as f gives it, deferred or not, from a
// plain start as from a deferred one (the primed forms evaluate it); catMaybes
// keeps a deferred payload unevaluated, as mapMaybe does.
#include <Data/Vector.hpp>
#include <Data/Vector/Mutable.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "Lazies.hpp"

namespace deferred_fold_filter_test {

namespace V = Data::Vector;
namespace VM = Data::Vector::Mutable;
using lazies::failureOf;
using Platform::Int;
using Platform::Lazy;

namespace {

VM::MVector<Int> mints(const std::vector<Int>& xs) {
  VM::MVector<Int> m = VM::new_<Int>(static_cast<Int>(xs.size()));
  for (std::size_t i = 0; i < xs.size(); ++i) VM::unsafeWrite(m, static_cast<Int>(i), xs[i]);
  return m;
}

// The step of every fold below: its first call gives a deferred value that
// counts its evaluations and raises; every later call passes the accumulator
// on untouched.
struct Step {
  int calls = 0;
  int evals = 0;
  Lazy<Int> next(const Lazy<Int>& acc) {
    if (++calls > 1) return acc;
    return Lazy<Int>::defer([this]() -> Int {
      ++evals;
      throw std::runtime_error("first result");
    });
  }
};

struct FoldCase {
  const char* name;
  bool primed;
  // The fold over v with s's step; a primed fold's plain result is wrapped.
  std::function<Lazy<Int>(const VM::MVector<Int>& v, Step& s)> run;
};

#define LEFT [&s](Lazy<Int> acc, Int) { return s.next(acc); }
#define ILEFT [&s](Lazy<Int> acc, Int, Int) { return s.next(acc); }
#define RIGHT [&s](Int, Lazy<Int> acc) { return s.next(acc); }
#define IRIGHT [&s](Int, Int, Lazy<Int> acc) { return s.next(acc); }
#define ROW(fold, primed, step, start) \
  {#fold " from " #start, primed, [](const VM::MVector<Int>& v, Step& s) { return VM::fold(step, start, v); }}
#define PRIMED_ROW(fold, step, start)                                   \
  {#fold " from " #start, true, [](const VM::MVector<Int>& v, Step& s) { \
     return Lazy<Int>::value(VM::fold(step, start, v));                 \
   }}

const std::vector<FoldCase> actionFolds = {
    ROW(foldM, false, LEFT, Int{0}),
    ROW(foldM, false, LEFT, Lazy<Int>::value(0)),
    ROW(ifoldM, false, ILEFT, Int{0}),
    ROW(ifoldM, false, ILEFT, Lazy<Int>::value(0)),
    ROW(foldrM, false, RIGHT, Int{0}),
    ROW(foldrM, false, RIGHT, Lazy<Int>::value(0)),
    ROW(ifoldrM, false, IRIGHT, Int{0}),
    ROW(ifoldrM, false, IRIGHT, Lazy<Int>::value(0)),
    PRIMED_ROW(foldMPrime, LEFT, Int{0}),
    PRIMED_ROW(foldMPrime, LEFT, Lazy<Int>::value(0)),
    PRIMED_ROW(ifoldMPrime, ILEFT, Int{0}),
    PRIMED_ROW(ifoldMPrime, ILEFT, Lazy<Int>::value(0)),
    PRIMED_ROW(foldrMPrime, RIGHT, Int{0}),
    PRIMED_ROW(foldrMPrime, RIGHT, Lazy<Int>::value(0)),
    PRIMED_ROW(ifoldrMPrime, IRIGHT, Int{0}),
    PRIMED_ROW(ifoldrMPrime, IRIGHT, Lazy<Int>::value(0)),
};

#undef PRIMED_ROW
#undef ROW
#undef IRIGHT
#undef RIGHT
#undef ILEFT
#undef LEFT

}  // namespace

TEST(MutableActionFold, PassesFsDeferredResultOnWhateverTheStart) {
  for (const FoldCase& c : actionFolds) {
    SCOPED_TRACE(c.name);
    const VM::MVector<Int> v = mints({1, 2, 3});
    Step s;
    if (c.primed) {
      // Evaluated before the next element is read: f ran once.
      EXPECT_EQ(failureOf([&] { (void)c.run(v, s); }), "first result");
      EXPECT_EQ(s.calls, 1);
      EXPECT_EQ(s.evals, 1);
      continue;
    }
    const Lazy<Int> r = c.run(v, s);
    EXPECT_EQ(s.calls, 3);
    EXPECT_EQ(s.evals, 0);
    // The result is f's first deferred value itself: its use raises, once
    // evaluated, and raises the stored error again without running again.
    EXPECT_EQ(failureOf([&] { (void)r.get(); }), "first result");
    EXPECT_EQ(failureOf([&] { (void)r.get(); }), "first result");
    EXPECT_EQ(s.evals, 1);
  }
}

TEST(MutableActionFold, AccumulatorIsDeferredOnlyWhereTheStartOrFsResultIs) {
  const VM::MVector<Int> v = mints({1, 2, 3});
  const auto plus = [](Int a, Int x) { return a + x; };
  const auto deferredPlus = [](Int a, Int x) { return Lazy<Int>::value(a + x); };
  static_assert(std::is_same_v<decltype(VM::foldM(plus, Int{0}, v)), Int>);
  static_assert(std::is_same_v<decltype(VM::foldM(plus, Lazy<Int>::value(0), v)), Lazy<Int>>);
  static_assert(std::is_same_v<decltype(VM::foldM(deferredPlus, Int{0}, v)), Lazy<Int>>);
  static_assert(std::is_same_v<decltype(VM::foldMPrime(deferredPlus, Int{0}, v)), Int>);
  EXPECT_EQ(VM::foldM(plus, Int{0}, v), 6);
  EXPECT_EQ(VM::foldM(deferredPlus, Int{0}, v).get(), 6);
  EXPECT_EQ(VM::ifoldrM([](Int i, Int x, Int a) { return Lazy<Int>::value(a * 10 + i * x); }, Int{0}, v).get(), 620);
}

TEST(BoxedCatMaybes, KeepsDeferredPayloadsUnevaluated) {
  int evals = 0;
  const auto counting = [&evals](Int x) {
    return Lazy<Int>::defer([&evals, x]() -> Int {
      ++evals;
      if (x < 0) throw std::runtime_error("payload " + std::to_string(x));
      return x;
    });
  };
  const V::Vector<std::optional<Lazy<Int>>> v = V::fromList(std::vector<std::optional<Lazy<Int>>>{
      counting(1), std::nullopt, counting(-2), std::nullopt, counting(3)});

  const V::Vector<Int> kept = V::catMaybes(v);
  const V::Vector<Int> mapped = V::mapMaybe([](const std::optional<Lazy<Int>>& o) { return o; }, v);
  EXPECT_EQ(evals, 0);
  EXPECT_EQ(V::length(kept), 3);
  EXPECT_EQ(V::length(mapped), 3);
  EXPECT_EQ(V::at(kept, 0).get(), 1);
  EXPECT_EQ(failureOf([&] { (void)V::at(kept, 1).get(); }), "payload -2");
  EXPECT_EQ(V::at(kept, 2).get(), 3);
  // The payloads are the elements' own cells, shared with mapMaybe's result.
  EXPECT_EQ(V::at(mapped, 0).get(), 1);
  EXPECT_EQ(failureOf([&] { (void)V::at(mapped, 1).get(); }), "payload -2");
  EXPECT_EQ(evals, 3);
}

TEST(BoxedCatMaybes, EvaluatesEveryElementButNoPayload) {
  // An element that is an error raises; a present payload that would raise
  // is kept.
  const V::Vector<std::optional<Lazy<Int>>> v = V::generate(3, [](Int i) -> std::optional<Lazy<Int>> {
    if (i == 2) throw std::runtime_error("element 2");
    return Lazy<Int>::defer([]() -> Int { throw std::runtime_error("payload"); });
  });
  EXPECT_EQ(failureOf([&] { (void)V::catMaybes(v); }), "element 2");
  const V::Vector<Int> firstTwo = V::catMaybes(V::take(2, v));
  EXPECT_EQ(V::length(firstTwo), 2);
  EXPECT_EQ(failureOf([&] { (void)V::at(firstTwo, 0).get(); }), "payload");
}

}  // namespace deferred_fold_filter_test

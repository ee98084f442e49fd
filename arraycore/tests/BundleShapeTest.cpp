// The monadic bundle operations: substreams, filters and nesting, and scans.
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace bundle_shape_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using Platform::Direct;
using Platform::Id;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;
using Script = std::vector<std::optional<int>>;
using Ran = std::pair<std::vector<int>, std::string>;
using streams::chunkLengths;
using streams::elemsOf;
using streams::logged;
using streams::run;

// ---------------------------------------------------------------------------
// Substreams

TEST(BundleSubstreams, PullsHintsAndShapesAsData) {
  // Each row names one substream operation and holds two closures over the same input bundle: one
  // runs the operation's elements to the end and returns them with a shape string of step letters,
  // the other reads the operation's size hint. It also holds the expected elements, shape and
  // input pulls, and the expected hint.
  struct Case {
    std::string what;
    std::function<std::pair<std::vector<int>, std::string>(const decltype(logged({}, nullptr))&)> act;
    std::function<SZ::Size(const decltype(logged({}, nullptr))&)> hint;
    std::vector<int> elems;
    std::string shape;
    std::string pulled;
    SZ::Size expectedHint;
  };
  // Ten elements and no skips. This is the input of the slice rows.
  const Script ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Each case is paired with its input script, where a nullopt entry is a Skip of the input. Take
  // "slice 8 5 of 10": nine Skips (eight dropped elements and one more as dropping ends), then
  // yields of 8 and 9, then Done. That makes SSSSSSSSSYYD. The eleven pulls are the ten elements
  // plus the input's Done, and the hint is Exact 2 because only two elements remain after index 8.
  const std::vector<std::pair<Case, Script>> cases = {
      {{"init", [](const auto& b) { return run(B::init(b).sElems); }, [](const auto& b) { return B::init(b).sSize(); },
        {0, 1}, "SYYD", "ssss", SZ::Exact(Int{2})}, {0, 1, 2}},
      {{"tail", [](const auto& b) { return run(B::tail(b).sElems); }, [](const auto& b) { return B::tail(b).sSize(); },
        {1}, "SYD", "sss", SZ::Exact(Int{1})}, {0, 1}},
      {{"take 5 of 3", [](const auto& b) { return run(B::take(5, b).sElems); },
        [](const auto& b) { return B::take(5, b).sSize(); }, {0, 1, 2}, "YYYD", "ssss", SZ::Exact(Int{3})}, {0, 1, 2}},
      {{"take 0 never steps", [](const auto& b) { return run(B::take(0, b).sElems); },
        [](const auto& b) { return B::take(0, b).sSize(); }, {}, "D", "", SZ::Exact(Int{0})}, {0, 1, 2}},
      {{"take -2 never steps", [](const auto& b) { return run(B::take(-2, b).sElems); },
        [](const auto& b) { return B::take(-2, b).sSize(); }, {}, "D", "", SZ::Exact(Int{0})}, {0, 1, 2}},
      {{"skips do not count", [](const auto& b) { return run(B::take(1, b).sElems); },
        [](const auto& b) { return B::take(1, b).sSize(); }, {0}, "SYD", "ss", SZ::Exact(Int{1})}, {std::nullopt, 0, 1}},
      {{"drop 0 switches first", [](const auto& b) { return run(B::drop(0, b).sElems); },
        [](const auto& b) { return B::drop(0, b).sSize(); }, {0, 1}, "SYYD", "sss", SZ::Exact(Int{2})}, {0, 1}},
      {{"drop 5 of 3", [](const auto& b) { return run(B::drop(5, b).sElems); },
        [](const auto& b) { return B::drop(5, b).sSize(); }, {}, "SSSD", "ssss", SZ::Exact(Int{0})}, {0, 1, 2}},
      {{"drop -1 drops nothing", [](const auto& b) { return run(B::drop(-1, b).sElems); },
        [](const auto& b) { return B::drop(-1, b).sSize(); }, {0, 1, 2}, "SYYYD", "ssss", SZ::Exact(Int{3})}, {0, 1, 2}},
      {{"slice 2 3 of 10", [](const auto& b) { return run(B::slice(2, 3, b).sElems); },
        [](const auto& b) { return B::slice(2, 3, b).sSize(); }, {2, 3, 4}, "SSSYYYD", "sssss", SZ::Exact(Int{3})}, ten},
      {{"slice 8 5 of 10", [](const auto& b) { return run(B::slice(8, 5, b).sElems); },
        [](const auto& b) { return B::slice(8, 5, b).sSize(); }, {8, 9}, "SSSSSSSSSYYD", "sssssssssss", SZ::Exact(Int{2})},
       ten},
      {{"slice 12 5 of 10", [](const auto& b) { return run(B::slice(12, 5, b).sElems); },
        [](const auto& b) { return B::slice(12, 5, b).sSize(); }, {}, "SSSSSSSSSSD", "sssssssssss", SZ::Exact(Int{0})},
       ten},
  };
  // Each row gets a fresh log and a fresh logged input, so the pulls recorded belong to that row
  // alone.
  for (const auto& [c, script] : cases) {
    SCOPED_TRACE(c.what);
    auto log = std::make_shared<std::string>();
    // The input hint is the exact count of non-skip entries. For {nullopt, 0, 1} it is Exact 2.
    const SZ::Size inputHint = SZ::Exact(static_cast<Int>(std::ranges::count_if(script, [](auto x) { return x.has_value(); })));
    // Every step of the input, including its final Done, appends the tag 's' to the shared log.
    auto b = logged(script, log, 's', inputHint);
    // act steps the operation until Done and returns the elements yielded and one letter per step.
    auto [xs, shape] = c.act(b);
    EXPECT_EQ(xs, c.elems);
    // The shape from run has no letter for the final Done, so "D" is appended before comparing
    // with the row's string.
    EXPECT_EQ(shape + "D", c.shape);
    // The pulls show how far the operation drove its input. For example, take 0 never steps it, so
    // the log stays empty.
    EXPECT_EQ(*log, c.pulled);
    // The hint is read from a new application of the operation to the same input bundle.
    EXPECT_EQ(c.hint(b), c.expectedHint);
  }
}

// With inexact input hints, take 0 of Max 3 stays a Max bound, while drop 5 of Max 3 becomes Exact
// 0 because no element can be left. Drop 5 of Max 9 leaves Max 4, and slice 1 2 of Max 9 is capped
// by its length at Max 2. Unknown stays Unknown through take and tail.
TEST(BundleSubstreams, HintsOverMaxAndUnknown) {
  auto m3 = streams::bundleOf<Vec>({1}, SZ::Max(Int{3}));
  auto m9 = streams::bundleOf<Vec>({1}, SZ::Max(Int{9}));
  auto unk = streams::bundleOf<Vec>({1}, SZ::Unknown());
  EXPECT_EQ(B::take(0, m3).sSize(), SZ::Max(Int{0}));
  EXPECT_TRUE(B::take(2, unk).sSize().isUnknown());
  EXPECT_EQ(B::drop(5, m3).sSize(), SZ::Exact(Int{0}));
  EXPECT_EQ(B::drop(5, m9).sSize(), SZ::Max(Int{4}));
  EXPECT_EQ(B::slice(1, 2, m9).sSize(), SZ::Max(Int{2}));
  EXPECT_TRUE(B::tail(unk).sSize().isUnknown());
  // An endless input: take pulls exactly n.
  auto log = std::make_shared<std::string>();
  // The stream starts at state 0, and each step yields its state i and moves to i + 1. No step
  // returns Done, so only take's own count can end the walk.
  auto endless = B::fromStream<Vec>(
      Data::Stream::Monadic::makeStream<Id>(
          [log](int i) {
            *log += 's';
            return Data::Stream::Monadic::Step<int, int>::yield(i, i + 1);
          },
          0),
      SZ::Unknown());
  // take 2 stops after its second yield without asking the input for a third step. Over a finite
  // input, take instead pulls the input's Done, as in the "take 5 of 3" row.
  EXPECT_EQ(elemsOf(B::take(2, endless).sElems), (std::vector<int>{0, 1}));
  EXPECT_EQ(*log, "ss");
}

// ---------------------------------------------------------------------------
// Filters and nesting

TEST(BundleFilters, ShapesAndPredicateCalls) {
  // The predicate logs 'p' and its argument. These entries interleave with the input's 's' pulls,
  // so the log shows which elements the predicate saw.
  auto log = std::make_shared<std::string>();
  auto tracer = [log](int x) {
    *log += 'p' + std::to_string(x);
    return x < 3;
  };
  // takeWhile over {1, 2, 5, 1} stops at the first false answer (for 5) and never pulls the
  // trailing 1. The output has no Skip steps.
  auto tw = B::takeWhile(tracer, logged({1, 2, 5, 1}, log));
  EXPECT_EQ(run(tw.sElems), (Ran{{1, 2}, "YY"}));
  EXPECT_EQ(*log, "sp1sp2sp5");
  log->clear();
  // dropWhile over {1, 2, 3, 1}. In the shape SSYSYSY, the first Skip drops 1, and each of the
  // three kept elements comes as a Skip followed by its Yield.
  auto dw = B::dropWhile([log](int x) {
    *log += 'p' + std::to_string(x);
    return x < 2;
  }, logged({1, 2, 3, 1}, log));
  EXPECT_EQ(run(dw.sElems), (Ran{{2, 3, 1}, "SSYSYSY"}));
  EXPECT_EQ(*log, "sp1sp2sss") << "p runs only until its first false answer";
  log->clear();
  // filterM turns a rejected element into a Skip, which gives S for 0, Y for 1 and S for 2. The
  // last 's' in the log is the pull of the input's Done.
  auto fm = B::filterM([log](int x) {
    *log += 'p' + std::to_string(x);
    return x == 1;
  }, logged({0, 1, 2}, log, 's', SZ::Exact(Int{3})));
  EXPECT_EQ(run(fm.sElems).second, "SYS");
  EXPECT_EQ(*log, "sp0sp1sp2s");
  // Filtering can only lower the count, so the input's Exact 3 becomes Max 3.
  EXPECT_EQ(fm.sSize(), SZ::Max(Int{3}));
  // mapMaybeM keeps an element only when f gives a value: 1 becomes 10, 2 is dropped, and 3
  // becomes 30.
  auto mm = B::mapMaybeM([](int x) { return x % 2 ? std::optional<int>(x * 10) : std::nullopt; },
                         streams::bundleOf<Vec>({1, 2, 3}, SZ::Exact(Int{3})));
  EXPECT_EQ(elemsOf(mm.sElems), (std::vector<int>{10, 30}));
  // The hint is Max 4 although this predicate drops every element. The hint is worked out without
  // calling the predicate.
  EXPECT_EQ(B::dropWhile([](int) { return true; }, streams::bundleOf<Vec>({1, 2, 3, 4}, SZ::Exact(Int{4}))).sSize(),
            SZ::Max(Int{4}));
}

// The outer bundle yields 0 and then 2. generate makes x inner elements 10 * x + i.
TEST(BundleFilters, NestingShapesAndHints) {
  auto outer = streams::bundleOf<Vec>({0, 2}, SZ::Exact(Int{2}));
  auto cm = B::concatMap([](int x) { return B::generate<Id, Vec>(x, [x](Int i) { return int(10 * x + i); }); }, outer);
  // In SSSYYS, the first S pulls 0, the next S ends its empty inner stream, another S pulls 2, Y Y
  // give 20 and 21, and the last S ends that inner stream.
  EXPECT_EQ(run(cm.sElems), (Ran{{20, 21}, "SSSYYS"}));
  EXPECT_TRUE(cm.sSize().isUnknown());
  // calls counts how often f runs. Over an empty outer bundle f is never asked for an inner
  // stream.
  int calls = 0;
  auto none = B::concatMapM([&calls](int x) {
    ++calls;
    return B::replicate<Id, Vec>(x, x);
  }, streams::bundleOf<Vec>({}, SZ::Exact(Int{0})));
  EXPECT_EQ(elemsOf(none.sElems), std::vector<int>{});
  EXPECT_EQ(calls, 0);
  using Data::Stream::Monadic::Step;
  // mk passes each outer element on as the start state, and istep counts it down, yielding u until
  // it reaches 0. Outer 2 gives 2 and 1, and outer 0 gives nothing.
  auto fl = B::flatten([](int x) { return x; },
                       [](int u) { return u > 0 ? Step<int, int>::yield(u, u - 1) : Step<int, int>::done(); },
                       SZ::Exact(Int{7}), streams::bundleOf<Vec>({2, 0}, SZ::Unknown()));
  // In SYYSSS, the first S pulls 2, Y Y give 2 and 1, an S ends at u = 0, an S pulls 0, and a last
  // S ends that empty inner walk.
  EXPECT_EQ(run(fl.sElems), (Ran{{2, 1}, "SYYSSS"}));
  // flatten returns the hint it was given, Exact 7, although only two elements come out.
  EXPECT_EQ(fl.sSize(), SZ::Exact(Int{7}));
}

// With effects, each output step runs the input's step action and then the
// caller's action for what it pulled; an inner stream runs to its end before
// the next outer element is pulled. A failed action ends the walk there.
TEST(BundleFilters, OrderOfEffectsAndFailuresInContextsWithEffects) {
  using Data::Stream::Monadic::Step;
  // All the closures below write their tag and argument into this one log, so their relative order
  // can be checked.
  auto log = std::make_shared<std::string>();
  auto note = [log](char c, int x) { *log += c + std::to_string(x); };
  // Every element walked, or nothing when some action failed.
  auto walk = [](const auto& b) {
    std::vector<int> out;
    const bool ok = B::mapM_([&out](int x) {
                      out.push_back(x);
                      return Platform::Maybe::pure(Platform::Unit{});
                    }, b)
                        .has_value();
    return ok ? std::optional(out) : std::nullopt;
  };
  // In Maybe, p fails at 2: nothing after its action runs.
  auto p = [note](int x) -> std::optional<bool> {
    note('p', x);
    if (x == 2) return std::nullopt;
    return x < 3;
  };
  // in wraps a script as a Maybe-context bundle whose every step logs 's'.
  auto in = [log](Script sc) { return logged<Platform::Maybe>(std::move(sc), log); };
  struct Case {
    const char* name;
    std::function<std::optional<std::vector<int>>()> act;
    std::optional<std::vector<int>> elems;
    std::string ran;
  };
  // For the dropWhileM row over {3, 2, 1}, p first answers false for 3 and is not asked again. Its
  // failure at 2 therefore never happens: the log is sp3 followed by three pulls (2, 1 and Done),
  // and all three elements come out.
  const std::vector<Case> cases = {
      {"filterM", [&] { return walk(B::filterM(p, in({1, 2, 3}))); }, std::nullopt, "sp1sp2"},
      {"takeWhileM", [&] { return walk(B::takeWhileM(p, in({1, 2, 3}))); }, std::nullopt, "sp1sp2"},
      {"dropWhileM", [&] { return walk(B::dropWhileM(p, in({1, 2, 3}))); }, std::nullopt, "sp1sp2"},
      {"dropWhileM past its first false answer",
       [&] { return walk(B::dropWhileM(p, in({3, 2, 1}))); }, std::vector<int>{3, 2, 1}, "sp3sss"},
      {"mapMaybeM",
       [&] {
         // f's action fails exactly when p's does. Otherwise f keeps the element.
         return walk(B::mapMaybeM(
             [&](int x) -> std::optional<std::optional<int>> {
               if (!p(x).has_value()) return std::nullopt;
               return std::optional<int>(x);
             },
             in({1, 2, 3})));
       },
       std::nullopt, "sp1sp2"},
      {"concatMapM, f failing at 2",
       [&] {
         // f's action fails at 2, so no inner stream is built for it and the walk ends.
         return walk(B::concatMapM([&](int x) {
           using R = decltype(B::replicate<Platform::Maybe, Vec>(x, x));
           return p(x).has_value() ? std::optional<R>(B::replicate<Platform::Maybe, Vec>(x, x)) : std::nullopt;
         }, in({1, 2, 3})));
       },
       std::nullopt, "sp1sp2"},
      {"concatMapM: inner steps before the next outer one",
       [&] {
         // f logs before its inner stream exists. Each inner script {10 * x, Skip} logs 'i' on
         // each of its three steps (yield, skip, Done), which gives sf1iii then sf2iii and a final
         // 's' for the outer Done.
         return walk(B::concatMapM([&](int x) {
           note('f', x);
           return Platform::Maybe::pure(B::fromStream<Vec>(
               streams::scripted<Platform::Maybe, int>({10 * x, std::nullopt}, [log](std::size_t) { *log += 'i'; }),
               SZ::Unknown()));
         }, in({1, 2})));
       },
       std::vector<int>{10, 20}, "sf1iiisf2iiis"},
      {"flatten: mk on each outer element, istep on each inner step",
       [&] {
         // mk runs once for each outer element, right after its pull. istep then runs once for
         // every count from the start down to 0, including the call for 0 that ends the inner
         // walk.
         return walk(B::flatten(
             [&](int x) { note('m', x); return Platform::Maybe::pure(x); },
             [&](int u) {
               note('u', u);
               return Platform::Maybe::pure(u > 0 ? Step<int, int>::yield(u, u - 1) : Step<int, int>::done());
             },
             SZ::Unknown(), in({2, 0})));
       },
       std::vector<int>{2, 1}, "sm2u2u1u0sm0u0s"},
      {"flatten, istep failing ends the walk",
       [&] {
         // istep's action fails at u = 1, after yielding 2 while counting down from 2. The outer 5
         // is never pulled.
         return walk(B::flatten([](int x) { return Platform::Maybe::pure(x); },
                                [&](int u) -> std::optional<Step<int, int>> {
                                  note('u', u);
                                  if (u == 1) return std::nullopt;
                                  return Step<int, int>::yield(u, u - 1);
                                },
                                SZ::Unknown(), in({2, 5})));
       },
       std::nullopt, "su2u1"},
  };
  // All rows share one log, so it is cleared before each row runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log->clear();
    EXPECT_EQ(c.act(), c.elems);
    EXPECT_EQ(*log, c.ran);
  }
}

// Nestings over any outer stream, skips included, in a context with effects:
// each outer element runs f (or mk) once, right after the outer step that
// pulled it; its inner stream is stepped to its Done before the next outer
// step; the outer pull and the inner Done each cost one Skip. The chunk
// stream runs all of it again.
RC_GTEST_PROP(BundleNestingLaws, InnerStreamsStartAfterTheirPullAndEndBeforeTheNext,
              (std::vector<int> xs0, std::vector<bool> skips)) {
  using Data::Stream::Monadic::Step;
  // Each generated value is reduced to 0..9 with abs(x % 10). When skips[k] is set, a Skip is
  // placed in front of element k. Flags beyond xs0's length are ignored.
  Script outer;
  std::vector<int> xs;
  for (std::size_t k = 0; k < xs0.size(); ++k) {
    if (k < skips.size() && skips[k]) outer.push_back(std::nullopt);
    xs.push_back(std::abs(xs0[k] % 10));
    outer.push_back(xs.back());
  }
  // The inner script of x: x % 4 elements, each followed by a Skip when x is odd.
  const auto innerOf = [](int x) {
    Script sc;
    for (int k = 0; k < x % 4; ++k) {
      sc.push_back(10 * x + k);
      if (x % 2) sc.push_back(std::nullopt);
    }
    return sc;
  };
  // The expected elements, logs and shapes are built by simulating both nestings entry by entry.
  std::vector<int> concatd, flattened;
  std::string concatLog, flattenLog, concatShape, flattenShape;
  // Each outer entry, Skip or element, costs one outer pull 'o' and one output Skip. A Skip entry
  // adds nothing more.
  for (const auto& entry : outer) {
    concatLog += 'o';
    flattenLog += 'o';
    concatShape += 'S';
    flattenShape += 'S';
    if (!entry) continue;
    const int x = *entry;
    const Script inner = innerOf(x);
    // f runs once after the pull, and the inner stream logs one 'i' per scripted step plus one for
    // its Done.
    concatLog += 'f' + std::to_string(x) + std::string(inner.size() + 1, 'i');
    for (const auto& y : inner) {
      concatShape += y ? 'Y' : 'S';
      if (y) concatd.push_back(*y);
    }
    // The Done of each inner stream shows as one more Skip of the output.
    concatShape += 'S';
    // mk runs once, and istep runs for each count from x % 4 down to 0. With x = 7 that is 'm7'
    // and four 'u's.
    flattenLog += 'm' + std::to_string(x) + std::string(x % 4 + 1, 'u');
    for (int u = x % 4; u > 0; --u) flattened.push_back(u);
    flattenShape += std::string(x % 4, 'Y') + 'S';
  }
  // The final outer pull, of the outer Done, logs one more 'o'.
  concatLog += 'o';
  flattenLog += 'o';

  auto log = std::make_shared<std::string>();
  // The inner hint, Exact 99, does not match the inner lengths. The result's hint is checked below
  // to be Unknown.
  const auto cm = B::concatMapM(
      [log, innerOf](int x) {
        *log += 'f' + std::to_string(x);
        return B::fromStream<Vec>(streams::scripted<Direct, int>(innerOf(x), [log](std::size_t) { *log += 'i'; }),
                                  SZ::Exact(Int{99}));
      },
      logged<Direct>(outer, log, 'o', SZ::Exact(Int(xs.size()))));
  RC_ASSERT(run(cm.sElems) == Ran(concatd, concatShape));
  RC_ASSERT(*log == concatLog);
  log->clear();
  // The chunk walk gives as many chunks as there are elements, and it repeats the same log from a
  // cleared start.
  RC_ASSERT(chunkLengths(sChunks(cm)).size() == concatd.size());
  RC_ASSERT(*log == concatLog);
  RC_ASSERT(cm.sSize().isUnknown());

  log->clear();
  const auto fl = B::flatten(
      [log](int x) {
        *log += 'm' + std::to_string(x);
        return x % 4;
      },
      [log](int u) {
        *log += 'u';
        return u > 0 ? Step<int, int>::yield(u, u - 1) : Step<int, int>::done();
      },
      SZ::Max(Int{1000}), logged<Direct>(outer, log, 'o'));
  RC_ASSERT(run(fl.sElems) == Ran(flattened, flattenShape));
  RC_ASSERT(*log == flattenLog);
  RC_ASSERT(fl.sSize() == SZ::Max(Int{1000}));
}

// The filters keep their input's hint unread inside their own; the nestings
// never read it.
TEST(BundleFilters, AFailingInputHintSurfacesOnlyWhenTheFiltersHintIsRead) {
  // cons adds 1 to the Max maxInt hint, so reading the result's hint overflows. Each call builds a
  // new bundle whose only element is 1.
  const auto failing = [] { return B::cons(1, streams::bundleOf<Vec>({}, SZ::Max(Platform::maxInt))); };
  // The sum maxInt + 1 wraps to the lowest 64-bit value, and the error message reports it.
  const std::string overflow = "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808";
  const auto keep = [](int) { return true; };
  // Each of these filters derives its hint from the input's hint, so reading it raises the same
  // overflow.
  const std::vector<std::pair<const char*, std::function<SZ::Size()>>> raising = {
      {"filter", [&] { return B::filter(keep, failing()).sSize(); }},
      {"takeWhile", [&] { return B::takeWhile(keep, failing()).sSize(); }},
      {"dropWhile", [&] { return B::dropWhile(keep, failing()).sSize(); }},
      {"mapMaybeM", [&] { return B::mapMaybeM([](int x) { return std::optional(x); }, failing()).sSize(); }},
  };
  // raisedBy runs the closure and gives back the error it raised.
  for (const auto& [name, hint] : raising) {
    SCOPED_TRACE(name);
    EXPECT_EQ(chains::raisedBy(hint).message(), overflow);
  }
  // concatMap's hint is Unknown without reading the failing input hint.
  EXPECT_TRUE(B::concatMap([](int x) { return B::singleton<Id, Vec>(x); }, failing()).sSize().isUnknown());
  using Data::Stream::Monadic::Step;
  // flatten gives back its own hint, Exact 2, and the input's hint is not read.
  EXPECT_EQ(B::flatten([](int x) { return x; }, [](int) { return Step<int, int>::done(); }, SZ::Exact(Int{2}), failing())
                .sSize(),
            SZ::Exact(Int{2}));
  // Stepping the filter still yields the consed 1. The overflow lives only in the hint.
  EXPECT_EQ(elemsOf(B::filter(keep, failing()).sElems), std::vector<int>{1});
}

// ---------------------------------------------------------------------------
// Appends

// The appends add their operands' hints in argument order, checked, when the
// hint is read: an overflow raises the fixed error of the size module, and
// the streams still step.
TEST(BundleAppends, HintSumsAndTheirOverflowAsData) {
  // The hint is passed in freely and need not match xs, so the hint sums can be steered to any
  // value.
  const auto of = [](std::vector<int> xs, SZ::Size hint) { return streams::bundleOf<Vec>(xs, std::move(hint)); };
  // Every overflow below must carry this one-entry call stack, with its site given exactly as
  // listed.
  const std::vector<chains::Entry> sizeChain = {chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)};
  const std::string overflow = "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: ";
  using Built = std::pair<std::function<SZ::Size()>, std::vector<int>>;
  struct Case {
    const char* name;
    std::function<Built()> build;
    std::optional<SZ::Size> hint;  // none: reading it raises
    std::string wrapped;           // the sum the overflow reports
  };
  // The bundle is copied into the closure, so its hint is read only when the closure is called.
  // Its elements are stepped at once.
  const auto built = [](const auto& b) { return Built{[b] { return b.sSize(); }, elemsOf(b.sElems)}; };
  // Worked sums: cons onto Max maxInt wraps maxInt + 1 to -9223372036854775808, and Max maxInt ++
  // Max maxInt wraps 2 * maxInt to -2. Exact maxInt ++ Exact 0 stays at maxInt, and an Unknown
  // operand gives Unknown without adding. snoc onto Max 2 gives Max 3 although the stream holds
  // only 7.
  const std::vector<Case> cases = {
      {"cons onto Max max", [&] { return built(B::cons(1, of({}, SZ::Max(Platform::maxInt)))); }, std::nullopt,
       "-9223372036854775808"},
      {"snoc onto Exact max", [&] { return built(B::snoc(of({}, SZ::Exact(Platform::maxInt)), 2)); }, std::nullopt,
       "-9223372036854775808"},
      {"Max max ++ Max max", [&] { return built(B::append(of({3}, SZ::Max(Platform::maxInt)), of({4}, SZ::Max(Platform::maxInt)))); },
       std::nullopt, "-2"},
      {"Exact max ++ Exact 0", [&] { return built(B::append(of({5}, SZ::Exact(Platform::maxInt)), B::empty<Id, Vec>())); },
       SZ::Exact(Platform::maxInt), ""},
      {"cons onto Unknown", [&] { return built(B::cons(1, of({}, SZ::Unknown()))); }, SZ::Unknown(), ""},
      {"Max max ++ Unknown", [&] { return built(B::append(of({}, SZ::Max(Platform::maxInt)), of({6}, SZ::Unknown()))); },
       SZ::Unknown(), ""},
      {"snoc onto Max 2", [&] { return built(B::snoc(of({7}, SZ::Max(2)), 2)); }, SZ::Max(3), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [hint, elems] = c.build();
    // Every row has at least one element, from cons, snoc or a non-empty operand, so an empty
    // result would mean stepping was cut short.
    EXPECT_FALSE(elems.empty()) << "the streams step whatever the hint";
    // Rows that expect a value compare the hint and skip the error checks.
    if (c.hint) {
      EXPECT_EQ(hint(), *c.hint);
      continue;
    }
    // The remaining rows must raise when the hint is read, with the size module's message and call
    // stack.
    const Platform::Error e = chains::raisedBy(hint);
    EXPECT_EQ(e.message(), overflow + c.wrapped);
    EXPECT_EQ(chains::entriesOf(e.callStack()), sizeChain);
  }
}

// ---------------------------------------------------------------------------
// Scans

TEST(BundleScans, OneElementAndEmptyFormsAsData) {
  using Fn = std::function<std::pair<std::vector<int>, SZ::Size>(const std::vector<int>&)>;
  // plus and plusM are the same function. In the Id context an action is its own value, so the M
  // forms take it unchanged.
  auto plus = [](int a, int x) { return a + x; };
  auto plusM = [](int a, int x) { return a + x; };  // Id: an action is its value
  // The input hint is the exact length of the input.
  auto in = [](const std::vector<int>& xs) { return streams::bundleOf<Vec>(xs, SZ::Exact(Int(xs.size()))); };
  auto of = [](const auto& b) { return std::pair<std::vector<int>, SZ::Size>(elemsOf(b.sElems), b.sSize()); };
  struct Case {
    std::string form;
    Fn scan;
    std::vector<int> one;    // over [4] with z = 10
    SZ::Size oneHint;
    std::vector<int> empty;  // over [] with z = 10
    SZ::Size emptyHint;
  };
  // These are the only hints the scans can produce over inputs of length 0 and 1.
  const SZ::Size e0 = SZ::Exact(Int{0}), e1 = SZ::Exact(Int{1}), e2 = SZ::Exact(Int{2});
  // Over [4] with z = 10: prescan forms yield each accumulator before adding (10), postscan forms
  // yield each one after (14), scanl forms yield both (10, 14), and scanl1 forms start from the
  // first element (4). Over [] only the scanl forms yield anything, namely z. Each hint is the
  // number of elements listed.
  const std::vector<Case> cases = {
      {"prescanl", [&](const auto& xs) { return of(B::prescanl(plus, 10, in(xs))); }, {10}, e1, {}, e0},
      {"prescanlM", [&](const auto& xs) { return of(B::prescanlM(plusM, 10, in(xs))); }, {10}, e1, {}, e0},
      {"prescanl'", [&](const auto& xs) { return of(B::prescanlPrime(plus, 10, in(xs))); }, {10}, e1, {}, e0},
      {"prescanlM'", [&](const auto& xs) { return of(B::prescanlMPrime(plusM, 10, in(xs))); }, {10}, e1, {}, e0},
      {"postscanl", [&](const auto& xs) { return of(B::postscanl(plus, 10, in(xs))); }, {14}, e1, {}, e0},
      {"postscanlM", [&](const auto& xs) { return of(B::postscanlM(plusM, 10, in(xs))); }, {14}, e1, {}, e0},
      {"postscanl'", [&](const auto& xs) { return of(B::postscanlPrime(plus, 10, in(xs))); }, {14}, e1, {}, e0},
      {"postscanlM'", [&](const auto& xs) { return of(B::postscanlMPrime(plusM, 10, in(xs))); }, {14}, e1, {}, e0},
      {"scanl", [&](const auto& xs) { return of(B::scanl(plus, 10, in(xs))); }, {10, 14}, e2, {10}, e1},
      {"scanlM", [&](const auto& xs) { return of(B::scanlM(plusM, 10, in(xs))); }, {10, 14}, e2, {10}, e1},
      {"scanl'", [&](const auto& xs) { return of(B::scanlPrime(plus, 10, in(xs))); }, {10, 14}, e2, {10}, e1},
      {"scanlM'", [&](const auto& xs) { return of(B::scanlMPrime(plusM, 10, in(xs))); }, {10, 14}, e2, {10}, e1},
      {"scanl1", [&](const auto& xs) { return of(B::scanl1(plus, in(xs))); }, {4}, e1, {}, e0},
      {"scanl1M", [&](const auto& xs) { return of(B::scanl1M(plusM, in(xs))); }, {4}, e1, {}, e0},
      {"scanl1'", [&](const auto& xs) { return of(B::scanl1Prime(plus, in(xs))); }, {4}, e1, {}, e0},
      {"scanl1M'", [&](const auto& xs) { return of(B::scanl1MPrime(plusM, in(xs))); }, {4}, e1, {}, e0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.scan({4}), std::make_pair(c.one, c.oneHint));
    EXPECT_EQ(c.scan({}), std::make_pair(c.empty, c.emptyHint));
  }
  // Over 1, 2, 3 from 0, prescanl leaves out the final total 6, which postscanl and scanl both end
  // with.
  EXPECT_EQ(elemsOf(B::prescanl(plus, 0, in({1, 2, 3})).sElems), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(elemsOf(B::postscanl(plus, 0, in({1, 2, 3})).sElems), (std::vector<int>{1, 3, 6}));
  EXPECT_EQ(elemsOf(B::scanl(plus, 0, in({1, 2, 3})).sElems), (std::vector<int>{0, 1, 3, 6}));
  EXPECT_EQ(elemsOf(B::scanl1(plus, in({1, 2, 3})).sElems), (std::vector<int>{1, 3, 6}));
}

TEST(BundleScans, OrderOfEffectsHintsAndChunks) {
  auto log = std::make_shared<std::string>();
  auto f = [log](int a, int x) {
    *log += 'f' + std::to_string(x);
    return a + x;
  };
  // The input has a Skip between 1 and 2, and that Skip passes through as S. Each element's pull
  // is followed by f, while the Yield gives the accumulator from before that element.
  auto pre = B::prescanlM(f, 0, logged<Direct>({1, std::nullopt, 2}, log));
  EXPECT_EQ(run(pre.sElems), (Ran{{0, 1}, "YSY"}));
  EXPECT_EQ(*log, "sf1ssf2s") << "f runs for the last element although its result is never given";
  log->clear();
  // The input hint Max 5 gains one for z, which gives the Max 6 below.
  auto sc = B::scanlM(f, 0, logged<Direct>({1}, log, 's', SZ::Max(Int{5})));
  // The first step is a Yield of z, made before the input is asked for anything.
  auto r = sc.sElems.step(sc.sElems.start);
  EXPECT_TRUE(r.isYield());
  EXPECT_EQ(*log, "") << "z comes before any action";
  // The second step, taken from the state after z, is a Skip.
  EXPECT_TRUE(sc.sElems.step(r.state()).isSkip());
  EXPECT_EQ(sc.sSize(), SZ::Max(Int{6}));
  EXPECT_TRUE(B::scanl(f, 0, streams::bundleOf<Vec>({}, SZ::Unknown())).sSize().isUnknown());
  // A chunk walk of the scan from its start gives two chunks of one element each.
  EXPECT_EQ(chunkLengths(sChunks(sc)), (std::vector<Int>{1, 1}));
  // scanl's hint adds 1 for z, so Exact maxInt overflows when the hint is read. Stepping is not
  // needed for this.
  auto big = B::scanl(f, 0, streams::bundleOf<Vec>({}, SZ::Exact(Platform::maxInt)));
  EXPECT_EQ(chains::raisedBy([&] { (void)big.sSize(); }).message(),
            "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808");
}

// boomAt(bad) gives an f that raises when the element equals bad, and otherwise adds.
TEST(BundleScans, PrimedFormsEvaluateWhereTheySay) {
  auto boomAt = [](int bad) {
    return [bad](int a, int x) -> int {
      if (x == bad) Platform::raise("bad accumulator", Platform::CallStack());
      return a + x;
    };
  };
  // Two elements that are already evaluated, in the Id context, so only f's work can be deferred.
  auto src = B::fromVector<Id>(recording::fromStd<Lazy<int>>({Lazy<int>::value(1), Lazy<int>::value(2)}));
  // The plain scans yield the failing accumulator deferred.
  auto post = elemsOf(B::postscanl(boomAt(2), 0, src).sElems);
  ASSERT_EQ(post.size(), 2u);
  // Forcing the second accumulator runs f with 2, and that raises.
  EXPECT_THROW(post[1].get(), Platform::Error);
  // postscanl' and scanl1' raise before they give it.
  EXPECT_THROW((void)elemsOf(B::postscanlPrime(boomAt(2), 0, src).sElems), Platform::Error);
  EXPECT_THROW((void)elemsOf(B::scanl1Prime(boomAt(2), src).sElems), Platform::Error);
  // scanl' evaluates z only.
  EXPECT_EQ(elemsOf(B::scanlPrime(boomAt(2), 0, src).sElems).size(), 3u);
  // prescanl' raises at the step after, even for a last result never given.
  auto pre = B::prescanlPrime(boomAt(2), 0, src);
  auto s = pre.sElems.start;
  // r1 yields z = 0 and r2 yields 1. Stepping r2's state forces the accumulator for 2.
  auto r1 = pre.sElems.step(s);
  auto r2 = pre.sElems.step(r1.state());
  EXPECT_TRUE(r2.isYield());
  EXPECT_THROW((void)pre.sElems.step(r2.state()), Platform::Error);
  // On an empty bundle: prescanl' evaluates z at its first step, postscanl' and
  // scanl' when built; the plain forms never.
  auto failingZ = Lazy<int>::defer([]() -> int { Platform::raise("z", Platform::CallStack()); });
  // An empty bundle, so z is the only value any form could touch.
  auto none = B::fromVector<Id>(recording::fromStd<Lazy<int>>({}));
  auto plus = [](int a, int x) { return a + x; };
  auto preZ = B::prescanlPrime(plus, failingZ, none);
  EXPECT_THROW((void)elemsOf(preZ.sElems), Platform::Error);
  EXPECT_THROW((void)B::postscanlPrime(plus, failingZ, none), Platform::Error);
  EXPECT_THROW((void)B::scanlPrime(plus, failingZ, none), Platform::Error);
  // A second deferred z is made for the plain scanl, separate from the one the primed forms were
  // given.
  auto freshZ = Lazy<int>::defer([]() -> int { Platform::raise("z", Platform::CallStack()); });
  auto lazyScanl = elemsOf(B::scanl(plus, freshZ, none).sElems);
  ASSERT_EQ(lazyScanl.size(), 1u);
  // scanl yields z without forcing it, so the element is still not ready.
  EXPECT_FALSE(lazyScanl[0].ready());
}

// ---------------------------------------------------------------------------
// Folds that need an element, and folds in contexts with effects

namespace {
// x's value, forcing it when it is deferred.
template <class X>
int valueOf(const X& x) {
  // Deferred values are forced. Plain ints are returned as they are.
  if constexpr (Platform::IsLazy<X>)
    return x.get();
  else
    return x;
}

// A bundle of context C over a script, every step writing 's' to log.
template <class C>
auto scriptedIn(Script script, std::shared_ptr<std::string> log) {
  // The hint is Unknown. Every scripted step, including the final Done, appends 's'.
  return B::fromStream<Vec>(streams::scripted<C, int>(std::move(script), [log](std::size_t) { *log += 's'; }),
                            SZ::Unknown());
}
}  // namespace

// Every fold with suffix 1 in the contexts with effects, over a stream that
// ends at once and one that only skips: the empty-stream message with its fixed
// chain, after every step has run.
TEST(BundleFolds1, EmptyStreamsRaiseTheFormsFixedChain) {
  using chains::Entry;
  // All nine folds raise this same message on a stream with no element.
  const std::string message = "Data.Stream.Monadic: empty stream";
  // The chain depends only on the form: l1 is for foldl1M and the forms sharing it (fold1M,
  // foldl1), l1p for the primed left folds, and r1 for the right folds.
  const std::vector<Entry> l1 = chains::emptyFoldChain(947, "foldl1M", 566, 13, 22);
  const std::vector<Entry> l1p = chains::emptyFoldChain(995, "foldl1M'", 597, 14, 24);
  const std::vector<Entry> r1 = chains::emptyFoldChain(1036, "foldr1M", 622, 13, 22);
  const auto plus = [](int a, int x) { return a + x; };
  const auto plusM = [](int a, int x) { return std::optional<int>(a + x); };
  using Run = std::function<void(const Script&, const std::shared_ptr<std::string>&)>;
  struct Case {
    const char* name;
    Run run;
    std::vector<Entry> chain;
  };
  const std::vector<Case> cases = {
      {"fold1M at Direct", [&](auto sc, auto log) { (void)B::fold1M(plus, scriptedIn<Direct>(sc, log)); }, l1},
      {"foldl1M at Maybe", [&](auto sc, auto log) { (void)B::foldl1M(plusM, scriptedIn<Platform::Maybe>(sc, log)); }, l1},
      {"foldl1 at Maybe", [&](auto sc, auto log) { (void)B::foldl1(plus, scriptedIn<Platform::Maybe>(sc, log)); }, l1},
      {"fold1M' at Maybe",
       [&](auto sc, auto log) { (void)B::fold1MPrime(plusM, scriptedIn<Platform::Maybe>(sc, log)); }, l1p},
      {"foldl1' at Direct", [&](auto sc, auto log) { (void)B::foldl1Prime(plus, scriptedIn<Direct>(sc, log)); }, l1p},
      {"foldl1' at Maybe", [&](auto sc, auto log) { (void)B::foldl1Prime(plus, scriptedIn<Platform::Maybe>(sc, log)); }, l1p},
      {"foldr1M at Direct", [&](auto sc, auto log) { (void)B::foldr1M(plus, scriptedIn<Direct>(sc, log)); }, r1},
      {"foldr1M at Maybe", [&](auto sc, auto log) { (void)B::foldr1M(plusM, scriptedIn<Platform::Maybe>(sc, log)); }, r1},
      {"foldr1 at Maybe", [&](auto sc, auto log) { (void)B::foldr1(plus, scriptedIn<Platform::Maybe>(sc, log)); }, r1},
  };
  for (const Case& c : cases) {
    // Two inputs are used: one that is Done at once, and one that skips twice before Done.
    for (const Script& sc : {Script{}, Script{std::nullopt, std::nullopt}}) {
      SCOPED_TRACE(std::string(c.name) + " over " + std::to_string(sc.size()) + " skips");
      auto log = std::make_shared<std::string>();
      // raisedBy runs the fold and returns its error, so message and stack can be compared.
      const Platform::Error e = chains::raisedBy([&] { c.run(sc, log); });
      EXPECT_EQ(e.message(), message);
      EXPECT_EQ(chains::entriesOf(e.callStack()), c.chain);
      // The raise comes only after every step has run: one 's' per scripted entry plus one for
      // Done.
      EXPECT_EQ(*log, std::string(sc.size() + 1, 's'));
    }
  }
}

// On one deferred element, foldl1 and foldr1 answer it without evaluating it
// and never call f; foldl1' evaluates it.
TEST(BundleFolds1, OneDeferredElementIsAnsweredUnevaluated) {
  // calls counts every call of f in all the rows, and is checked once at the end.
  int calls = 0;
  auto counted = [&calls](int a, int x) {
    ++calls;
    return a + x;
  };
  // Each call builds a new single-element bundle whose element raises "element" when forced.
  auto one = [] {
    auto boom = Lazy<int>::defer([]() -> int { Platform::raise("element", Platform::CallStack()); });
    return B::fromVector<Id>(recording::fromStd<Lazy<int>>({boom}));
  };
  struct Case {
    const char* name;
    std::function<void()> fold;  // answers without raising; raises "element" when its result is used
  };
  // Each row must finish without raising, and forcing its result with valueOf must raise.
  const std::vector<Case> cases = {
      {"foldl1", [&] { auto r = B::foldl1(counted, one()); EXPECT_THROW((void)valueOf(r), Platform::Error); }},
      {"foldl1M", [&] { auto r = B::foldl1M(counted, one()); EXPECT_THROW((void)valueOf(r), Platform::Error); }},
      {"foldr1", [&] { auto r = B::foldr1(counted, one()); EXPECT_THROW((void)valueOf(r), Platform::Error); }},
      {"foldr1M", [&] { auto r = B::foldr1M(counted, one()); EXPECT_THROW((void)valueOf(r), Platform::Error); }},
      {"foldr1 of an f taking the rest deferred",
       [&] {
         // With one element, f is never called, so the result is the element itself.
         auto r = B::foldr1([](int x, Lazy<int> rest) { return x + rest.get(); }, one());
         EXPECT_THROW((void)valueOf(r), Platform::Error);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(c.fold());
  }
  // The primed left folds force the lone element before returning, so the raise happens inside the
  // fold.
  EXPECT_THROW((void)B::foldl1Prime(counted, one()), Platform::Error);
  EXPECT_THROW((void)B::foldl1MPrime(counted, one()), Platform::Error);
  // f never ran in any of the one-element folds.
  EXPECT_EQ(calls, 0);
}

// In a context whose actions may fail, a fold ends at the first failed action
// of f or of a step, and nothing after it runs.
TEST(BundleFolds1, AFailedActionEndsTheFold) {
  auto log = std::make_shared<std::string>();
  // f's action fails for x = 2 after logging it. For other x it adds.
  auto failsAt2 = [log](int a, int x) -> std::optional<int> {
    *log += 'f' + std::to_string(x);
    if (x == 2) return std::nullopt;
    return a + x;
  };
  struct Case {
    const char* name;
    std::function<bool()> answered;  // whether the fold gave a value
    std::string ran;
  };
  // foldl1M takes 1 as its start without calling f, so f first runs for 2 and fails. foldrM pulls
  // every element and the Done (ssss) before applying f from the right, 3 then 2. f never runs for
  // 1 because its action for 2 failed.
  const std::vector<Case> cases = {
      {"foldlM", [&] { return B::foldlM(failsAt2, 0, scriptedIn<Platform::Maybe>({1, 2, 3}, log)).has_value(); },
       "sf1sf2"},
      {"foldlM'", [&] { return B::foldlMPrime(failsAt2, 0, scriptedIn<Platform::Maybe>({1, 2, 3}, log)).has_value(); },
       "sf1sf2"},
      {"foldl1M", [&] { return B::foldl1M(failsAt2, scriptedIn<Platform::Maybe>({1, 2, 3}, log)).has_value(); },
       "ssf2"},
      {"foldrM", [&] {
         // foldrM's f receives (element, rest), so the arguments are swapped to give failsAt2 the
         // accumulator first.
         return B::foldrM([&](int x, int r) { return failsAt2(r, x); }, 0, scriptedIn<Platform::Maybe>({1, 2, 3}, log))
             .has_value();
       }, "ssssf3f2"},
      {"mapM_", [&] {
         // mapM_'s action fails exactly when failsAt2 does for that element.
         return B::mapM_([&](int x) { return failsAt2(0, x).has_value() ? std::optional(Platform::Unit{}) : std::nullopt; },
                         scriptedIn<Platform::Maybe>({1, 2, 3}, log))
             .has_value();
       }, "sf1sf2"},
  };
  // The log is cleared before each row, so each row's log covers only its own run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log->clear();
    EXPECT_FALSE(c.answered());
    EXPECT_EQ(*log, c.ran);
  }
}

// In the state-threading context the plain right fold's f takes the rest
// deferred as in pure code: an f that ignores it leaves the rest uncomputed,
// though every step has run.
TEST(BundleFolds1, PlainRightFoldWithEffectsDefersTheRest) {
  auto log = std::make_shared<std::string>();
  int calls = 0;
  // first ignores the deferred rest and answers 10 times its element.
  auto first = [&calls](int x, Lazy<int>) {
    ++calls;
    return x * 10;
  };
  // All four steps (three elements and Done) run, yet f is called once, for 4, giving 40.
  EXPECT_EQ(valueOf(B::foldr(first, 0, scriptedIn<Direct>({4, 5, 6}, log))), 40);
  EXPECT_EQ(*log, "ssss");
  EXPECT_EQ(calls, 1);
  calls = 0;
  // foldr1 also calls f once, for the first element. The rest stays deferred.
  EXPECT_EQ(valueOf(B::foldr1(first, scriptedIn<Direct>({4, 5, 6}, log))), 40);
  EXPECT_EQ(calls, 1);
}

// The filters over a whole array are walked by the array's own loop; every
// consumer sees the elements that stepping one at a time gives.
RC_GTEST_PROP(BundleFilterLaws, ConsumersOfFiltersOverArraysAgreeWithStepping, (std::vector<int> xs, int pivot)) {
  // The element test used by all three filters.
  const auto below = [pivot](int x) { return x < pivot; };
  std::vector<int> kept, prefix, rest;
  std::ranges::copy_if(xs, std::back_inserter(kept), below);
  // The first element failing the test splits xs into takeWhile's prefix and dropWhile's rest.
  const auto firstFail = std::ranges::find_if_not(xs, below);
  prefix.assign(xs.begin(), firstFail);
  rest.assign(firstFail, xs.end());
  // The source is a whole array in the Id context, so the filters run over it directly.
  const auto src = B::fromVector<Id>(recording::fromStd<int>(xs));
  // Each consumer must see exactly the elements in want: stepping, mapM_, a left fold, length,
  // null and elem.
  const auto check = [pivot](const auto& b, const std::vector<int>& want) {
    RC_ASSERT(elemsOf(b.sElems) == want);
    std::vector<int> walked;
    B::mapM_([&walked](int x) { walked.push_back(x); return Platform::Unit{}; }, b);
    RC_ASSERT(walked == want);
    // An order-sensitive hash in base 31. unsigned long arithmetic wraps in a defined way, so long
    // inputs cannot overflow into undefined behaviour.
    unsigned long mix = 0;
    for (int x : want) mix = mix * 31 + static_cast<unsigned long>(x);
    RC_ASSERT(B::foldlPrime([](unsigned long a, int x) { return a * 31 + static_cast<unsigned long>(x); }, 0ul, b) == mix);
    RC_ASSERT(B::length(b) == static_cast<Int>(want.size()));
    RC_ASSERT(B::null(b) == want.empty());
    RC_ASSERT(B::elem(pivot, b) == (std::ranges::find(want, pivot) != want.end()));
    // An f that keeps its second argument makes foldl1' return the last element. It is only called
    // on a non-empty want, since an empty stream raises.
    if (!want.empty()) RC_ASSERT(B::foldl1Prime([](int, int x) { return x; }, b) == want.back());
  };
  check(B::filter(below, src), kept);
  check(B::takeWhile(below, src), prefix);
  check(B::dropWhile(below, src), rest);
  // The same laws must hold when the filter sits over another operation instead of directly over
  // the array.
  check(B::filter(below, B::map([](int x) { return x; }, src)), kept);
  check(B::takeWhile(below, B::filter([](int) { return true; }, src)), prefix);
}

}  // namespace bundle_shape_test

// Boxed arrays as lists of alternatives: row order, lengths, the storage
// each method leaves behind (growth sequences as data), deferred elements,
// repetition of an empty array through its self-referring definitions, and
// the context members.
#include <Data/Vector.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>
#include <Platform/List.hpp>

#include "Boxed.hpp"
#include "Chains.hpp"

namespace boxed_sequence_test {

namespace V = Data::Vector;
using boxed::failing;
using boxed::values;
using Platform::Int;
using Platform::Lazy;

namespace {

V::Vector<int> ints(std::vector<int> xs) { return V::fromList(xs); }

// What using the uninitialised element (an unwritten slot) raises.
const std::string uninitialisedText =
    "Data.Vector.Mutable: uninitialised element. If you are trying to compact a vector, use the "
    "'Data.Vector.force' function to remove uninitialised elements from the underlying array.";

const std::vector<chains::Entry> uninitialisedChain = {
    chains::arraycoreSite("error", "Data.Vector.Mutable", 215, 17, 215, 22)};

// n elements that all raise when used.
V::Vector<int> broken(int n) {
  std::vector<Lazy<int>> xs;
  for (int i = 0; i < n; ++i) xs.push_back(failing("element"));
  return V::fromList(xs);
}

}  // namespace

TEST(BoxedSequenceBuffer, GrowthSequencesOfTheResultBuffer) {
  struct Case {
    const char* name;
    std::vector<Int> blocks;
    std::vector<Int> capacities;
  };
  const std::vector<Case> cases = {
      {"single elements", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 4, 4, 8, 8, 8, 8, 16}},
      {"blocks of five", {5, 5, 5}, {5, 10, 20}},
      {"2, 1, 2", {2, 1, 2}, {2, 4, 8}},
      {"nothing", {0, 0}, {0, 0}},
      {"empty blocks around", {0, 3, 0, 2, 0}, {0, 3, 3, 6, 6}},
  };
  const V::Vector<int> source = ints({1, 2, 3, 4, 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V::detail::GrowBuffer<int> b;
    std::vector<Int> seen;
    for (Int k : c.blocks) {
      b.pushBlock(source.array.data(), k);
      seen.push_back(b.capacity());
    }
    EXPECT_EQ(seen, c.capacities);
  }
}

TEST(BoxedSequence, ResultStorageGrowsByDoublingRows) {
  // n rows of m elements: the first row makes the result buffer exactly m
  // slots, each later growth doubles it; an empty second operand leaves the
  // zero-slot start. The storage of n = 1 .. 9 rows, as each method leaves it.
  using Method = std::function<V::Vector<int>(const V::Vector<int>&, const V::Vector<int>&)>;
  const auto plus = [](int x, int y) { return x + y; };
  const std::vector<std::pair<const char*, Method>> methods = {
      {">>", [](const auto& a, const auto& b) { return V::then(a, b); }},
      {"*>", [](const auto& a, const auto& b) { return V::apRight(a, b); }},
      {"<*", [](const auto& a, const auto& b) { return V::apLeft(a, b); }},
      {"liftA2", [&](const auto& a, const auto& b) { return V::liftA2(plus, a, b); }},
      {">>= (each x gives the second)", [](const auto& a, const auto& b) {
         return V::bind(a, [b](const Lazy<int>&) { return b; });
       }},
      {"<*>", [](const auto& a, const auto& b) {
         return V::ap(V::map([](int x) { return std::function<int(int)>([x](int y) { return x + y; }); }, a), b);
       }},
  };
  struct Case {
    Int m;
    std::vector<Int> storage;  // for n = 1 .. 9
  };
  const std::vector<Case> cases = {
      {3, {3, 6, 12, 12, 24, 24, 24, 24, 48}},
      {1, {1, 2, 4, 4, 8, 8, 8, 8, 16}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& [name, method] : methods) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ", m = " + std::to_string(c.m));
      std::vector<Int> seen;
      const V::Vector<int> second = V::replicate(c.m, 2);
      for (int n = 1; n <= 9; ++n) {
        const V::Vector<int> r = method(V::replicate(n, 1), second);
        EXPECT_EQ(V::length(r), n * c.m);
        EXPECT_EQ(r.offset, 0);
        // Fresh storage, never the second operand's, not even for one row.
        if (c.m > 0) {
          EXPECT_NE(r.array.data(), second.array.data());
        }
        seen.push_back(r.array.size());
        // The spare slots, read as elements of the whole storage, are the
        // uninitialised element.
        const V::Vector<int> whole{0, r.array.size(), r.array};
        for (Int k = V::length(r); k < r.array.size(); ++k) {
          const Platform::Error e = chains::raisedBy([&] { (void)V::at(whole, k).get(); });
          EXPECT_EQ(e.message(), uninitialisedText);
          EXPECT_EQ(chains::entriesOf(e.callStack()), uninitialisedChain);
        }
      }
      EXPECT_EQ(seen, c.storage);
    }
  }
}

TEST(BoxedSequence, RowOrderLengthsAndStorage) {
  const auto pair = [](int x, int y) { return x * 10 + y; };
  struct Case {
    const char* name;
    V::Vector<int> result;
    std::vector<int> elements;
    Int storage;
  };
  const std::vector<Case> cases = {
      {"liftA2 2x3", V::liftA2(pair, ints({1, 2}), ints({5, 6, 7})), {15, 16, 17, 25, 26, 27}, 6},
      {"liftA2 3x3", V::liftA2(pair, ints({1, 2, 3}), ints({0, 0, 0})), {10, 10, 10, 20, 20, 20, 30, 30, 30}, 12},
      {"liftA2 1x17 over a slice", V::liftA2(pair, V::drop(2, ints({9, 9, 1})), V::replicate(17, 2)),
       std::vector<int>(17, 12), 17},
      {"<* ", V::apLeft(ints({1, 2}), ints({7, 8, 9})), {1, 1, 1, 2, 2, 2}, 6},
      {"*> 3x2", V::apRight(ints({0, 0, 0}), ints({4, 5})), {4, 5, 4, 5, 4, 5}, 8},
      {"*> 2x3", V::apRight(ints({0, 0}), ints({1, 2, 3})), {1, 2, 3, 1, 2, 3}, 6},
      {">> 3x5", V::then(ints({0, 0, 0}), ints({1, 2, 3, 4, 5})),
       {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, 20},
      {">> 4x2", V::then(ints({0, 0, 0, 0}), ints({1, 2})), {1, 2, 1, 2, 1, 2, 1, 2}, 8},
      {">> 1 over a slice", V::then(ints({0}), V::drop(1, ints({0, 3, 4}))), {3, 4}, 2},
      {">> empty", V::then(V::empty<int>(), ints({1})), {}, 0},
      {"*> empty second", V::apRight(ints({1, 2, 3, 4}), V::empty<int>()), {}, 0},
      {">>= copies", V::bind(ints({1, 2, 3}), [](int x) { return V::replicate(x, x); }), {1, 2, 2, 3, 3, 3}, 6},
      {">>= 2, 1, 2", V::bind(ints({2, 1, 2}), [](int x) { return V::replicate(x, 0); }), {0, 0, 0, 0, 0}, 8},
      {">>= pure", V::bind(ints({1, 2, 3}), [](const Lazy<int>& x) { return V::pure(x); }), {1, 2, 3}, 4},
      {"pure", V::pure(7), {7}, 1},
      {"<*>", V::ap(V::fromList(std::vector<std::function<int(int)>>{[](int x) { return x + 1; },
                                                                     [](int x) { return x * 2; }}),
                    ints({10, 20, 30})),
       {11, 21, 31, 20, 40, 60}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(values(c.result), c.elements);
    EXPECT_EQ(c.result.offset, 0);
    EXPECT_EQ(c.result.array.size(), c.storage);
  }
  // The spare slots hold the uninitialised element.
  const V::Vector<int> spare = V::then(ints({0, 0, 0}), ints({1, 2, 3, 4, 5}));
  EXPECT_THROW((void)spare.array.data()[17].get(), std::exception);
}

TEST(BoxedSequence, AnEmptyFirstArrayLeavesTheSecondUnread) {
  // The second operand claims the largest length over no storage: reading
  // it, or sizing anything by its length, would fail. Bind's function fails
  // if it is ever applied.
  using Fn = std::function<int(int)>;
  const V::Vector<int> unread{0, std::numeric_limits<Int>::max(), V::Array<int>{}};
  const V::Vector<int> none = V::drop(2, ints({1, 2}));
  const std::vector<std::pair<const char*, std::function<V::Vector<int>()>>> cases = {
      {">>", [&] { return V::then(none, unread); }},
      {"*>", [&] { return V::apRight(none, unread); }},
      {"<*", [&] { return V::apLeft(none, unread); }},
      {"liftA2", [&] { return V::liftA2([](int x, int y) { return x + y; }, none, unread); }},
      {"liftA2 curried", [&] { return V::liftA2([](int x) { return [x](int y) { return x + y; }; }, none, unread); }},
      {"<*>", [&] { return V::ap(V::drop(1, V::fromList(std::vector<Fn>{Fn()})), unread); }},
      {">>=", [&] { return V::bind(none, [](int) -> V::Vector<int> { throw std::runtime_error("f"); }); }},
  };
  for (const auto& [name, run] : cases) {
    SCOPED_TRACE(name);
    const V::Vector<int> r = run();
    EXPECT_EQ(r.offset, 0);
    EXPECT_EQ(V::length(r), 0);
    EXPECT_EQ(r.array.size(), 0);
  }
}

TEST(BoxedSequence, NoMethodEvaluatesAnElement) {
  // Failing elements stay unraised until used.
  const V::Vector<int> reps = V::then(broken(3), ints({1, 2}));
  EXPECT_EQ(values(reps), (std::vector<int>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(values(V::apRight(broken(2), ints({3}))), (std::vector<int>{3, 3}));
  EXPECT_EQ(values(V::bind(broken(3), [](const Lazy<int>&) { return ints({1, 2}); })),
            (std::vector<int>{1, 2, 1, 2, 1, 2}));
  int calls = 0;
  const V::Vector<int> pairs = V::liftA2([&](int x, int y) { return ++calls, x + y; }, ints({1, 2}), broken(2));
  EXPECT_EQ(V::length(pairs), 4);
  EXPECT_EQ(calls, 0);
  EXPECT_THROW((void)V::at(pairs, 0).get(), std::runtime_error);
  const V::Vector<int> left = V::apLeft(ints({1, 2}), broken(3));
  EXPECT_EQ(values(left), (std::vector<int>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(V::length(V::pure(failing("x"))), 1);
  // <*>: neither a failing function nor a failing argument is touched.
  using Fn = std::function<int(int)>;
  const V::Vector<Fn> fs = V::fromList(std::vector<Lazy<Fn>>{
      Lazy<Fn>::defer([]() -> Fn { throw std::runtime_error("function"); }), Lazy<Fn>::value([](int x) { return x; })});
  const V::Vector<int> each = V::ap(fs, V::fromList(std::vector<Lazy<int>>{Lazy<int>::value(4), failing("argument")}));
  ASSERT_EQ(V::length(each), 4);
  EXPECT_THROW((void)V::at(each, 0).get(), std::runtime_error);
  EXPECT_EQ(V::at(each, 2).get(), 4);
  EXPECT_THROW((void)V::at(each, 3).get(), std::runtime_error);
  // A function that takes its argument unevaluated and ignores it gives its
  // result at a failing element.
  using Ignoring = std::function<int(const Lazy<int>&)>;
  const V::Vector<int> ignored =
      V::ap(V::fromList(std::vector<Ignoring>{[](const Lazy<int>&) { return 7; }}), broken(2));
  EXPECT_EQ(values(ignored), (std::vector<int>{7, 7}));
  // An unwritten argument is the uninitialised element.
  const V::Vector<int> unwritten = V::ap(fs, V::fromList(std::vector<Lazy<int>>{Lazy<int>::value(4), Lazy<int>()}));
  EXPECT_EQ(chains::raisedBy([&] { (void)V::at(unwritten, 3).get(); }).message(), uninitialisedText);

  // A curried function meets its first argument once per row.
  int rowsBuilt = 0;
  const auto curried = [&](int x) {
    ++rowsBuilt;
    return [x](int y) { return x * 100 + y; };
  };
  const V::Vector<int> grid = V::liftA2(curried, ints({1, 2}), ints({3, 4, 5}));
  EXPECT_EQ(rowsBuilt, 0);
  EXPECT_EQ(values(grid), (std::vector<int>{103, 104, 105, 203, 204, 205}));
  EXPECT_EQ(rowsBuilt, 2);
  // One that fails on its first argument fails that row's positions alone,
  // each time one is used, and is tried once for the row.
  int tries = 0;
  const V::Vector<int> partial = V::liftA2(
      [&](int x) {
        if (++tries, x == 2) throw std::runtime_error("row");
        return [x](int y) { return x * 100 + y; };
      },
      ints({1, 2, 3}), ints({4, 5}));
  ASSERT_EQ(V::length(partial), 6);
  for (int use = 0; use < 2; ++use) {
    EXPECT_EQ(V::at(partial, 0).get(), 104);
    EXPECT_EQ(V::at(partial, 5).get(), 305);
    for (Int k : {2, 3}) EXPECT_THROW((void)V::at(partial, k).get(), std::runtime_error);
  }
  EXPECT_EQ(tries, 3);

  // bind stops at the first function that raises.
  std::vector<int> applied;
  EXPECT_THROW((void)V::bind(ints({1, 2, 3}),
                             [&](int x) {
                               applied.push_back(x);
                               if (x == 2) throw std::runtime_error("f");
                               return ints({x});
                             }),
               std::runtime_error);
  EXPECT_EQ(applied, (std::vector<int>{1, 2}));
}

TEST(BoxedSequence, EveryElementIsComputedAtMostOnceAndShared) {
  // xs = 1, 2 and ys = 10, 20, 30 as pending cells that count their runs,
  // and functions that count their calls. Nothing runs while a result is
  // built; then every position is used twice: each input cell runs at most
  // once for every position that needs it and for the input itself, and each
  // function call happens once per position (once per row for the row
  // function of a curried f).
  using Fn = std::function<int(int)>;
  struct Case {
    const char* name;
    std::function<V::Vector<int>(const V::Vector<int>&, const V::Vector<int>&, int&)> run;
    std::vector<int> elements;
    int xRuns, yRuns, calls;
  };
  const std::vector<int> repeated = {10, 20, 30, 10, 20, 30};
  const std::vector<int> sums = {11, 21, 31, 12, 22, 32};
  const std::vector<Case> cases = {
      {">>", [](const auto& xs, const auto& ys, int&) { return V::then(xs, ys); }, repeated, 0, 3, 0},
      {"*>", [](const auto& xs, const auto& ys, int&) { return V::apRight(xs, ys); }, repeated, 0, 3, 0},
      {">>= giving ys", [](const auto& xs, const auto& ys, int&) {
         return V::bind(xs, [ys](const Lazy<int>&) { return ys; });
       }, repeated, 0, 3, 0},
      {"<*", [](const auto& xs, const auto& ys, int&) { return V::apLeft(xs, ys); }, {1, 1, 1, 2, 2, 2}, 2, 0, 0},
      {"liftA2", [](const auto& xs, const auto& ys, int& calls) {
         return V::liftA2([&calls](int x, int y) { return ++calls, x + y; }, xs, ys);
       }, sums, 2, 3, 6},
      {"liftA2 curried", [](const auto& xs, const auto& ys, int& calls) {
         return V::liftA2([&calls](int x) { return ++calls, [x](int y) { return x + y; }; }, xs, ys);
       }, sums, 2, 3, 2},
      {"<*>", [](const auto& xs, const auto& ys, int& calls) {
         return V::ap(V::fmap([&calls](int x) { return Fn([x, &calls](int y) { return ++calls, x + y; }); }, xs), ys);
       }, sums, 2, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int xRuns = 0, yRuns = 0, calls = 0;
    const auto counted = [](std::vector<int> vs, int& runs) {
      std::vector<Lazy<int>> out;
      for (int v : vs) out.push_back(Lazy<int>::defer([v, &runs] { return ++runs, v; }));
      return V::fromList(out);
    };
    const V::Vector<int> xs = counted({1, 2}, xRuns);
    const V::Vector<int> ys = counted({10, 20, 30}, yRuns);
    const V::Vector<int> r = c.run(xs, ys, calls);
    EXPECT_EQ(xRuns + yRuns + calls, 0);
    EXPECT_EQ(values(r), c.elements);
    EXPECT_EQ(values(r), c.elements);
    EXPECT_EQ(xRuns, c.xRuns);
    EXPECT_EQ(yRuns, c.yRuns);
    EXPECT_EQ(calls, c.calls);
    // The inputs see the values their positions computed.
    for (Int i = 0; i < 2; ++i) EXPECT_EQ(V::at(xs, i).hasValue(), c.xRuns > 0);
    for (Int j = 0; j < 3; ++j) EXPECT_EQ(V::at(ys, j).hasValue(), c.yRuns > 0);
  }
}

TEST(BoxedSequence, PairwiseCombinationOverElementsInEveryState) {
  // Operands given one letter per element: v a value, c an evaluated cell,
  // p pending, f failing, u unwritten (the uninitialised element). Every
  // pair gives f of its two values, a failing or unwritten element fails its
  // own pairs alone, and nothing runs until used.
  struct Case {
    const char* name;
    std::string xs, ys;
  };
  const std::vector<Case> cases = {
      {"values", "vvv", "vv"},
      {"evaluated cells", "cv", "vcc"},
      {"a pending x", "vpv", "vc"},
      {"a pending y", "vv", "vpv"},
      {"a failing x", "fv", "vv"},
      {"a failing y", "vc", "fvp"},
      {"rows longer than a run", "vpc", std::string(300, 'v') + "c"},
      {"an unwritten y", "vc", "vuv"},
      {"an unwritten x", "uv", "vpv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int runs = 0;
    int calls = 0;
    const auto operand = [&runs](const std::string& states) {
      std::vector<Lazy<int>> out;
      for (std::size_t k = 0; k < states.size(); ++k) {
        const int v = static_cast<int>(k) + 1;
        if (states[k] == 'v') out.push_back(Lazy<int>::value(v));
        if (states[k] == 'c') {
          out.push_back(Lazy<int>::defer([v] { return v; }));
          out.back().force();
        }
        if (states[k] == 'p') out.push_back(Lazy<int>::defer([v, &runs] { return ++runs, v; }));
        if (states[k] == 'f') out.push_back(failing("element"));
        if (states[k] == 'u') out.push_back(Lazy<int>());
      }
      return V::fromList(out);
    };
    const V::Vector<int> r =
        V::liftA2([&calls](int x, int y) { return ++calls, x * 1000 + y; }, operand(c.xs), operand(c.ys));
    ASSERT_EQ(V::length(r), static_cast<Int>(c.xs.size() * c.ys.size()));
    EXPECT_EQ(runs + calls, 0);
    Int at = 0;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      for (std::size_t j = 0; j < c.ys.size(); ++j, ++at) {
        if (c.xs[i] == 'u' || c.ys[j] == 'u') {
          EXPECT_EQ(chains::raisedBy([&] { (void)V::at(r, at).get(); }).message(), uninitialisedText);
        } else if (c.xs[i] == 'f' || c.ys[j] == 'f') {
          EXPECT_THROW((void)V::at(r, at).get(), std::runtime_error);
        } else {
          EXPECT_EQ(V::at(r, at).get(), static_cast<int>(i + 1) * 1000 + static_cast<int>(j + 1));
        }
      }
    }
    const auto pending = std::count(c.xs.begin(), c.xs.end(), 'p') + std::count(c.ys.begin(), c.ys.end(), 'p');
    EXPECT_EQ(runs, static_cast<int>(pending));
  }
}

TEST(BoxedSequence, SomeAndManyOfAnEmptyArrayThroughTheirDefinitions) {
  // The empty array and an empty slice of a longer one: some gives an empty
  // array with no storage, many the one empty list in exactly one slot.
  const V::Vector<int> longer = ints({1, 2, 3});
  for (const V::Vector<int>& v : {V::empty<int>(), V::drop(3, longer), V::slice(1, 0, longer)}) {
    SCOPED_TRACE(v.offset);
    const V::Vector<Platform::List<int>> s = V::some(v);
    EXPECT_EQ(s.offset, 0);
    EXPECT_EQ(V::length(s), 0);
    EXPECT_EQ(s.array.size(), 0);
    const V::Vector<Platform::List<int>> m = V::many(v);
    EXPECT_EQ(m.offset, 0);
    ASSERT_EQ(V::length(m), 1);
    EXPECT_EQ(m.array.size(), 1);
    EXPECT_TRUE(V::at(m, 0).get().null());
  }
  // A non-empty array has no finite result: its value needs itself.
  EXPECT_EQ(chains::raisedBy([&] { (void)V::some(ints({1})); }).message(), "<<loop>>");
  EXPECT_EQ(chains::raisedBy([&] { (void)V::many(ints({1, 2})); }).message(), "<<loop>>");
}

// A length sum past the largest Int raises the size overflow with the
// wrapped sum before anything is allocated: the closing step of many (the
// array of lists w followed by the empty list) and a bind whose results'
// lengths add past it. The inputs are records that claim such a length over
// no storage: nothing may read them. A single block that no storage can hold
// is the allocator's failure.
TEST(BoxedSequence, LengthSumsPastTheLargestIntRaiseTheSizeOverflow) {
  constexpr Int largest = std::numeric_limits<Int>::max();
  const auto claiming = [](Int n) { return V::Vector<int>{0, n, V::Array<int>{}}; };
  const V::Vector<Platform::List<int>> lists{0, largest, V::Array<Platform::List<int>>{}};
  const std::string wrapsToMin = "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808";
  const std::vector<chains::Entry> chain = {
      chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)};
  chains::expectFailures({
      {"closing step", [&] { (void)V::detail::closing<int>(lists); }, wrapsToMin, chain},
      {">>= with results of 1 and the largest Int",
       [&] { (void)V::bind(ints({1, 2}), [&](int x) { return x == 1 ? ints({7}) : claiming(largest); }); },
       wrapsToMin, chain},
      {">>= with results of 3 and the largest Int less 1",
       [&] { (void)V::bind(ints({1, 2}), [&](int x) { return x == 1 ? ints({7, 8, 9}) : claiming(largest - 1); }); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775807", chain},
  });
  EXPECT_THROW((void)V::then(ints({0, 0}), claiming(largest)), std::bad_alloc);
}

TEST(BoxedSequence, TheContextTables) {
  using C = V::Context;
  EXPECT_EQ(values(C::pure(3)), (std::vector<int>{3}));
  EXPECT_EQ(values(C::bind(ints({1, 2}), [](int x) { return ints({x, -x}); })), (std::vector<int>{1, -1, 2, -2}));
  EXPECT_EQ(values(C::alt(ints({1}), ints({2}))), (std::vector<int>{1, 2}));
  EXPECT_EQ(V::length(C::empty<int>()), 0);
  EXPECT_EQ(V::length(C::fail<int>(std::string("no"))), 0);
  EXPECT_EQ(values(C::then(ints({0, 0}), ints({5}))), values(C::apRight(ints({0, 0}), ints({5}))));
  // The Functor members under the applicative ones.
  EXPECT_EQ(values(C::fmap([](int x) { return x + 1; }, ints({1, 2}))), (std::vector<int>{2, 3}));
  EXPECT_EQ(values(C::replaceAll(5, ints({1, 2}))), (std::vector<int>{5, 5}));
  // Slots that hold the operation or constant of another: return is pure,
  // the plus zero is empty, the plus is the alternative choice (fresh
  // storage, also beside an empty operand), and fail gives the empty array
  // without looking at its message.
  const V::Vector<int> two = ints({1, 2});
  EXPECT_EQ(values(C::return_(3)), values(C::pure(3)));
  EXPECT_EQ(C::return_(3).array.size(), 1);
  EXPECT_EQ(V::length(C::mzero<int>()), 0);
  for (const V::Vector<int>& r : {C::alt(two, V::empty<int>()), C::mplus(two, V::empty<int>()),
                                  C::alt(V::empty<int>(), two), C::mplus(V::empty<int>(), two)}) {
    EXPECT_EQ(values(r), (std::vector<int>{1, 2}));
    EXPECT_NE(r.array.data(), two.array.data());
  }
  EXPECT_EQ(values(C::mplus(ints({1}), ints({2}))), (std::vector<int>{1, 2}));
  const Lazy<std::string> message =
      Lazy<std::string>::defer([]() -> std::string { throw std::runtime_error("message"); });
  EXPECT_EQ(V::length(C::fail<int>(message)), 0);
}

RC_GTEST_PROP(BoxedSequence, PairsInRowOrder, (std::vector<int> a, std::vector<int> b)) {
  std::vector<int> expected;
  for (int x : a)
    for (int y : b) expected.push_back(x ^ y);
  const V::Vector<int> r = V::liftA2([](int x, int y) { return x ^ y; }, V::fromList(a), V::fromList(b));
  RC_ASSERT(values(r) == expected);
  RC_ASSERT(values(V::bind(V::fromList(a), [&](int x) {
              return V::map([x](int y) { return x ^ y; }, V::fromList(b));
            })) == expected);
}

// >>, *> and a bind whose function gives ys always place ys's own handles,
// row after row, in storage of m times the smallest power of two at least n
// (none when either is 0); <*, liftA2 and <*> leave storage of the same size.
// Both operands are slices, and xs's elements fail when used.
RC_GTEST_PROP(BoxedSequence, TwoLevelResultsHaveTheStorageOfRepeatSequencing, ()) {
  const Int n = *rc::gen::inRange<Int>(0, 40);
  const Int m = *rc::gen::inRange<Int>(0, 12);
  const Int lead = *rc::gen::inRange<Int>(0, 3);
  std::vector<Lazy<int>> cells;
  for (Int j = 0; j < lead + m; ++j) cells.push_back(Lazy<int>::defer([j] { return static_cast<int>(j); }));
  const V::Vector<int> ys = V::drop(lead, V::fromList(cells));
  const V::Vector<int> xs = V::drop(lead, broken(static_cast<int>(lead + n)));
  const Int storage = n == 0 || m == 0 ? 0 : m * static_cast<Int>(std::bit_ceil(static_cast<std::uint64_t>(n)));
  const auto sameLayout = [&](const auto& r) {
    RC_ASSERT(r.offset == 0);
    RC_ASSERT(V::length(r) == n * m);
    RC_ASSERT(r.array.size() == storage);
  };
  using Fn = std::function<int(int)>;
  for (const V::Vector<int>& r : {V::then(xs, ys), V::apRight(xs, ys),
                                  V::bind(xs, [&ys](const Lazy<int>&) { return ys; })}) {
    sameLayout(r);
    for (Int k = 0; k < n * m; ++k) RC_ASSERT(sameCell(r.array.data()[k], V::at(ys, k % m)));
  }
  sameLayout(V::apLeft(xs, ys));
  sameLayout(V::liftA2([](int x, int) { return x; }, xs, ys));
  sameLayout(V::ap(V::replaceAll(Fn([](int y) { return y; }), xs), ys));
}

TEST(BoxedSequence, GenericMapMInTheBoxedArrayContext) {
  // Each action gives two alternatives; mapM gives every combination, in
  // the order of the context's bind.
  const auto both = [](int x) { return V::fromList(std::vector<int>{x, x + 10}); };
  const V::Vector<V::Vector<int>> all = Data::Vector::Generic::mapM<V::Context>(both, ints({1, 2}));
  std::vector<std::vector<int>> got;
  for (const V::Vector<int>& r : values(all)) got.push_back(values(r));
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{1, 2}, {1, 12}, {11, 2}, {11, 12}}));
  EXPECT_EQ(V::length(Data::Vector::Generic::mapM<V::Context>(both, V::empty<int>())), 1);
  // sequence of the actions themselves gives the same combinations; one
  // action with no alternative leaves none.
  std::vector<std::vector<int>> sequenced;
  for (const V::Vector<int>& r :
       values(Data::Vector::Generic::sequence<V::Context>(V::fromList(std::vector{both(1), both(2)}))))
    sequenced.push_back(values(r));
  EXPECT_EQ(sequenced, got);
  EXPECT_EQ(V::length(Data::Vector::Generic::sequence<V::Context>(V::fromList(std::vector{both(1), ints({})}))), 0);
  EXPECT_EQ(V::length(Data::Vector::Generic::replicateM<V::Vector<int>, V::Context>(2, [] { return ints({1, 2, 3}); })),
            9);
  // Runs that share a prefix share its storage until one goes on: keeping
  // and dropping each element gives every subsequence, each intact.
  const auto keepOrNot = [](int) { return V::fromList(std::vector<bool>{true, false}); };
  std::vector<std::vector<int>> subsets;
  for (const V::Vector<int>& r : values(Data::Vector::Generic::filterM<V::Context>(keepOrNot, ints({1, 2, 3}))))
    subsets.push_back(values(r));
  EXPECT_EQ(subsets, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 2}, {1, 3}, {1}, {2, 3}, {2}, {3}, {}}));
}

// The folds, the forms that drop their results and the growing builds in
// the boxed-array context: one result per run, the runs in the order of the
// context's bind; an action with no alternative ends its run.
TEST(BoxedSequence, FoldsEffectFormsAndUnfoldsInTheBoxedArrayContext) {
  namespace G = Data::Vector::Generic;
  using C = V::Context;
  using Runs = std::vector<std::vector<int>>;
  const auto runsOf = [](const V::Vector<V::Vector<int>>& all) {
    Runs got;
    for (const V::Vector<int>& r : values(all)) got.push_back(values(r));
    return got;
  };
  const V::Vector<int> v = ints({2, 3});
  const auto sumOrProduct = [](int a, int x) { return ints({a + x, a * x}); };
  const auto indexed = [](int a, Int i, int x) { return ints({a + x + static_cast<int>(i), a}); };
  const std::vector<std::pair<const char*, V::Vector<int>>> folds = {
      {"foldM", G::foldM<C>(sumOrProduct, 1, v)},       {"foldM'", G::foldMPrime<C>(sumOrProduct, 1, v)},
      {"ifoldM", G::ifoldM<C>(indexed, 0, v)},          {"ifoldM'", G::ifoldMPrime<C>(indexed, 0, v)},
      {"fold1M", G::fold1M<C>(sumOrProduct, v)},        {"fold1M'", G::fold1MPrime<C>(sumOrProduct, v)},
      {"foldM of nothing", G::foldM<C>(sumOrProduct, 1, V::empty<int>())},
  };
  const std::vector<std::vector<int>> foldsExpected = {{6, 9, 5, 6}, {6, 9, 5, 6}, {6, 2, 4, 0}, {6, 2, 4, 0},
                                                       {5, 6},       {5, 6},       {1}};
  for (std::size_t k = 0; k < folds.size(); ++k) EXPECT_EQ(values(folds[k].second), foldsExpected[k]) << folds[k].first;

  // The forms that drop their results: one unit per run.
  const auto twice = [](int x) { return ints({x, x}); };
  const std::vector<std::pair<const char*, Int>> units = {
      {"mapM_", V::length(G::mapM_<C>(twice, ints({1, 2, 3})))},
      {"mapM_ of nothing", V::length(G::mapM_<C>(twice, V::empty<int>()))},
      {"mapM_ with no alternative", V::length(G::mapM_<C>([](int) { return V::empty<int>(); }, v))},
      {"imapM_", V::length(G::imapM_<C>([](Int, int x) { return ints({x, x, x}); }, v))},
      {"forM_", V::length(G::forM_<C>(v, twice))},
      {"zipWithM_", V::length(G::zipWithM_<C>(sumOrProduct, v, ints({1, 2, 3})))},
      {"sequence_", V::length(G::sequence_<C>(V::fromList(std::vector{ints({1, 2}), ints({3, 4, 5})})))},
      {"foldM_", V::length(G::foldM_<C>(sumOrProduct, 1, v))},
      {"fold1M'_", V::length(G::fold1MPrime_<C>(sumOrProduct, v))},
  };
  const std::vector<Int> unitsExpected = {8, 1, 0, 9, 4, 4, 6, 4, 2};
  for (std::size_t k = 0; k < units.size(); ++k) EXPECT_EQ(units[k].second, unitsExpected[k]) << units[k].first;

  // iterateNM: each run goes on from its own last element.
  const auto nextOrTimesTen = [](int x) { return ints({x + 1, x * 10}); };
  EXPECT_EQ(runsOf(V::iterateNM<C>(3, nextOrTimesTen, 1)), (Runs{{1, 2, 3}, {1, 2, 20}, {1, 10, 11}, {1, 10, 100}}));
  EXPECT_EQ(runsOf(V::iterateNM<C>(1, nextOrTimesTen, 1)), (Runs{{1}}));
  EXPECT_EQ(runsOf(V::iterateNM<C>(-1, nextOrTimesTen, 1)), (Runs{{}}));

  // The growing unfolds: runs that end early keep their place among the
  // longer ones.
  using O = std::optional<std::pair<int, int>>;
  const auto step = [](int s) {
    return s >= 3 ? V::fromList(std::vector<O>{std::nullopt}) : V::fromList(std::vector<O>{O{{s, s + 1}}, O{{s * 10, s + 2}}});
  };
  EXPECT_EQ(runsOf(V::unfoldrM<C>(step, 0)), (Runs{{0, 1, 2}, {0, 1, 20}, {0, 10}, {0, 2}, {0, 20}}));
  EXPECT_EQ(runsOf(V::unfoldrNM<C>(2, step, 0)), (Runs{{0, 1}, {0, 10}, {0, 2}, {0, 20}}));
  EXPECT_EQ(runsOf(V::unfoldrNM<C>(0, step, 0)), (Runs{{}}));
  EXPECT_EQ(runsOf(V::unfoldrM<C>([](int) { return V::empty<O>(); }, 0)), Runs{});
}

// A gathering or an unprimed fold in the boxed-array context keeps the
// actions' results deferred, as in every other context: an element that
// fails raises only where it is used.
TEST(BoxedSequence, ResultsStayDeferredInTheBoxedArrayContext) {
  namespace G = Data::Vector::Generic;
  using C = V::Context;
  const auto valueOrFailing = [](int x) { return V::fromList(std::vector<Lazy<int>>{Lazy<int>::value(x), failing("result")}); };
  const V::Vector<V::Vector<int>> gathered = G::mapM<C>(valueOrFailing, ints({1, 2}));
  ASSERT_EQ(V::length(gathered), 4);
  EXPECT_EQ(values(V::head(gathered).get()), (std::vector<int>{1, 2}));
  EXPECT_EQ(V::length(V::last(gathered).get()), 2);
  EXPECT_THROW((void)V::head(V::last(gathered).get()).get(), std::runtime_error);
  const auto sameOrFailing = [](const Lazy<int>& x) { return V::fromList(std::vector<Lazy<int>>{x, failing("result")}); };
  EXPECT_EQ(V::length(V::iterateNM<C>(3, sameOrFailing, 7)), 4);
  // The accumulator is handed on deferred to a function that takes it so.
  const V::Vector<int> folded =
      G::foldM<C>([&valueOrFailing](const Lazy<int>&, int x) { return valueOrFailing(x); }, 0, ints({1, 2}));
  ASSERT_EQ(V::length(folded), 4);
  EXPECT_EQ(V::head(folded).get(), 2);
  EXPECT_THROW((void)V::last(folded).get(), std::runtime_error);
}

// The access actions in the boxed-array context: one alternative, the
// element itself, still deferred; a bad index raises when the action is made.
TEST(BoxedSequence, AccessActionsInTheBoxedArrayContext) {
  namespace G = Data::Vector::Generic;
  const V::Vector<int> v = V::fromList(std::vector<Lazy<int>>{Lazy<int>::value(4), failing("middle"), Lazy<int>::value(6)});
  const std::vector<std::pair<const char*, V::Vector<int>>> found = {
      {"indexM", G::indexM<V::Context>(v, 2)},         {"boxed indexM", V::indexM<V::Context>(v, 2)},
      {"lastM", G::lastM<V::Context>(v)},              {"unsafeIndexM", G::unsafeIndexM<V::Context>(v, 2)},
      {"unsafeLastM", G::unsafeLastM<V::Context>(v)},
  };
  for (const auto& [name, action] : found) EXPECT_EQ(values(action), std::vector<int>{6}) << name;
  EXPECT_EQ(values(G::headM<V::Context>(v)), std::vector<int>{4});
  EXPECT_EQ(values(G::unsafeHeadM<V::Context>(v)), std::vector<int>{4});
  const V::Vector<int> middle = G::indexM<V::Context>(v, 1);
  ASSERT_EQ(V::length(middle), 1);
  try {
    (void)V::at(middle, 0).get();
    ADD_FAILURE() << "the element did not raise";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "middle");
  }
  EXPECT_THROW((void)G::indexM<V::Context>(v, 3), std::exception);
  EXPECT_THROW((void)G::headM<V::Context>(V::empty<int>()), std::exception);
}

// Every run of an unfold goes on from the seed its own action gave: with
// two alternatives per step, each of the four runs is a path of seeds.
TEST(BoxedSequence, UnfoldInTheBoxedArrayContextFollowsEachRunsOwnSeed) {
  const auto step = [](int s) {
    return V::fromList(std::vector<std::pair<int, int>>{{s, s + 1}, {s + 10, s + 20}});
  };
  const auto runsOf = [](const V::Vector<V::Vector<int>>& all) {
    std::vector<std::vector<int>> got;
    for (const V::Vector<int>& r : values(all)) got.push_back(values(r));
    return got;
  };
  EXPECT_EQ(runsOf(V::unfoldrExactNM<V::Context>(2, step, 0)),
            (std::vector<std::vector<int>>{{0, 1}, {0, 11}, {10, 20}, {10, 30}}));
  EXPECT_EQ(runsOf(V::unfoldrExactNM<V::Context>(3, step, 0)),
            (std::vector<std::vector<int>>{{0, 1, 2}, {0, 1, 12}, {0, 11, 21}, {0, 11, 31},
                                           {10, 20, 21}, {10, 20, 31}, {10, 30, 40}, {10, 30, 50}}));
  for (const Int n : {Int{0}, Int{-1}, std::numeric_limits<Int>::min()})
    EXPECT_EQ(runsOf(V::unfoldrExactNM<V::Context>(n, step, 0)), (std::vector<std::vector<int>>{{}}));
}

// A long array with one alternative per element: the binds go one after
// another, each run keeping what it has gathered, so neither the stack nor
// the copies grow with the square of the length.
TEST(BoxedSequence, GenericGatheringsOfLongArraysInTheBoxedArrayContext) {
  constexpr int n = 100'000;
  std::vector<int> xs(n);
  std::iota(xs.begin(), xs.end(), 0);
  const V::Vector<int> v = V::fromList(xs);
  const auto one = [](int x) { return V::pure(x + 1); };
  const V::Vector<V::Vector<int>> mapped = Data::Vector::Generic::mapM<V::Context>(one, v);
  ASSERT_EQ(V::length(mapped), 1);
  const std::vector<int> got = values(V::head(mapped).get());
  ASSERT_EQ(got.size(), xs.size());
  EXPECT_EQ(got.front(), 1);
  EXPECT_EQ(got.back(), n);
  const auto keepEven = [](int x) { return V::pure(x % 2 == 0); };
  const V::Vector<V::Vector<int>> kept = Data::Vector::Generic::filterM<V::Context>(keepEven, v);
  ASSERT_EQ(V::length(kept), 1);
  EXPECT_EQ(V::length(V::head(kept).get()), n / 2);
  // Two alternatives at the first and the last position only: four runs,
  // each its own array, in the order of the bind.
  const auto forks = [](int x) { return x == 0 || x == n - 1 ? V::fromList(std::vector<int>{x, -x - 1}) : V::pure(x); };
  const V::Vector<V::Vector<int>> runs = Data::Vector::Generic::mapM<V::Context>(forks, v);
  ASSERT_EQ(V::length(runs), 4);
  std::vector<std::pair<int, int>> ends;
  for (const V::Vector<int>& r : values(runs)) ends.emplace_back(V::head(r).get(), V::last(r).get());
  EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{{0, n - 1}, {0, -n}, {-1, n - 1}, {-1, -n}}));
  // The folds and the growing builds nest no deeper for a long array.
  EXPECT_EQ(values(Data::Vector::Generic::foldMPrime<V::Context>([](Int a, int x) { return V::pure(a + x); }, Int{0}, v)),
            std::vector<Int>{Int{n} * (n - 1) / 2});
  EXPECT_EQ(V::length(Data::Vector::Generic::mapM_<V::Context>(one, v)), 1);
  const auto upTo = [](int s) {
    return V::pure(s < n ? std::optional(std::pair(s, s + 1)) : std::optional<std::pair<int, int>>());
  };
  const V::Vector<V::Vector<int>> unfolded = V::unfoldrM<V::Context>(upTo, 0);
  ASSERT_EQ(V::length(unfolded), 1);
  EXPECT_EQ(values(V::head(unfolded).get()), xs);
}

}  // namespace boxed_sequence_test

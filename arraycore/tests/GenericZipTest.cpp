// Zips, unzips and zips with actions, against a std::vector model.
#include <Data/Vector.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>

#include "Boxed.hpp"
#include "Recording.hpp"

namespace generic_zip_test {

namespace G = Data::Vector::Generic;
using Platform::Int;
using Platform::Lazy;
using Rec = recording::Vec<int>;
using Quiet = recording::Vec<int, false>;
using Boxed = Data::Vector::Vector<int>;
using Prim = Data::Vector::Primitive::Vector<int>;

namespace {
Rec rec(std::vector<int> xs) { return recording::fromStd<int>(std::move(xs)); }
Quiet quiet(std::vector<int> xs) { return recording::fromStd<int, false>(std::move(xs)); }
Boxed boxedOf(const std::vector<Lazy<int>>& xs) { return G::fromList<Boxed>(xs); }

}  // namespace

// Two or three inputs of the given lengths, input K recording its reads and
// the others silent.
template <std::size_t K, std::size_t I>
auto inputOf(Int n) {
  std::vector<int> xs(static_cast<std::size_t>(n));
  for (std::size_t j = 0; j < xs.size(); ++j) xs[j] = static_cast<int>(10 * I + j);
  if constexpr (K == I)
    return rec(std::move(xs));
  else
    return quiet(std::move(xs));
}

// The positions input K is read at, in order, by zipWith (two lengths) or
// zipWith3 (three).
template <std::size_t K>
std::vector<Int> readsOf(const std::vector<Int>& ns) {
  recording::clearLog();
  const auto add = [](const auto&... x) { return (0 + ... + x); };
  if (ns.size() == 2)
    (void)G::zipWith(add, inputOf<K, 0>(ns[0]), inputOf<K, 1>(ns[1]));
  else
    (void)G::zipWith3(add, inputOf<K, 0>(ns[0]), inputOf<K, 1>(ns[1]), inputOf<K, 2>(ns[2]));
  return recording::firstArgsOf("basicUnsafeIndexM");
}

// The result is as long as the shortest input; one allocation of exactly that
// length.
TEST(GenericZip, ShortestLengthOneAllocation) {
  struct Row {
    std::vector<int> a, b;
    std::vector<int> sums;
  };
  const Row rows[] = {
      {{1, 2, 3}, {10, 20, 30, 40, 50}, {11, 22, 33}},
      {{1, 2, 3, 4, 5}, {10, 20, 30}, {11, 22, 33}},
      {{}, {1, 2}, {}},
      {{1, 2}, {}, {}},
  };
  for (const Row& r : rows) {
    const Rec a = rec(r.a), b = rec(r.b);
    recording::clearLog();
    const Rec s = G::zipWith([](int x, int y) { return x + y; }, a, b);
    EXPECT_EQ(s.toStd(), r.sums);
    EXPECT_EQ(recording::firstArgsOf("basicUnsafeNew"), std::vector<Int>{static_cast<Int>(r.sums.size())});
  }
}

// Each position reads the inputs in argument order and stops at the first
// that has no element there: at the final position the inputs before the
// first shortest one are read once more, the others not at all.
TEST(GenericZip, TheFinalPositionReadsTheInputsBeforeTheFirstShortest) {
  struct Row {
    std::vector<Int> lengths;
    std::vector<std::vector<Int>> reads;  // per input
  };
  const Row rows[] = {
      {{3, 5}, {{0, 1, 2}, {0, 1, 2}}},
      {{5, 3}, {{0, 1, 2, 3}, {0, 1, 2}}},
      {{4, 4}, {{0, 1, 2, 3}, {0, 1, 2, 3}}},
      {{0, 2}, {{}, {}}},
      {{2, 0}, {{0}, {}}},
      {{4, 2, 3}, {{0, 1, 2}, {0, 1}, {0, 1}}},
      {{3, 5, 1}, {{0, 1}, {0, 1}, {0}}},
      {{2, 0, 5}, {{0}, {}, {}}},
  };
  for (const Row& r : rows) {
    std::vector<std::vector<Int>> got = {readsOf<0>(r.lengths), readsOf<1>(r.lengths)};
    if (r.lengths.size() == 3) got.push_back(readsOf<2>(r.lengths));
    EXPECT_EQ(got, r.reads) << ::testing::PrintToString(r.lengths);
  }
}

// zip3 reads as zipWith3 does: lengths 2, 0 and 5 read element 0 of the
// first input only.
TEST(GenericZip, Zip3ReadsLikeTheOtherForms) {
  recording::clearLog();
  EXPECT_EQ(G::length(G::zip3(rec({1, 2}), quiet({}), quiet({1, 2, 3, 4, 5}))), 0);
  EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), std::vector<Int>{0});
  recording::clearLog();
  EXPECT_EQ(G::length(G::izipWith([](Int, int x, int y) { return x + y; }, rec({1, 2, 3, 4, 5}), quiet({1, 2}))), 2);
  EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), (std::vector<Int>{0, 1, 2}));
}

TEST(GenericZip, IndexedFormsPassThePositionFirst) {
  const Quiet a = quiet({5, 6, 7}), b = quiet({1, 1, 1, 1}), c = quiet({0, 0, 0});
  EXPECT_EQ(G::izipWith([](Int i, int x, int y) { return static_cast<int>(i) * 100 + x + y; }, a, b).toStd(),
            (std::vector<int>{6, 107, 208}));
  EXPECT_EQ(G::izipWith6([](Int i, int p, int q, int r, int s, int t, int u) { return static_cast<int>(i) + p + q + r + s + t + u; },
                         a, b, c, c, c, quiet({9, 9}))
                .toStd(),
            (std::vector<int>{15, 17}));
  // Three inputs of lengths 4, 2 and 3 give two elements.
  EXPECT_EQ(G::zipWith3([](int x, int y, int z) { return x * y + z; }, quiet({1, 2, 3, 4}), quiet({10, 20}),
                        quiet({5, 5, 5}))
                .toStd(),
            (std::vector<int>{15, 45}));
}

// A boxed result holds deferred applications: a failing pair fails only where
// that element is used; a strict result computes every element at the build.
TEST(GenericZip, BoxedResultsDeferTheFunction) {
  int calls = 0;
  const auto f = [&calls](int x, int y) {
    ++calls;
    if (y == 0) throw std::runtime_error("divide");
    return x / y;
  };
  const Boxed q = G::zipWith(f, G::fromList<Boxed>({6, 8, 9}), G::fromList<Boxed>({3, 0, 3}));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(G::at(q, 0).get(), 2);
  EXPECT_THROW((void)G::at(q, 1).get(), std::runtime_error);
  EXPECT_EQ(G::at(q, 2).get(), 3);
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_THROW((void)G::zipWith(f, G::fromList<Prim>({6, 8}), G::fromList<Prim>({3, 0})), std::runtime_error);
  EXPECT_EQ(calls, 2);
}

// zip keeps the elements as read: a failing element of a boxed input fails
// only when its tuple is used; the others are usable.
TEST(GenericZip, ZipOfBoxedArraysKeepsFailingElementsDeferred) {
  const Boxed a = boxedOf({Lazy<int>::value(1), boxed::failing("bad"), Lazy<int>::value(3)});
  const auto z = G::zip(a, G::fromList<Boxed>({4, 5, 6, 7}));
  static_assert(std::is_same_v<decltype(z), const Data::Vector::Vector<std::pair<int, int>>>);
  ASSERT_EQ(G::length(z), 3);
  EXPECT_EQ(G::at(z, 0).get(), std::make_pair(1, 4));
  EXPECT_THROW((void)G::at(z, 1).get(), std::runtime_error);
  EXPECT_EQ(G::at(z, 2).get(), std::make_pair(3, 6));
  const auto z3 = G::zip3(G::fromList<Boxed>({1, 2}), G::empty<Boxed>(), G::fromList<Boxed>({1, 2, 3, 4, 5}));
  EXPECT_EQ(G::length(z3), 0);
}

// Every form against the model over random inputs of different lengths.
RC_GTEST_PROP(GenericZip, AllArities, (std::vector<int> a, std::vector<int> b, std::vector<int> c)) {
  for (std::vector<int>* xs : {&a, &b, &c})
    for (int& x : *xs) x %= 100000;  // the model's sums stay in range
  const std::vector<int> d = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::size_t m2 = std::min(a.size(), b.size());
  const std::size_t m3 = std::min(m2, c.size());
  std::vector<int> w2, w3, w6, i2;
  std::vector<std::tuple<int, int, int>> t3;
  for (std::size_t j = 0; j < m2; ++j) {
    w2.push_back(a[j] - b[j]);
    i2.push_back(a[j] - b[j] + static_cast<int>(j));
  }
  for (std::size_t j = 0; j < m3; ++j) {
    w3.push_back(a[j] ^ b[j] ^ c[j]);
    t3.emplace_back(a[j], b[j], c[j]);
    if (j < d.size()) w6.push_back(a[j] + b[j] + c[j] + 3 * d[j] + static_cast<int>(j));
  }
  const Prim pa = G::fromList<Prim>(a), pb = G::fromList<Prim>(b), pc = G::fromList<Prim>(c), pd = G::fromList<Prim>(d);
  const auto list = [](const auto& v) { return std::vector(G::toList(v).begin(), G::toList(v).end()); };
  RC_ASSERT(list(G::zipWith([](int x, int y) { return x - y; }, pa, pb)) == w2);
  RC_ASSERT(list(G::izipWith([](Int j, int x, int y) { return x - y + static_cast<int>(j); }, pa, pb)) == i2);
  RC_ASSERT(list(G::zipWith3([](int x, int y, int z) { return x ^ y ^ z; }, pa, pb, pc)) == w3);
  RC_ASSERT(list(G::izipWith6([](Int j, int p, int q, int r, int s, int t, int u) { return p + q + r + s + t + u + static_cast<int>(j); },
                              pa, pb, pc, pd, pd, pd)) == w6);
  const Data::Vector::Vector<std::tuple<int, int, int>> z = G::zip3(G::fromList<Boxed>(a), pb, pc);
  RC_ASSERT(boxed::values(z) == t3);
  // Round trip: the components of a zip are the inputs cut to the shorter length.
  const auto [ua, ub] = G::unzip<Prim, Prim>(G::zip(G::fromList<Boxed>(a), G::fromList<Boxed>(b)));
  RC_ASSERT(list(ua) == std::vector<int>(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(m2)));
  RC_ASSERT(list(ub) == std::vector<int>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(m2)));
}

// Each component is built by its own pass with fresh storage; a boxed
// component holds deferred selections, so only the failing fields fail.
TEST(GenericUnzip, ComponentsSelectTheirFieldAndDeferFailures) {
  using P = std::pair<int, int>;
  const Data::Vector::Vector<P> ps = G::fromList<Data::Vector::Vector<P>>(std::vector<Lazy<P>>{
      Lazy<P>::value({1, 10}), Lazy<P>::defer([]() -> P { throw std::runtime_error("pair"); }), Lazy<P>::value({3, 30})});
  const auto [xs, ys] = G::unzip(ps);
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(xs)>, Boxed>);
  ASSERT_EQ(G::length(xs), 3);
  EXPECT_EQ(G::at(xs, 0).get(), 1);
  EXPECT_THROW((void)G::at(xs, 1).get(), std::runtime_error);
  EXPECT_EQ(G::at(ys, 2).get(), 30);
  // A strict component evaluates every selection during its pass.
  EXPECT_THROW((void)(G::unzip<Prim, Prim>(ps)), std::runtime_error);

  const auto [e1, e2, e3] = G::unzip3(G::fromList<Data::Vector::Vector<std::tuple<int, char, int>>>(
      std::vector<std::tuple<int, char, int>>{}));
  EXPECT_TRUE(G::null(e1) && G::null(e2) && G::null(e3));

  using T6 = std::tuple<int, int, int, int, int, int>;
  const auto six = G::fromList<Data::Vector::Vector<T6>>(std::vector<T6>{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  const auto [c1, c2, c3, c4, c5, c6] = G::unzip6<Prim, Prim, Prim, Prim, Prim, Prim>(six);
  EXPECT_EQ(G::toList(c6).size(), 2u);
  EXPECT_EQ(G::at(c1, 1), 7);
  EXPECT_EQ(G::at(c4, 0), 4);
  EXPECT_EQ(G::at(c6, 1), 12);
  (void)c2, (void)c3, (void)c5;
}

// A function that gives back one of its arguments by reference: each result
// is taken before the elements it was given go, in the zips with actions, in
// the monadic folds, and in the deferred applications of the boxed family,
// whose small elements are handed over as values forced out of their handles.
TEST(GenericZipWithM, AFunctionMayGiveBackAnArgumentByReference) {
  const auto first = [](const int& x, const int&) -> const int& { return x; };
  const auto second = [](const int&, const int& y) -> const int& { return y; };
  const auto atPosition = [](Int, const int& x, const int&) -> const int& { return x; };
  EXPECT_EQ(G::zipWithM<Platform::Id>(first, quiet({1, 2, 3}), quiet({4, 5, 6})).toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(G::zipWithM<Platform::Id>(second, quiet({1, 2, 3}), quiet({4, 5, 6})).toStd(), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(G::izipWithM<Platform::Id>(atPosition, quiet({1, 2}), quiet({4, 5})).toStd(), (std::vector<int>{1, 2}));
  EXPECT_EQ(G::foldM<Platform::Id>(second, 0, quiet({1, 2, 3})), 3);
  EXPECT_EQ(G::ifoldMPrime<Platform::Id>([](const int&, Int, const int& x) -> const int& { return x; }, 0, quiet({7, 8})), 8);
  const Boxed v = boxedOf({Lazy<int>::value(1), Lazy<int>::defer([] { return 2; }), Lazy<int>::value(3)});
  const Boxed w = G::fromList<Boxed>({4, 5, 6});
  EXPECT_EQ(boxed::values(G::zipWith(first, v, w)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(boxed::values(G::zipWith(second, v, w)), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(boxed::values(G::map([](const int& x) -> const int& { return x; }, v)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(boxed::values(G::scanl(second, 0, v)), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(G::foldl1(second, v).get(), 3);
}

// Actions on the pairs up to the shorter length, in index order; a stop at
// position 1 leaves position 2 untouched and builds nothing.
TEST(GenericZipWithM, ActionsRunInIndexOrderUpToTheShorterLength) {
  std::vector<std::pair<int, int>> seen;
  const auto f = [&seen](int x, int y) -> std::optional<int> {
    seen.emplace_back(x, y);
    if (y < 0) return std::nullopt;
    return x * y;
  };
  const auto r = G::zipWithM<Platform::Maybe>(f, quiet({1, 2, 3}), quiet({4, 5, 6, 7, 8}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->toStd(), (std::vector<int>{4, 10, 18}));
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 4}, {2, 5}, {3, 6}}));
  seen.clear();
  EXPECT_FALSE(G::zipWithM<Platform::Maybe>(f, quiet({1, 2, 3}), quiet({4, -5, 6})));
  EXPECT_EQ(seen.size(), 2u);
  seen.clear();
  EXPECT_FALSE(G::zipWithM_<Platform::Maybe>(f, quiet({1, 2, 3}), quiet({4, -5, 6})));
  EXPECT_EQ(seen.size(), 2u);
  // An empty input: no action, an empty array or the unit value.
  seen.clear();
  EXPECT_TRUE(G::null(*G::zipWithM<Platform::Maybe>(f, quiet({}), quiet({1}))));
  EXPECT_EQ(G::zipWithM_<Platform::Maybe>(f, quiet({1}), quiet({})), std::optional<Platform::Unit>(Platform::Unit{}));
  EXPECT_TRUE(seen.empty());
  // The indexed forms pass k with the pair at position k.
  std::vector<Int> positions;
  const auto ir = G::izipWithM<Platform::Id>(
      [&positions](Int k, int x, int y) { return positions.push_back(k), x + y + static_cast<int>(k); }, quiet({1, 1, 1, 1, 1}),
      quiet({0, 0, 0}));
  EXPECT_EQ(ir.toStd(), (std::vector<int>{1, 2, 3}));
  (void)G::izipWithM_<Platform::Direct>([&positions](Int k, int, int) { return positions.push_back(k), 0; }, quiet({1, 1}),
                                        quiet({2, 2}));
  EXPECT_EQ(positions, (std::vector<Int>{0, 1, 2, 0, 1}));
}

// The zips with actions step the first array before the second: when it is
// the longer one, its element at the shorter length is read (never passed)
// before the end is found; the second is never read past the shorter
// length. A context that stops reads nothing further.
TEST(GenericZipWithM, TheFirstArrayIsReadOncePastTheShorterLength) {
  struct Case {
    std::string name;
    Int n, m;  // the lengths of v and w
    bool stopAtOne;
    std::vector<Int> readsOfV, readsOfW;
  };
  const std::vector<Case> cases = {
      {"v longer", 5, 3, false, {0, 1, 2, 3}, {0, 1, 2}},
      {"w longer", 3, 5, false, {0, 1, 2}, {0, 1, 2}},
      {"equal", 2, 2, false, {0, 1}, {0, 1}},
      {"v longer, stopped at 1", 5, 3, true, {0, 1}, {0, 1}},
      {"w empty", 2, 0, false, {0}, {}},
  };
  const auto lengthOf = [](Int n) { return std::vector<int>(static_cast<std::size_t>(n), 1); };
  for (const Case& c : cases) {
    const auto f = [&c](Int k) -> std::optional<int> {
      if (c.stopAtOne && k == 1) return std::nullopt;
      return 0;
    };
    const auto pair = [&f](Int k, int, int) { return f(k); };
    Int calls = 0;
    const auto unindexed = [&f, &calls](int, int) { return f(calls++); };
    // Each form, with v recording and w silent, then the other way round.
    const auto readsOf = [&](bool ofV, int form) {
      recording::clearLog();
      calls = 0;
      const auto run = [&](const auto& v, const auto& w) {
        switch (form) {
          case 0: (void)G::izipWithM<Platform::Maybe, Quiet>(pair, v, w); break;
          case 1: (void)G::izipWithM_<Platform::Maybe>(pair, v, w); break;
          case 2: (void)G::zipWithM<Platform::Maybe, Quiet>(unindexed, v, w); break;
          default: (void)G::zipWithM_<Platform::Maybe>(unindexed, v, w); break;
        }
      };
      if (ofV)
        run(rec(lengthOf(c.n)), quiet(lengthOf(c.m)));
      else
        run(quiet(lengthOf(c.n)), rec(lengthOf(c.m)));
      return recording::firstArgsOf("basicUnsafeIndexM");
    };
    for (int form = 0; form < 4; ++form) {
      EXPECT_EQ(readsOf(true, form), c.readsOfV) << c.name << ", form " << form;
      EXPECT_EQ(readsOf(false, form), c.readsOfW) << c.name << ", form " << form;
    }
  }
}

// An element that notes each copy made of it, by the side it came from: the
// reads of a pair show in the order they copy their elements out.
struct Noted {
  char side = '?';
  Noted() = default;
  explicit Noted(char s) : side(s) {}
  Noted(const Noted& o) : side(o.side) { recording::log().push_back({std::string(1, side), {}}); }
  Noted& operator=(const Noted&) = default;
};

// Each pair reads its element of v, then its element of w, then runs f.
TEST(GenericZipWithM, EachPairReadsVThenW) {
  using NVec = recording::Vec<Noted, false>;
  const NVec v = recording::fromStd<Noted, false>({Noted('v'), Noted('v')});
  const NVec w = recording::fromStd<Noted, false>({Noted('w'), Noted('w')});
  const auto f = [](const Noted&, const Noted&) { return recording::log().push_back({"f", {}}), 0; };
  const auto fi = [&f](Int, const Noted& x, const Noted& y) { return f(x, y); };
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"zipWithM", [&] { (void)G::zipWithM<Platform::Id, Quiet>(f, v, w); }},
      {"izipWithM", [&] { (void)G::izipWithM<Platform::Id, Quiet>(fi, v, w); }},
      {"zipWithM_", [&] { (void)G::zipWithM_<Platform::Id>(f, v, w); }},
      {"izipWithM_", [&] { (void)G::izipWithM_<Platform::Id>(fi, v, w); }},
  };
  for (const auto& [name, run] : cases) {
    SCOPED_TRACE(name);
    recording::clearLog();
    run();
    std::string order;
    for (const recording::Call& c : recording::log())
      if (order.empty() || order.back() != c.op.front()) order += c.op.front();
    EXPECT_EQ(order, "vwfvwf");
  }
}

// A unit array is its length alone and takes any length, negative included.
// Paired with one, the lockstep ends at position 0: the inputs before it are
// read at 0 at most, never before their first element, and nothing is
// written, whatever the result family allocates for the negative length.
TEST(GenericZip, AnInputOfNegativeLengthEndsTheLockstepAtPosition0) {
  using Units = Data::Vector::Unboxed::Vector<Platform::Unit>;
  using U = Platform::Unit;
  const auto first = [](int x, U) { return x; };
  const auto ifirst = [](Int, int x, U) { return x; };
  struct Case {
    std::string name;
    std::function<Int(const Rec&)> run;  // the result's length, or -9 for the unit forms
    std::vector<Int> reads;
    Int length;
  };
  const Units neg(-1), lowest(std::numeric_limits<Int>::min()), none(0);
  const std::vector<Case> cases = {
      {"zipWith", [&](const Rec& v) { return G::length(G::zipWith<Boxed>(first, v, neg)); }, {0}, 0},
      {"zipWith, the smallest length", [&](const Rec& v) { return G::length(G::zipWith<Boxed>(first, v, lowest)); }, {0}, 0},
      {"izipWith", [&](const Rec& v) { return G::length(G::izipWith<Boxed>(ifirst, v, neg)); }, {0}, 0},
      {"zipWith, the units first", [&](const Rec& v) { return G::length(G::zipWith<Boxed>([](U, int x) { return x; }, neg, v)); }, {}, 0},
      {"zipWith3, an empty input before it",
       [&](const Rec& v) { return G::length(G::zipWith3<Boxed>([](int x, U, U) { return x; }, v, none, neg)); }, {0}, 0},
      {"zipWithM", [&](const Rec& v) { return G::length(G::zipWithM<Platform::Id, Boxed>(first, v, neg)); }, {0}, 0},
      {"izipWithM", [&](const Rec& v) { return G::length(G::izipWithM<Platform::Id, Boxed>(ifirst, v, neg)); }, {0}, 0},
      {"zipWithM_", [&](const Rec& v) { return (void)G::zipWithM_<Platform::Id>(first, v, neg), Int{-9}; }, {0}, -9},
      {"izipWithM_", [&](const Rec& v) { return (void)G::izipWithM_<Platform::Id>(ifirst, v, lowest), Int{-9}; }, {0}, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rec v = rec({1, 2, 3});
    recording::clearLog();
    EXPECT_EQ(c.run(v), c.length);
    EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), c.reads);
  }
}

// The longer array's element at the shorter length is never passed; the
// boxed results are stored as the context delivered them, unevaluated.
TEST(GenericZipWithM, ResultsAreStoredUnevaluated) {
  const auto r = G::zipWithM<Platform::Id>(
      [](const Lazy<int>&, int) { return Lazy<int>::defer([]() -> int { throw std::runtime_error("late"); }); },
      boxedOf({Lazy<int>::value(1), Lazy<int>::value(2), boxed::failing("never")}), G::fromList<Boxed>({1, 2}));
  static_assert(std::is_same_v<decltype(r), const Data::Vector::Vector<int>>);
  ASSERT_EQ(G::length(r), 2);
  EXPECT_THROW((void)G::at(r, 0).get(), std::runtime_error);
}

}  // namespace generic_zip_test

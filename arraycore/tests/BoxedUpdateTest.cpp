// Bulk updates, permutations and maps of boxed arrays: fresh storage, the
// fixed chains of their failures, elements kept unevaluated.
#include <Data/Vector.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>

#include "Boxed.hpp"
#include "Chains.hpp"

namespace boxed_update_test {

namespace V = Data::Vector;
namespace VM = Data::Vector::Mutable;
using chains::Entry;
using Platform::Int;
using Platform::Lazy;
using boxed::failing;
using boxed::values;

TEST(BoxedUpdate, FailuresReportTheirFixedChains) {
  const V::Vector<int> v = V::fromList({1, 2, 3});
  const std::vector<Entry> update = chains::indexCheckChain({
      chains::arraycoreSite("checkIndex", "Data.Vector.Generic.Mutable", 1011, 17, 1011, 27),
      chains::arraycoreSite("upd", "Data.Vector.Generic.Mutable", 1007, 28, 1007, 31),
      chains::arraycoreSite("update", "Data.Vector.Generic", 863, 34, 863, 42),
  });
  const std::vector<Entry> accum = chains::indexCheckChain({
      chains::arraycoreSite("checkIndex", "Data.Vector.Generic.Mutable", 1000, 24, 1000, 34),
      chains::arraycoreSite("upd", "Data.Vector.Generic.Mutable", 995, 29, 995, 32),
      chains::arraycoreSite("accum", "Data.Vector.Generic", 946, 36, 946, 43),
  });
  const std::vector<Entry> backpermute = chains::indexCheckChain({
      chains::arraycoreSite("checkIndex", "Data.Vector.Generic", 1006, 15, 1006, 25),
      chains::arraycoreSite("index", "Data.Vector.Generic", 997, 31, 997, 36),
      chains::arraycoreSite("backpermute", "Data.Vector", 1058, 15, 1058, 28),
  });
  // The unchecked forms are for positions known to be in range; one that is
  // not raises as the checked form does instead of reaching past the storage.
  const std::vector<Entry> uncheckedBackpermute = chains::indexCheckChain({
      chains::arraycoreSite("checkIndex", "Data.Vector.Generic", 1006, 15, 1006, 25),
      chains::arraycoreSite("index", "Data.Vector.Generic", 997, 31, 997, 36),
  });
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
    const std::vector<Entry>* chain;
  };
  const auto plus = [](int a, int b) { return a + b; };
  using P = std::pair<Int, int>;
  const std::vector<Case> cases = {
      {"upd (-1)", [&] { (void)V::upd(v, {{-1, 0}}); }, "index out of bounds (-1,3)", &update},
      {"update", [&] { (void)V::update(v, V::fromList({std::pair<Int, int>(3, 0)})); }, "index out of bounds (3,3)",
       &update},
      {"update_", [&] { (void)V::update_(v, V::fromList<Int>({0, 5}), V::fromList({7, 8})); },
       "index out of bounds (5,3)", &update},
      {"accum n", [&] { (void)V::accum(plus, v, std::vector<std::pair<Int, int>>{{3, 1}}); },
       "index out of bounds (3,3)", &accum},
      {"accumulate", [&] { (void)V::accumulate(plus, v, V::fromList({std::pair<Int, int>(-5, 1)})); },
       "index out of bounds (-5,3)", &accum},
      {"backpermute", [&] { (void)V::backpermute(v, V::fromList<Int>({2, 3})); }, "index out of bounds (3,3)",
       &backpermute},
      {"unsafeUpd n", [&] { (void)V::unsafeUpd(v, {{3, 0}}); }, "index out of bounds (3,3)", &update},
      {"unsafeUpdate (-1)", [&] { (void)V::unsafeUpdate(v, V::fromList({P(0, 5), P(-1, 0)})); },
       "index out of bounds (-1,3)", &update},
      {"unsafeUpdate_", [&] { (void)V::unsafeUpdate_(v, V::fromList<Int>({1000}), V::fromList({7})); },
       "index out of bounds (1000,3)", &update},
      {"unsafeAccum n", [&] { (void)V::unsafeAccum(plus, v, std::vector<P>{{3, 1}}); }, "index out of bounds (3,3)",
       &accum},
      {"unsafeAccumulate (-1)", [&] { (void)V::unsafeAccumulate(plus, v, V::fromList({P(-1, 1)})); },
       "index out of bounds (-1,3)", &accum},
      {"unsafeAccumulate_", [&] { (void)V::unsafeAccumulate_(plus, v, V::fromList<Int>({2, 4}), V::fromList({1, 1})); },
       "index out of bounds (4,3)", &accum},
      {"unsafeBackpermute", [&] { (void)V::unsafeBackpermute(v, V::fromList<Int>({0, 3})); },
       "index out of bounds (3,3)", &uncheckedBackpermute},
      {"unsafeBackpermute (-1)", [&] { (void)V::unsafeBackpermute(v, V::fromList<Int>({-1})); },
       "index out of bounds (-1,3)", &uncheckedBackpermute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::Error e = chains::raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(chains::entriesOf(e.callStack()), *c.chain);
  }
  EXPECT_EQ(values(v), (std::vector<int>{1, 2, 3}));
}

TEST(BoxedUpdate, UpdatesCopyAndKeepValuesUnevaluated) {
  const V::Vector<int> v = V::fromList({1, 2, 3});
  const V::Vector<int> same = V::update(v, V::empty<std::pair<Int, int>>());
  EXPECT_EQ(values(same), values(v));
  EXPECT_FALSE(sameArray(same.array, v.array));
  EXPECT_FALSE(sameArray(V::modify([](const VM::MVector<int>&) {}, v).array, v.array));

  const V::Vector<int> later = V::upd(v, {{0, 10}, {0, 20}});
  EXPECT_EQ(V::head(later).get(), 20);
  const V::Vector<int> bad = V::upd(v, std::vector<std::pair<Int, Lazy<int>>>{{1, failing("value")}});
  EXPECT_EQ(V::length(bad), 3);
  EXPECT_THROW((void)V::at(bad, 1).get(), std::runtime_error);
  EXPECT_EQ(values(V::update_(v, V::fromList<Int>({2, 0, 1}), V::fromList({30, 10}))),
            (std::vector<int>{10, 2, 30}));
  const V::Vector<int> m = V::modify([](const VM::MVector<int>& mv) { VM::write(mv, 2, 0); }, v);
  EXPECT_EQ(values(m), (std::vector<int>{1, 2, 0}));
}

TEST(BoxedUpdate, PermutationsAndMaps) {
  const V::Vector<int> v = V::fromList({10, 20, 30, 40, 50});
  EXPECT_EQ(values(V::backpermute(V::slice(0, 3, v), V::fromList<Int>({2, 0}))), (std::vector<int>{30, 10}));
  EXPECT_EQ(V::length(V::backpermute(v, V::empty<Int>())), 0);
  // Positions held in their handles beside a deferred one, which is forced
  // in its turn; the positions after it are read as before.
  const V::Vector<Int> mixed =
      V::fromList(std::vector<Lazy<Int>>{Lazy<Int>::value(4), Lazy<Int>::defer([] { return Int{0}; }), Lazy<Int>::value(2),
                                         Lazy<Int>::value(4)});
  EXPECT_EQ(values(V::backpermute(v, mixed)), (std::vector<int>{50, 10, 30, 50}));
  EXPECT_EQ(values(V::backpermute(v, V::fromList<int>({3, 1}))), (std::vector<int>{40, 20}));
  EXPECT_EQ(values(V::unsafeBackpermute(v, V::fromList<Int>({4, 4}))), (std::vector<int>{50, 50}));
  EXPECT_EQ(values(V::reverse(V::slice(1, 3, v))), (std::vector<int>{40, 30, 20}));
  EXPECT_EQ(V::length(V::reverse(V::empty<int>())), 0);

  const V::Vector<int> errs = V::fromList({failing("a"), failing("b")});
  const V::Vector<int> rev = V::reverse(errs);
  EXPECT_TRUE(sameCell(V::at(rev, 0), V::at(errs, 1)));
  EXPECT_EQ(V::length(V::replaceAll(7, V::empty<int>())), 0);
  EXPECT_EQ(values(V::replaceAll(7, errs)), (std::vector<int>{7, 7}));

  const auto ix = V::indexed(V::slice(3, 2, v));
  EXPECT_EQ(V::at(ix, 1).get(), (std::pair<Int, int>(1, 50)));
  const auto shown = V::fmap([](int x) { return std::to_string(x); }, v);
  EXPECT_EQ(V::last(shown).get(), "50");
}

namespace {
// The text of what using x raises.
std::string raisedText(const Lazy<int>& x) {
  try {
    (void)x.get();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}
}  // namespace

// Copies of handles made as bytes where no cell is held, and counted where
// one is: over more than one group of sixteen slots, with evaluated values, a
// shared deferred cell, a failing element and an unwritten slot. The copies
// outlive their source (a missed count would free the cell under them).
TEST(BoxedUpdate, CopiedHandlesKeepCellsFailuresAndUnwrittenSlots) {
  // 600: long enough that runs without cells are copied as bytes next to
  // the run that holds them.
  for (const Int n : {Int{37}, Int{600}}) {
    SCOPED_TRACE(n);
    int runs = 0;
    const Lazy<int> counted = Lazy<int>::defer([&runs] { return ++runs * 100; });
    V::Vector<int> v;
    {
      const VM::MVector<int> m = VM::unsafeNew<int>(n);
      for (Int i = 0; i < n; ++i)
        if (i != 5) VM::write(m, i, static_cast<int>(i));
      VM::write(m, 20, counted);
      VM::write(m, 33, failing("thirty-three"));
      v = V::unsafeFreeze(m);
    }
    const std::string unwritten = raisedText(V::at(v, 5));
    std::vector<Int> backwards;
    for (Int i = n; i-- > 0;) backwards.push_back(i);
    struct Case {
      const char* name;
      V::Vector<int> copy;
      std::vector<Int> from;  // the source position of each element
    };
    std::vector<Int> twice = backwards;
    for (Int i = 0; i < n; ++i) twice.push_back(i);
    std::vector<Case> cases = {
        {"reverse", V::reverse(v), backwards},
        {"concat", V::concat({V::reverse(v), v}), twice},
        {"backpermute", V::backpermute(v, V::fromList(backwards)), backwards},
    };
    v = V::Vector<int>();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(V::length(c.copy), static_cast<Int>(c.from.size()));
      for (std::size_t p = 0; p < c.from.size(); ++p) {
        const Int i = c.from[p];
        const Lazy<int> x = V::at(c.copy, static_cast<Int>(p));
        if (i == 5)
          EXPECT_EQ(raisedText(x), unwritten);
        else if (i == 20)
          EXPECT_TRUE(sameCell(x, counted));
        else if (i == 33)
          EXPECT_EQ(raisedText(x), "thirty-three");
        else
          EXPECT_EQ(x.get(), i);
      }
    }
    EXPECT_EQ(V::at(cases[0].copy, n - 1 - 20).get(), 100);
    EXPECT_EQ(runs, 1);

    // Without cells the copies are the same.
    const V::Vector<int> plain = V::generate(n, [](Int i) { return static_cast<int>(i); });
    const V::Vector<int> forced = V::force(V::fromList(values(plain)));
    EXPECT_EQ(values(V::reverse(forced)), values(V::reverse(plain)));
    EXPECT_EQ(values(V::concat({forced, V::slice(3, 20, forced)})), values(V::concat({plain, V::slice(3, 20, plain)})));
  }
}

// backpermute reads the positions in order and none past the first outside
// the array: a failing position before it raises, one after it does not.
TEST(BoxedUpdate, BackpermuteStopsAtTheFirstBadPosition) {
  const V::Vector<int> v = V::fromList({1, 2, 3});
  const auto badAt = [](Int p) { return Lazy<Int>::defer([p]() -> Int { throw std::runtime_error("position " + std::to_string(p)); }); };
  const V::Vector<Int> outsideFirst = V::fromList(std::vector<Lazy<Int>>{Lazy<Int>::value(0), Lazy<Int>::value(9), badAt(2)});
  const V::Vector<Int> failingFirst = V::fromList(std::vector<Lazy<Int>>{Lazy<Int>::value(0), badAt(1), Lazy<Int>::value(9)});
  EXPECT_EQ(chains::raisedBy([&] { (void)V::backpermute(v, outsideFirst); }).message(), "index out of bounds (9,3)");
  try {
    (void)V::backpermute(v, failingFirst);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "position 1");
  }
}

// Over storage without cells, positions held in their handles are checked
// several at a time before any is copied. Wherever the first position that
// is not such a plain value in range falls (each place of a group of four,
// places far into longer arrays, and the tail), the result is what reading
// the positions one by one gives: an error for one outside the array, the
// element for a deferred one that is in range, that position's own error for
// a failing one.
TEST(BoxedUpdate, BackpermuteOverPlainValuesMeetsItsFirstOddPositionAnywhere) {
  const Int n = 10;
  const V::Vector<int> v = V::generate(n, [](Int i) { return static_cast<int>(100 + i); });
  const V::Vector<int> plain = V::force(V::fromList(values(v)));
  struct Odd {
    const char* name;
    std::function<Lazy<Int>(Int)> at;  // the position put at place p
    std::string error;                 // raised, or "" for a result
  };
  const std::vector<Odd> odds = {
      {"past the end", [end = n](Int) { return Lazy<Int>::value(end); }, "index out of bounds (10,10)"},
      {"far past the end", [](Int) { return Lazy<Int>::value(Int{1} << 40); }, "index out of bounds (1099511627776,10)"},
      {"negative", [](Int) { return Lazy<Int>::value(-1); }, "index out of bounds (-1,10)"},
      {"deferred", [](Int p) { return Lazy<Int>::defer([p] { return p % 10; }); }, ""},
      {"failing", [](Int p) { return Lazy<Int>::defer([p]() -> Int { throw std::runtime_error("position " + std::to_string(p)); }); },
       "position "},
      // Numbers whose bits a handle reserves are kept in cells.
      {"at the reserved bits", [](Int) { return Lazy<Int>::value(Int{0x7FFC'0000'0000'0000}); },
       "index out of bounds (9222246136947933184,10)"},
      {"largest", [](Int) { return Lazy<Int>::value(std::numeric_limits<Int>::max()); },
       "index out of bounds (9223372036854775807,10)"},
      {"smallest", [](Int) { return Lazy<Int>::value(std::numeric_limits<Int>::min()); },
       "index out of bounds (-9223372036854775808,10)"},
      {"the top bit past the length", [](Int) { return Lazy<Int>::value(std::numeric_limits<Int>::min() + 9); },
       "index out of bounds (-9223372036854775799,10)"},
  };
  const auto placesIn = [](Int m) {
    std::vector<Int> places;
    if (m <= 11) {
      for (Int p = 0; p < m; ++p) places.push_back(p);
    } else {
      for (Int p : {Int{0}, Int{1}, Int{63}, Int{126}, Int{127}, Int{128}, Int{129}, Int{200}, m - 2, m - 1})
        if (p < m) places.push_back(p);
    }
    return places;
  };
  for (const Int m : {Int{4}, Int{8}, Int{11}, Int{128}, Int{129}, Int{260}}) {
    for (const Int p : placesIn(m)) {
      for (const Odd& odd : odds) {
        SCOPED_TRACE(std::string(odd.name) + " at " + std::to_string(p) + " of " + std::to_string(m));
        std::vector<Lazy<Int>> is;
        std::vector<int> expected;
        for (Int q = 0; q < m; ++q) {
          is.push_back(q == p ? odd.at(q) : Lazy<Int>::value((7 * q + 3) % n));
          expected.push_back(static_cast<int>(100 + (q == p ? q % 10 : (7 * q + 3) % n)));
        }
        const V::Vector<Int> positions = V::fromList(is);
        if (odd.error.empty()) {
          EXPECT_EQ(values(V::backpermute(plain, positions)), expected);
        } else if (odd.error != "position ") {
          EXPECT_EQ(chains::raisedBy([&] { (void)V::backpermute(plain, positions); }).message(), odd.error);
        } else {
          try {
            (void)V::backpermute(plain, positions);
            ADD_FAILURE() << "no error";
          } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), odd.error + std::to_string(p));
          }
        }
      }
    }
  }
}

// A concatenation copies each array's window, whatever its offset and
// length (empty ones too); when one of the arrays holds a cell, that cell is
// counted in the result, which keeps it after every source has gone.
TEST(BoxedUpdate, ConcatCopiesEveryWindowAndCountsCellsWhereThereAreAny) {
  std::vector<int> xs;
  for (int i = 0; i < 37; ++i) xs.push_back(i);
  const auto piecesOf = [&](const V::Vector<int>& v) {
    return std::vector<V::Vector<int>>{V::empty<int>(), V::slice(3, 20, v), V::slice(5, 0, v), v, V::slice(36, 1, v),
                                       V::empty<int>()};
  };
  std::vector<int> expected(xs.begin() + 3, xs.begin() + 23);
  expected.insert(expected.end(), xs.begin(), xs.end());
  expected.push_back(36);

  EXPECT_EQ(values(V::concat(piecesOf(V::force(V::fromList(xs))))), expected);

  int runs = 0;
  const Lazy<int> counted = Lazy<int>::defer([&runs] { return ++runs * 1000; });
  V::Vector<int> joined;
  {
    const VM::MVector<int> m = VM::unsafeNew<int>(37);
    for (int i = 0; i < 37; ++i) VM::write(m, i, i == 10 ? counted : Lazy<int>::value(i));
    std::vector<V::Vector<int>> pieces = piecesOf(V::force(V::fromList(xs)));
    pieces.push_back(V::slice(8, 4, V::unsafeFreeze(m)));
    joined = V::concat(pieces);
  }
  ASSERT_EQ(V::length(joined), static_cast<Int>(expected.size()) + 4);
  EXPECT_TRUE(sameCell(V::at(joined, V::length(joined) - 2), counted));
  EXPECT_EQ(V::at(joined, V::length(joined) - 2).get(), 1000);
  expected.insert(expected.end(), {8, 9, 1000, 11});
  EXPECT_EQ(values(joined), expected);
  EXPECT_EQ(runs, 1);
}

// Storage filled with values that live in their handles is copied and
// dropped without a look at its slots; once thawed and given a deferred
// cell, its copies count that cell and its drop releases it (a byte copy
// would free the cell under the copies, a skipped drop would leak it).
TEST(BoxedUpdate, ThawedStorageOfPlainValuesCountsTheCellsWrittenIntoIt) {
  for (const Int n : {Int{37}, Int{600}}) {
    SCOPED_TRACE(n);
    std::vector<int> xs(static_cast<std::size_t>(n));
    for (Int i = 0; i < n; ++i) xs[static_cast<std::size_t>(i)] = static_cast<int>(i);
    std::vector<Int> ids(xs.begin(), xs.end());
    const auto plus = [](int a, int b) { return a + b; };
    const auto all = [](int) { return true; };
    const V::Vector<int> built = V::fromList(xs);
    struct Source {
      const char* name;
      V::Vector<int> v;
    };
    const std::vector<Source> sources = {
        {"fromList", built},
        {"force", V::force(built)},
        {"reverse twice", V::reverse(V::reverse(built))},
        {"concat", V::concat({V::slice(0, 10, built), V::slice(10, n - 10, built)})},
        {"backpermute", V::backpermute(built, V::fromList(ids))},
        {"filter", V::filter(all, built)},
        {"scanl' of zeros", V::tail(V::scanlPrime([](int, int x) { return x; }, 0, built))},
        {">>", V::then(V::singleton(0), built)},
    };
    for (const Source& source : sources) {
      SCOPED_TRACE(source.name);
      ASSERT_EQ(values(source.v), xs);
      int runs = 0;
      const Lazy<int> counted = Lazy<int>::defer([&runs] { return ++runs * 1000; });
      std::vector<V::Vector<int>> copies;
      {
        const V::Vector<int> own = V::force(source.v);
        const VM::MVector<int> m = V::unsafeThaw(own);
        VM::write(m, 20, counted);
        const V::Vector<int> v = V::unsafeFreeze(m);
        copies = {V::force(v),
                  V::reverse(V::reverse(v)),
                  V::concat({v}),
                  V::backpermute(v, V::fromList(ids)),
                  V::filter(all, v),
                  V::then(V::singleton(0), v),
                  V::bind(V::singleton(0), [&v](const Lazy<int>&) { return v; })};
      }
      for (const V::Vector<int>& c : copies) {
        ASSERT_EQ(V::length(c), n);
        EXPECT_TRUE(sameCell(V::at(c, 20), counted));
        EXPECT_EQ(V::at(c, 20).get(), 1000);
        EXPECT_EQ(V::at(c, n - 1).get(), n - 1);
      }
      EXPECT_EQ(runs, 1);
      EXPECT_EQ(V::foldlPrime(plus, 0, copies[0]), n * (n - 1) / 2 - 20 + 1000);
    }
  }
}

}  // namespace boxed_update_test

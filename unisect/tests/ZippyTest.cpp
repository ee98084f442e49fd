// The position-wise wrapper: its combining and applicative structure and its
// record text form.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Data/Zip.hpp>
#include <Platform/ListText.hpp>

#include "Heap.hpp"
#include "Support.hpp"

namespace zippy_test {
namespace {
// An element whose <> keeps the larger and counts how often it runs.
struct Largest {
  // The element's value; the combination below keeps the larger one.
  int v;
  friend bool operator==(Largest, Largest) = default;
};
// Counts `Largest` combinations across calls; each case resets it before measuring.
int largestCombines = 0;
// A count: adding is its combination, 0 its identity.
struct Total {
  Platform::Int v;
  friend bool operator==(Total, Total) = default;
};
}  // namespace
}  // namespace zippy_test

template <>
struct Data::Semigroup::Semigroup<zippy_test::Total> {
  // The combination adds counts; the `Monoid` below uses the same addition, with 0 as its
  // identity.
  static zippy_test::Total combine(zippy_test::Total a, zippy_test::Total b) { return {a.v + b.v}; }
};
template <>
struct Data::Monoid::Monoid<zippy_test::Total> {
  static zippy_test::Total mempty() { return {0}; }
  static zippy_test::Total mappend(zippy_test::Total a, zippy_test::Total b) { return {a.v + b.v}; }
};

template <>
struct Data::Semigroup::Semigroup<zippy_test::Largest> {
  static zippy_test::Largest combine(zippy_test::Largest a, zippy_test::Largest b) {
    ++zippy_test::largestCombines;
    // Keeps the larger value; on a tie it keeps `a`.
    return a.v < b.v ? b : a;
  }
};

namespace zippy_test {

using namespace unisecttest;
namespace Z = Data::Zip;
using Z::Zippy;
using ZL = Zippy<ListK, int>;
using ZS = Zippy<ListK, std::string>;

namespace {
template <class T>
std::vector<T> items(const Zippy<ListK, T>& z) {
  // Copies the wrapped list's elements into a vector for comparison.
  return Platform::toVector(z.getZippy);
}
// Renders `z` at precedence d into a fresh string.
std::string showAt(int d, const ZL& z) {
  std::string out;
  Platform::showsPrec(d, z, out);
  return out;
}
// The values of the complete parses of text at precedence d.
std::vector<std::vector<int>> readAt(int d, std::string_view text) {
  std::vector<std::vector<int>> out;
  // Keeps only parses whose leftover text is blank; a parse that stops early is dropped.
  for (const auto& [z, rest] : Platform::readsPrec<ZL>(d, text))
    if (Platform::detail::skipSpace(rest).empty()) out.push_back(items(z));
  return out;
}
}  // namespace

TEST(ZippyText, RecordForm) {
  const ZL z{List<int>{1, 2}};
  // At precedence 10 and below the record form is bare; at 11 it is parenthesised.
  EXPECT_EQ(Platform::show(z), "Zippy {getZippy = [1,2]}");
  EXPECT_EQ(showAt(10, z), "Zippy {getZippy = [1,2]}");
  EXPECT_EQ(showAt(11, z), "(Zippy {getZippy = [1,2]})");
  std::string list;
  Platform::showList(std::vector<ZL>{z, ZL{List<int>{}}}, list);
  EXPECT_EQ(list, "[Zippy {getZippy = [1,2]},Zippy {getZippy = []}]");
}

TEST(ZippyText, ReadsWhatItShows) {
  struct Case {
    int d;
    std::string_view text;
    std::vector<std::vector<int>> want;
  };
  const std::vector<std::vector<int>> one{{1, 2}};
  // Bare text parses at precedence 11 but not 12, while parenthesised text parses at any
  // precedence. Extra spaces are accepted, but an unclosed brace, an altered constructor name or a
  // misspelled field yields no parse.
  const Case cases[] = {
      {0, "Zippy {getZippy = [1,2]}", one},
      {0, "  Zippy{ getZippy=[ 1 , 2 ] }  ", one},
      {0, "(Zippy {getZippy = [1,2]})", one},
      {0, "((Zippy {getZippy = [1,2]}))", one},
      {11, "Zippy {getZippy = [1,2]}", one},
      {12, "Zippy {getZippy = [1,2]}", {}},
      {12, "(Zippy {getZippy = [1,2]})", one},
      {0, "Zippy {getZippy = [1,2]", {}},
      {0, "Zippyx {getZippy = [1,2]}", {}},
      {0, "Zippy {getZipy = [1,2]}", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAt(c.d, c.text), c.want) << c.d << " " << c.text;
}

TEST(ZippyCombine, PositionByPosition) {
  ZS a{List<std::string>{"a", "b", "c"}}, b{List<std::string>{"x", "y"}};
  EXPECT_EQ(items(Z::combine(a, b)), (std::vector<std::string>{"ax", "by"}));
  // `mempty`, `pure` and an empty `mconcat` are checked through a prefix from `firstN`; each
  // position holds the element's identity or the given value.
  EXPECT_EQ(firstN(3, Z::mempty<ListK, std::string>().getZippy), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(firstN(2, Z::pure<ListK>(7).getZippy), (std::vector<int>{7, 7}));
  EXPECT_EQ(firstN(2, Z::mconcat<ListK, std::string>(std::vector<ZS>{}).getZippy), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(items(Z::mconcat<ListK, std::string>(std::vector<ZS>{a})), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(items(Z::mconcat<ListK, std::string>(std::vector<ZS>{a, b})), (std::vector<std::string>{"ax", "by"}));
  EXPECT_EQ(items(Z::sconcat(Data::List::NonEmpty::NonEmpty<ZS>{a, List<ZS>{}})), (std::vector<std::string>{"a", "b", "c"}));
  // `sconcat` of a, b, a concatenates per position and stops at b's length: "axa", "byb".
  EXPECT_EQ(items(Z::sconcat(Data::List::NonEmpty::NonEmpty<ZS>{a, List<ZS>{b, a}})),
            (std::vector<std::string>{"axa", "byb"}));
  // `stimes 3` repeats each position's string three times; a count of 0 raises `Platform::Error`.
  EXPECT_EQ(items(Z::stimes(3, b)), (std::vector<std::string>{"xxx", "yyy"}));
  EXPECT_THROW((void)Z::stimes(0, b), Platform::Error);
}

// The semigroup and monoid laws hold position by position: <> is
// associative, mempty is its identity on either side, mconcat is the right
// fold of mappend ending in mempty, and stimes 2 is x <> x.
RC_GTEST_PROP(ZippyLaws, CombineAndMempty,
              (std::vector<std::string> a, std::vector<std::string> b, std::vector<std::string> c)) {
  // Each generated vector becomes a wrapped list with the same elements.
  const ZS x{Platform::fromRange(a)}, y{Platform::fromRange(b)}, z{Platform::fromRange(c)};
  RC_ASSERT(items(Z::combine(x, Z::combine(y, z))) == items(Z::combine(Z::combine(x, y), z)));
  const ZS e = Z::mempty<ListK, std::string>();
  RC_ASSERT(items(Z::mappend(e, x)) == a);
  RC_ASSERT(items(Z::mappend(x, e)) == a);
  RC_ASSERT(items(Z::mconcat<ListK, std::string>(std::vector<ZS>{x, y, z})) ==
            items(Z::mappend(x, Z::mappend(y, Z::mappend(z, e)))));
  RC_ASSERT(items(Z::stimes(2, x)) == items(Z::combine(x, x)));
}

// stimes combines by doubling: a huge count takes a few dozen combinations
// per position, not one per repetition.
TEST(ZippyCombine, StimesOfAHugeCountDoubles) {
  const Zippy<ListK, Largest> x{List<Largest>{Largest{3}, Largest{5}}};
  struct Case {
    Platform::Int n;
    int mostCombines;  // per position
  };
  // Each case pairs a count with a bound on combinations per position: 1 needs none and 2 needs
  // one.
  const Case cases[] = {{1, 0}, {2, 1}, {1000, 18}, {Platform::maxInt, 124}};
  for (const Case& c : cases) {
    largestCombines = 0;
    // Combining `Largest` with itself returns the same value, so any count leaves {3, 5}
    // unchanged, and only the number of combinations shows the doubling.
    EXPECT_EQ(items(Z::stimes(c.n, x)), (std::vector<Largest>{Largest{3}, Largest{5}})) << c.n;
    // The bound is doubled because the counter covers both positions.
    EXPECT_LE(largestCombines, 2 * c.mostCombines) << c.n;
  }
}

TEST(ZippyApply, KeepsThePositionsZipWithKeeps) {
  ZL a{List<int>{1, 2, 3}}, b{List<int>{10, 20}};
  auto plus = [](int x, int y) { return x + y; };
  // `liftF2` and `liftA2` must agree; both zip to the shorter length 2.
  EXPECT_EQ(items(Z::liftF2(plus, a, b)), items(Z::liftA2(plus, a, b)));
  EXPECT_EQ(items(Z::applyRight(a, b)), (std::vector<int>{10, 20}));
  EXPECT_EQ(items(Z::apRight(a, b)), (std::vector<int>{10, 20}));
  EXPECT_EQ(items(Z::applyLeft(a, b)), (std::vector<int>{1, 2}));
  EXPECT_EQ(items(Z::apLeft(a, b)), (std::vector<int>{1, 2}));
  using Fn = std::function<int(int)>;
  // With two functions, `ap` stops at two positions: −1 and 4. The `pure` function below reaches
  // all three positions of `a`.
  Zippy<ListK, Fn> fs{List<Fn>{[](int x) { return -x; }, [](int x) { return x * x; }}};
  EXPECT_EQ(items(Z::ap(fs, a)), (std::vector<int>{-1, 4}));
  EXPECT_EQ(items(Z::ap(Z::pure<ListK>(Fn([](int x) { return x + 1; })), a)), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(items(Z::fmap([](int x) { return x * 2; }, a)), (std::vector<int>{2, 4, 6}));
  // Each value is replaced, keeping b's two positions.
  EXPECT_EQ(items(Z::replaceAll(0, b)), (std::vector<int>{0, 0}));
}

// A fold of many wrapped lists nests its zips to the right; its positions
// force in constant stack.
TEST(ZippyCombine, LongFoldsForceInConstantStack) {
  // The folds run on a small stack, so deep recursion while forcing a position would fail.
  heap::onSmallStack([] {
    using ZT = Zippy<ListK, Total>;
    const Int n = 200000;
    std::vector<ZT> zs;
    // Position 0 sums n ones to 200000, and position 1 sums 0..n−1 to 199999·200000/2 =
    // 19999900000, which needs the wide `Platform::Int` in `Total`.
    for (Int i = 0; i < n; ++i) zs.push_back(ZT{List<Total>{Total{1}, Total{i}}});
    const auto want = std::vector<Total>{Total{n}, Total{(n - 1) * n / 2}};
    // `mconcat` over the whole vector and `sconcat` with `zs[0]` as head and the rest as tail must
    // give the same result.
    const ZT folds[] = {Z::mconcat<ListK, Total>(zs),
                        Z::sconcat(Data::List::NonEmpty::NonEmpty<ZT>{zs[0], Platform::fromRange(zs | std::views::drop(1))})};
    for (const ZT& z : folds) {
      // Every input list has two elements, so the fold keeps exactly two positions.
      EXPECT_EQ(Platform::length(z.getZippy), 2);
      EXPECT_EQ(items(z), want);
    }
  });
}

}  // namespace zippy_test

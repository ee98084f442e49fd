// Crosswalk traversals into alignable containers.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Crosswalk.hpp>
#include <Data/Functor/Compose.hpp>
#include <Data/HashMap.hpp>
#include <Data/IntMap.hpp>
#include <Data/Map.hpp>
#include <Data/Maybe.hpp>
#include <Data/Sequence.hpp>
#include <Data/Vector.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Platform/Error.hpp>

#include "Heap.hpp"
#include "Support.hpp"

namespace crosswalk_test {

using namespace unisecttest;
namespace CW = Data::Crosswalk;
using Data::Maybe::Just;
using Data::Maybe::Maybe;
using Data::Maybe::MaybeK;
using LL = List<List<int>>;

namespace {
template <class T>
std::vector<std::vector<T>> nested(const List<List<T>>& xss) {
  std::vector<std::vector<T>> out;
  for (const List<T>& xs : Platform::toVector(xss)) out.push_back(Platform::toVector(xs));
  return out;
}
}  // namespace

TEST(Crosswalk, EmptyWalksGiveNil) {
  auto g = [](int x) { return Just(x); };
  EXPECT_TRUE(CW::crosswalk<MaybeK>(g, List<int>()).isNothing());
  EXPECT_TRUE(CW::crosswalk<MaybeK>(g, Data::Sequence::Seq<int>()).isNothing());
  EXPECT_TRUE(CW::crosswalk<MaybeK>(g, Maybe<int>()).isNothing());
  EXPECT_TRUE(CW::crosswalk<MaybeK>(g, These<char, int>(This('a'))).isNothing());
  EXPECT_TRUE(CW::crosswalk<MaybeK>(g, Data::Vector::fromList(std::vector<int>{})).isNothing());
  EXPECT_TRUE(CW::sequenceL<MaybeK>(List<Maybe<int>>()).isNothing());
}

TEST(Crosswalk, PositionByPosition) {
  EXPECT_EQ(CW::sequenceL(List<Maybe<int>>{Just(1), Maybe<int>(), Just(3)}), Just(List<int>{1, 3}));
  EXPECT_EQ(nested(CW::sequenceL(LL{{1, 2}, {3}})), (std::vector<std::vector<int>>{{1, 3}, {2}}));
  EXPECT_EQ(nested(CW::sequenceL(LL{{1}, {2, 3}})), (std::vector<std::vector<int>>{{1, 2}, {3}}));
  auto s = CW::sequenceL(Data::Sequence::Seq<List<int>>{{1, 2}, {3}});
  ASSERT_EQ(Platform::length(s), 2);
  EXPECT_EQ(s.head(), (Data::Sequence::Seq<int>{1, 3}));
  // Into boxed arrays: each position a list.
  auto a = CW::sequenceL(Platform::fromRange(std::vector<Data::Vector::Vector<int>>{
      Data::Vector::fromList(std::vector<int>{1, 2}), Data::Vector::fromList(std::vector<int>{3}),
      Data::Vector::fromList(std::vector<int>{4, 5, 6})}));
  std::vector<std::vector<int>> columns;
  for (Int i = 0; i < a.length; ++i) columns.push_back(Platform::toVector(a.array.index(a.offset + i).get()));
  EXPECT_EQ(columns, (std::vector<std::vector<int>>{{1, 3, 4}, {2, 5}, {6}}));
  EXPECT_EQ(CW::crosswalk([](int x) { return Just(x * 2); }, Just(4)), Just(Just(8)));
  EXPECT_EQ(CW::crosswalk([](int x) { return Just(x); }, These<char, int>('a', 5)), Just(These<char, int>('a', 5)));
  EXPECT_EQ(CW::crosswalk([](int x) { return Just(x); }, std::pair('k', 5)), Just(std::pair('k', 5)));
}

TEST(Crosswalk, BoxedArraysCollectByTheListGrowth) {
  std::vector<List<int>> rows{{1, 2}, {3}, {4}, {5}, {6}};
  auto r = CW::sequenceL(Data::Vector::fromList(rows));
  auto cols = Platform::toVector(r);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0].length, 5);
  EXPECT_EQ(cols[0].array.size(), 8);
  EXPECT_EQ(cols[0].array.index(4).get(), 6);
  EXPECT_EQ(cols[1].length, 1);
  // An unwritten slot is the uninitialised element: g gets it, and using it
  // raises that element's error.
  const auto mv = Data::Vector::Mutable::new_<int>(2);
  Data::Vector::Mutable::write(mv, 0, 1);
  const Data::Vector::Vector<int> holes = Data::Vector::unsafeFreeze(mv);
  try {
    (void)CW::crosswalk<MaybeK>([](int x) { return Just(x); }, holes);
    ADD_FAILURE() << "nothing raised";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(),
              "Data.Vector.Mutable: uninitialised element. If you are trying to compact a vector, use the "
              "'Data.Vector.force' function to remove uninitialised elements from the underlying array.");
  }
}

TEST(Bicrosswalk, EitherAndThese) {
  using E = Platform::Either<List<int>, List<int>>;
  auto l = CW::bisequenceL<Platform::ListK>(E::left(List<int>{1, 2}));
  auto lv = Platform::toVector(l);
  ASSERT_EQ(lv.size(), 2u);
  EXPECT_EQ(lv[1], (Platform::Either<int, int>::left(2)));
  auto t = CW::bisequenceL<Platform::ListK>(These<List<int>, List<int>>(List<int>{1, 2}, List<int>{3}));
  EXPECT_EQ(Platform::toVector(t), (std::vector<TI>{TI(1, 3), This(2)}));
}

// The walked function's results are made in the order the alignment
// examines them: an alignment that examines its first container first (an
// optional value's, an array's, a sequence's) takes the first element's
// result, then the rest of the walk; the list alignment examines the rest
// first, so the last element's result comes first (when the answer is used). Which failure surfaces
// follows that order; bicrosswalk of These makes its two results likewise.
TEST(Crosswalk, ResultsAreMadeInTheOrderTheAlignmentExaminesThem) {
  std::vector<std::string> log;
  // Logs the making of a result; a negative x fails.
  auto made = [&log](const char* name, int x) {
    log.push_back(name + std::to_string(x));
    if (x < 0) throw std::runtime_error(name + std::to_string(x) + " fails");
  };
  const List<int> walked{1, 2, 3};
  struct Case {
    const char* kind;
    std::function<void(const List<int>&)> walk;
    std::vector<std::string> order;  // of the results of 1, 2, 3
  };
  const std::vector<Case> cases = {
      {"optional values", [&](const List<int>& xs) { (void)CW::crosswalk([&](int x) { return made("g", x), Just(x); }, xs); },
       {"g1", "g2", "g3"}},
      {"boxed arrays",
       [&](const List<int>& xs) {
         (void)CW::crosswalk([&](int x) { return made("g", x), Data::Vector::fromList(std::vector<int>{x}); }, xs);
       },
       {"g1", "g2", "g3"}},
      {"sequences",
       [&](const List<int>& xs) {
         (void)CW::crosswalk([&](int x) { return made("g", x), Data::Sequence::Seq<int>{x}; }, xs);
       },
       {"g1", "g2", "g3"}},
      {"lists",
       [&](const List<int>& xs) { (void)CW::crosswalk([&](int x) { return made("g", x), List<int>{x}; }, xs).null(); },
       {"g3", "g2", "g1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    log.clear();
    c.walk(walked);
    EXPECT_EQ(log, c.order);
    // Two failing elements: the one whose result is made first fails.
    EXPECT_EQ(raisedText([&] { c.walk(List<int>{-1, 5, -3}); }), c.order.front() == "g1" ? "g-1 fails" : "g-3 fails");
  }
  // bicrosswalk of These x y: g x then h y, or h y first into lists.
  const These<int, int> both(1, 2);
  log.clear();
  (void)CW::bicrosswalk<MaybeK>([&](int x) { return made("g", x), Just(x); },
                                [&](int y) { return made("h", y), Just(y); }, both);
  EXPECT_EQ(log, (std::vector<std::string>{"g1", "h2"}));
  log.clear();
  (void)CW::bicrosswalk<Platform::ListK>([&](int x) { return made("g", x), List<int>{x}; },
                                         [&](int y) { return made("h", y), List<int>{y}; }, both)
      .null();
  EXPECT_EQ(log, (std::vector<std::string>{"h2", "g1"}));
}

TEST(Crosswalk, Compositions) {
  using C = Data::Functor::Compose::Compose<Platform::ListK, Platform::ListK, int>;
  auto r = CW::crosswalk([](int x) { return List<int>{x, -x}; }, C{LL{{1, 2}, {3}}});
  auto rows = Platform::toVector(r);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(nested(rows[0].getCompose), (std::vector<std::vector<int>>{{1, 2}, {3}}));
  EXPECT_EQ(nested(rows[1].getCompose), (std::vector<std::vector<int>>{{-1, -2}, {-3}}));
}

// A position's collected list holds its first result in front of the rest of
// the column, which is collected only as the list is walked, and a position
// a row lacks takes the rest of its column as it stands: a long column walks
// in constant stack, also across a long run of rows that lack it.
TEST(Crosswalk, LongColumnsWalkInConstantStack) {
  struct Case {
    const char* name;
    bool everyRowHasTwo;  // else only the last row has a second element
  };
  for (const Case& k : {Case{"every row two", true}, Case{"last row two", false}}) {
    SCOPED_TRACE(k.name);
    heap::onSmallStack([&k] {
      const int n = 200000;
      std::vector<List<int>> rows;
      for (int i = 0; i < n; ++i)
        rows.push_back(k.everyRowHasTwo || i == n - 1 ? List<int>{i, -i - 1} : List<int>{i});
      const auto cols = Platform::toVector(CW::sequenceL(Platform::fromRange(rows)));
      ASSERT_EQ(cols.size(), 2u);
      const Int second = k.everyRowHasTwo ? n : 1;
      const std::vector<std::pair<Int, Int>> expected = {{n, Int{n - 1} * n / 2},
                                                         {second, k.everyRowHasTwo ? Int{n + 1} * n / 2 : n}};
      for (std::size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(Platform::length(cols[p]), expected[p].first);
        Int sum = 0;
        for (int x : cols[p]) sum += x < 0 ? -x : x;
        EXPECT_EQ(sum, expected[p].second);
      }
    });
  }
}

// A position that only the last of many rows has: every row before it takes
// the rest of its column as it stands, in every alignable kind, so forcing
// the column is one step, not a chain of cells each forcing the next. A
// position that every row has is walked in constant stack too.
TEST(Crosswalk, RowsLackingAPositionLeaveItsColumnAsItStands) {
  const int n = 200000;
  auto lengthOf = [](const List<int>& xs) { return Platform::length(xs); };
  struct Case {
    const char* kind;
    Int full;                                        // rows that have position 0
    std::function<std::pair<Int, Int>()> columns;  // lengths of the lonely column and of column 0
  };
  // Maps: every row has key `common`, the last one also `lone`.
  auto keyed = [&]<class M>(std::type_identity<M>, int common, int lone) {
    std::vector<M> rows(n, M{{common, 1}});
    rows.back() = M{{common, 1}, {lone, 7}};
    const auto r = CW::sequenceL(Platform::fromRange(rows));
    return std::pair(lengthOf(r.lookup(lone)->get()), lengthOf(r.lookup(common)->get()));
  };
  const std::vector<Case> cases = {
      {"optional values", 1,
       [&] {
         std::vector<Maybe<int>> rows(n);
         rows.back() = Just(7);
         const auto r = CW::sequenceL(Platform::fromRange(rows));
         const Int len = r.isJust() ? lengthOf(r.fromJust()) : -1;
         return std::pair(len, len);
       }},
      {"ordered maps", n, [&] { return keyed(std::type_identity<Data::Map::Map<int, int>>{}, 0, 1); }},
      {"integer maps", n, [&] { return keyed(std::type_identity<Data::IntMap::IntMap<int>>{}, -1, 5); }},
      {"hash maps", n, [&] { return keyed(std::type_identity<Data::HashMap::HashMap<int, int>>{}, 0, 1); }},
      {"boxed arrays", n,
       [&] {
         using V = Data::Vector::Vector<int>;
         std::vector<V> rows(n, Data::Vector::fromList(std::vector<int>{1}));
         rows.back() = Data::Vector::fromList(std::vector<int>{1, 7});
         const auto r = CW::sequenceL(Platform::fromRange(rows));
         if (r.length != 2) return std::pair(Int{-1}, Int{-1});
         return std::pair(lengthOf(r.array.index(r.offset + 1).get()), lengthOf(r.array.index(r.offset).get()));
       }},
      {"sequences", n,
       [&] {
         using S = Data::Sequence::Seq<int>;
         std::vector<S> rows(n, S{1});
         rows.back() = S{1, 7};
         const auto r = CW::sequenceL(Platform::fromRange(rows));
         if (r.length() != 2) return std::pair(Int{-1}, Int{-1});
         return std::pair(lengthOf(r.index(1)), lengthOf(r.index(0)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::pair<Int, Int> got;
    heap::onSmallStack([&] { got = c.columns(); });
    EXPECT_EQ(got, std::pair(Int{1}, c.full));
  }
}

}  // namespace crosswalk_test

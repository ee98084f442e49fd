// When the crosswalks and the map alignments examine their operands, and in
// which order: a map alignment examines its second map first; a crosswalk
// hands each result of g on deferred, so g runs only when the alignable
// container examines that result, and in the order it examines them.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/Crosswalk.hpp>
#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Identity.hpp>
#include <Data/IntMap.hpp>
#include <Data/Map.hpp>
#include <Data/Maybe.hpp>
#include <Data/Proxy.hpp>
#include <Data/Sequence.hpp>
#include <Data/Unisect.hpp>
#include <Data/Vector.hpp>

#include "Heap.hpp"
#include "Support.hpp"

namespace examination_order_test {

using namespace unisecttest;
namespace CW = Data::Crosswalk;
namespace U = Data::Unisect;
using Data::Functor::Compose::Compose;
using Data::IntMap::IntMap;
using Data::IntMap::IntMapK;
using Data::Map::Map;
using Data::Map::MapK;
using Data::Maybe::Just;
using Data::Maybe::Maybe;
using Data::Maybe::MaybeK;
using Data::Proxy::Proxy;
using Data::Proxy::ProxyK;
using Strings = std::vector<std::string>;

namespace {

// A deferred value that raises `what` when it is used.
template <class T>
Lazy<T> raising(const std::string& what) {
  return Lazy<T>::defer([what]() -> T { throw std::runtime_error(what); });
}

// A list of the values whose cell `failAt` raises "cell fails" when it is
// examined.
List<int> failingAt(std::vector<int> xs, std::size_t failAt) {
  List<int> acc;
  for (std::size_t i = xs.size(); i-- > 0;)
    acc = i == failAt ? List<int>::lazily([]() -> List<int> { throw std::runtime_error("cell fails"); })
                      : List<int>::cons(xs[i], acc);
  return acc;
}

// name followed by x.
std::string named(const char* name, int x) {
  std::string s(name);
  s += std::to_string(x);
  return s;
}

// The map kinds of one test: a map of one entry, the two map types.
template <class MK>
struct MapKind;
template <>
struct MapKind<MapK<int>> {
  template <class V>
  using M = Map<int, V>;
  static constexpr const char* name = "ordered maps";
};
template <>
struct MapKind<IntMapK> {
  template <class V>
  using M = IntMap<V>;
  static constexpr const char* name = "integer maps";
};

}  // namespace

// Aligning two compositions whose inner maps both raise surfaces the second
// map's failure; a crosswalk into maps makes the last element's result
// first (the rest of the walk is the second map), and bicrosswalk of These
// makes h's result before g's.
template <class MK>
void mapsExamineTheSecondMapFirst() {
  using K = MapKind<MK>;
  using M = typename K::template M<int>;
  SCOPED_TRACE(K::name);
  using C = Compose<ListK, MK, int>;
  const C left{List<M>::cons(raising<M>("left map"), List<M>())};
  const C right{List<M>::cons(raising<M>("right map"), List<M>())};
  EXPECT_EQ(raisedText([&] { (void)U::align(left, right).getCompose.head(); }), "right map");
  EXPECT_EQ(raisedText([&] { (void)U::alignWith([](const TI&) { return 0; }, left, right).getCompose.head(); }),
            "right map");
  EXPECT_EQ(raisedText([&] { (void)U::align(right, left).getCompose.head(); }), "left map");

  Strings log;
  auto g = [&log](int x) {
    log.push_back(named("g", x));
    if (x < 0) throw std::runtime_error(named("g", x) + " fails");
    return M{{x, x}};
  };
  const auto r = CW::crosswalk<MK>(g, List<int>{1, 2, 3});
  EXPECT_EQ(log, (Strings{"g3", "g2", "g1"}));
  EXPECT_EQ(r.size(), 3);
  EXPECT_EQ(raisedText([&] { (void)CW::crosswalk<MK>(g, List<int>{-1, 2, -3}); }), "g-3 fails");

  auto h = [&log](int y) {
    log.push_back(named("h", y));
    if (y < 0) throw std::runtime_error("h fails");
    return M{{y, y}};
  };
  log.clear();
  const auto b = CW::bicrosswalk<MK>(g, h, TI(1, 2));
  EXPECT_EQ(log, (Strings{"h2", "g1"}));
  EXPECT_EQ(b.size(), 2);
  EXPECT_EQ(raisedText([&] { (void)CW::bicrosswalk<MK>(g, h, TI(-1, -2)); }), "h fails");
}

TEST(ExaminationOrder, MapsExamineTheSecondMapFirst) {
  mapsExamineTheSecondMapFirst<MapK<int>>();
  mapsExamineTheSecondMapFirst<IntMapK>();
}

// A crosswalk into a proxy gives the proxy: g runs for no element and the
// walked container is looked at no further than whether it is empty (a list
// whose second cell raises does not raise).
TEST(CrosswalkDeferral, IntoAProxyNothingIsComputed) {
  int calls = 0;
  auto g = [&calls](int) { return ++calls, Proxy<int>{}; };
  auto h = [&calls](int) { return ++calls, Proxy<char>{}; };
  const List<int> raisingRest = failingAt({1, 2, 3}, 1);
  const Lazy<int> bad = raising<int>("element");
  const struct Case {
    const char* walked;
    std::function<void()> walk;
  } cases[] = {
      {"list", [&] { (void)CW::crosswalk<ProxyK>(g, raisingRest); }},
      {"list, sequenceL",
       [&] { (void)CW::sequenceL(List<Proxy<int>>::cons(raising<Proxy<int>>("p"), List<Proxy<int>>())); }},
      {"sequence", [&] { (void)CW::crosswalk<ProxyK>(g, Seq<int>::fromLazies({bad, bad})); }},
      {"boxed array", [&] { (void)CW::crosswalk<ProxyK>(g, Data::Vector::fromList(std::vector<int>{1, 2})); }},
      {"optional", [&] { (void)CW::crosswalk<ProxyK>(g, Maybe<int>(bad)); }},
      {"identity", [&] { (void)CW::crosswalk<ProxyK>(g, Data::Functor::Identity::Identity<int>(bad)); }},
      {"These a", [&] { (void)CW::crosswalk<ProxyK>(g, These<char, int>(Lazy<char>::value('a'), bad)); }},
      {"pair", [&] { (void)CW::crosswalk<ProxyK>(g, std::pair('a', 1)); }},
      {"composition", [&] { (void)CW::crosswalk<ProxyK>(g, Compose<ListK, ListK, int>{List<List<int>>{{1}, {2}}}); }},
      {"bicrosswalk These", [&] { (void)CW::bicrosswalk<ProxyK>(g, h, These<int, int>(bad, bad)); }},
      {"bicrosswalk Either", [&] { (void)CW::bicrosswalk<ProxyK>(g, h, Platform::Either<int, int>::left(1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walked);
    EXPECT_EQ(raisedText(c.walk), "");
    EXPECT_EQ(calls, 0);
  }
  // The list is examined as far as its first cell.
  EXPECT_EQ(raisedText([&] { (void)CW::crosswalk<ProxyK>(g, failingAt({1}, 0)); }), "cell fails");
  EXPECT_EQ(CW::crosswalk<ProxyK>(g, List<int>()), Proxy<List<int>>{});
}

// Into lists the answer is itself deferred: the walked container and g are
// examined when the answer's first cell is. Examining it examines the whole
// walk, then the results from the last element's on, as the list alignment
// examines the rest first. Into optional values (examined first container
// first, and computed at the call) each element's result is made as the walk
// reaches it, before the next cell.
TEST(CrosswalkDeferral, ResultsAreMadeWhenTheAlignmentExaminesThem) {
  Strings log;
  auto made = [&log](int x) {
    log.push_back(named("g", x));
    if (x < 0) throw std::runtime_error(named("g", x) + " fails");
  };
  auto intoList = [&](int x) { return made(x), List<int>{x, x}; };
  auto intoMaybe = [&](int x) { return made(x), Just(x); };

  const auto r = CW::crosswalk(intoList, traced(log, "xs", std::vector<int>{1, 2, 3}));
  EXPECT_EQ(log, Strings{});
  EXPECT_FALSE(r.null());
  EXPECT_EQ(log, (Strings{"xs0", "xs1", "xs2", "xs3", "g3", "g2", "g1"}));
  EXPECT_EQ(Platform::toVector(r), (std::vector<List<int>>{{1, 2, 3}, {1, 2, 3}}));

  log.clear();
  EXPECT_EQ(CW::crosswalk(intoMaybe, traced(log, "xs", std::vector<int>{1, 2, 3})), Just(List<int>{1, 2, 3}));
  EXPECT_EQ(log, (Strings{"xs0", "g1", "xs1", "g2", "xs2", "g3", "xs3"}));
  // So a failing first result surfaces before a failing later cell.
  EXPECT_EQ(raisedText([&] { (void)CW::crosswalk(intoMaybe, failingAt({-1, 2, 3}, 2)); }), "g-1 fails");
  EXPECT_EQ(raisedText([&] { (void)CW::crosswalk(intoList, failingAt({-1, 2, 3}, 2)).null(); }), "cell fails");

  // The other walked kinds into lists: nothing runs until the answer is
  // used.
  log.clear();
  const Lazy<int> bad = raising<int>("element");
  const auto fromSeq = CW::crosswalk(intoList, Seq<int>{1, 2});
  const auto fromArray = CW::crosswalk(intoList, Data::Vector::fromList(std::vector<int>{1, 2}));
  const auto fromMaybe = CW::crosswalk(intoList, Maybe<int>(bad));
  const auto fromThese = CW::crosswalk(intoList, These<char, int>(Lazy<char>::value('a'), bad));
  const auto fromPair = CW::crosswalk(intoList, std::pair('a', 4));
  const auto fromIdentity = CW::crosswalk(intoList, Data::Functor::Identity::Identity<int>(bad));
  const auto fromCompose = CW::crosswalk(intoList, Compose<ListK, ListK, int>{List<List<int>>{{1}, {2}}});
  const auto bothSides = CW::bicrosswalk<ListK>(intoList, intoList, These<int, int>(1, 2));
  // Into a composition whose outer kind is the list.
  const auto intoComposition = CW::crosswalk(
      [&](int x) { return made(x), Compose<ListK, MaybeK, int>{List<Maybe<int>>{Just(x)}}; }, List<int>{1, 2});
  EXPECT_EQ(log, Strings{});
  EXPECT_EQ(Platform::toVector(intoComposition.getCompose), (std::vector<Maybe<List<int>>>{Just(List<int>{1, 2})}));
  EXPECT_EQ(Platform::length(fromSeq), 2);
  EXPECT_EQ(fromSeq.head(), (Seq<int>{1, 2}));
  EXPECT_EQ(Platform::length(fromArray), 2);
  EXPECT_EQ(fromArray.head().length, 2);
  EXPECT_EQ(raisedText([&] { (void)fromMaybe.null(); }), "element");
  EXPECT_EQ(raisedText([&] { (void)fromThese.null(); }), "element");
  EXPECT_EQ(raisedText([&] { (void)fromIdentity.null(); }), "element");
  EXPECT_EQ(Platform::toVector(fromPair), (std::vector<std::pair<char, int>>{{'a', 4}, {'a', 4}}));
  EXPECT_EQ(Platform::length(fromCompose), 2);
  // bicrosswalk of These x y aligns h y's list first.
  log.clear();
  EXPECT_EQ(Platform::toVector(bothSides), (std::vector<TI>{TI(1, 2), TI(1, 2)}));
  EXPECT_EQ(log, (Strings{"g2", "g1"}));
}

// The rest of a deferred walk, the alignments of its results and the
// collected columns force in constant stack, whatever the shape of the rows
// (a row's length is given by its index): on the small stack a frame per row
// would take many times its size.
namespace {
struct Shape {
  const char* name;
  std::function<int(int)> length;
};
// Position p of the answer: how many rows reach it and the sum of their
// elements (row i holds i at every position).
using Columns = std::vector<std::pair<Int, Int>>;
Columns expectedColumns(const Shape& s, int n) {
  Columns cols;
  for (int i = 0; i < n; ++i)
    for (int p = 0; p < s.length(i); ++p) {
      if (cols.size() <= static_cast<std::size_t>(p)) cols.emplace_back(0, 0);
      cols[static_cast<std::size_t>(p)].first += 1;
      cols[static_cast<std::size_t>(p)].second += i;
    }
  return cols;
}
std::vector<List<int>> rowsOf(const Shape& s, int n) {
  std::vector<List<int>> rows;
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    rows.push_back(Platform::fromRange(std::vector<int>(static_cast<std::size_t>(s.length(i)), i)));
  return rows;
}
Columns listColumns(const List<List<int>>& answer) {
  Columns out;
  for (const List<int>& c : answer) {
    Int len = 0, sum = 0;
    for (int x : c) ++len, sum += x;
    out.emplace_back(len, sum);
  }
  return out;
}
Columns arrayColumns(const List<Data::Vector::Vector<int>>& answer) {
  Columns out;
  for (const auto& c : answer) {
    Int sum = 0;
    for (Int j = 0; j < c.length; ++j) sum += c.array.index(c.offset + j).get();
    out.emplace_back(c.length, sum);
  }
  return out;
}
}  // namespace

TEST(CrosswalkDeferral, RowsOfEveryShapeForceInConstantStack) {
  constexpr int n = 50000;
  const Shape shapes[] = {
      {"every row one", [](int) { return 1; }},
      {"first row longer", [](int i) { return i == 0 ? 3 : 1; }},
      {"last row longer", [](int i) { return i == n - 1 ? 3 : 1; }},
      {"all but two short", [](int i) { return i == n / 3 || i == 2 * n / 3 ? 3 : 1; }},
      {"alternating", [](int i) { return i % 2 == 0 ? 2 : 1; }},
      {"long runs of empty rows", [](int i) { return i % 20000 == 7 ? 2 : 0; }},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const std::vector<List<int>> rows = rowsOf(s, n);
    Columns fromList, fromArray;
    heap::onSmallStack([&] {
      // Lists of lists, and the rows as a boxed array, into lists.
      fromList = listColumns(CW::sequenceL(Platform::fromRange(rows)));
      fromArray = arrayColumns(CW::sequenceL(Data::Vector::fromList(rows)));
    });
    const Columns want = expectedColumns(s, n);
    EXPECT_EQ(fromList, want);
    EXPECT_EQ(fromArray, want);
  }
}

// A million rows on the small stack, along the deferred path: the answer
// into lists deferred whole, each result of a function that is not the
// identity deferred; and into a proxy.
TEST(CrosswalkDeferral, AMillionRowsOnTheSmallStack) {
  const int n = 1000000;
  std::vector<int> xs(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) xs[static_cast<std::size_t>(i)] = i;
  Columns cols;
  heap::onSmallStack([&] {
    const List<int> walked = Platform::fromRange(xs);
    cols = listColumns(CW::crosswalk([](int x) { return List<int>{x}; }, walked));
    EXPECT_EQ(CW::crosswalk<ProxyK>([](int) { return Proxy<int>{}; }, walked), Proxy<List<int>>{});
  });
  EXPECT_EQ(cols, (Columns{{n, Int{n - 1} * n / 2}}));
}

}  // namespace examination_order_test

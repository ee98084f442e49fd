#include <Platform/List.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <ranges>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <Control/Applicative/ZipList.hpp>
#include <Data/Functor/Identity.hpp>
#include <Data/Functor/Product.hpp>
#include <Data/HashMap.hpp>
#include <Data/List/NonEmpty.hpp>
#include <Data/Map.hpp>
#include <Data/Maybe.hpp>
#include <Data/Semigroup.hpp>
#include <Data/Sequence.hpp>
#include <Data/Tagged.hpp>
#include <Data/These.hpp>
#include <Data/Tree.hpp>
#include <Platform/Error.hpp>
#include <Platform/Show.hpp>

#include "Heap.hpp"

namespace list_test {

using Platform::Int;
using Platform::Lazy;
using Platform::List;

namespace {

// A list whose cell i records "name<i>" in the log when it is first examined.
List<int> traced(std::vector<std::string>& log, const std::string& name, std::vector<int> xs, std::size_t i = 0) {
  return List<int>::lazily([&log, name, xs, i]() -> List<int> {
    log.push_back(name + std::to_string(i));
    if (i == xs.size()) return {};
    return List<int>::cons(xs[i], traced(log, name, xs, i + 1));
  });
}

Lazy<int> boom() {
  return Lazy<int>::defer([]() -> int { throw std::runtime_error("boom"); });
}

}  // namespace

TEST(LazyList, BuildAndRead) {
  List<int> xs{1, 2, 3};
  EXPECT_FALSE(xs.null());
  EXPECT_EQ(xs.head(), 1);
  EXPECT_EQ(Platform::toVector(xs.tail()), (std::vector<int>{2, 3}));
  EXPECT_EQ(Platform::length(xs), 3);
  EXPECT_TRUE(List<int>().null());
  EXPECT_EQ(List<int>::cons(0, xs), (List<int>{0, 1, 2, 3}));
  EXPECT_FALSE(xs == (List<int>{1, 2}));
  EXPECT_EQ(Platform::fromRange(std::vector<std::string>{"a", "b"}), (List<std::string>{"a", "b"}));

  std::vector<int> seen;
  for (int x : xs) seen.push_back(x);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(LazyList, EmptyListAccessRaises) {
  for (auto [name, op] : {std::pair<std::string, void (*)()>{"head", [] { (void)List<int>().head(); }},
                          {"tail", [] { (void)List<int>().tail(); }}}) {
    try {
      op();
      ADD_FAILURE() << name;
    } catch (const Platform::Error& e) {
      EXPECT_EQ(e.message(), "Platform.List." + name + ": empty list");
    }
  }
}

TEST(LazyList, ElementsAndCellsAreDeferred) {
  // A failing element does not stop the spine from being walked.
  List<int> xs = List<int>::cons(boom(), List<int>{2});
  EXPECT_EQ(Platform::length(xs), 2);
  EXPECT_THROW((void)xs.head(), std::runtime_error);
  EXPECT_EQ(xs.tail().head(), 2);

  std::vector<std::string> log;
  List<int> ys = traced(log, "y", {1, 2, 3});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ys.tail().head(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"y0", "y1"}));
  (void)ys.tail().head();  // memoised: nothing is examined again
  EXPECT_EQ(log.size(), 2u);
}

TEST(LazyList, UnboundedViewIsReadOnDemand) {
  int reads = 0;
  auto view = std::views::iota(0) | std::views::transform([&reads](int i) {
                ++reads;
                return i * i;
              });
  List<int> squares = Platform::fromRange(view);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(Platform::toVector(Platform::take(4, squares)), (std::vector<int>{0, 1, 4, 9}));
  EXPECT_EQ(reads, 4);

  // A bounded view is read on demand too; a container is copied at once.
  reads = 0;
  List<int> firstBillion = Platform::fromRange(std::views::iota(0, 1000000000) | std::views::transform([&reads](int i) {
                                                 ++reads;
                                                 return i;
                                               }));
  EXPECT_EQ(Platform::toVector(Platform::take(3, firstBillion)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(reads, 3);
  std::vector<int> v{1, 2};
  List<int> copied = Platform::fromRange(v);
  v[0] = 9;
  EXPECT_EQ(copied.head(), 1);
}

TEST(LazyList, MapRunsOncePerUsedElement) {
  int calls = 0;
  List<int> ys = Platform::map(
      [&calls](int x) {
        ++calls;
        return x * 10;
      },
      List<int>{1, 2, 3});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ys.tail().head(), 20);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Platform::toVector(ys), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(calls, 3);
  // A function that takes the deferred element need not force it.
  List<int> zs = Platform::map([](const Lazy<int>&) { return 7; }, List<int>::cons(boom(), {}));
  EXPECT_EQ(zs.head(), 7);
}

TEST(LazyList, ImapCountsFromZero) {
  auto ys = Platform::imap([](Int i, const std::string& s) { return std::to_string(i) + s; },
                           List<std::string>{"a", "b", "c"});
  EXPECT_EQ(Platform::toVector(ys), (std::vector<std::string>{"0a", "1b", "2c"}));
}

TEST(LazyList, ZipStopsAtTheShorterListAndExaminesTheFirstListFirst) {
  auto naturals = Platform::fromRange(std::views::iota(0));
  EXPECT_EQ(Platform::toVector(Platform::zip(List<char>{'a', 'b'}, naturals)),
            (std::vector<std::pair<char, int>>{{'a', 0}, {'b', 1}}));
  EXPECT_EQ(Platform::length(Platform::zip(naturals, List<char>{'a', 'b', 'c'})), 3);

  std::vector<std::string> log;
  auto z = Platform::zipWith([](int x, int y) { return x + y; }, traced(log, "x", {}), traced(log, "y", {1}));
  EXPECT_TRUE(z.null());
  EXPECT_EQ(log, (std::vector<std::string>{"x0"}));
}

TEST(LazyList, ZipOverEvaluatedCellsForcesNothingPending) {
  // ys: 40 evaluated cells, then cells examined only when reached. Zipping
  // runs ahead through evaluated cells in both inputs, never into pending
  // ones.
  std::vector<std::string> log;
  List<int> ys = traced(log, "t", {40, 41, 42});
  for (int i = 40; i-- > 0;) ys = List<int>::cons(i, std::move(ys));
  std::vector<int> hundred(100);
  for (int i = 0; i < 100; ++i) hundred[static_cast<std::size_t>(i)] = i;
  const List<int> xs = Platform::fromRange(hundred);
  auto z = Platform::zipWith([](int x, int y) { return x * 100 + y; }, xs, ys);
  auto it = z.begin();
  for (int i = 0; i < 40; ++i, ++it) EXPECT_EQ(*it, i * 101);
  EXPECT_TRUE(log.empty());
  std::vector<int> rest;
  for (; it != std::default_sentinel; ++it) rest.push_back(*it);
  EXPECT_EQ(rest, (std::vector<int>{4040, 4141, 4242}));
  EXPECT_EQ(log, (std::vector<std::string>{"t0", "t1", "t2", "t3"}));
}

TEST(LazyList, RepeatIsUnboundedInConstantMemory) {
  List<std::string> xs = Platform::repeat(std::string(100, 'x'));
  std::size_t before = heap::liveHeapBytes();
  List<std::string> cur = xs;  // the head stays held
  for (int i = 0; i < 1000000; ++i) {
    ASSERT_EQ(cur.head().size(), 100u);
    cur = cur.tail();
  }
  EXPECT_LT(heap::liveHeapBytes(), before + 4096);
  EXPECT_TRUE(sameCell(cur.node(), xs.node()));
}

TEST(LazyList, LongListsForceAndDropInConstantStack) {
  heap::onSmallStack([] {
    // Forced cell by cell while the head is held, then dropped at once.
    List<Int> xs = Platform::take(1000000, Platform::fromRange(std::views::iota(Int{0})));
    EXPECT_EQ(Platform::length(xs), 1000000);
    xs = List<Int>();

    // 10^5 maps stacked on one list: the first cell and the first element of
    // the outermost force back through every layer.
    List<Int> ys{1, 2};
    for (int i = 0; i < 100000; ++i) ys = Platform::map([](Int x) { return x + 1; }, ys);
    EXPECT_EQ(ys.head(), 100001);
    EXPECT_EQ(ys.tail().head(), 100002);

    // The same stack dropped without being forced.
    List<Int> zs{1};
    for (int i = 0; i < 100000; ++i) zs = Platform::map([](Int x) { return x + 1; }, zs);
    zs = List<Int>();
  });
}

// An element that counts the live copies of itself.
struct Counted {
  int* live;
  int v;
  Counted(int* l, int x) : live(l), v(x) { ++*live; }
  Counted(const Counted& o) : live(o.live), v(o.v) { ++*live; }
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --*live; }
};

TEST(LazyList, DroppingAListTakesApartOnlyWhatItAloneHolds) {
  int live = 0;
  auto sum = [](const List<Counted>& xs) {
    int s = 0;
    for (const Counted& c : xs) s += c.v;
    return s;
  };
  // A tail shared by two lists: dropping one leaves the other whole.
  List<Counted> shared;
  for (int i = 0; i < 100; ++i) shared = List<Counted>::cons(Counted(&live, 1), std::move(shared));
  List<Counted> front = List<Counted>::cons(Counted(&live, 5), shared);
  EXPECT_EQ(live, 101);
  front = List<Counted>();
  EXPECT_EQ(live, 100);
  EXPECT_EQ(sum(shared), 100);

  // A pending cell, a failed cell and a deferred element after evaluated
  // cells: the closures and the values go with the list, once each.
  auto withPending = List<Counted>::cons(
      Counted(&live, 1), List<Counted>::lazily([c = Counted(&live, 2)]() -> List<Counted> { return {}; }));
  auto withFailed = List<Counted>::cons(
      Counted(&live, 1), List<Counted>::lazily([c = Counted(&live, 2)]() -> List<Counted> { throw std::runtime_error("no"); }));
  EXPECT_THROW((void)withFailed.tail().null(), std::runtime_error);
  auto withDeferred = List<Counted>::cons(
      Lazy<Counted>::defer([&live] { return Counted(&live, 3); }), List<Counted>::cons(Counted(&live, 4), shared));
  EXPECT_EQ(withDeferred.head().v, 3);
  EXPECT_EQ(live, 100 + 2 + 1 + 2);
  withPending = List<Counted>();
  withFailed = List<Counted>();
  withDeferred = List<Counted>();
  EXPECT_EQ(live, 100);
  shared = List<Counted>();
  EXPECT_EQ(live, 0);

  // Long lists of lists and of deferred elements drop in constant stack.
  heap::onSmallStack([] {
    List<List<int>> nested;
    for (int i = 0; i < 200000; ++i) nested = List<List<int>>::cons(List<int>{i, i}, std::move(nested));
    nested = List<List<int>>();
    List<Int> mapped = Platform::map([](Int x) { return x + 1; }, Platform::take(200000, Platform::repeat(Int{1})));
    EXPECT_EQ(Platform::length(mapped), 200000);
    mapped = List<Int>();
  });
}

TEST(LazyList, CellsAndElementsMadeTogetherLiveWhileAnyOfThemIsHeld) {
  // The positions of a zip over evaluated lists are made in runs; an
  // element, a rest of the list, or both, kept past the list stay whole.
  using P = std::pair<Int, Int>;
  std::vector<Int> v(100);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<Int>(i);
  const List<Int> xs = Platform::fromRange(v);
  for (int keep = 0; keep < 4; ++keep) {
    auto zs = Platform::zip(xs, xs);
    EXPECT_EQ(Platform::length(zs), 100);
    Lazy<P> element;
    List<P> rest = zs;
    for (int i = 0; i < 40; ++i) rest = rest.tail();
    if (keep & 1) element = zs.tail().tail().headLazy();
    if (!(keep & 2)) rest = List<P>();
    zs = List<P>();
    if (keep & 1) {
      EXPECT_EQ(element.get(), (P{2, 2}));
    }
    if (keep & 2) {
      EXPECT_EQ(Platform::toVector(rest).front(), (P{40, 40}));
    }
    rest = List<P>();
    if (keep & 1) {
      EXPECT_EQ(element.get(), (P{2, 2}));
    }
  }
}

// Makes a list of 1000 positions in runs, then for each way in turn keeps,
// past the list, a rest from inside a run and one element (left as it is,
// or forced first): what is kept reads back right, and once it goes the heap
// holds what it held before.
template <class Make, class At>
void keepPartsOfRuns(Make make, At at) {
  struct Way {
    int rest;
    int element;
    bool forceFirst;
  };
  for (const Way w : {Way{150, 7, false}, Way{150, 7, true}, Way{999, 500, false}, Way{1, 998, true}, Way{0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "rest " << w.rest << ", element " << w.element << ", forced " << w.forceFirst);
    const std::size_t before = heap::liveHeapBytes();
    {
      auto zs = make();
      auto rest = zs;
      for (int i = 0; i < w.rest; ++i) rest = rest.tail();
      auto cur = zs;
      for (int i = 0; i < w.element; ++i) cur = cur.tail();
      auto element = cur.headLazy();
      if (w.forceFirst) (void)element.get();
      zs = {};
      cur = {};
      EXPECT_EQ(element.get(), at(w.element));
      const auto kept = Platform::toVector(rest);
      ASSERT_EQ(kept.size(), static_cast<std::size_t>(1000 - w.rest));
      EXPECT_EQ(kept.front(), at(w.rest));
      EXPECT_EQ(kept.back(), at(999));
    }
    EXPECT_LT(heap::liveHeapBytes(), before + 4096);
  }
}

TEST(LazyList, RunsLetGoOfWhatNothingElseHolds) {
  std::vector<Int> v(1000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<Int>(i);
  const List<Int> xs = Platform::fromRange(v);
  std::vector<int> w(v.begin(), v.end());
  const List<int> ns = Platform::fromRange(w);
  // Deferred applications made beside the run, of a plain and of an owning
  // result; pairs held in their handles; pairs made beside their cells.
  keepPartsOfRuns([&] { return Platform::map([](Int x) { return x * 3 + 1; }, xs); },
                  [](Int i) { return i * 3 + 1; });
  keepPartsOfRuns([&] { return Platform::map([](Int x) { return std::to_string(x); }, xs); },
                  [](Int i) { return std::to_string(i); });
  keepPartsOfRuns([&] { return Platform::zip(ns, ns); }, [](int i) { return std::pair<int, int>(i, i); });
  keepPartsOfRuns([&] { return Platform::zip(xs, xs); }, [](Int i) { return std::pair<Int, Int>(i, i); });
}

TEST(LazyList, AZipRunsAheadAtMostTwoPagesOverEvaluatedLists) {
  std::vector<int> v(100000, 1);
  const List<int> xs = Platform::fromRange(v);
  const std::size_t before = heap::liveHeapBytes();
  auto z = Platform::zip(xs, xs);
  ASSERT_FALSE(z.null());
  EXPECT_LT(heap::liveHeapBytes(), before + 3 * 4096);
  EXPECT_EQ(Platform::length(z), 100000);
}

TEST(LazyList, AConsCellOfASmallElementTakes32Bytes) {
  auto bytesPerCell = [](auto sample) {
    using T = decltype(sample);
    constexpr std::size_t n = 10000;
    const std::size_t before = heap::liveHeapBytes();
    List<T> xs;
    for (std::size_t i = 0; i < n; ++i) xs = List<T>::cons(sample, std::move(xs));
    return (heap::liveHeapBytes() - before) / n;
  };
  EXPECT_LE(bytesPerCell(1), 32u);
  EXPECT_LE(bytesPerCell(2.5), 32u);
  EXPECT_LE(bytesPerCell(std::pair<int, int>(1, 2)), 32u);
}

TEST(LazyList, AnEmptyElementHandleIsAnElementThatRaises) {
  List<int> xs = List<int>::cons(Lazy<int>(), List<int>{2});
  EXPECT_FALSE(xs.null());
  EXPECT_EQ(Platform::length(xs), 2);
  try {
    (void)xs.head();
    ADD_FAILURE() << "no error raised";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "Lazy: use of an empty handle");
  }
  EXPECT_FALSE(Platform::repeat(Lazy<int>()).null());
}

TEST(LazyList, IteratorsStepThroughRepeatsAndStopAtTheEnd) {
  std::vector<int> seen;
  for (int x : Platform::repeat(4)) {
    seen.push_back(x);
    if (seen.size() == 3) break;
  }
  EXPECT_EQ(seen, (std::vector<int>{4, 4, 4}));
  // A cell is examined when the walk reaches it, once.
  std::vector<std::string> log;
  List<int> ys = traced(log, "y", {1, 2});
  auto it = ys.begin();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(*it, 1);
  EXPECT_EQ(*it, 1);
  ++it;
  EXPECT_EQ(log, (std::vector<std::string>{"y0"}));
  EXPECT_FALSE(it == std::default_sentinel);
  ++it;
  EXPECT_TRUE(it == std::default_sentinel);
  EXPECT_EQ(log, (std::vector<std::string>{"y0", "y1", "y2"}));
  try {
    ++it;
    ADD_FAILURE() << "no error raised";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "Platform.List.tail: empty list");
  }
}

TEST(LazyList, AnIteratorStandsOnItsOwn) {
  // It outlives the list it came from, and its copies walk on their own.
  auto it = Platform::map([](int x) { return x * 2; }, List<int>{1, 2, 3}).begin();
  ++it;
  auto copy = it;
  ++it;
  EXPECT_EQ(*it, 6);
  EXPECT_EQ(*copy, 4);
  std::vector<List<int>::iterator> moved;
  moved.push_back(std::move(copy));
  moved.reserve(100);  // the vector moves its iterators
  ++moved[0];
  EXPECT_EQ(*moved[0], 6);
  ++moved[0];
  EXPECT_TRUE(moved[0] == std::default_sentinel);
}

TEST(LazyList, ZipPairsEvaluatedElementsAtOnceAndDefersTheOthers) {
  // Evaluated elements: the pairs live in their handles.
  auto zs = Platform::zip(List<int>{1, 2}, List<int>{3, 4});
  EXPECT_TRUE(zs.headLazy().hasValue());
  EXPECT_EQ(Platform::toVector(zs), (std::vector<std::pair<int, int>>{{1, 3}, {2, 4}}));
  // A deferred element defers its pair; the left element is forced first.
  std::vector<std::string> log;
  auto noted = [&log](const char* name, int v) {
    return Lazy<int>::defer([&log, name, v] {
      log.push_back(name);
      return v;
    });
  };
  auto ws = Platform::zip(List<int>::cons(noted("x", 1), {}), List<int>::cons(noted("y", 2), {}));
  EXPECT_FALSE(ws.headLazy().ready());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ws.head(), (std::pair<int, int>(1, 2)));
  EXPECT_EQ(log, (std::vector<std::string>{"x", "y"}));
  auto bad = Platform::zip(List<int>::cons(boom(), {}), List<int>{1});
  EXPECT_EQ(Platform::length(bad), 1);
  EXPECT_THROW((void)bad.head(), std::runtime_error);
}

// ---------------------------------------------------------------------------

using Data::These::That;
using Data::These::These;
using Data::These::This;

TEST(TheseType, ConstructorsAndAccessors) {
  These<int, std::string> l = This(1);
  These<int, std::string> r = That(std::string("b"));
  These<int, std::string> both{2, "c"};
  EXPECT_TRUE(l.isThis() && l.hasHere() && !l.hasThere());
  EXPECT_TRUE(r.isThat() && r.hasThere() && !r.hasHere());
  EXPECT_TRUE(both.isThese() && both.hasHere() && both.hasThere());
  EXPECT_EQ(l.here(), 1);
  EXPECT_EQ(r.there(), "b");
  EXPECT_EQ(both.here(), 2);
  EXPECT_EQ(both.there(), "c");
  EXPECT_EQ(l, (These<int, std::string>(This(1))));
  EXPECT_NE(l, (These<int, std::string>(This(2))));
  EXPECT_NE(l, both);

  auto describe = [](const These<int, std::string>& t) {
    return Data::These::these([](int x) { return std::to_string(x); }, [](const std::string& s) { return s; },
                              [](int x, const std::string& s) { return std::to_string(x) + s; }, t);
  };
  EXPECT_EQ(describe(l), "1");
  EXPECT_EQ(describe(r), "b");
  EXPECT_EQ(describe(both), "2c");
}

TEST(TheseType, FieldsAreDeferred) {
  These<int, int> t(boom(), Lazy<int>::value(5));
  EXPECT_TRUE(t.isThese());
  EXPECT_EQ(t.there(), 5);
  EXPECT_THROW((void)t.here(), std::runtime_error);
}

// A These of two numbers is its two handles: a side is present when its
// handle is not empty. An empty handle given for a present side is a value
// that raises as an empty handle does, and the shape stays the one built.
TEST(TheseType, AnEmptyHandleOnAPresentSideRaisesWhenRead) {
  EXPECT_EQ(sizeof(These<int, int>), 2 * sizeof(Lazy<int>));
  auto raisesEmpty = [](const auto& read) {
    try {
      (void)read();
      ADD_FAILURE() << "no error raised";
    } catch (const Platform::Error& e) {
      EXPECT_EQ(e.message(), "Lazy: use of an empty handle");
    }
  };
  struct Case {
    const char* name;
    These<int, int> t;
    bool here, there;
  };
  const std::vector<Case> cases = {
      {"This", This(Lazy<int>()), true, false},
      {"That", That(Lazy<int>()), false, true},
      {"These, left", These<int, int>(Lazy<int>(), Lazy<int>::value(4)), true, true},
      {"These, right", These<int, int>(Lazy<int>::value(3), Lazy<int>()), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.t.hasHere(), c.here);
    EXPECT_EQ(c.t.hasThere(), c.there);
    EXPECT_EQ(c.t.isThis(), c.here && !c.there);
    EXPECT_EQ(c.t.isThat(), !c.here && c.there);
    EXPECT_EQ(c.t.isThese(), c.here && c.there);
    if (c.here && !c.t.hereLazy().inlineValue()) raisesEmpty([&] { return c.t.here(); });
    if (c.there && !c.t.thereLazy().inlineValue()) raisesEmpty([&] { return c.t.there(); });
  }
  EXPECT_EQ(cases[2].t.there(), 4);
  EXPECT_EQ(cases[3].t.here(), 3);
  // Shapes compare before values: a This never equals a These.
  EXPECT_NE((These<int, int>(This(1))), (These<int, int>(1, 2)));
  EXPECT_NE((These<int, int>(That(2))), (These<int, int>(1, 2)));
  EXPECT_NE((These<int, int>(This(1))), (These<int, int>(That(1))));
  EXPECT_EQ((These<int, int>(That(2))), (These<int, int>(That(2))));
}

// Dropping a These, or a copy or a move of one, lets go of each side's cell
// whatever the other side holds: a value in the handle (of either sign), a
// value whose bits only a cell keeps, a deferred cell, or nothing.
TEST(TheseType, DroppingOneLetsGoOfEachSidesCell) {
  using T = These<double, std::int64_t>;
  struct Side {
    const char* name;
    Lazy<double> (*here)();
    Lazy<std::int64_t> (*there)();
  };
  const std::vector<Side> sides = {
      {"absent", nullptr, nullptr},
      {"positive", [] { return Lazy<double>::value(2.5); }, [] { return Lazy<std::int64_t>::value(7); }},
      {"negative", [] { return Lazy<double>::value(-1.5); }, [] { return Lazy<std::int64_t>::value(-1); }},
      {"reserved bits", [] { return Lazy<double>::value(std::bit_cast<double>(0xFFFC'0000'0000'0002)); },
       [] { return Lazy<std::int64_t>::value(0x7FFC'0000'0000'0002); }},
      {"deferred", [] { return Lazy<double>::defer([] { return 4.0; }); },
       [] { return Lazy<std::int64_t>::defer([] { return std::int64_t{9}; }); }},
  };
  for (const Side& a : sides) {
    for (const Side& b : sides) {
      if (!a.here && !b.there) continue;
      SCOPED_TRACE(testing::Message() << a.name << " / " << b.name);
      const std::size_t before = heap::liveHeapBytes();
      {
        T t = !a.here ? T(That(b.there())) : !b.there ? T(This(a.here())) : T(a.here(), b.there());
        T copied = t;
        T moved = std::move(copied);
        T assigned = That(std::int64_t{1});
        assigned = moved;
        EXPECT_EQ(assigned.hasHere(), t.hasHere());
        EXPECT_EQ(assigned.hasThere(), t.hasThere());
      }
      EXPECT_EQ(heap::liveHeapBytes(), before);
    }
  }
}

// ---------------------------------------------------------------------------

using Data::List::NonEmpty::NonEmpty;

TEST(NonEmptyList, BuildMapAndIndex) {
  NonEmpty ne{1, List<int>{2, 3}};
  EXPECT_EQ(ne.head.get(), 1);
  EXPECT_EQ(Platform::toVector(Data::List::NonEmpty::toList(ne)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Data::Functor::fmap([](int x) { return x * 2; }, ne), (NonEmpty{2, List<int>{4, 6}}));
  EXPECT_EQ(Data::Functor::WithIndex::imap([](Int i, int x) { return i * 100 + x; }, ne),
            (NonEmpty<Int>{1, List<Int>{102, 203}}));
  auto r = Data::List::NonEmpty::repeat(7);
  EXPECT_EQ(Platform::toVector(Platform::take(3, r.tail)), (std::vector<int>{7, 7, 7}));
}

// ---------------------------------------------------------------------------

using Data::Sequence::Seq;

TEST(Sequence, LengthSplitAndAppend) {
  Seq<int> s{1, 2, 3, 4};
  EXPECT_EQ(s.length(), 4);
  EXPECT_EQ(Seq<int>().length(), 0);
  EXPECT_EQ(s.index(2), 3);
  struct Case {
    Int at;
    std::vector<int> front, back;
  };
  for (const Case& c : {Case{-1, {}, {1, 2, 3, 4}}, Case{0, {}, {1, 2, 3, 4}}, Case{1, {1}, {2, 3, 4}},
                        Case{4, {1, 2, 3, 4}, {}}, Case{9, {1, 2, 3, 4}, {}}}) {
    auto [a, b] = s.splitAt(c.at);
    EXPECT_EQ(a, Data::Sequence::fromList(c.front)) << c.at;
    EXPECT_EQ(b, Data::Sequence::fromList(c.back)) << c.at;
    EXPECT_EQ(Data::Sequence::append(a, b), s) << c.at;
  }
}

TEST(Sequence, MapsAndZipsDeferEveryElement) {
  int calls = 0;
  auto counted = [&calls](int x) {
    ++calls;
    return x + 1;
  };
  Seq<int> s{1, 2, 3};
  auto m = Data::Sequence::fmap(counted, s);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(m.index(1), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Data::Sequence::mapWithIndex([](Int i, int x) { return i * 10 + x; }, s), (Seq<Int>{1, 12, 23}));
  EXPECT_EQ(Data::Sequence::zip(s, Seq<char>{'a', 'b'}), (Seq<std::pair<int, char>>{{1, 'a'}, {2, 'b'}}));

  int splits = 0;
  auto [as, bs] = Data::Sequence::unzipWith(
      [&splits](int x) {
        ++splits;
        return std::pair<int, int>(x, -x);
      },
      s);
  EXPECT_EQ(splits, 0);
  EXPECT_EQ(as, s);
  EXPECT_EQ(bs, (Seq<int>{-1, -2, -3}));
  EXPECT_EQ(splits, 3);  // once per element, shared by both halves
}

// ---------------------------------------------------------------------------

using Data::Tree::Node;
using Data::Tree::Tree;

TEST(RoseTree, BuildAndMap) {
  Tree<int> t = Node(1, {Node(2, {}), Node(3, {Node(4, {})})});
  EXPECT_EQ(t.rootLabel.get(), 1);
  EXPECT_EQ(Platform::length(t.subForest), 2);
  auto u = Data::Functor::fmap([](int x) { return x * 10; }, t);
  EXPECT_EQ(u, Node(10, {Node(20, {}), Node(30, {Node(40, {})})}));
  EXPECT_NE(u, Node(10, {Node(20, {})}));
}

TEST(RoseTree, DeepTreeDropsInConstantStack) {
  heap::onSmallStack([] {
    Tree<int> t = Node(0, {});
    for (int i = 1; i < 1000000; ++i) t = Node(i, {t});
    EXPECT_EQ(t.rootLabel.get(), 999999);
  });
}

// Two containers whose values at one place both fail: equality forces the
// first container's value first, so its failure is the one raised. The
// values are strings, whose == is a call, whose operands C++ leaves to the
// compiler to order.
TEST(ContainerEquality, ForcesTheFirstContainersValueFirst) {
  using S = std::string;
  const auto failing = [](const char* what) { return Lazy<S>::defer([what]() -> S { throw std::runtime_error(what); }); };
  const Lazy<S> l = failing("left"), r = failing("right");
  using Data::Functor::Identity::Identity;
  using Data::Functor::Identity::IdentityK;
  using IdPair = Data::Functor::Product::Product<IdentityK, IdentityK, S>;
  const auto idFailing = [](const char* what) {
    return Lazy<Identity<S>>::defer([what]() -> Identity<S> { throw std::runtime_error(what); });
  };
  const auto mapOf = [](const Lazy<S>& v) {
    Data::Map::Map<int, S>::Tree t;
    t.emplace(1, v);
    return Data::Map::Map<int, S>(std::move(t));
  };
  const auto hashMapOf = [](const Lazy<S>& v) {
    using H = Data::HashMap::HashMap<int, S>;
    H::Table t;
    t.emplace(H::hashed(1), v);
    return H(std::move(t));
  };
  struct Case {
    const char* name;
    std::function<bool()> equal;
  };
  const std::vector<Case> cases = {
      {"list", [&] { return List<S>::cons(l, {}) == List<S>::cons(r, {}); }},
      {"list, second element",
       [&] { return List<S>::cons(S("a"), List<S>::cons(l, {})) == List<S>::cons(S("a"), List<S>::cons(r, {})); }},
      {"Maybe", [&] { return Data::Maybe::Maybe<S>(l) == Data::Maybe::Maybe<S>(r); }},
      {"These", [&] { return These<S, S>(l, r) == These<S, S>(r, r); }},
      {"These, right side", [&] { return These<S, S>(That(l)) == These<S, S>(That(r)); }},
      {"Identity", [&] { return Identity<S>(l) == Identity<S>(r); }},
      {"Tagged", [&] { return Data::Tagged::Tagged<int, S>(l) == Data::Tagged::Tagged<int, S>(r); }},
      {"Product", [&] { return IdPair{idFailing("left"), idFailing("left")} == IdPair{idFailing("right"), idFailing("right")}; }},
      {"NonEmpty", [&] { return NonEmpty<S>(l, {}) == NonEmpty<S>(r, {}); }},
      {"Tree", [&] { return Tree<S>(l, {}) == Tree<S>(r, {}); }},
      {"Seq", [&] { return Seq<S>::fromLazies({l}) == Seq<S>::fromLazies({r}); }},
      {"Map", [&] { return mapOf(l) == mapOf(r); }},
      {"HashMap", [&] { return hashMapOf(l) == hashMapOf(r); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)c.equal();
      ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "left");
    }
  }
}

TEST(SemigroupTrait, StringsAndVectorsConcatenate) {
  EXPECT_EQ(Data::Semigroup::combine(std::string("ab"), std::string("cd")), "abcd");
  EXPECT_EQ(Data::Semigroup::combine(std::vector<int>{1}, std::vector<int>{2, 3}), (std::vector<int>{1, 2, 3}));
}

RC_GTEST_PROP(LazyList, ZipOfEvaluatedListsMatchesTheVectorZip, (const std::vector<int>& xs, const std::vector<int>& ys)) {
  std::vector<std::pair<int, int>> expected;
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) expected.emplace_back(xs[i], ys[i]);
  RC_ASSERT(Platform::toVector(Platform::zip(Platform::fromRange(xs), Platform::fromRange(ys))) == expected);
}

RC_GTEST_PROP(LazyList, RoundTripsThroughVectors, (const std::vector<int>& xs)) {
  List<int> l = Platform::fromRange(xs);
  RC_ASSERT(Platform::toVector(l) == xs);
  RC_ASSERT(Platform::length(l) == static_cast<Int>(xs.size()));
  RC_ASSERT(Platform::toVector(Platform::map([](int x) { return x / 2; }, l)).size() == xs.size());
}

// How an element of a generated list is held: a value in the handle, a
// deferred value (forced before use, so a value in a cell of its own, or
// not), or a deferred value that fails.
enum class Held { Value, Pending, Forced, Failing };

}  // namespace list_test

namespace rc {
template <>
struct Arbitrary<list_test::Held> {
  static Gen<list_test::Held> arbitrary() {
    using list_test::Held;
    return gen::element(Held::Value, Held::Pending, Held::Forced, Held::Failing);
  }
};
}  // namespace rc

namespace list_test {

Lazy<int> heldAs(Held h, int x) {
  switch (h) {
    case Held::Value:
      return Lazy<int>::value(x);
    case Held::Forced: {
      auto l = Lazy<int>::defer([x] { return x; });
      l.force();
      return l;
    }
    case Held::Pending:
      return Lazy<int>::defer([x] { return x; });
    case Held::Failing:
      return Lazy<int>::defer([]() -> int { throw std::runtime_error("failing element"); });
  }
  return {};
}

List<int> listOf(const std::vector<std::pair<int, Held>>& layout) {
  List<int> acc;
  for (auto it = layout.rbegin(); it != layout.rend(); ++it) acc = List<int>::cons(heldAs(it->second, it->first), std::move(acc));
  return acc;
}

// The elements up to the first failing one, and whether one failed.
std::pair<std::vector<int>, bool> readAll(const List<int>& xs) {
  std::vector<int> out;
  try {
    for (int x : xs) out.push_back(x);
  } catch (const std::runtime_error& e) {
    RC_ASSERT(std::string(e.what()) == "failing element");
    return {out, true};
  }
  return {out, false};
}

std::pair<std::vector<int>, bool> expectedOf(const std::vector<std::pair<int, Held>>& layout, std::size_t from = 0) {
  std::vector<int> out;
  for (std::size_t i = from; i < layout.size(); ++i) {
    if (layout[i].second == Held::Failing) return {out, true};
    out.push_back(layout[i].first);
  }
  return {out, false};
}

// A cell keeps what its element is beside its rest: copies, moves and
// assignments of a rest carry the cells after it and leave the element where
// it was, whatever kind of handle the element is.
RC_GTEST_PROP(LazyList, RestsCopiedOutOfCellsLeaveEveryKindOfElementInPlace,
              (const std::vector<std::pair<int, Held>>& layout, int front)) {
  const List<int> xs = listOf(layout);
  RC_ASSERT(readAll(xs) == expectedOf(layout));
  RC_ASSERT(Platform::length(xs) == static_cast<Int>(layout.size()));
  if (layout.empty()) return;

  // A rest copied out, moved on, assigned over another list and put behind
  // a new element of each kind.
  List<int> rest = xs.tail();
  List<int> moved = std::move(rest);
  List<int> assigned{7, 8};
  assigned = moved;
  for (Held h : {Held::Value, Held::Pending, Held::Failing}) {
    const List<int> ys = List<int>::cons(heldAs(h, front), assigned);
    std::vector<std::pair<int, Held>> model{{front, h}};
    model.insert(model.end(), layout.begin() + 1, layout.end());
    RC_ASSERT(readAll(ys) == expectedOf(model));
  }
  // The original, read again, and a list whose first cell copies xs's.
  RC_ASSERT(readAll(xs) == expectedOf(layout));
  RC_ASSERT(readAll(List<int>::lazily([xs] { return xs; })) == expectedOf(layout));
  RC_ASSERT(readAll(moved) == expectedOf(layout, 1));
}

// A walk goes on from cell to cell a fixed step apart while the rests say
// so: lists built cell by cell in turn (the cell one step on from each is
// another list's), with other cells between them now and then, and zips of
// them (cells in runs; pairs of 64-bit numbers in cells beside their list
// cells), each walk their own cells.
RC_GTEST_PROP(LazyList, WalksReadTheirOwnCellsWhereverTheyLie,
              (const std::vector<std::tuple<int, Held, std::uint8_t>>& layout)) {
  std::vector<std::pair<int, Held>> xlayout;
  std::vector<int> ys;
  std::vector<List<int>> between;
  List<int> xl, yl;
  List<std::int64_t> wl;
  for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
    const auto& [x, h, gap] = *it;
    xl = List<int>::cons(heldAs(h, x), std::move(xl));
    yl = List<int>::cons(~x, std::move(yl));
    wl = List<std::int64_t>::cons(std::int64_t{x} * 3, std::move(wl));
    for (int k = 0; k < gap % 3; ++k) between.push_back(List<int>::cons(k, between.empty() ? List<int>() : between.back()));
  }
  for (const auto& [x, h, gap] : layout) {
    xlayout.emplace_back(x, h);
    ys.push_back(~x);
  }
  RC_ASSERT(readAll(xl) == expectedOf(xlayout));
  std::vector<int> seen;
  for (int y : yl) seen.push_back(y);
  RC_ASSERT(seen == ys);
  RC_ASSERT(Platform::length(xl) == static_cast<Int>(layout.size()));

  // Each list zipped with its own rest.
  std::vector<std::pair<int, int>> pairs, expectedPairs;
  for (const auto& p : Platform::zip(yl, yl.null() ? yl : yl.tail())) pairs.push_back(p);
  std::vector<std::pair<std::int64_t, std::int64_t>> wide, expectedWide;
  for (const auto& p : Platform::zip(wl, wl.null() ? wl : wl.tail())) wide.push_back(p);
  for (std::size_t i = 1; i < ys.size(); ++i) {
    expectedPairs.emplace_back(ys[i - 1], ys[i]);
    expectedWide.emplace_back(std::int64_t{~ys[i - 1]} * 3, std::int64_t{~ys[i]} * 3);
  }
  RC_ASSERT(pairs == expectedPairs);
  RC_ASSERT(wide == expectedWide);
}

TEST(LazyList, RepeatOfEveryKindOfElement) {
  for (Held h : {Held::Value, Held::Pending, Held::Forced}) {
    const List<int> r = Platform::repeat(heldAs(h, 5));
    EXPECT_EQ(Platform::toVector(Platform::take(3, r)), (std::vector<int>{5, 5, 5})) << static_cast<int>(h);
    EXPECT_EQ(Platform::toVector(Platform::take(2, r.tail().tail())), (std::vector<int>{5, 5})) << static_cast<int>(h);
  }
  const List<int> bad = Platform::repeat(heldAs(Held::Failing, 0));
  EXPECT_FALSE(bad.tail().null());
  EXPECT_THROW((void)bad.tail().head(), std::runtime_error);
}

// Zips over lists whose elements are evaluated in some places and not in
// others: the pairs are those of the vector zip, the evaluated ones made at
// once, and a pair with a failing side fails when read.
RC_GTEST_PROP(LazyList, ZipOverElementsOfEveryKindMatchesTheVectorZip,
              (const std::vector<std::pair<int, Held>>& xlayout, const std::vector<std::pair<int, Held>>& ylayout)) {
  const auto zs = Platform::zip(listOf(xlayout), listOf(ylayout));
  const std::size_t n = std::min(xlayout.size(), ylayout.size());
  RC_ASSERT(Platform::length(zs) == static_cast<Int>(n));
  const List<std::pair<int, int>>* at = &zs;
  for (std::size_t i = 0; i < n; ++i) {
    const auto* c = at->cell();
    RC_ASSERT(c != nullptr);
    const Held hx = xlayout[i].second, hy = ylayout[i].second;
    const bool ready = (hx == Held::Value || hx == Held::Forced) && (hy == Held::Value || hy == Held::Forced);
    if (ready) RC_ASSERT(c->head().hasValue());
    if (hx == Held::Failing || hy == Held::Failing) {
      RC_ASSERT_THROWS_AS((void)c->get(), std::runtime_error);
    } else {
      RC_ASSERT(c->get() == std::make_pair(xlayout[i].first, ylayout[i].first));
    }
    at = at->restOf(c);
  }
}


// Numbers at the edges of what a handle holds in itself, held in list cells
// as values, as deferred elements and as elements in cells of their own,
// walk, zip and show exactly.
TEST(LazyList, NumbersAtTheEdgesOfAHandleWalkZipAndShow) {
  const auto d = [](std::uint64_t b) { return std::bit_cast<double>(b); };
  const std::vector<double> ds = {0.5, -1.5, d(0xFFFC'0000'0000'0000), -0.0, d(0xFFFF'FFFF'FFFF'FFFF), 2.0};
  const std::vector<Int> is = {0, -1, std::numeric_limits<Int>::max(), 0x7FFC'0000'0000'0000,
                               std::numeric_limits<Int>::min(), 0x7FFC'0000'0000'0002};
  const auto bits = [](auto x) { return std::bit_cast<std::uint64_t>(x); };
  enum class Made { FromRange, Values, Deferred };
  const auto listOf = [](const auto& xs, Made how) {
    using T = typename std::remove_cvref_t<decltype(xs)>::value_type;
    if (how == Made::FromRange) return Platform::fromRange(xs);
    List<T> l;
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) {
      const T x = *it;
      l = List<T>::cons(how == Made::Values ? Lazy<T>::value(x) : Lazy<T>::defer([x] { return x; }), std::move(l));
    }
    return l;
  };
  for (Made how : {Made::FromRange, Made::Values, Made::Deferred}) {
    SCOPED_TRACE(static_cast<int>(how));
    const List<double> dl = listOf(ds, how);
    const List<Int> il = listOf(is, how);
    std::vector<std::uint64_t> walked, expected;
    for (double x : dl) walked.push_back(bits(x));
    for (Int x : il) walked.push_back(bits(x));
    for (double x : ds) expected.push_back(bits(x));
    for (Int x : is) expected.push_back(bits(x));
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(Platform::length(dl), 6);

    std::vector<std::uint64_t> zipped, zippedExpected;
    for (const auto& [x, i] : Platform::toVector(Platform::zip(dl, il))) {
      zipped.push_back(bits(x));
      zipped.push_back(bits(i));
    }
    for (std::size_t k = 0; k < ds.size(); ++k) {
      zippedExpected.push_back(bits(ds[k]));
      zippedExpected.push_back(bits(is[k]));
    }
    EXPECT_EQ(zipped, zippedExpected);

    std::string text;
    Platform::showList(dl, text);
    EXPECT_EQ(text, "[0.5,-1.5,NaN,-0.0,NaN,2.0]");
    text.clear();
    Platform::showList(il, text);
    EXPECT_EQ(text, "[0,-1,9223372036854775807,9222246136947933184,-9223372036854775808,9222246136947933186]");
  }
}

}  // namespace list_test

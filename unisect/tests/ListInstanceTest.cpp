// The list instances: results, evaluation order and laziness.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <Data/Unisect.hpp>

#include "Heap.hpp"
#include "Support.hpp"

namespace list_instance_test {

using namespace unisecttest;
namespace U = Data::Unisect;

TEST(ListAlign, PairsPositionsOfEitherSide) {
  struct Case {
    List<int> xs, ys;
    std::vector<TI> expected;
  };
  std::vector<Case> cases = {
      {{1, 2}, {10}, {TI(1, 10), This(2)}},
      {{}, {10, 20}, {That(10), That(20)}},
      {{}, {}, {}},
      {{1}, {10, 20, 30}, {TI(1, 10), That(20), That(30)}},
      {{1, 2, 3}, {}, {This(1), This(2), This(3)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::toVector(U::align(c.xs, c.ys)), c.expected);
  }
}

TEST(ListAlign, ExaminesTheSecondListFirst) {
  struct Case {
    std::vector<int> xs, ys;
    std::vector<std::string> firstCellLog;
  };
  for (const Case& c : {Case{{1}, {2}, {"y0", "x0"}}, Case{{}, {2}, {"y0", "x0"}}, Case{{1}, {}, {"y0", "x0"}},
                        Case{{}, {}, {"y0", "x0"}}}) {
    std::vector<std::string> log;
    auto r = U::align(traced(log, "x", c.xs), traced(log, "y", c.ys));
    EXPECT_TRUE(log.empty());
    (void)r.null();
    EXPECT_EQ(log, c.firstCellLog);
  }
  // The tails are aligned the same way, when the second cell is asked for.
  std::vector<std::string> log;
  auto r = U::align(traced(log, "x", std::vector<int>{1, 2}), traced(log, "y", std::vector<int>{3, 4}));
  (void)r.tail().null();
  EXPECT_EQ(log, (std::vector<std::string>{"y0", "x0", "y1", "x1"}));
}

TEST(ListAlign, NeverExaminesElements) {
  auto r = U::align(booms(2), booms(1));
  ASSERT_EQ(Platform::length(r), 2);
  EXPECT_TRUE(r.head().isThese());
  EXPECT_TRUE(r.tail().head().isThis());
  EXPECT_THROW((void)r.head().here(), std::runtime_error);
}

TEST(ListAlign, AgainstAnUnboundedListIsConsumedLazily) {
  auto r = U::align(List<Int>{7, 8}, naturals());
  using T = These<Int, Int>;
  EXPECT_EQ(firstN(4, r), (std::vector<T>{T(7, 0), T(8, 1), That(Int{2}), That(Int{3})}));
  auto l = U::align(naturals(), List<Int>{7});
  EXPECT_EQ(firstN(3, l), (std::vector<T>{T(0, 7), This(Int{1}), This(Int{2})}));
  auto both = U::align(naturals(), U::repeat<ListK>(Int{5}));
  EXPECT_EQ(firstN(2, both), (std::vector<T>{T(0, 5), T(1, 5)}));
}

TEST(ListAlign, AlignWithRunsOncePerPositionWhenUsed) {
  std::vector<std::pair<int, Int>> calls;
  auto r = U::alignWith(
      [&calls](const These<int, Int>& t) {
        calls.emplace_back(t.hasHere() ? t.here() : -1, t.hasThere() ? t.there() : -1);
        return static_cast<Int>(calls.size());
      },
      List<int>{1, 2}, naturals());
  EXPECT_TRUE(calls.empty());
  List<Int> third = r.tail().tail();
  EXPECT_TRUE(calls.empty());  // walking the spine calls nothing
  EXPECT_EQ(third.head(), 1);
  EXPECT_EQ(r.head(), 2);
  EXPECT_EQ(r.head(), 2);
  EXPECT_EQ(third.head(), 1);
  EXPECT_EQ(calls, (std::vector<std::pair<int, Int>>{{-1, 2}, {1, 0}}));
}

TEST(ListAlign, RunsAheadOverEvaluatedCellsOnly) {
  // Both lists: 40 evaluated cells, then cells logged when first examined;
  // xs has two more. align and padZip make the evaluated positions without
  // examining anything pending, then go on in the specified order.
  std::vector<std::string> log;
  auto evaluatedThenTraced = [&log](const std::string& name, std::vector<int> more) {
    List<int> xs = traced(log, name, std::move(more));
    for (int i = 40; i-- > 0;) xs = List<int>::cons(i, std::move(xs));
    return xs;
  };
  const List<int> xs = evaluatedThenTraced("x", {40, 41, 42});
  const List<int> ys = evaluatedThenTraced("y", {40});
  using P = std::pair<std::optional<int>, std::optional<int>>;
  const List<TI> aligned = U::align(xs, ys);
  const List<P> padded = U::padZip(xs, ys);
  auto a = aligned.begin();
  auto p = padded.begin();
  for (int i = 0; i < 40; ++i, ++a, ++p) {
    EXPECT_EQ(*a, TI(i, i));
    EXPECT_EQ(*p, P(i, i));
  }
  EXPECT_TRUE(log.empty());
  std::vector<TI> alignedRest;
  for (; a != std::default_sentinel; ++a) alignedRest.push_back(*a);
  EXPECT_EQ(alignedRest, (std::vector<TI>{TI(40, 40), This(41), This(42)}));
  EXPECT_EQ(log, (std::vector<std::string>{"y0", "x0", "y1", "x1", "x2", "x3"}));
  std::vector<P> paddedRest;
  for (; p != std::default_sentinel; ++p) paddedRest.push_back(*p);
  EXPECT_EQ(paddedRest, (std::vector<P>{P(40, 40), P(41, std::nullopt), P(42, std::nullopt)}));
}

TEST(ListAlign, RunsMixEvaluatedAndDeferredElements) {
  // Evaluated cells throughout, a run's worth and more; the elements at
  // some positions deferred. The positions whose elements are evaluated are
  // made of their values, the others keep their elements deferred, in any
  // order along a run; making and walking the results forces no element.
  struct Case {
    const char* name;
    std::function<bool(int)> deferred;  // is the element at i deferred
  };
  const std::vector<Case> cases = {
      {"none", [](int) { return false; }},
      {"every seventh", [](int i) { return i % 7 == 3; }},
      {"both ends of runs",
       [](int i) { return i % 127 == 0 || i % 127 == 126 || i % 127 == 1 || i % 255 <= 1 || i % 255 == 254; }},
      {"all but a few", [](int i) { return i % 50 != 0; }},
      {"all", [](int) { return true; }},
  };
  using P = std::pair<std::optional<int>, std::optional<int>>;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int forced = 0;
    auto make = [&](int n, int scale) {
      List<int> xs;
      for (int i = n; i-- > 0;) {
        const int v = i * scale;
        xs = List<int>::cons(c.deferred(i) ? Lazy<int>::defer([&forced, v] { return ++forced, v; }) : Lazy<int>::value(v),
                             std::move(xs));
      }
      return xs;
    };
    const List<int> xs = make(400, 1);
    const List<int> ys = make(300, 10);
    const auto zipped = U::zip(xs, ys);
    const auto aligned = U::align(xs, ys);
    const auto padded = U::padZip(xs, ys);
    EXPECT_EQ(Platform::length(zipped), 300);
    EXPECT_EQ(Platform::length(aligned), 400);
    EXPECT_EQ(Platform::length(padded), 400);
    EXPECT_EQ(forced, 0);
    std::vector<std::pair<int, int>> wantZip;
    std::vector<TI> wantAlign;
    std::vector<P> wantPad;
    for (int i = 0; i < 400; ++i) {
      if (i < 300) wantZip.emplace_back(i, i * 10);
      wantAlign.push_back(i < 300 ? TI(i, i * 10) : TI(This(i)));
      wantPad.push_back(i < 300 ? P(i, i * 10) : P(i, std::nullopt));
    }
    EXPECT_EQ(Platform::toVector(zipped), wantZip);
    EXPECT_EQ(Platform::toVector(aligned), wantAlign);
    EXPECT_EQ(Platform::toVector(padded), wantPad);
  }
}

TEST(ListAlign, RunsAheadAlongARepeatedElement) {
  // A repeat is one cell whose rest is itself: a run stays on it for every
  // position it makes, whether the other list is read as it goes or is
  // evaluated already (runs made front first, more than one).
  std::vector<int> v(300);
  for (int i = 0; i < 300; ++i) v[static_cast<std::size_t>(i)] = i;
  List<int> evaluated;
  for (int i = 299; i >= 0; --i) evaluated = List<int>::cons(i, std::move(evaluated));
  for (const List<int>& xs : {Platform::fromRange(v), evaluated}) {
    using P = std::pair<std::optional<int>, std::optional<int>>;
    std::vector<std::pair<int, int>> wantZip;
    std::vector<TI> wantAlign;
    std::vector<P> wantPad;
    for (int i = 0; i < 300; ++i) {
      wantZip.emplace_back(i, 7);
      wantAlign.emplace_back(i, 7);
      wantPad.emplace_back(i, 7);
    }
    EXPECT_EQ(Platform::toVector(U::zip(xs, Platform::repeat(7))), wantZip);
    auto flipped = Platform::toVector(U::zip(Platform::repeat(7), xs));
    for (std::size_t i = 0; i < flipped.size(); ++i) std::swap(flipped[i].first, flipped[i].second);
    EXPECT_EQ(flipped, wantZip);
    // Past the end of xs the alignments go on with the repeat alone.
    auto prefix = [](const auto& list, std::size_t n) {
      std::vector<typename std::decay_t<decltype(list)>::value_type> out;
      for (auto it = list.begin(); out.size() < n; ++it) out.push_back(*it);
      return out;
    };
    wantAlign.push_back(TI(That(7)));
    wantPad.push_back(P(std::nullopt, 7));
    EXPECT_EQ(prefix(U::align(xs, Platform::repeat(7)), 301), wantAlign);
    EXPECT_EQ(prefix(U::padZip(xs, Platform::repeat(7)), 301), wantPad);
  }
}

// An element whose copy fails once a shared budget of copies runs out.
struct Fragile {
  int* live;
  int* copiesLeft;
  int v;
  Fragile(int* l, int* c, int x) : live(l), copiesLeft(c), v(x) { ++*live; }
  Fragile(const Fragile& o) : live(o.live), copiesLeft(o.copiesLeft), v(o.v) {
    if (*copiesLeft == 0) throw std::runtime_error("copy");
    --*copiesLeft;
    ++*live;
  }
  Fragile& operator=(const Fragile&) = delete;
  ~Fragile() { --*live; }
};

TEST(ListZip, AnElementCopyFailingInsideARunRaisesAndLeavesNothingBehind) {
  // The positions after the first are made at once from the back, copying
  // both elements of each; the copy budget runs out a few positions in.
  int live = 0;
  int copiesLeft = -1;
  List<Fragile> xs;
  for (int i = 10; i-- > 0;) xs = List<Fragile>::cons(Fragile(&live, &copiesLeft, i), std::move(xs));
  ASSERT_EQ(live, 10);
  auto cases = std::vector<std::function<bool()>>{
      [&] { return Platform::zip(xs, xs).null(); },
      [&] { return U::padZip(xs, xs).null(); },
  };
  for (const auto& forceFirst : cases) {
    copiesLeft = 5;
    EXPECT_THROW((void)forceFirst(), std::runtime_error);
    EXPECT_EQ(live, 10);
  }
}

TEST(ListZip, AnElementCopyFailingFarAlongEvaluatedListsRaisesAndLeavesNothingBehind) {
  // Lists long enough for several runs of positions made at once; the copy
  // budget runs out in the first run, at the start, middle or end of a
  // later one, or past them all. Walking the result raises, and once
  // everything is dropped only the inputs' elements are alive.
  int live = 0;
  int copiesLeft = -1;
  List<Fragile> xs;
  for (int i = 600; i-- > 0;) xs = List<Fragile>::cons(Fragile(&live, &copiesLeft, i), std::move(xs));
  ASSERT_EQ(live, 600);
  const std::vector<std::pair<const char*, std::function<void()>>> walks = {
      {"zip", [&] { (void)Platform::length(Platform::zip(xs, xs)); }},
      {"padZip", [&] { (void)Platform::length(U::padZip(xs, xs)); }},
  };
  for (const auto& [name, walk] : walks) {
    for (const int budget : {3, 200, 260, 300, 383, 384, 385, 520, 700, 1100}) {
      SCOPED_TRACE(testing::Message() << name << ", budget " << budget);
      copiesLeft = budget;
      EXPECT_THROW(walk(), std::runtime_error);
      EXPECT_EQ(live, 600);
    }
  }
  copiesLeft = -1;
}

TEST(ListAlign, RunsAheadOverLongEvaluatedStretchesAndStopAtThePendingCell) {
  // Both lists: `evaluated` evaluated cells, then cells logged when first
  // examined. Walking the evaluated positions of zip, align and padZip
  // examines nothing pending, wherever the stretch ends in the runs that
  // follow a full one; the positions read back right.
  using P = std::pair<std::optional<int>, std::optional<int>>;
  for (const int evaluated :
       {40, 63, 64, 65, 127, 128, 129, 130, 191, 192, 200, 255, 256, 257, 383, 384, 510, 511, 512, 1000}) {
    SCOPED_TRACE(testing::Message() << evaluated << " evaluated");
    std::vector<std::string> log;
    auto evaluatedThenTraced = [&](const std::string& name, std::vector<int> more) {
      List<int> xs = traced(log, name, std::move(more));
      for (int i = evaluated; i-- > 0;) xs = List<int>::cons(i, std::move(xs));
      return xs;
    };
    const List<int> xs = evaluatedThenTraced("x", {evaluated, evaluated + 1});
    const List<int> ys = evaluatedThenTraced("y", {evaluated});
    const List<std::pair<int, int>> zipped = U::zip(xs, ys);
    const List<TI> aligned = U::align(xs, ys);
    const List<P> padded = U::padZip(xs, ys);
    auto z = zipped.begin();
    auto a = aligned.begin();
    auto p = padded.begin();
    for (int i = 0; i < evaluated; ++i, ++z, ++a, ++p) {
      ASSERT_EQ(*z, (std::pair<int, int>(i, i)));
      ASSERT_EQ(*a, TI(i, i));
      ASSERT_EQ(*p, P(i, i));
    }
    EXPECT_TRUE(log.empty());
    const int e = evaluated;
    std::vector<std::pair<int, int>> zipRest;
    for (; z != std::default_sentinel; ++z) zipRest.push_back(*z);
    EXPECT_EQ(zipRest, (std::vector<std::pair<int, int>>{{e, e}}));
    std::vector<TI> alignRest;
    for (; a != std::default_sentinel; ++a) alignRest.push_back(*a);
    EXPECT_EQ(alignRest, (std::vector<TI>{TI(e, e), This(e + 1)}));
    std::vector<P> padRest;
    for (; p != std::default_sentinel; ++p) padRest.push_back(*p);
    EXPECT_EQ(padRest, (std::vector<P>{P(e, e), P(e + 1, std::nullopt)}));
  }
}

// Lists of several runs' length built side by side, so that a list's next
// cell lies one step on from the last, or, where another list's cell was
// made between them, elsewhere; now and then an element in a cell of its
// own, and a list that may end in the evaluated cell of the empty list.
// Zip, align and padZip read each list's own cells, position by position.
RC_GTEST_PROP(ListAlign, ListsWhoseCellsLieAnywhereAlignPositionByPosition, ()) {
  const int n = *rc::gen::inRange(0, 700);
  const int m = *rc::gen::inRange(0, 700);
  const int otherEvery = *rc::gen::inRange(1, 60);
  const int celledEvery = *rc::gen::inRange(1, 90);
  const bool emptyCellAtEnd = *rc::gen::arbitrary<bool>();
  auto element = [&](int v) {
    if (v % celledEvery != celledEvery - 1) return Lazy<int>::value(v);
    Lazy<int> l = Lazy<int>::defer([v] { return v; });
    l.force();
    return l;
  };
  List<int> end;
  if (emptyCellAtEnd) {
    end = List<int>::lazily([] { return List<int>(); });
    RC_ASSERT(end.null());
  }
  List<int> xs = end, ys = end, others;
  for (int i = std::max(n, m); i-- > 0;) {
    if (i < n) xs = List<int>::cons(element(i), std::move(xs));
    if (i < m) ys = List<int>::cons(element(1000 + i), std::move(ys));
    if (i % otherEvery == 0) others = List<int>::cons(i, std::move(others));
  }
  using P = std::pair<std::optional<int>, std::optional<int>>;
  std::vector<std::pair<int, int>> wantZip;
  std::vector<TI> wantAlign;
  std::vector<P> wantPad;
  for (int i = 0; i < std::max(n, m); ++i) {
    if (i < n && i < m) {
      wantZip.emplace_back(i, 1000 + i);
      wantAlign.emplace_back(i, 1000 + i);
      wantPad.emplace_back(i, 1000 + i);
    } else if (i < n) {
      wantAlign.emplace_back(This(i));
      wantPad.emplace_back(i, std::nullopt);
    } else {
      wantAlign.emplace_back(That(1000 + i));
      wantPad.emplace_back(std::nullopt, 1000 + i);
    }
  }
  RC_ASSERT(Platform::toVector(U::zip(xs, ys)) == wantZip);
  std::vector<TI> walked;
  for (const TI& t : U::align(xs, ys)) walked.push_back(t);
  RC_ASSERT(walked == wantAlign);
  RC_ASSERT(Platform::toVector(U::padZip(xs, ys)) == wantPad);
}

// A list drawn cell by cell: each cell evaluated or pending (logged as
// name + position when first forced), and its end evaluated, pending, or
// pending and failing with "<name><position> fails".
struct DrawnList {
  std::vector<bool> pending;
  int end = 0;  // 0 evaluated, 1 pending, 2 failing

  static DrawnList draw(int longest) {
    DrawnList d;
    const int n = *rc::gen::inRange(0, longest);
    const int mix = *rc::gen::inRange(0, 4);  // none, all, rarely, often pending
    for (int i = 0; i < n; ++i)
      d.pending.push_back(mix == 1 || (mix == 2 && *rc::gen::inRange(0, 40) == 0) ||
                          (mix == 3 && *rc::gen::inRange(0, 3) == 0));
    d.end = *rc::gen::inRange(0, 3);
    return d;
  }
  std::size_t size() const { return pending.size(); }
  List<int> build(std::vector<std::string>& log, const std::string& name) const {
    const std::string endName = name + std::to_string(size());
    List<int> xs;
    if (end > 0)
      xs = List<int>::lazily([&log, endName, fails = end == 2]() -> List<int> {
        log.push_back(endName);
        if (fails) throw std::runtime_error(endName + " fails");
        return {};
      });
    for (std::size_t i = size(); i-- > 0;) {
      const int v = static_cast<int>(i) * 3 + 1;
      if (!pending[i]) {
        xs = List<int>::cons(v, std::move(xs));
        continue;
      }
      xs = List<int>::lazily([&log, cell = name + std::to_string(i), v, rest = xs]() -> List<int> {
        log.push_back(cell);
        return List<int>::cons(v, rest);
      });
    }
    return xs;
  }
};

// The walk of a result, position by position: the log once each cell is
// forced, the error that ended it, and the number of positions.
struct Walk {
  std::vector<std::vector<std::string>> logs;
  std::string error;
  std::size_t length = 0;
  bool operator==(const Walk&) const = default;
};

// The plain definitions' walk. zip: xs's cell, then ys's, at each position.
// The alignments: ys's cell, then xs's; past the end of one list, the
// other's cells alone. lpadZip: ys's cell, then xs's, and the end of ys ends
// the walk; rpadZip the same with the lists exchanged. A cell examined
// before (here or by an earlier reader) logs nothing.
enum class Walked { Zip, Align, LeftPad, RightPad };
Walk plainWalk(Walked how, const DrawnList& xd, const DrawnList& yd, std::vector<std::string> log) {
  struct Side {
    const DrawnList& d;
    std::string name;
    std::vector<std::string>& log;
    // 0: a cell, 1: the end, 2: the end fails.
    int examine(std::size_t i) const {
      const std::string cell = name + std::to_string(i);
      const bool pending = i < d.size() ? bool(d.pending[i]) : d.end > 0;
      if (pending && std::find(log.begin(), log.end(), cell) == log.end()) log.push_back(cell);
      return i < d.size() ? 0 : d.end == 2 ? 2 : 1;
    }
  };
  const Side x{xd, "x", log}, y{yd, "y", log};
  Walk w;
  enum { Both, OnlyX, OnlyY } phase = Both;
  for (std::size_t p = 0;; ++p) {
    // The sides in the order examined at this position.
    std::vector<const Side*> order;
    if (phase == OnlyX) order = {&x};
    else if (phase == OnlyY) order = {&y};
    else if (how == Walked::Zip || how == Walked::RightPad) order = {&x, &y};
    else order = {&y, &x};
    bool ends = false;
    for (const Side* s : order) {
      const int r = s->examine(p);
      if (r == 2) w.error = s->name + std::to_string(p) + " fails";
      if (r != 0) {
        // The end of one list: the alignments go on with the other.
        const bool keepsOther = phase == Both && (how == Walked::Align || (how == Walked::LeftPad && s == &x) ||
                                                  (how == Walked::RightPad && s == &y));
        if (r == 1 && keepsOther) {
          phase = s == &x ? OnlyY : OnlyX;
          if (order.size() == 2 && s == order[0]) {
            // The other list's cell at this position is examined too.
            if (const int o = order[1]->examine(p); o != 0) {
              if (o == 2) w.error = order[1]->name + std::to_string(p) + " fails";
              ends = true;
            }
          }
        } else {
          ends = true;
        }
        break;
      }
    }
    w.logs.push_back(log);
    if (ends || !w.error.empty()) {
      w.length = p;
      return w;
    }
  }
}

template <class L>
Walk walkOf(const L& result, const std::vector<std::string>& log) {
  Walk w;
  try {
    for (auto it = result.begin();; ++it, ++w.length) {
      const bool atEnd = it == std::default_sentinel;
      w.logs.push_back(log);
      if (atEnd) break;
    }
  } catch (const std::runtime_error& e) {
    w.logs.push_back(log);
    w.error = e.what();
  }
  return w;
}

// Zips, alignments and padded zips made at once over the evaluated cells of
// their inputs force the inputs' pending cells exactly as the plain walk
// does: the same cells, in the same order, each when the position that
// needs it is reached (not before), and a failing end raises its error at
// that position, also where a reader has forced part of an input first.
RC_GTEST_PROP(ListAlign, PendingCellsAreForcedAsThePlainWalkForcesThem, ()) {
  const int longest = *rc::gen::element(6, 140, 400);
  const DrawnList xd = DrawnList::draw(longest), yd = DrawnList::draw(longest);
  const int op = *rc::gen::inRange(0, 7);
  std::vector<std::string> log;
  const List<int> xs = xd.build(log, "x"), ys = yd.build(log, "y");
  // A reader forces part of one input first, maybe its failing end.
  if (const int read = *rc::gen::inRange(0, 3); read > 0) {
    const std::size_t k = *rc::gen::inRange<std::size_t>(0, (read == 1 ? xd : yd).size() + 2);
    std::size_t i = 0;
    try {
      for (auto it = (read == 1 ? xs : ys).begin(); i < k && it != std::default_sentinel; ++it, ++i) {
      }
    } catch (const std::runtime_error&) {
    }
  }
  using MI = std::optional<int>;
  // The plain walk starts from the log as the reader left it.
  const Walked how = op < 2 ? Walked::Zip : op < 5 ? Walked::Align : op == 5 ? Walked::LeftPad : Walked::RightPad;
  const Walk want = plainWalk(how, xd, yd, log);
  switch (op) {
    case 0: RC_ASSERT(walkOf(U::zip(xs, ys), log) == want); break;
    case 1: RC_ASSERT(walkOf(U::zipWith([](int a, int b) { return a - b; }, xs, ys), log) == want); break;
    case 2: RC_ASSERT(walkOf(U::align(xs, ys), log) == want); break;
    case 3: RC_ASSERT(walkOf(U::alignWith([](const TI& t) { return t.isThese(); }, xs, ys), log) == want); break;
    case 4: RC_ASSERT(walkOf(U::padZip(xs, ys), log) == want); break;
    case 5: RC_ASSERT(walkOf(U::lpadZipWith([](const MI&, int b) { return b; }, xs, ys), log) == want); break;
    default: RC_ASSERT(walkOf(U::rpadZipWith([](int a, const MI&) { return a; }, xs, ys), log) == want); break;
  }
}

TEST(ListAlign, AWalkedResultHoldsTheBytesOfItsPositions) {
  // Over evaluated lists the positions are made a block of runs at a time
  // (255 positions of zip's, 127 of the others'). At these lengths the last
  // run of each result makes at most half a block's positions (one of
  // align's, for 256), and holds the bytes of its own positions, not a
  // block's; so does a first run that is the only one (2, 5, 60; 128 of
  // zip).
  // A position of zip is one list cell (a pair of ints fits its handle);
  // one of align a list cell holding its These of two ints; one of padZip
  // a list cell and an element cell beside it.
  namespace PD = Platform::detail;
  using P = std::pair<std::optional<int>, std::optional<int>>;
  // The bytes a result holds once made and walked to its end.
  auto held = [](const auto& make) {
    const std::size_t before = heap::liveHeapBytes();
    const auto zs = make();
    (void)Platform::length(zs);
    return heap::liveHeapBytes() - before;
  };
  for (const int n : {2, 5, 60, 128, 256, 270, 520}) {
    List<int> xs;
    for (int i = n; i-- > 0;) xs = List<int>::cons(i, std::move(xs));
    const std::vector<std::tuple<const char*, std::size_t, std::size_t>> ops = {
        {"zip", held([&] { return U::zip(xs, xs); }), PD::consCellBytes<int>},
        {"align", held([&] { return U::align(xs, xs); }), PD::consCellBytes<int> + sizeof(TI)},
        {"padZip", held([&] { return U::padZip(xs, xs); }), PD::consCellBytes<int> + sizeof(PD::PlainCell<P>)},
    };
    for (const auto& [name, bytes, perPosition] : ops) {
      SCOPED_TRACE(testing::Message() << name << " of " << n);
      // Slack: a block head a run, and the first position's deferred cell.
      EXPECT_LE(bytes, static_cast<std::size_t>(n) * perPosition + 512);
    }
  }
}

// A position of an alignment of numbers made in a run holds its These in
// its list cell; asked for its handle, it makes a cell once: every later
// request, and a copy of the list cell, gives that one, which outlives the
// list. A side that fails raises its error from the walk and from the
// handle alike, each time.
TEST(ListAlign, APositionHeldInItsListCellHasOneHandleThatOutlivesTheList) {
  constexpr int n = 300, m = 200;
  List<int> xs, ys;
  for (int i = n; i-- > 0;)
    xs = List<int>::cons(i % 9 == 4 ? Lazy<int>::defer([i]() -> int { throw std::runtime_error("bad " + std::to_string(i)); })
                                    : Lazy<int>::value(i),
                         std::move(xs));
  for (int i = m; i-- > 0;) ys = List<int>::cons(i * 10, std::move(ys));
  // Position i, read twice.
  auto check = [&](const TI& t, int i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(t.hasHere());
    ASSERT_EQ(t.hasThere(), i < m);
    for (int k = 0; k < 2; ++k) {
      if (i % 9 == 4) {
        try {
          (void)t.here();
          ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(std::string(e.what()), "bad " + std::to_string(i));
        }
      } else {
        EXPECT_EQ(t.here(), i);
      }
      if (i < m) {
        EXPECT_EQ(t.there(), i * 10);
      }
    }
  };
  std::vector<Lazy<TI>> kept;
  {
    const List<TI> zs = U::align(xs, ys);
    int i = 0;
    for (const TI& t : zs) check(t, i++);
    EXPECT_EQ(i, n);
    i = 0;
    for (List<TI> at = zs; !at.null(); at = at.tail(), ++i) {
      SCOPED_TRACE(i);
      // A copy of the list cell, made before or after the first request.
      const List<TI> copy = List<TI>::lazily([at] { return at; });
      Lazy<TI> h;
      if (i % 2 == 0) {
        h = at.headLazy();
        EXPECT_TRUE(sameCell(copy.headLazy(), h));
      } else {
        const Lazy<TI> c = copy.headLazy();
        h = at.headLazy();
        EXPECT_TRUE(sameCell(c, h));
      }
      EXPECT_TRUE(sameCell(at.headLazy(), h));
      EXPECT_TRUE(sameCell(at.cell()->headRef().lazy(), h));
      kept.push_back(std::move(h));
    }
    for (i = 0; i < n; ++i) check(kept[static_cast<std::size_t>(i)].get(), i);
  }
  for (int i = 0; i < n; ++i) check(kept[static_cast<std::size_t>(i)].get(), i);
}

TEST(ListZip, StopsAtTheShorterList) {
  EXPECT_EQ(Platform::toVector(U::zip(List<int>{1, 2, 3}, List<int>{10, 20})),
            (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}}));
  EXPECT_EQ(Platform::length(U::zip(naturals(), List<char>{'a', 'b'})), 2);
  EXPECT_EQ(Platform::length(U::zip(List<char>{'a', 'b'}, U::repeat<ListK>(1))), 2);
  EXPECT_EQ(Platform::toVector(U::zipWith([](int x, int y) { return x * y; }, List<int>{2, 3}, List<int>{5, 7})),
            (std::vector<int>{10, 21}));
}

TEST(ListRepeat, IsUnbounded) {
  EXPECT_EQ(firstN(3, U::repeat<ListK>(std::string("a"))), (std::vector<std::string>{"a", "a", "a"}));
  auto xs = U::repeat<ListK>(9);
  List<int> cur = xs;
  for (int i = 0; i < 1000; ++i) cur = cur.tail();
  EXPECT_EQ(cur.head(), 9);
}

TEST(ListIndexed, IalignWithPassesPositions) {
  using T = These<char, char>;
  auto r = U::ialignWith([](Int i, const T& t) { return std::pair<Int, T>(i, t); }, List<char>{'a'},
                         List<char>{'b', 'c'});
  EXPECT_EQ(Platform::toVector(r), (std::vector<std::pair<Int, T>>{{0, T('a', 'b')}, {1, That('c')}}));
}

TEST(ListIndexed, IzipWithPassesPositionsAndLeavesPairsUnexamined) {
  auto r = U::izipWith([](Int i, int x, int y) { return i * 100 + x + y; }, List<int>{1, 2, 3}, List<int>{10, 20});
  EXPECT_EQ(Platform::toVector(r), (std::vector<Int>{11, 122}));
  auto ignoring = U::izipWith([](Int i, const Lazy<int>&, const Lazy<int>&) { return i; }, booms(3), booms(2));
  EXPECT_EQ(Platform::toVector(ignoring), (std::vector<Int>{0, 1}));
}

TEST(ListIndexed, IrepeatComputesOnlyUsedPositions) {
  std::vector<Int> calls;
  auto xs = U::irepeat<ListK>([&calls](Int i) {
    calls.push_back(i);
    return i * i;
  });
  EXPECT_TRUE(calls.empty());
  List<Int> fourth = xs.tail().tail().tail();
  EXPECT_EQ(fourth.head(), 9);
  EXPECT_EQ(xs.head(), 0);
  EXPECT_EQ(fourth.head(), 9);
  EXPECT_EQ(calls, (std::vector<Int>{3, 0}));
  EXPECT_EQ(firstN(5, xs), (std::vector<Int>{0, 1, 4, 9, 16}));
}

TEST(ListIndexed, IrepeatWalksInConstantMemory) {
  List<Int> cur = U::irepeat<ListK>([](Int i) { return i + 1; });
  // Warm up, then walk 10^6 positions holding only the cursor.
  for (int i = 0; i < 10; ++i) cur = cur.tail();
  std::size_t before = heap::liveHeapBytes();
  for (Int i = 10; i < 1000000; ++i) {
    ASSERT_EQ(cur.head(), i + 1);
    cur = cur.tail();
  }
  EXPECT_LT(heap::liveHeapBytes(), before + 4096);
}

TEST(ListUnzip, SplitsPairs) {
  auto [as, bs] = U::unzip(List<std::pair<int, char>>{{1, 'a'}, {2, 'b'}});
  EXPECT_EQ(Platform::toVector(as), (std::vector<int>{1, 2}));
  EXPECT_EQ(Platform::toVector(bs), (std::vector<char>{'a', 'b'}));
  auto [es, fs] = U::unzip(List<std::pair<int, char>>{});
  EXPECT_TRUE(es.null());
  EXPECT_TRUE(fs.null());
}

TEST(ListUnzip, ExaminesTheFirstCellAtTheCallAndAppliesTheFunctionOncePerElement) {
  std::vector<std::string> log;
  std::vector<int> calls;
  auto [as, bs] = U::unzipWith(
      [&calls](int x) {
        calls.push_back(x);
        return std::pair<int, int>(x, -x);
      },
      traced(log, "x", std::vector<int>{1, 2, 3}));
  EXPECT_EQ(log, (std::vector<std::string>{"x0"}));
  EXPECT_EQ(calls, (std::vector<int>{1}));
  EXPECT_EQ(Platform::toVector(bs), (std::vector<int>{-1, -2, -3}));
  EXPECT_EQ(Platform::toVector(as), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(log, (std::vector<std::string>{"x0", "x1", "x2", "x3"}));
}

TEST(ListUnzip, OfAnUnboundedListIsLazy) {
  auto [evens, odds] = U::unzipWith([](Int i) { return std::pair<Int, Int>(2 * i, 2 * i + 1); }, naturals());
  EXPECT_EQ(firstN(3, odds), (std::vector<Int>{1, 3, 5}));
  EXPECT_EQ(firstN(3, evens), (std::vector<Int>{0, 2, 4}));
}

TEST(ListNil, IsEmpty) { EXPECT_TRUE((U::nil<ListK, int>().null())); }

TEST(ListAlign, LongAlignmentsForceAndDropInConstantStack) {
  heap::onSmallStack([] {
    auto r = U::alignWith([](const These<Int, Int>& t) { return t.hasHere() ? t.here() : t.there(); },
                          Platform::take(200000, naturals()), Platform::take(100000, naturals()));
    EXPECT_EQ(Platform::length(r), 200000);
    Int sum = 0;
    for (Int x : r) sum += x;
    EXPECT_EQ(sum, Int{199999} * 200000 / 2);
  });
}

TEST(ListAlign, AlignmentsNestedInTheirFirstListForceInConstantStack) {
  // A left fold of alignments nests each in the first list of the next;
  // the second list, already evaluated (empty or not), is examined first.
  // Forcing the outermost result must not recurse once per level, for any
  // alignment built on the list's, nor for the padded zips (rpadZip keeps
  // its first list, so it nests in its second).
  using P = std::pair<std::optional<int>, std::optional<int>>;
  using MI = std::optional<int>;
  const List<int> one{1};
  const List<int> none;
  const std::vector<std::pair<const char*, std::function<List<int>(const List<int>&, const List<int>&)>>> steps = {
      {"align", [](const List<int>& acc, const List<int>& y) {
         return Platform::map([](const These<int, int>& t) { return t.hasThere() ? t.there() : 0; }, U::align(acc, y));
       }},
      {"alignWith", [](const List<int>& acc, const List<int>& y) {
         return U::alignWith([](const These<int, int>& t) { return t.hasThere() ? t.there() : 0; }, acc, y);
       }},
      {"padZip", [](const List<int>& acc, const List<int>& y) {
         return Platform::map([](const P& p) { return p.second.value_or(0); }, U::padZip(acc, y));
       }},
      {"lpadZipWith", [](const List<int>& acc, const List<int>& y) {
         return U::lpadZipWith([](const MI&, int v) { return v; }, acc, y.null() ? List<int>{0} : y);
       }},
      {"rpadZipWith", [](const List<int>& acc, const List<int>& y) {
         return U::rpadZipWith([](int v, const MI&) { return v; }, y.null() ? List<int>{0} : y, acc);
       }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    heap::onSmallStack([&step = step, &one, &none] {
      List<int> acc{7};
      for (int i = 0; i < 100000; ++i) acc = step(acc, i % 3 == 2 ? none : one);
      // The spine only: an element may need the one below it.
      EXPECT_EQ(Platform::length(acc), 1);
    });
  }
}

}  // namespace list_instance_test

#include <Platform/Lazy.hpp>

#include <gtest/gtest.h>

#include <Platform/CallStack.hpp>
#include <Platform/Error.hpp>
#include <Platform/Int.hpp>

#include "Heap.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>


namespace lazy_test {

namespace {

using Platform::Int;
using Platform::Lazy;

// Counts its live copies, so a test can see when a closure or value goes.
struct Tracker {
  int* live;
  explicit Tracker(int* l) : live(l) { ++*live; }
  Tracker(const Tracker& o) : live(o.live) { ++*live; }
  Tracker& operator=(const Tracker&) = delete;
  ~Tracker() { --*live; }
};

template <class T>
void expectPlatformError(const Lazy<T>& l, const std::string& message) {
  try {
    l.force();
    ADD_FAILURE() << "no error raised";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), message);
    EXPECT_TRUE(e.callStack().empty());
  }
}

// How a scan hands each cell its predecessor: a copy, or the handle itself.
enum class Pred { Copied, Moved };

// A lazy scan: c[0] = 0, c[i] = c[i-1] + 1, each cell declaring the
// predecessor it forces. `fail` (if not negative) is the index that throws.
Lazy<Int> scanChain(Int n, int* runs, Int fail = -1, std::vector<Lazy<Int>>* keep = nullptr,
                    Pred pred = Pred::Copied) {
  Lazy<Int> c = Lazy<Int>::defer([runs] {
    if (runs) ++*runs;
    return Int{0};
  });
  if (keep) keep->push_back(c);
  for (Int i = 1; i < n; ++i) {
    auto step = [p = c, runs, i, fail] {
      if (runs) ++*runs;
      if (i == fail) throw std::runtime_error("step " + std::to_string(i));
      return p.get() + 1;
    };
    c = pred == Pred::Moved ? Lazy<Int>::deferAfter(std::move(c), std::move(step))
                            : Lazy<Int>::deferAfter(c, std::move(step));
    if (keep) keep->push_back(c);
  }
  return c;
}

// A cons list whose tail lives in a Lazy of the node type itself.
struct Node {
  Int x;
  Lazy<Node> next;
};

Lazy<Node> lazyNats(Int from, Int n) {
  return Lazy<Node>::defer([from, n] { return Node{from, from + 1 < n ? lazyNats(from + 1, n) : Lazy<Node>()}; });
}

constexpr Int kLong = 1'000'000;

// ---------------------------------------------------------------------------
// Memoisation

TEST(LazyMemo, ClosureRunsOnceAndIsDestroyedRightAfterRunning) {
  int live = 0;
  int runs = 0;
  auto l = Lazy<std::string>::defer([t = Tracker(&live), &runs] {
    ++runs;
    return std::string("memo");
  });
  auto copy = l;
  EXPECT_EQ(live, 1);
  EXPECT_FALSE(l.ready());
  EXPECT_EQ(copy.get(), "memo");
  EXPECT_EQ(live, 0) << "the closure outlived its run";
  EXPECT_TRUE(l.ready());
  EXPECT_TRUE(l.hasValue());
  EXPECT_EQ(l.get(), "memo");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(&l.get(), &copy.get()) << "copies share one cell";
  EXPECT_TRUE(sameCell(l, copy));
}

TEST(LazyMemo, UnforcedClosureLivesUntilTheLastHandleGoes) {
  int live = 0;
  int runs = 0;
  {
    auto l = Lazy<int>::defer([t = Tracker(&live), &runs] { return ++runs; });
    {
      auto copy = l;
    }
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
  EXPECT_EQ(runs, 0);
}

TEST(LazyMemo, SmallValuesComeBackByValueOthersByReference) {
  static_assert(std::is_same_v<decltype(std::declval<const Lazy<int>&>().get()), int>);
  static_assert(std::is_same_v<decltype(std::declval<const Lazy<std::string>&>().get()), const std::string&>);
  // A small value in a deferred cell is still read by value.
  auto d = Lazy<double>::defer([] { return 2.5; });
  EXPECT_EQ(d.get(), 2.5);
}

// ---------------------------------------------------------------------------
// Stored errors

TEST(LazyError, StoredErrorIsRaisedOnEveryUseWithItsChain) {
  const auto chain = Platform::CallStack().push("fn", Platform::SrcLoc{"pkg", "Mod", "File", 1, 2, 3, 4});
  int live = 0;
  int runs = 0;
  auto l = Lazy<std::string>::defer([t = Tracker(&live), &runs, chain]() -> std::string {
    ++runs;
    Platform::raise("boom", chain);
  });
  auto copy = l;
  for (int use = 0; use < 3; ++use) {
    try {
      (void)(use % 2 == 0 ? l : copy).get();
      ADD_FAILURE() << "no error at use " << use;
    } catch (const Platform::Error& e) {
      EXPECT_EQ(e.message(), "boom");
      EXPECT_EQ(e.callStack(), chain);
    }
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(live, 0) << "a failed closure is destroyed too";
  EXPECT_TRUE(l.ready());
  EXPECT_FALSE(l.hasValue());
}

TEST(LazyError, KeepsTheTypeOfWhatWasThrown) {
  auto std_ = Lazy<int>::defer([]() -> int { throw std::out_of_range("range"); });
  auto other = Lazy<int>::defer([]() -> int { throw 42; });
  for (int use = 0; use < 2; ++use) {
    EXPECT_THROW(
        {
          try {
            std_.force();
          } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "range");
            throw;
          }
        },
        std::out_of_range);
    try {
      other.force();
      ADD_FAILURE();
    } catch (int x) {
      EXPECT_EQ(x, 42);
    }
  }
}

TEST(LazyError, FailureHandleRaisesOnEveryUse) {
  auto f = Lazy<std::string>::failure(std::make_exception_ptr(std::invalid_argument("nope")));
  EXPECT_TRUE(f.ready());
  EXPECT_FALSE(f.hasValue());
  EXPECT_THROW((void)f.get(), std::invalid_argument);
  EXPECT_THROW(f.force(), std::invalid_argument);
  // A null error still raises rather than crashing.
  EXPECT_THROW(Lazy<int>::failure(nullptr).force(), std::bad_exception);
}

// ---------------------------------------------------------------------------
// The loop error

TEST(LazyLoop, CellForcingItselfRaisesLoopEveryTime) {
  int runs = 0;
  Lazy<int> a;
  a = Lazy<int>::defer([&a, &runs] {
    ++runs;
    return a.get() + 1;
  });
  expectPlatformError(a, "<<loop>>");
  expectPlatformError(a, "<<loop>>");
  EXPECT_EQ(runs, 1);
}

TEST(LazyLoop, CycleThroughAnotherCellRaisesLoopInBoth) {
  Lazy<int> a;
  Lazy<int> b;
  a = Lazy<int>::defer([&b] { return b.get() + 1; });
  b = Lazy<int>::defer([&a] { return a.get() + 1; });
  expectPlatformError(a, "<<loop>>");
  expectPlatformError(b, "<<loop>>");
}

// x1 -> x2 -> x3 declared, and x1's closure forces x3: found while the walk
// evaluates forward. x2 and x3 take x1's error without running.
TEST(LazyLoop, CycleFoundDuringTheForwardWalk) {
  int laterRuns = 0;
  Lazy<int> x3;
  auto x1 = Lazy<int>::defer([&x3] { return x3.get(); });
  auto x2 = Lazy<int>::deferAfter(x1, [x1, &laterRuns] {
    ++laterRuns;
    return x1.get() + 1;
  });
  x3 = Lazy<int>::deferAfter(x2, [x2, &laterRuns] {
    ++laterRuns;
    return x2.get() + 1;
  });
  expectPlatformError(x3, "<<loop>>");
  expectPlatformError(x2, "<<loop>>");
  expectPlatformError(x1, "<<loop>>");
  EXPECT_EQ(laterRuns, 0);
}

// `a` is being forced; its closure forces b, whose declared predecessors lead
// back to a. The walk from b stops at a, puts b, x2, x1 back to pending and
// raises the loop error in a's closure.
struct WalkBackIntoRunningCell {
  bool catchInA;
  std::string seenInA;
  int chainRuns = 0;
  Lazy<int> a, x1, x2, b;

  explicit WalkBackIntoRunningCell(bool c) : catchInA(c) {
    a = Lazy<int>::defer([this] {
      try {
        return b.get();
      } catch (const Platform::Error& e) {
        seenInA = e.message();
        if (!catchInA) throw;
        return 7;
      }
    });
    auto step = [this](const Lazy<int>& p) {
      return Lazy<int>::deferAfter(p, [p, this] {
        ++chainRuns;
        return p.get() + 1;
      });
    };
    x1 = step(a);
    x2 = step(x1);
    b = step(x2);
  }
};

TEST(LazyLoop, WalkIntoARunningCellIsUndoneAndWorksOnceTheCycleIsBroken) {
  WalkBackIntoRunningCell w(true);
  EXPECT_EQ(w.a.get(), 7);
  EXPECT_EQ(w.seenInA, "<<loop>>");
  EXPECT_EQ(w.chainRuns, 0);
  EXPECT_FALSE(w.x1.ready());
  EXPECT_FALSE(w.b.ready());
  EXPECT_EQ(w.b.get(), 10);
  EXPECT_EQ(w.x1.get(), 8);
  EXPECT_EQ(w.chainRuns, 3);
}

TEST(LazyLoop, WalkIntoARunningCellThatFailsPassesTheLoopErrorOn) {
  WalkBackIntoRunningCell w(false);
  expectPlatformError(w.a, "<<loop>>");
  expectPlatformError(w.b, "<<loop>>");
  expectPlatformError(w.x1, "<<loop>>");
  EXPECT_EQ(w.chainRuns, 0);
}

// ---------------------------------------------------------------------------
// Small values inline

template <class T>
std::size_t bytesFor1000Values(T x) {
  std::vector<Lazy<T>> held;
  std::vector<Lazy<T>> copies;
  held.reserve(1000);
  copies.reserve(1000);
  const std::size_t before = heap::liveHeapBytes();
  for (int i = 0; i < 1000; ++i) {
    held.push_back(Lazy<T>::value(x));
    copies.push_back(held.back());
  }
  const std::size_t after = heap::liveHeapBytes();
  EXPECT_EQ(copies[999].get(), x);
  return after - before;
}

TEST(LazyInline, SmallTriviallyCopyableValuesAllocateNothing) {
  struct Pair {
    std::int32_t a, b;
    bool operator==(const Pair&) const = default;
  };
  int target = 0;
  EXPECT_EQ(bytesFor1000Values(3), 0u);
  EXPECT_EQ(bytesFor1000Values(2.5), 0u);
  EXPECT_EQ(bytesFor1000Values('c'), 0u);
  EXPECT_EQ(bytesFor1000Values(&target), 0u);
  EXPECT_EQ(bytesFor1000Values(Pair{1, 2}), 0u);
  // Pairs copy as plain bytes though they are not trivially copyable.
  EXPECT_EQ(bytesFor1000Values(std::pair<int, int>(1, 2)), 0u);
  EXPECT_EQ(bytesFor1000Values(std::pair<char, float>('a', 0.5f)), 0u);
  // The measure sees cells: a value too big to go inline takes one each.
  EXPECT_GE(bytesFor1000Values(std::array<double, 4>{1, 2, 3, 4}), 1000 * sizeof(std::array<double, 4>));
}

// ---------------------------------------------------------------------------
// Numbers in a one-word handle

// A number's bits, for comparing NaNs and signed zeros exactly.
template <class T>
auto bitsOf(T x) {
  using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                               std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
  return std::bit_cast<U>(x);
}

// A number and whether its handle holds it in itself: a 64-bit number whose
// top bits are the ones a handle reserves is kept in a cell instead.
template <class T>
struct Edge {
  T x;
  bool inHandle;
};

template <class T>
std::vector<Edge<T>> edgesOf();

template <>
std::vector<Edge<double>> edgesOf() {
  const auto d = [](std::uint64_t b) { return std::bit_cast<double>(b); };
  return {
      {0.0, true},
      {-0.0, true},
      {-1.0, true},
      {std::numeric_limits<double>::max(), true},
      {std::numeric_limits<double>::denorm_min(), true},
      {-std::numeric_limits<double>::infinity(), true},
      {std::numeric_limits<double>::quiet_NaN(), true},
      {-std::numeric_limits<double>::quiet_NaN(), true},
      {d(0x7FF0'0000'0000'0001), true},   // a signalling NaN
      {d(0x7FFF'FFFF'FFFF'FFFF), true},   // a positive NaN with every payload bit
      {d(0xFFFB'FFFF'FFFF'FFFF), true},   // the last word below the reserved ones
      {d(0xFFFC'0000'0000'0000), false},  // reserved: the first such word
      {d(0xFFFC'0000'0000'0002), false},
      {d(0xFFFC'0000'0001'0000), false},
      {d(0xFFFF'FFFF'FFFF'FFFF), false},  // reserved: the last
  };
}

template <>
std::vector<Edge<std::int64_t>> edgesOf() {
  return {
      {0, true},
      {-1, true},
      {1, true},
      {std::numeric_limits<std::int64_t>::min(), true},
      {0x7FFB'FFFF'FFFF'FFFF, true},
      {-0x7FFC'0000'0000'0000, true},
      {0x7FFC'0000'0000'0000, false},
      {0x7FFC'0000'0000'0002, false},
      {0x7FFC'0000'0001'0000, false},
      {std::numeric_limits<std::int64_t>::max(), false},
  };
}

template <>
std::vector<Edge<std::uint64_t>> edgesOf() {
  return {
      {0, true},
      {1, true},
      {0x7FFB'FFFF'FFFF'FFFF, true},
      {0x7FFC'0000'0000'0000, false},
      {0x7FFF'FFFF'FFFF'FFFF, false},
      {0x8000'0000'0000'0000, true},
      {std::numeric_limits<std::uint64_t>::max(), true},
  };
}

// Narrower numbers are always held in the handle.
template <class T>
std::vector<Edge<T>> narrowEdges(std::vector<T> xs) {
  std::vector<Edge<T>> out;
  for (T x : xs) out.push_back({x, true});
  return out;
}

template <class T>
void expectNumbersKeptExactly(const std::vector<Edge<T>>& edges) {
  static_assert(sizeof(Lazy<T>) == sizeof(std::uint64_t));
  for (const Edge<T>& e : edges) {
    SCOPED_TRACE(testing::Message() << typeid(T).name() << " bits " << std::hex << +bitsOf(e.x));
    const std::size_t before = heap::liveHeapBytes();
    Lazy<T> v = Lazy<T>::value(e.x);
    EXPECT_EQ(heap::liveHeapBytes() > before, !e.inHandle);
    EXPECT_EQ(v.inlineValue(), e.inHandle);
    EXPECT_EQ(v.cellAddress() != nullptr, !e.inHandle);
    EXPECT_TRUE(v.ready());
    EXPECT_TRUE(v.hasValue());
    EXPECT_FALSE(v.empty());
    EXPECT_EQ(bitsOf(v.get()), bitsOf(e.x));
    ASSERT_NE(v.evaluated(), nullptr);
    EXPECT_EQ(bitsOf(*v.evaluated()), bitsOf(e.x));

    // Copied, moved, swapped and assigned, the value stays exact.
    const Lazy<T> copy(v);
    Lazy<T> moved(std::move(v));
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(bitsOf(moved.get()), bitsOf(e.x));
    swap(v, moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_THROW((void)moved.get(), Platform::Error);
    moved = copy;
    EXPECT_EQ(bitsOf(v.get()), bitsOf(e.x));
    EXPECT_EQ(bitsOf(moved.get()), bitsOf(e.x));
    EXPECT_EQ(bitsOf(copy.get()), bitsOf(e.x));

    // Computed by a closure, it comes back the same.
    const T x = e.x;
    const Lazy<T> d = Lazy<T>::defer([x] { return x; });
    EXPECT_FALSE(d.ready());
    EXPECT_EQ(d.evaluated(), nullptr);
    EXPECT_EQ(bitsOf(d.get()), bitsOf(e.x));
    EXPECT_EQ(bitsOf(*d.evaluated()), bitsOf(e.x));
    const Lazy<T> after = Lazy<T>::deferAfter(d, [d] { return d.get(); });
    EXPECT_EQ(bitsOf(after.get()), bitsOf(e.x));
  }
}

TEST(LazyNumbers, EveryValueRoundTripsAndOnlyReservedBitsTakeACell) {
  expectNumbersKeptExactly(edgesOf<double>());
  expectNumbersKeptExactly(edgesOf<std::int64_t>());
  expectNumbersKeptExactly(edgesOf<std::uint64_t>());
  expectNumbersKeptExactly(narrowEdges<float>({0.0f, -0.0f, std::bit_cast<float>(0xFFFF'FFFFu),
                                                -std::numeric_limits<float>::infinity()}));
  expectNumbersKeptExactly(narrowEdges<std::int32_t>({0, -1, std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()}));
  expectNumbersKeptExactly(narrowEdges<std::uint32_t>({0, 0xFFFF'FFFFu, 0xFFFC'0000u}));
  expectNumbersKeptExactly(narrowEdges<std::int16_t>({-1, 0, std::numeric_limits<std::int16_t>::min()}));
  expectNumbersKeptExactly(narrowEdges<signed char>({-1, 0, -128}));
  expectNumbersKeptExactly(narrowEdges<bool>({false, true}));
  expectNumbersKeptExactly(narrowEdges<char>({'\0', 'x', '\xff'}));
  expectNumbersKeptExactly(narrowEdges<char16_t>({u'\0', u'\xffff'}));
  expectNumbersKeptExactly(narrowEdges<char32_t>({U'\0', U'\U0010ffff', static_cast<char32_t>(0xFFFF'FFFFu)}));
  expectNumbersKeptExactly(narrowEdges<wchar_t>({L'\0', static_cast<wchar_t>(-1)}));
}

TEST(LazyNumbers, NumbersTakeOneWordOtherTypesTwo) {
  static_assert(sizeof(Lazy<double>) == 8 && sizeof(Lazy<std::int64_t>) == 8 && sizeof(Lazy<std::uint64_t>) == 8);
  static_assert(sizeof(Lazy<float>) == 8 && sizeof(Lazy<int>) == 8 && sizeof(Lazy<bool>) == 8);
  static_assert(sizeof(Lazy<char>) == 8 && sizeof(Lazy<char32_t>) == 8);
  static_assert(sizeof(Lazy<std::string>) == 16 && sizeof(Lazy<int*>) == 16 && sizeof(Lazy<Node>) == 16);
  static_assert(sizeof(Lazy<long double>) == 16);
  // A long double does not fit in a word: it lives in a cell.
  const Lazy<long double> l = Lazy<long double>::value(-1.5L);
  EXPECT_FALSE(l.inlineValue());
  EXPECT_EQ(l.get(), -1.5L);
}

// The whole-run questions over handles of every kind, with the odd one at
// each position of a run of an odd length.
template <class T>
void expectRunQuestions(const std::vector<Edge<T>>& edges) {
  std::vector<T> inHandle;
  T reserved{};
  bool anyReserved = false;
  for (const Edge<T>& e : edges) {
    if (e.inHandle)
      inHandle.push_back(e.x);
    else
      reserved = e.x, anyReserved = true;
  }
  constexpr std::size_t n = 37;
  std::vector<Lazy<T>> run;
  for (std::size_t i = 0; i < n; ++i) run.push_back(Lazy<T>::value(inHandle[i % inHandle.size()]));
  EXPECT_FALSE(Lazy<T>::mayHoldCells(run.data(), n));
  EXPECT_TRUE(Lazy<T>::allInline(run.data(), n));
  EXPECT_FALSE(Lazy<T>::mayHoldCells(run.data(), 0));
  enum class Odd { Deferred, Evaluated, Reserved, Empty };
  for (Odd odd : {Odd::Deferred, Odd::Evaluated, Odd::Reserved, Odd::Empty}) {
    if (odd == Odd::Reserved && !anyReserved) continue;
    for (std::size_t p = 0; p < n; ++p) {
      SCOPED_TRACE(testing::Message() << typeid(T).name() << " kind " << static_cast<int>(odd) << " at " << p);
      std::vector<Lazy<T>> r = run;
      const T x = inHandle[0];
      switch (odd) {
        case Odd::Deferred: r[p] = Lazy<T>::defer([x] { return x; }); break;
        case Odd::Evaluated:
          r[p] = Lazy<T>::defer([x] { return x; });
          r[p].force();
          break;
        case Odd::Reserved: r[p] = Lazy<T>::value(reserved); break;
        case Odd::Empty: r[p] = Lazy<T>(); break;
      }
      EXPECT_FALSE(Lazy<T>::allInline(r.data(), n));
      if (odd != Odd::Empty) {
        EXPECT_TRUE(Lazy<T>::mayHoldCells(r.data(), n));
        // A handle with a cell sets its hint's top bit, so hints or-ed
        // together never hide one.
        EXPECT_NE(r[p].cellHint() >> 63, 0u);
      }
      // Before the odd one, the run still answers as before.
      EXPECT_FALSE(Lazy<T>::mayHoldCells(r.data(), p));
      if (p > 0) {
        EXPECT_TRUE(Lazy<T>::allInline(r.data(), p));
      }
    }
  }
}

TEST(LazyNumbers, RunsAnswerWhetherTheyHoldCellsAndWhetherAllAreInline) {
  expectRunQuestions(edgesOf<double>());
  expectRunQuestions(edgesOf<std::int64_t>());
  expectRunQuestions(narrowEdges<int>({0, -1, 7}));
  expectRunQuestions(narrowEdges<std::pair<int, int>>({{0, 0}, {-1, -1}}));
}

// Positions held in their handles and below a bound, asked of a whole run:
// every other kind of handle, and a value outside [0, bound), answers no
// wherever it stands.
TEST(LazyNumbers, RunsAnswerWhetherAllHoldPositionsBelowABound) {
  using L = Lazy<std::int64_t>;
  constexpr std::size_t n = 37;
  std::vector<L> run;
  for (std::size_t i = 0; i < n; ++i) run.push_back(L::value(static_cast<std::int64_t>(i % 10)));
  EXPECT_TRUE(L::allInlineBelow(run.data(), n, 10));
  EXPECT_FALSE(L::allInlineBelow(run.data(), n, 9));
  // A bound no answer of one compare can serve.
  EXPECT_FALSE(L::allInlineBelow(run.data(), n, std::numeric_limits<std::uint64_t>::max()));
  const auto evaluatedCell = [] {
    L x = L::defer([] { return std::int64_t{3}; });
    x.force();
    return x;
  };
  const std::vector<std::pair<const char*, std::function<L()>>> odds = {
      {"deferred", [] { return L::defer([] { return std::int64_t{3}; }); }},
      {"evaluated in a cell", evaluatedCell},
      {"reserved bits", [] { return L::value(std::int64_t{0x7FFC'0000'0000'0000}); }},
      {"empty", [] { return L(); }},
      {"negative", [] { return L::value(-1); }},
      {"the bound", [] { return L::value(10); }},
  };
  for (const auto& [name, make] : odds) {
    for (std::size_t p = 0; p < n; ++p) {
      SCOPED_TRACE(testing::Message() << name << " at " << p);
      std::vector<L> r = run;
      r[p] = make();
      EXPECT_FALSE(L::allInlineBelow(r.data(), n, 10));
      EXPECT_TRUE(L::allInlineBelow(r.data(), p, 10));
    }
  }
}

// ---------------------------------------------------------------------------
// Handles

TEST(LazyHandle, EmptyHandleRaises) {
  Lazy<int> e;
  EXPECT_TRUE(e.empty());
  EXPECT_FALSE(e.ready());
  EXPECT_FALSE(e.hasValue());
  expectPlatformError(e, "Lazy: use of an empty handle");
  Lazy<std::string> s;
  EXPECT_THROW((void)s.get(), Platform::Error);
  EXPECT_FALSE(sameCell(s, s));
}

TEST(LazyHandle, MoveEmptiesTheSourceCopyShares) {
  auto check = [](auto l, auto expected) {
    using L = decltype(l);
    L copy(l);
    EXPECT_EQ(copy.get(), expected);
    L moved(std::move(l));
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(moved.get(), expected);
    L assigned;
    assigned = moved;
    EXPECT_EQ(assigned.get(), expected);
    const L& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.get(), expected);
    L target = L::value(expected);
    target = std::move(moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(target.get(), expected);
    swap(target, moved);
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(moved.get(), expected);
  };
  check(Lazy<int>::value(5), 5);
  check(Lazy<int>::defer([] { return 6; }), 6);
  check(Lazy<std::string>::value("seven"), std::string("seven"));
  check(Lazy<std::string>::defer([] { return std::string("eight"); }), std::string("eight"));
}

TEST(LazyHandle, AssigningFromInsideItsOwnValue) {
  Lazy<Node> l = lazyNats(0, 3);
  l = l.get().next;  // the old node holds the new handle
  EXPECT_EQ(l.get().x, 1);
  l = std::move(const_cast<Node&>(l.get()).next);
  EXPECT_EQ(l.get().x, 2);
}

// ---------------------------------------------------------------------------
// Declared predecessors

TEST(LazyChain, DeclaredPredecessorRunsFirstAndIsKeptAlive) {
  std::string order;
  auto c = [&] {
    auto p = Lazy<int>::defer([&order] {
      order += "p";
      return 1;
    });
    // The closure reaches p only through the cell's own link.
    return Lazy<int>::deferAfter(p, [&order] {
      order += "c";
      return 2;
    });
  }();
  EXPECT_EQ(c.get(), 2);
  EXPECT_EQ(order, "pc");
}

TEST(LazyChain, AMovedPredecessorIsTakenOverByTheLink) {
  // The caller's handle is left empty; a pending predecessor lives on in the
  // link alone and runs first, an evaluated one is not linked.
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending ? "pending" : "evaluated");
    std::string order;
    Lazy<int> p = pending ? Lazy<int>::defer([&order] {
      order += "p";
      return 1;
    })
                          : Lazy<int>::value(1);
    Lazy<int> c = Lazy<int>::deferAfter(std::move(p), [&order] {
      order += "c";
      return 2;
    });
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(c.get(), 2);
    EXPECT_EQ(order, pending ? "pc" : "c");
  }
}

TEST(LazyChain, WalkStopsAtTheNearestEvaluatedCell) {
  int runs = 0;
  std::vector<Lazy<Int>> cells;
  auto last = scanChain(1000, &runs, -1, &cells);
  EXPECT_EQ(cells[499].get(), 499);
  EXPECT_EQ(runs, 500);
  EXPECT_FALSE(cells[500].ready());
  EXPECT_EQ(last.get(), 999);
  EXPECT_EQ(runs, 1000);
}

// ---------------------------------------------------------------------------
// Stack safety

TEST(LazyStack, LongScanForcesAndDropsInConstantStack) {
  for (const Pred pred : {Pred::Copied, Pred::Moved}) {
    Int last = -1;
    int runs = 0;
    heap::onSmallStack([&] {
      auto c = scanChain(kLong, &runs, -1, nullptr, pred);
      last = c.get();
    });
    EXPECT_EQ(last, kLong - 1);
    EXPECT_EQ(runs, kLong);
  }
}

TEST(LazyStack, UnforcedLongScanDropsInConstantStack) {
  for (const Pred pred : {Pred::Copied, Pred::Moved}) {
    int runs = 0;
    heap::onSmallStack([&] { (void)scanChain(kLong, &runs, -1, nullptr, pred); });
    EXPECT_EQ(runs, 0);
  }
}

TEST(LazyStack, UndeclaredChainOfClosuresDropsInConstantStack) {
  int live = 0;
  heap::onSmallStack([&] {
    auto c = Lazy<int>::defer([t = Tracker(&live)] { return 0; });
    for (Int i = 1; i < kLong; ++i) c = Lazy<int>::defer([p = c, t = Tracker(&live)] { return p.get() + 1; });
    EXPECT_EQ(live, kLong);
  });
  EXPECT_EQ(live, 0);
}

TEST(LazyStack, EveryCellOfAForcedScanHoldsItsValue) {
  bool allRight = false;
  heap::onSmallStack([&] {
    std::vector<Lazy<Int>> cells;
    cells.reserve(kLong);
    (void)scanChain(kLong, nullptr, -1, &cells).get();
    allRight = true;
    for (Int i = 0; i < kLong; ++i) allRight = allRight && cells[i].hasValue() && cells[i].get() == i;
  });
  EXPECT_TRUE(allRight);
}

TEST(LazyStack, FailedCellPassesItsErrorOnWithoutRunningLaterClosures) {
  const Int fail = kLong / 2;
  int runs = 0;
  std::vector<Lazy<Int>> cells;
  cells.reserve(kLong);
  heap::onSmallStack([&] {
    auto last = scanChain(kLong, &runs, fail, &cells);
    EXPECT_THROW(last.force(), std::runtime_error);
  });
  EXPECT_EQ(runs, fail + 1);
  EXPECT_EQ(cells[fail - 1].get(), fail - 1);
  for (Int i : {fail, fail + 1, kLong - 1}) {
    try {
      cells[i].force();
      ADD_FAILURE() << "cell " << i << " has no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "step 500000") << "cell " << i;
    }
  }
  EXPECT_EQ(runs, fail + 1);
  heap::onSmallStack([&] { cells.clear(); });
}

TEST(LazyStack, LongConsListOfValuesDropsInConstantStack) {
  int live = 0;
  heap::onSmallStack([&] {
    struct TNode {
      Tracker t;
      Lazy<TNode> next;
    };
    Lazy<TNode> list;
    for (Int i = 0; i < kLong; ++i) list = Lazy<TNode>::value(TNode{Tracker(&live), std::move(list)});
    EXPECT_EQ(live, kLong);
  });
  EXPECT_EQ(live, 0);
}

TEST(LazyStack, LongLazyConsListWalksAndDropsInConstantStack) {
  Int sumHeld = 0;
  Int sumStreamed = 0;
  heap::onSmallStack([&] {
    // Held from the head: every node stays, then goes with the head.
    Lazy<Node> head = lazyNats(0, kLong);
    for (Lazy<Node> cur = head; !cur.empty(); cur = cur.get().next) sumHeld += cur.get().x;
    // Not held: each node goes as the walk leaves it.
    for (Lazy<Node> cur = lazyNats(0, kLong); !cur.empty(); cur = cur.get().next) sumStreamed += cur.get().x;
  });
  EXPECT_EQ(sumHeld, kLong * (kLong - 1) / 2);
  EXPECT_EQ(sumStreamed, sumHeld);
}

// ---------------------------------------------------------------------------
// The release queue

// A binary tree of cells, each closure holding its two children.
Lazy<int> tree(int depth, int* live) {
  if (depth == 0) return Lazy<int>::defer([t = Tracker(live)] { return 1; });
  return Lazy<int>::defer(
      [l = tree(depth - 1, live), r = tree(depth - 1, live), t = Tracker(live)] { return l.get() + r.get(); });
}

TEST(LazyRelease, DroppingACellReleasesEverythingItHeld) {
  int live = 0;
  {
    auto root = tree(14, &live);
    EXPECT_EQ(live, (1 << 15) - 1);
  }
  EXPECT_EQ(live, 0);
  auto root = tree(10, &live);
  EXPECT_EQ(root.get(), 1 << 10);
  EXPECT_EQ(live, 0);
}

// A value whose destructor does lazy work of its own: forcing a chain and
// making and dropping cells, all while the queue is being drained.
struct BusyOnDrop {
  Lazy<Int> chain;
  Int* seen;
  int* live;
  ~BusyOnDrop() {
    *seen = chain.get();
    (void)tree(6, live).get();
    (void)scanChain(100, nullptr);
  }
};

TEST(LazyRelease, DestructorsThatForceAndDropCellsDuringADrain) {
  Int seen = -1;
  int live = 0;
  heap::onSmallStack([&] {
    Lazy<Lazy<BusyOnDrop>> outer;
    {
      int trackers = 0;
      auto chain = scanChain(10'000, nullptr);
      auto inner = Lazy<BusyOnDrop>::defer([chain, &seen, &live, t = Tracker(&trackers)] {
        return BusyOnDrop{chain, &seen, &live};
      });
      outer = Lazy<Lazy<BusyOnDrop>>::value(inner);
      inner.force();
      EXPECT_EQ(trackers, 0);
    }
    // Dropping outer drops inner, whose value's destructor works.
    outer = Lazy<Lazy<BusyOnDrop>>();
  });
  EXPECT_EQ(seen, 9'999);
  EXPECT_EQ(live, 0);
  // The queue is left in order: a new long chain still drops flat.
  int runs = 0;
  heap::onSmallStack([&] { (void)scanChain(kLong, &runs); });
  EXPECT_EQ(runs, 0);
}

// ---------------------------------------------------------------------------
// Cell memory

TEST(LazyMemory, CellsMadeAndDroppedOverAndOverHoldConstantMemory) {
  // Warm up every size used below, then repeat: each dead cell's block must
  // serve the next cell of its size.
  auto round = [](int i) {
    auto a = Lazy<std::string>::defer([i] { return std::string(40, static_cast<char>('a' + i % 26)); });
    auto b = Lazy<Int>::deferAfter(a, [a] { return static_cast<Int>(a.get().size()); });
    return b.get() + static_cast<Int>(Lazy<std::array<double, 4>>::value({1, 2, 3, 4}).get()[3]);
  };
  (void)round(0);
  const std::size_t before = heap::liveHeapBytes();
  Int sum = 0;
  for (int i = 0; i < 100000; ++i) sum += round(i);
  EXPECT_LT(heap::liveHeapBytes(), before + 4096);
  EXPECT_EQ(sum, 100000 * 44);
}

TEST(LazyMemory, CellsMadeOnOneThreadAreForcedAndDroppedOnAnother) {
  // Each block joins the pool of the thread where its cell dies, and a
  // finishing thread's pool serves the threads after it.
  constexpr int n = 20000;
  std::vector<Lazy<std::string>> cells;
  for (int round = 0; round < 3; ++round) {
    heap::onSmallStack([&] {
      for (int i = 0; i < n; ++i) cells.push_back(Lazy<std::string>::defer([i] { return std::to_string(i); }));
    });
    std::string last;
    heap::onSmallStack([&] {
      for (const auto& c : cells) last = c.get();
      cells = {};
    });
    EXPECT_EQ(last, std::to_string(n - 1));
  }
  for (int i = 0; i < n; ++i) cells.push_back(Lazy<std::string>::defer([i] { return std::to_string(i); }));
  EXPECT_EQ(cells[7].get(), "7");
}

// ---------------------------------------------------------------------------
// Shared functions

TEST(LazyShared, CellsOfOneOperationShareOneFunction) {
  struct Doubler {
    int* copies;
    Tracker t;
    Doubler(int* c, int* live) : copies(c), t(live) {}
    Doubler(const Doubler& o) : copies(o.copies), t(o.t) { ++*copies; }
    int operator()(int x) const { return 2 * x; }
  };
  int copies = 0;
  int live = 0;
  std::vector<Lazy<int>> cells;
  {
    Platform::Shared<Doubler> f(Doubler(&copies, &live));
    const int copiesAtStart = copies;
    for (int i = 0; i < 100; ++i) cells.push_back(Lazy<int>::defer([f, i] { return f(i); }));
    EXPECT_EQ(copies, copiesAtStart);
  }
  EXPECT_EQ(live, 1);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(cells[i].get(), 2 * i);
  EXPECT_EQ(live, 0) << "the function goes with the last cell that needed it";
}

// ---------------------------------------------------------------------------
// Cells made in runs (a bulk operation's batch)

// A closure whose copy throws once `armed` is set.
struct ThrowsOnCopy {
  bool* armed;
  explicit ThrowsOnCopy(bool* a) : armed(a) {}
  ThrowsOnCopy(const ThrowsOnCopy& o) : armed(o.armed) {
    if (*armed) throw std::runtime_error("copy");
  }
  int operator()() const { return 7; }
};

TEST(LazyBatch, CellsOfOneBatchRunOnceAndEachOutlivesTheOthers) {
  // More cells of one kind than a run holds, then two kinds in turn; some
  // forced, some kept past the others, the rest dropped unforced, by the
  // destructor or as a block drops them.
  const std::size_t before = heap::liveHeapBytes();
  int live = 0;
  int runs = 0;
  std::vector<Lazy<std::string>> strings;
  std::vector<Lazy<Int>> numbers;
  {
    Platform::CellBatch batch(100);
    for (int i = 0; i < 100; ++i) {
      if (i < 70) {
        strings.push_back(Lazy<std::string>::deferIn(&batch, [t = Tracker(&live), i, &runs] {
          ++runs;
          return std::to_string(i);
        }));
      } else {
        numbers.push_back(Lazy<Int>::deferIn(&batch, [i] { return Int{i}; }));
        numbers.push_back(Lazy<Int>::deferAfterIn(&batch, numbers.back(), [p = numbers.back()] { return p.get() + 1; }));
      }
    }
  }
  EXPECT_EQ(live, 70);
  // Kinds made in turn fill a run each, not a run per cell.
  EXPECT_LT(heap::liveHeapBytes(), before + 32 * 1024);
  for (std::size_t k = 0; k < strings.size(); k += 3) EXPECT_EQ(strings[k].get(), std::to_string(k));
  EXPECT_EQ(runs, 24);
  EXPECT_EQ(live, 46);
  {
    const Lazy<std::string> kept = strings[40];
    const Lazy<Int> keptNumber = numbers[15];
    {
      Platform::detail::RunDrops drops;
      for (auto& n : numbers) n.dropInto(drops);
      for (std::size_t k = 0; k < strings.size(); k += 2) strings[k].dropInto(drops);
    }
    numbers = {};
    strings = {};
    EXPECT_EQ(live, 1);
    EXPECT_EQ(kept.get(), "40");
    EXPECT_EQ(keptNumber.get(), 78);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(runs, 25);
  }
  EXPECT_LE(heap::liveHeapBytes(), before + 4096) << "a run outlived its cells";
}

// A closure that counts its runs and gives its number.
struct Numbered {
  int* runs;
  Int n;
  Int operator()() const { return ++*runs, n; }
};

TEST(LazyBatch, RowsOfCellsTakeRunsAsSingleCellsDo) {
  // Rows made a row of places at a time (shorter, longer than a run, one,
  // none), with single cells of the same kind and of another between them:
  // each cell is in a run, runs its own closure once, and the runs go with
  // their last cell.
  int runs = 0;
  std::vector<Lazy<Int>> numbers;
  std::vector<Lazy<std::string>> others;
  numbers.reserve(493);
  others.reserve(6);
  const std::size_t before = heap::liveHeapBytes();
  {
    Platform::CellBatch batch(700);
    std::allocator<Lazy<Int>> slots;
    for (const Int length : {50, 300, 1, 0, 129, 7}) {
      Lazy<Int>* row = slots.allocate(static_cast<std::size_t>(length) + 1);
      const Int base = static_cast<Int>(numbers.size());
      std::int64_t made = 0;
      const auto make = [&runs, base](std::int64_t j) noexcept { return Numbered{&runs, base + j}; };
      Lazy<Int>::deferRowIn(batch, row, length, make, made);
      EXPECT_EQ(made, length);
      for (Int j = 0; j < length; ++j) {
        numbers.push_back(std::move(row[j]));
        std::destroy_at(row + j);
      }
      slots.deallocate(row, static_cast<std::size_t>(length) + 1);
      numbers.push_back(Lazy<Int>::deferIn(&batch, Numbered{&runs, static_cast<Int>(numbers.size())}));
      others.push_back(Lazy<std::string>::deferIn(&batch, [length] { return std::to_string(length); }));
    }
  }
  ASSERT_EQ(numbers.size(), 493u);
  for (const Lazy<Int>& n : numbers) {
    const auto* cell = static_cast<const Platform::detail::CellBase*>(n.cellAddress());
    ASSERT_NE(cell->ops->blockBytes & Platform::detail::kInRun, 0u) << "a cell outside the runs";
  }
  EXPECT_EQ(runs, 0);
  for (std::size_t k = 0; k < numbers.size(); k += 2) EXPECT_EQ(numbers[k].get(), static_cast<Int>(k));
  for (std::size_t k = 0; k < numbers.size(); k += 4) EXPECT_EQ(numbers[k].get(), static_cast<Int>(k));
  EXPECT_EQ(runs, 247);
  EXPECT_EQ(others[4].get(), "129");
  {
    const Lazy<Int> kept = numbers[401];
    numbers.clear();
    others.clear();
    EXPECT_EQ(kept.get(), 401);
    EXPECT_EQ(runs, 248);
  }
  EXPECT_LE(heap::liveHeapBytes(), before + 4096) << "a run outlived its cells";
}

TEST(LazyBatch, AClosureThatFailsToBeMadeGivesItsPlaceBack) {
  bool armed = false;
  const ThrowsOnCopy f(&armed);
  std::vector<Lazy<int>> cells;
  {
    Platform::CellBatch batch(3);
    cells.push_back(Lazy<int>::deferIn(&batch, f));
    armed = true;
    EXPECT_THROW(cells.push_back(Lazy<int>::deferIn(&batch, f)), std::runtime_error);
    armed = false;
    cells.push_back(Lazy<int>::deferIn(&batch, f));
  }
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1].get(), 7);
  cells.erase(cells.begin());
  EXPECT_EQ(cells[0].get(), 7);
}

}  // namespace

}  // namespace lazy_test

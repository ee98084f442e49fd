// Deferred values, lazy lists and their zips and alignments, each against the
// same work written by hand in the same run, at 10^3 and 10^6 elements.
//
//   deferred value   Lazy<int>::defer, force, drop   | shared_ptr holding the closure
//   chain            10^n deferAfter steps, each     | shared_ptr + std::function steps,
//                    taking over its predecessor;    | each taking over its predecessor
//                    and with the predecessor copied |
//   list walk        List<int> walked                | std::forward_list<int> walked
//   list length      length of a List<int>           | std::distance over a forward_list
//   list map, walk   map over a List<int>, walked    | a mapped forward_list built, walked
//   list cons        List<int> built, walked, dropped| std::forward_list<int> the same
//   list zip/align   Platform::zip, align, padZip    | the result in a std::vector, and
//                                                    | a lazy cons list of shared_ptr cells
//   Seq zip/align    Data::Sequence zip, align, ...  | the result in a std::vector
//
// The list walks, maps and zips and their std::vector and forward_list
// baselines run at 10^3 and 10^7 elements, each with and without a second
// busy thread (second argument 1). The zips come again timed by turns with
// their std::vector rows in one row (the ByTurns rows).
//
// Compare medians of --benchmark_repetitions=5; run with glibc keeping freed
// memory (see CMakeLists.txt). Where the library takes its cells from
// mimalloc (loaded with it; malloc stays glibc's), the program tells mimalloc
// to keep freed memory too, so both sides run under the same rule: otherwise
// mimalloc gives back what a 10^7 row freed after half a second idle and each
// repetition of the list rows pays the page faults again. It is asked by name
// at run time, so the bench links no allocator of its own (linking one would
// make it the baselines' malloc). The program starts a second thread before
// any benchmark, so both sides pay what they pay in a threaded program.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <forward_list>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <Data/Align.hpp>
#include <Data/Sequence.hpp>
#include <Data/These.hpp>
#include <Data/Zip.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

#include "BusyThread.hpp"
#include "SameRun.hpp"

#if __has_include(<mimalloc.h>)
#include <dlfcn.h>
#include <mimalloc.h>
#endif

namespace {

using Platform::Lazy;
using Platform::List;

#if __has_include(<mimalloc.h>)
[[maybe_unused]] const bool freedMemoryKept = [] {
  using Disable = void (*)(mi_option_t);
  if (auto* disable = reinterpret_cast<Disable>(dlsym(RTLD_DEFAULT, "mi_option_disable")))
    disable(mi_option_allow_decommit);
  return true;
}();
#endif

[[maybe_unused]] const bool secondThreadStarted = [] {
  std::thread([] {}).join();
  return true;
}();

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(1'000'000);
}

// Lengths with and without the busy thread.
void listSizes(benchmark::internal::Benchmark* b) {
  for (const std::int64_t n : {1'000, 10'000'000})
    for (const std::int64_t busy : {0, 1}) b->Args({n, busy});
}
// The other list benches at the deferred values' lengths, never busy.
void quietSizes(benchmark::internal::Benchmark* b) {
  b->Args({1'000, 0})->Args({1'000'000, 0});
}

void perElement(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------------------
// Deferred value: create n, force each, drop all.

void BM_LazyDeferForceDrop(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<Lazy<int>> cells;
  cells.reserve(static_cast<std::size_t>(n));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) cells.push_back(Lazy<int>::defer([i] { return i * 3 + 1; }));
    std::int64_t sum = 0;
    for (const auto& c : cells) sum += c.get();
    benchmark::DoNotOptimize(sum);
    cells.clear();
  }
  perElement(state);
}
BENCHMARK(BM_LazyDeferForceDrop)->Apply(sizes);

// The hand-written thunk: a memoised closure behind a shared_ptr.
template <class F>
struct Thunk {
  F f;
  std::optional<int> v;
  int get() {
    if (!v) v = f();
    return *v;
  }
};

void BM_BaselineSharedPtrClosure(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  auto make = [](int i) {
    auto f = [i] { return i * 3 + 1; };
    return std::make_shared<Thunk<decltype(f)>>(Thunk<decltype(f)>{f, std::nullopt});
  };
  std::vector<decltype(make(0))> cells;
  cells.reserve(static_cast<std::size_t>(n));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) cells.push_back(make(i));
    std::int64_t sum = 0;
    for (const auto& c : cells) sum += c->get();
    benchmark::DoNotOptimize(sum);
    cells.clear();
  }
  perElement(state);
}
BENCHMARK(BM_BaselineSharedPtrClosure)->Apply(sizes);

// ---------------------------------------------------------------------------
// Chain: each step forces the one before; force the last, drop everything.

// Each step moves its predecessor into its link, as the baseline moves it
// into `prev`; the closure holds its own copy to read.
void BM_LazyChain(benchmark::State& state) {
  const auto n = state.range(0);
  for (auto _ : state) {
    Lazy<std::int64_t> c = Lazy<std::int64_t>::value(0);
    for (std::int64_t i = 1; i < n; ++i)
      c = Lazy<std::int64_t>::deferAfter(std::move(c), [p = c] { return p.get() + 1; });
    benchmark::DoNotOptimize(c.get());
  }
  perElement(state);
}
BENCHMARK(BM_LazyChain)->Apply(sizes);

// The same with the predecessor copied into the link (the caller keeps its
// handle until the assignment drops it).
void BM_LazyChainCopied(benchmark::State& state) {
  const auto n = state.range(0);
  for (auto _ : state) {
    Lazy<std::int64_t> c = Lazy<std::int64_t>::value(0);
    for (std::int64_t i = 1; i < n; ++i) c = Lazy<std::int64_t>::deferAfter(c, [p = c] { return p.get() + 1; });
    benchmark::DoNotOptimize(c.get());
  }
  perElement(state);
}
BENCHMARK(BM_LazyChainCopied)->Apply(sizes);

// A step holds its function and its predecessor until forced; forcing walks
// back iteratively and drops the predecessor links, as a careful hand-written
// chain must to survive 10^6 steps.
struct Step {
  std::function<std::int64_t(std::int64_t)> f;
  std::shared_ptr<Step> prev;
  std::int64_t value = 0;
  bool done = false;
};

std::int64_t forceStep(const std::shared_ptr<Step>& last, std::vector<Step*>& path) {
  path.clear();
  for (Step* s = last.get(); s && !s->done; s = s->prev.get()) path.push_back(s);
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    Step* s = *it;
    s->value = s->f(s->prev ? s->prev->value : 0);
    s->done = true;
    s->f = nullptr;
    s->prev.reset();
  }
  return last->value;
}

void dropSteps(std::shared_ptr<Step> s) {
  while (s && s.use_count() == 1) s = std::move(s->prev);
}

void BM_BaselineSharedPtrFunctionChain(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<Step*> path;
  for (auto _ : state) {
    auto c = std::make_shared<Step>();
    c->done = true;
    for (std::int64_t i = 1; i < n; ++i) {
      auto s = std::make_shared<Step>();
      s->f = [](std::int64_t x) { return x + 1; };
      s->prev = std::move(c);
      c = std::move(s);
    }
    benchmark::DoNotOptimize(forceStep(c, path));
    dropSteps(std::move(c));
  }
  perElement(state);
}
BENCHMARK(BM_BaselineSharedPtrFunctionChain)->Apply(sizes);

// ---------------------------------------------------------------------------
// Lists of int: walking a built list; building, walking and dropping one.

List<int> intList(std::int64_t n) {
  List<int> xs;
  for (auto i = static_cast<int>(n); i-- > 0;) xs = List<int>::cons(i, std::move(xs));
  return xs;
}

std::forward_list<int> intForwardList(std::int64_t n) {
  std::forward_list<int> xs;
  for (auto i = static_cast<int>(n); i-- > 0;) xs.push_front(i);
  return xs;
}

template <class Xs>
std::int64_t sumOf(const Xs& xs) {
  std::int64_t sum = 0;
  for (int x : xs) sum += x;
  return sum;
}

// Runs body(xs) once per iteration over a list of n ints made by `make`,
// with the busy thread asked for by the second argument.
template <class Make, class Body>
void overList(benchmark::State& state, Make make, Body body) {
  const auto xs = make(state.range(0));
  const BusyThread busy(state.range(1) != 0);
  for (auto _ : state) body(xs);
  perElement(state);
}

void BM_ListWalk(benchmark::State& state) {
  overList(state, intList, [](const List<int>& xs) { benchmark::DoNotOptimize(sumOf(xs)); });
}
BENCHMARK(BM_ListWalk)->Apply(listSizes);
void BM_BaselineForwardListWalk(benchmark::State& state) {
  overList(state, intForwardList, [](const std::forward_list<int>& xs) { benchmark::DoNotOptimize(sumOf(xs)); });
}
BENCHMARK(BM_BaselineForwardListWalk)->Apply(listSizes);

void BM_ListLength(benchmark::State& state) {
  overList(state, intList, [](const List<int>& xs) { benchmark::DoNotOptimize(Platform::length(xs)); });
}
BENCHMARK(BM_ListLength)->Apply(listSizes);
void BM_BaselineForwardListLength(benchmark::State& state) {
  overList(state, intForwardList,
           [](const std::forward_list<int>& xs) { benchmark::DoNotOptimize(std::distance(xs.begin(), xs.end())); });
}
BENCHMARK(BM_BaselineForwardListLength)->Apply(listSizes);

// Map a list (each element's application deferred), walk the result reading
// every element, drop it.
void BM_ListMapWalk(benchmark::State& state) {
  overList(state, intList, [](const List<int>& xs) {
    benchmark::DoNotOptimize(sumOf(Platform::map([](int x) { return x * 3 + 1; }, xs)));
  });
}
BENCHMARK(BM_ListMapWalk)->Apply(listSizes);
void BM_BaselineForwardListMapWalk(benchmark::State& state) {
  overList(state, intForwardList, [](const std::forward_list<int>& xs) {
    std::forward_list<int> ys;
    auto last = ys.before_begin();
    for (int x : xs) last = ys.insert_after(last, x * 3 + 1);
    benchmark::DoNotOptimize(sumOf(ys));
  });
}
BENCHMARK(BM_BaselineForwardListMapWalk)->Apply(listSizes);

void BM_ListConsBuildWalkDrop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sumOf(intList(state.range(0))));
  perElement(state);
  state.counters["bytes_per_cell"] = static_cast<double>(Platform::detail::consCellBytes<int>);
}
BENCHMARK(BM_ListConsBuildWalkDrop)->Apply(sizes);

void BM_BaselineForwardListBuildWalkDrop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sumOf(intForwardList(state.range(0))));
  perElement(state);
  // A node is the next pointer and the int; malloc rounds the block to 32.
  state.counters["bytes_per_cell"] = 32;
}
BENCHMARK(BM_BaselineForwardListBuildWalkDrop)->Apply(sizes);

// ---------------------------------------------------------------------------
// List zip / align / padZip: build the result over two evaluated lists of
// int (the second one shorter by a tenth), walk it reading every position,
// drop it.

std::int64_t readPos(const std::pair<int, int>& p) { return p.first + p.second; }
std::int64_t readPos(const Data::These::These<int, int>& t) {
  return (t.hasHere() ? t.here() : 0) + (t.hasThere() ? t.there() : 0);
}
std::int64_t readPos(const std::pair<std::optional<int>, std::optional<int>>& p) {
  return p.first.value_or(0) + p.second.value_or(0);
}

// Builds both inputs with `build` (the second shorter by a tenth), then
// times make(xs, ys) and a walk reading every position; then calls
// after(xs, ys) once, untimed.
template <class Build, class Make, class After>
void positions(benchmark::State& state, Build build, Make make, After after) {
  const auto xs = build(state.range(0));
  const auto ys = build(state.range(0) - state.range(0) / 10);
  {
    const BusyThread busy(state.range(1) != 0);
    for (auto _ : state) {
      auto zs = make(xs, ys);
      std::int64_t sum = 0;
      for (const auto& z : zs) sum += readPos(z);
      benchmark::DoNotOptimize(sum);
    }
  }
  perElement(state);
  after(xs, ys);
}
template <class Build, class Make>
void positions(benchmark::State& state, Build build, Make make) {
  positions(state, build, make, [](const auto&, const auto&) {});
}
// The same over lists, reporting the bytes of cells the walked result holds
// per position (cells, element cells and their run blocks).
template <class Make>
void listPositions(benchmark::State& state, Make make) {
  positions(state, intList, make, [&](const auto& xs, const auto& ys) {
    const std::size_t before = Platform::detail::cellBytesOutsideMalloc();
    auto zs = make(xs, ys);
    const std::int64_t n = Platform::length(zs);
    for (const auto& z : zs) benchmark::DoNotOptimize(readPos(z));
    const std::size_t held = Platform::detail::cellBytesOutsideMalloc() - before;
    state.counters["bytes_per_pos"] = static_cast<double>(held) / static_cast<double>(n);
  });
}

void BM_ListZip(benchmark::State& state) {
  listPositions(state, [](const auto& xs, const auto& ys) { return Data::Zip::zip(xs, ys); });
}
BENCHMARK(BM_ListZip)->Apply(listSizes);
void BM_ListAlign(benchmark::State& state) {
  listPositions(state, [](const auto& xs, const auto& ys) { return Data::Align::align(xs, ys); });
}
BENCHMARK(BM_ListAlign)->Apply(listSizes);
void BM_ListPadZip(benchmark::State& state) {
  listPositions(state, [](const auto& xs, const auto& ys) { return Data::Align::padZip(xs, ys); });
}
BENCHMARK(BM_ListPadZip)->Apply(listSizes);

// The hand-written lazy list: shared_ptr cells, each holding the closure
// that computes its head and tail until it is forced.
template <class T>
struct BCell {
  std::function<void(BCell&)> thunk;
  bool nil = false;
  T head{};
  std::shared_ptr<BCell> tail;
  BCell& force() {
    if (thunk) {
      auto f = std::move(thunk);
      thunk = nullptr;
      f(*this);
    }
    return *this;
  }
};
template <class T>
using BList = std::shared_ptr<BCell<T>>;

// Long lists are dropped front first, so their destructors do not recurse.
template <class T>
void dropB(BList<T> xs) {
  while (xs && xs.use_count() == 1) xs = std::move(xs->tail);
}

BList<int> intBList(std::int64_t n) {
  auto acc = std::make_shared<BCell<int>>();
  acc->nil = true;
  for (auto i = static_cast<int>(n); i-- > 0;) {
    auto c = std::make_shared<BCell<int>>();
    c->head = i;
    c->tail = std::move(acc);
    acc = std::move(c);
  }
  return acc;
}

// One result cell per position; `both`, `left`, `right` give the element
// where both lists, only xs, or only ys have one (null `left`/`right`: stop).
template <class U, class Both, class Left, class Right>
BList<U> alignB(BList<int> xs, BList<int> ys, const Both& both, const Left& left, const Right& right) {
  auto c = std::make_shared<BCell<U>>();
  c->thunk = [xs = std::move(xs), ys = std::move(ys), both, left, right](BCell<U>& self) {
    BCell<int>& x = xs->force();
    BCell<int>& y = ys->force();
    if (!x.nil && !y.nil) {
      self.head = both(x.head, y.head);
      self.tail = alignB<U>(x.tail, y.tail, both, left, right);
    } else if (!x.nil && left) {
      self.head = (*left)(x.head);
      self.tail = alignB<U>(x.tail, ys, both, left, right);
    } else if (!y.nil && right) {
      self.head = (*right)(y.head);
      self.tail = alignB<U>(xs, y.tail, both, left, right);
    } else {
      self.nil = true;
    }
  };
  return c;
}

struct BThese {
  std::uint8_t tag;
  int a, b;
};
std::int64_t readPos(const BThese& t) { return (t.tag != 1 ? t.a : 0) + (t.tag != 0 ? t.b : 0); }

using IntPair = std::pair<int, int>;
using OptPair = std::pair<std::optional<int>, std::optional<int>>;

// The three results the baselines build, as alignB's `both`, `left` and
// `right`: zip stops at the shorter input, align and padZip go on.
struct ZipShape {
  using U = IntPair;
  static constexpr auto both = [](int x, int y) { return IntPair(x, y); };
  static constexpr std::optional<U (*)(int)> left{}, right{};
};
struct AlignShape {
  using U = BThese;
  static constexpr auto both = [](int x, int y) { return BThese{2, x, y}; };
  static constexpr std::optional<U (*)(int)> left{[](int x) { return BThese{0, x, 0}; }};
  static constexpr std::optional<U (*)(int)> right{[](int y) { return BThese{1, 0, y}; }};
};
struct PadZipShape {
  using U = OptPair;
  static constexpr auto both = [](int x, int y) { return OptPair(x, y); };
  static constexpr std::optional<U (*)(int)> left{[](int x) { return OptPair(x, std::nullopt); }};
  static constexpr std::optional<U (*)(int)> right{[](int y) { return OptPair(std::nullopt, y); }};
};

template <class Shape>
void baselineListPositions(benchmark::State& state) {
  using U = typename Shape::U;
  BList<int> xs = intBList(state.range(0));
  BList<int> ys = intBList(state.range(0) - state.range(0) / 10);
  for (auto _ : state) {
    BList<U> zs = alignB<U>(xs, ys, Shape::both, Shape::left, Shape::right);
    std::int64_t sum = 0;
    for (BCell<U>* c = &zs->force(); !c->nil; c = &c->tail->force()) sum += readPos(c->head);
    benchmark::DoNotOptimize(sum);
    dropB(std::move(zs));
  }
  dropB(std::move(xs));
  dropB(std::move(ys));
  perElement(state);
}

void BM_BaselineListZip(benchmark::State& state) { baselineListPositions<ZipShape>(state); }
BENCHMARK(BM_BaselineListZip)->Apply(quietSizes);
void BM_BaselineListAlign(benchmark::State& state) { baselineListPositions<AlignShape>(state); }
BENCHMARK(BM_BaselineListAlign)->Apply(quietSizes);
void BM_BaselineListPadZip(benchmark::State& state) { baselineListPositions<PadZipShape>(state); }
BENCHMARK(BM_BaselineListPadZip)->Apply(quietSizes);

// ---------------------------------------------------------------------------
// Seq zip / align / padZip against the same result computed into a vector.

Data::Sequence::Seq<int> intSeq(std::int64_t n) {
  std::vector<Lazy<int>> items;
  for (int i = 0; i < static_cast<int>(n); ++i) items.push_back(Lazy<int>::value(i));
  return Data::Sequence::Seq<int>::fromLazies(std::move(items));
}

template <class Make>
void seqPositions(benchmark::State& state, Make make) {
  positions(state, intSeq, make);
}

void BM_SeqZip(benchmark::State& state) {
  seqPositions(state, [](const auto& xs, const auto& ys) { return Data::Zip::zip(xs, ys); });
}
BENCHMARK(BM_SeqZip)->Apply(quietSizes);
void BM_SeqAlign(benchmark::State& state) {
  seqPositions(state, [](const auto& xs, const auto& ys) { return Data::Align::align(xs, ys); });
}
BENCHMARK(BM_SeqAlign)->Apply(quietSizes);
void BM_SeqPadZip(benchmark::State& state) {
  seqPositions(state, [](const auto& xs, const auto& ys) { return Data::Align::padZip(xs, ys); });
}
BENCHMARK(BM_SeqPadZip)->Apply(quietSizes);

// The shape's result over xs and ys built in a std::vector, then walked
// reading every position: the sum read.
template <class Shape>
std::int64_t vectorPositions(const std::vector<int>& xs, const std::vector<int>& ys) {
  using U = typename Shape::U;
  const auto& both = Shape::both;
  const auto& left = Shape::left;
  const auto& right = Shape::right;
  std::vector<U> zs;
  const std::size_t common = std::min(xs.size(), ys.size());
  const std::size_t total = left ? std::max(xs.size(), ys.size()) : common;
  zs.reserve(total);
  for (std::size_t i = 0; i < common; ++i) zs.push_back(both(xs[i], ys[i]));
  if (left) {
    for (std::size_t i = common; i < xs.size(); ++i) zs.push_back((*left)(xs[i]));
    for (std::size_t i = common; i < ys.size(); ++i) zs.push_back((*right)(ys[i]));
  }
  std::int64_t sum = 0;
  for (const auto& z : zs) sum += readPos(z);
  return sum;
}
// 0, 1, ..., n - 1.
std::vector<int> intVector(std::int64_t n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(i);
  return v;
}

template <class Shape>
void baselineVectorPositions(benchmark::State& state) {
  const std::vector<int> xs = intVector(state.range(0));
  const std::vector<int> ys = intVector(state.range(0) - state.range(0) / 10);
  const BusyThread busy(state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(vectorPositions<Shape>(xs, ys));
  perElement(state);
  state.counters["bytes_per_pos"] = static_cast<double>(sizeof(typename Shape::U));
}

void BM_BaselineVectorZip(benchmark::State& state) { baselineVectorPositions<ZipShape>(state); }
BENCHMARK(BM_BaselineVectorZip)->Apply(listSizes);
void BM_BaselineVectorAlign(benchmark::State& state) { baselineVectorPositions<AlignShape>(state); }
BENCHMARK(BM_BaselineVectorAlign)->Apply(listSizes);
void BM_BaselineVectorPadZip(benchmark::State& state) { baselineVectorPositions<PadZipShape>(state); }
BENCHMARK(BM_BaselineVectorPadZip)->Apply(listSizes);

// Each list zip, align and padZip again, timed by turns with its vector row
// in one row (bench::measureByTurns; the `ratio` counter is the figure): as
// separate rows, a burst of other work on the machine during one row's
// repetitions moved the ratio by a quarter (zip at 10^3 from 3.9 to 5.1).
template <class Shape, class Make>
void listByTurns(benchmark::State& state, Make make) {
  const List<int> xs = intList(state.range(0));
  const List<int> ys = intList(state.range(0) - state.range(0) / 10);
  const std::vector<int> vx = intVector(state.range(0));
  const std::vector<int> vy = intVector(state.range(0) - state.range(0) / 10);
  bench::measureByTurns(
      state,
      [&] {
        auto zs = make(xs, ys);
        std::int64_t sum = 0;
        for (const auto& z : zs) sum += readPos(z);
        benchmark::DoNotOptimize(sum);
      },
      [&] { benchmark::DoNotOptimize(vectorPositions<Shape>(vx, vy)); });
}
void BM_ListZipByTurns(benchmark::State& state) {
  listByTurns<ZipShape>(state, [](const auto& xs, const auto& ys) { return Data::Zip::zip(xs, ys); });
}
BENCHMARK(BM_ListZipByTurns)->Apply(listSizes);
void BM_ListAlignByTurns(benchmark::State& state) {
  listByTurns<AlignShape>(state, [](const auto& xs, const auto& ys) { return Data::Align::align(xs, ys); });
}
BENCHMARK(BM_ListAlignByTurns)->Apply(listSizes);
void BM_ListPadZipByTurns(benchmark::State& state) {
  listByTurns<PadZipShape>(state, [](const auto& xs, const auto& ys) { return Data::Align::padZip(xs, ys); });
}
BENCHMARK(BM_ListPadZipByTurns)->Apply(listSizes);

}  // namespace

#pragma once
// What the benchmarks that set a library row beside its hand-written loop in
// the same run share: a second busy thread on request, the timed loop with
// items and heap allocations (and, run warm, page faults) per iteration, the
// two sides timed by turns in one row, and inputs made once.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include <Platform/Int.hpp>

#include "AllocCount.hpp"
#include "BusyThread.hpp"

namespace bench {

// Minor page faults of the calling thread so far. At 10^7 a result block
// that is fresh memory from the kernel costs more to fault in than the loop
// over it: both sides of a row must take as many, or the row compares the
// allocators rather than the loops.
inline long pageFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

// Runs body once per iteration with the busy thread asked for by the second
// argument, and reports items (the first argument) and operator-new
// allocations per iteration.
template <class F>
void measure(benchmark::State& state, F body) {
  const BusyThread busy(state.range(1) != 0);
  const std::size_t allocsBefore = alloccount::allocations();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  const auto allocs = static_cast<double>(alloccount::allocations() - allocsBefore);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["allocs"] = benchmark::Counter(allocs / static_cast<double>(state.iterations()));
}

// Runs body once untimed, then times it as measure does. A row that
// allocates its result afresh otherwise meets its storage cold on some runs
// and warm on others (which side first reaches memory the process has not
// touched yet depends on the order the rows run in), and at 10^7 elements one
// run that faults its pages in costs more than a copy. The `faults` counter
// is the page faults per timed iteration: 0 on both sides of a fair row.
template <class F>
void measureWarm(benchmark::State& state, F body) {
  body();
  const long before = pageFaults();
  bench::measure(state, body);
  state.counters["faults"] =
      benchmark::Counter(static_cast<double>(pageFaults() - before) / static_cast<double>(state.iterations()));
}

// The CPU time of f on the calling thread, in seconds, as the rows' own
// times count it: what other work on the machine takes is not in it.
template <class F>
double threadSeconds(F f) {
  timespec a{}, b{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
  f();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
  return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9;
}

// Times the library's body and the hand loop by turns in one row and reports
// the ratio of their times (`ratio`) beside each one's time per call
// (`libNs`, `handNs`); the row's own time is both sides' together. At 10^7 a
// row that only streams memory moved by a tenth or more between two rows of
// one process, and between processes, with what the other cores did to the
// memory bus and with where a block lay: as much as a row's bound. Taken by
// turns, each turn as many calls as make a million elements (one at 10^7)
// and the order swapped each round, both sides meet the same machine, and
// each takes its result from the heap block the other has just freed. Both
// run once untimed first.
template <class Lib, class Hand>
void measureByTurns(benchmark::State& state, Lib lib, Hand hand) {
  const BusyThread busy(state.range(1) != 0);
  const long batch = std::max(1L, 1'000'000L / static_cast<long>(state.range(0)));
  const auto turn = [batch](auto& body) {
    return threadSeconds([&] {
      for (long i = 0; i < batch; ++i) {
        body();
        benchmark::ClobberMemory();
      }
    });
  };
  lib();
  hand();
  const long faultsBefore = pageFaults();
  double libTime = 0, handTime = 0;
  bool libFirst = true;
  for (auto _ : state) {
    if (libFirst) {
      libTime += turn(lib);
      handTime += turn(hand);
    } else {
      handTime += turn(hand);
      libTime += turn(lib);
    }
    libFirst = !libFirst;
  }
  const double calls = static_cast<double>(state.iterations()) * static_cast<double>(batch);
  state.SetItemsProcessed(state.iterations() * batch * state.range(0));
  state.counters["ratio"] = libTime / handTime;
  state.counters["libNs"] = 1e9 * libTime / calls;
  state.counters["handNs"] = 1e9 * handTime / calls;
  state.counters["faults"] = static_cast<double>(pageFaults() - faultsBefore) / calls;
}

// The hand-written concat of std::vectors: the lengths summed, one reserved
// std::vector, each piece inserted at its end.
template <class E>
void handConcat(const std::vector<std::vector<E>>& parts) {
  std::size_t total = 0;
  for (const auto& p : parts) total += p.size();
  std::vector<E> out;
  out.reserve(total);
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  benchmark::DoNotOptimize(out.data());
}

// One input per type and length, made once.
template <class Vec, class Make>
const Vec& cached(Platform::Int n, Make make) {
  static std::map<Platform::Int, Vec> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, make(n)).first;
  return it->second;
}

// n values at(0), at(1), ... in a std::vector, made once per element type,
// value function and length.
template <class T, class F>
const std::vector<T>& valuesOf(Platform::Int n, F at) {
  return cached<std::vector<T>>(n, [at](Platform::Int m) {
    std::vector<T> v(static_cast<std::size_t>(m));
    for (Platform::Int i = 0; i < m; ++i) v[static_cast<std::size_t>(i)] = at(i);
    return v;
  });
}

// 10^3 and 10^7 elements, each without and with the busy thread.
inline void sizesAndLoad(benchmark::internal::Benchmark* b) {
  for (long busy : {0, 1})
    for (long n : {1'000L, 10'000'000L}) b->Args({n, busy});
  b->ArgNames({"n", "busy"})->Unit(benchmark::kMicrosecond);
}

// The heap's memory on 2 MiB pages, collapsed now, and the share of its
// resident bytes that are: a fraction, or -1 when the kernel offers none.
// Both sides of a row allocate from the heap (with malloc's mapping
// threshold raised, see the run command), and on 4 KiB pages a block streams
// up to 1.6x slower on the benchmark machines, by an amount that changes
// from block to block and from process to process, which made the two sides
// of a 10^7 row read at different speeds. Called before timing, once the
// inputs and a first result of each side are made; the blocks freed and
// allocated again while timing stay on the pages collapsed here.
inline double heapOnHugePages() {
  constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
  constexpr int collapse = 25;  // MADV_COLLAPSE, which older headers lack
  std::uintptr_t from = 0, to = 0;
  if (std::FILE* maps = std::fopen("/proc/self/maps", "r")) {
    char line[512];
    std::uintptr_t a = 0, b = 0;
    // Advised once, the heap is several mappings: take them all.
    while (std::fgets(line, sizeof line, maps))
      if (std::strstr(line, "[heap]") && std::sscanf(line, "%lx-%lx", &a, &b) == 2) {
        from = from == 0 ? a : std::min(from, a);
        to = std::max(to, b);
      }
    std::fclose(maps);
  }
  const std::uintptr_t start = (from + huge - 1) & ~(huge - 1), end = to & ~(huge - 1);
  if (end <= start) return -1;
  void* const p = reinterpret_cast<void*>(start);
  if (madvise(p, end - start, MADV_HUGEPAGE) != 0) return -1;
  madvise(p, end - start, collapse);  // best effort: the share below tells
  long rss = 0, onHuge = 0;
  if (std::FILE* smaps = std::fopen("/proc/self/smaps", "r")) {
    char line[512];
    bool inHeap = false;
    while (std::fgets(line, sizeof line, smaps)) {
      std::uintptr_t a = 0, b = 0;
      long kb = 0;
      if (std::sscanf(line, "%lx-%lx ", &a, &b) == 2)
        inHeap = a >= from && b <= to;
      else if (inHeap && std::sscanf(line, "Rss: %ld kB", &kb) == 1)
        rss += kb;
      else if (inHeap && std::sscanf(line, "AnonHugePages: %ld kB", &kb) == 1)
        onHuge += kb;
    }
    std::fclose(smaps);
  }
  return rss > 0 ? static_cast<double>(onHuge) / static_cast<double>(rss) : -1;
}

}  // namespace bench

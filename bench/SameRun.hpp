#pragma once
// What the benchmarks that set a library row beside its hand-written loop in
// the same run share: a second busy thread on request, the timed loop with
// items and heap allocations per iteration, and inputs made once.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include <Platform/Int.hpp>

#include "AllocCount.hpp"
#include "BusyThread.hpp"

namespace bench {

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

}  // namespace bench

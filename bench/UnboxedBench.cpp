// Unboxed arrays of double and Int at 10^3 and 10^7 elements: map, imap and
// indexed against the same work written by hand, and a pipeline of two maps
// and a fold. The hand loops allocate their results as the family does (one
// uninitialised block per column: new T[n]). The `allocs` counter is the
// heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Unboxed.hpp>

#include "AllocCount.hpp"
#include "SameRun.hpp"

namespace U = Data::Vector::Unboxed;
namespace B = Data::Vector::Fusion::Bundle::Monadic;
using Platform::Int;

namespace {

// One input array per element type and length, shared by both sides, so
// they read the same memory.
template <class T>
const U::Vector<T>& inputs(Int n) {
  static std::map<Int, U::Vector<T>> made;
  auto it = made.find(n);
  if (it == made.end())
    it = made.emplace(n, U::generate<T>(n, [](Int i) { return static_cast<T>(i % 997) * static_cast<T>(3); })).first;
  return it->second;
}

// Runs body once per iteration and reports items and allocations per
// iteration, and the share of the heap on 2 MiB pages (`huge`): a first run
// before timing makes both sides' blocks, which then go onto those pages.
template <class F>
void measure(benchmark::State& state, F body) {
  body();
  state.counters["huge"] = bench::heapOnHugePages();
  std::size_t allocs = 0;
  for (auto _ : state) {
    const std::size_t before = alloccount::allocations();
    body();
    allocs += alloccount::allocations() - before;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

// The family's operation on the array, as one iteration.
template <class T, class Op>
void unboxed(benchmark::State& state, Op op) {
  const U::Vector<T>& v = inputs<T>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(op(v)); });
}
// The hand loop into a fresh uninitialised block of n Ts.
template <class T, class Loop>
void hand(benchmark::State& state, Loop loop) {
  const U::Vector<T>& v = inputs<T>(state.range(0));
  const Int n = v.length();
  measure(state, [&] {
    std::unique_ptr<T[]> out(new T[static_cast<std::size_t>(n)]);
    loop(out.get(), v.data(), n);
    benchmark::DoNotOptimize(out.get());
  });
}

template <class T>
void BM_UnboxedMap(benchmark::State& state) {
  unboxed<T>(state, [](const U::Vector<T>& v) { return U::map([](T x) { return x * 3 + 1; }, v).data(); });
}
template <class T>
void BM_HandMap(benchmark::State& state) {
  hand<T>(state, [](T* o, const T* in, Int n) {
    for (Int i = 0; i < n; ++i) o[i] = in[i] * 3 + 1;
  });
}

template <class T>
void BM_UnboxedImap(benchmark::State& state) {
  unboxed<T>(state, [](const U::Vector<T>& v) {
    return U::imap([](Int i, T x) { return x * 3 + static_cast<T>(i); }, v).data();
  });
}
template <class T>
void BM_HandImap(benchmark::State& state) {
  hand<T>(state, [](T* o, const T* in, Int n) {
    for (Int i = 0; i < n; ++i) o[i] = in[i] * 3 + static_cast<T>(i);
  });
}

// indexed writes two columns: the indices and a copy of the elements.
template <class T>
void BM_UnboxedIndexed(benchmark::State& state) {
  unboxed<T>(state, [](const U::Vector<T>& v) { return U::indexed(v).template column<1>().data(); });
}
template <class T>
void BM_HandIndexed(benchmark::State& state) {
  hand<T>(state, [](T* o, const T* in, Int n) {
    std::unique_ptr<Int[]> is(new Int[static_cast<std::size_t>(n)]);
    Int* ip = is.get();
    for (Int i = 0; i < n; ++i) {
      ip[i] = i;
      o[i] = in[i];
    }
    benchmark::DoNotOptimize(ip);
  });
}

// Two maps and a fold over the array's bundle: one loop, nothing allocated
// for either map.
template <class T>
void BM_UnboxedMapMapFold(benchmark::State& state) {
  unboxed<T>(state, [](const U::Vector<T>& v) {
    const auto b = B::map([](T y) { return y * 3; }, B::map([](T x) { return x + 1; }, U::stream(v)));
    return B::foldlPrime([](T acc, T y) { return acc + y; }, T(0), b);
  });
}
template <class T>
void BM_HandMapMapFold(benchmark::State& state) {
  const U::Vector<T>& v = inputs<T>(state.range(0));
  const Int n = v.length();
  const T* in = v.data();
  measure(state, [&] {
    T s = 0;
    for (Int i = 0; i < n; ++i) s += (in[i] + 1) * 3;
    benchmark::DoNotOptimize(s);
  });
}

}  // namespace

#define UNBOXED_BENCH(name)                                                                  \
  BENCHMARK_TEMPLATE(name, double)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_TEMPLATE(name, Int)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond)
UNBOXED_BENCH(BM_UnboxedMap);
UNBOXED_BENCH(BM_HandMap);
UNBOXED_BENCH(BM_UnboxedImap);
UNBOXED_BENCH(BM_HandImap);
UNBOXED_BENCH(BM_UnboxedIndexed);
UNBOXED_BENCH(BM_HandIndexed);
UNBOXED_BENCH(BM_UnboxedMapMapFold);
UNBOXED_BENCH(BM_HandMapMapFold);

// Foreign-memory arrays: map, sum and the strict left fold over doubles, at
// 10^3 and 10^7 elements, against the same loops written by hand over raw
// pointers. Both map outputs are allocated the same way (one pinned block
// from the family's allocator).
#include <benchmark/benchmark.h>

#include <Data/Vector/Storable.hpp>
#include <Foreign/ForeignPtr.hpp>

namespace S = Data::Vector::Storable;
using Platform::Int;

namespace storable_bench {

S::Vector<double> inputs(Int n) {
  return S::generate<double>(n, [](Int i) { return static_cast<double>(i % 997) * 0.25; });
}

void BM_StorableMap(benchmark::State& state) {
  const S::Vector<double> v = inputs(state.range(0));
  for (auto _ : state) {
    S::Vector<double> w = S::map([](double x) { return x * 1.5 + 1.0; }, v);
    benchmark::DoNotOptimize(w.ptr.bytes());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawPointerMap(benchmark::State& state) {
  const S::Vector<double> v = inputs(state.range(0));
  const Int n = v.length;
  const double* in = v.ptr.get();
  for (auto _ : state) {
    auto out = Foreign::mallocPlainForeignPtrAlignedBytes<double>(n * 8, 8);
    double* o = out.ptr.get();
    for (Int i = 0; i < n; ++i) o[i] = in[i] * 1.5 + 1.0;
    benchmark::DoNotOptimize(out.ptr.bytes());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Times the family's fold(v) of the inputs to one double.
template <class Fold>
void timeFamilyFold(benchmark::State& state, Fold fold) {
  const S::Vector<double> v = inputs(state.range(0));
  for (auto _ : state) {
    double s = fold(v);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StorableSum(benchmark::State& state) {
  timeFamilyFold(state, [](const auto& v) { return S::sum(v); });
}

void BM_StorableFoldlPrime(benchmark::State& state) {
  timeFamilyFold(state, [](const auto& v) { return S::foldlPrime([](double acc, double x) { return acc + x; }, 0.0, v); });
}

// The baseline of both sum and foldlPrime: one left-to-right addition loop.
void BM_RawPointerSum(benchmark::State& state) {
  const S::Vector<double> v = inputs(state.range(0));
  const Int n = v.length;
  const double* in = v.ptr.get();
  for (auto _ : state) {
    double s = 0.0;
    for (Int i = 0; i < n; ++i) s += in[i];
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * n);
}


BENCHMARK(BM_StorableMap)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPointerMap)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StorableSum)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StorableFoldlPrime)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPointerSum)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace storable_bench

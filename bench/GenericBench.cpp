// The generic map and strict left fold over 10^7 doubles of a strict array
// family, against the same loops written by hand over a std::vector. Both map
// outputs are allocated the same way (one std::make_shared<std::vector>, as the
// recording family's basicUnsafeNew does).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <Data/Vector/Generic.hpp>

#include "Inputs.hpp"
#include "Recording.hpp"

namespace G = Data::Vector::Generic;

namespace generic_bench {

constexpr long kElems = 10'000'000;
using Doubles = recording::Vec<double, false>;

const std::vector<double>& inputs() {
  static const std::vector<double> xs = bench::repeating(kElems, 997, 0.25);
  return xs;
}

void BM_GenericMap(benchmark::State& state) {
  const Doubles v = recording::fromStd<double, false>(inputs());
  for (auto _ : state) {
    Doubles w = G::map([](double x) { return x * 1.5 + 1.0; }, v);
    benchmark::DoNotOptimize(w.store->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_GenericMap)->Unit(benchmark::kMillisecond);

void BM_HandWrittenMap(benchmark::State& state) {
  const std::vector<double>& xs = inputs();
  for (auto _ : state) {
    auto out = std::make_shared<std::vector<double>>(xs.size());
    double* o = out->data();
    for (std::size_t i = 0; i < xs.size(); ++i) o[i] = xs[i] * 1.5 + 1.0;
    benchmark::DoNotOptimize(out->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_HandWrittenMap)->Unit(benchmark::kMillisecond);

void BM_GenericFoldlPrime(benchmark::State& state) {
  const Doubles v = recording::fromStd<double, false>(inputs());
  for (auto _ : state) {
    double sum = G::foldlPrime([](double acc, double x) { return acc + x; }, 0.0, v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_GenericFoldlPrime)->Unit(benchmark::kMillisecond);

void BM_HandWrittenFold(benchmark::State& state) {
  const std::vector<double>& xs = inputs();
  for (auto _ : state) {
    double sum = 0.0;
    for (double x : xs) sum += x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_HandWrittenFold)->Unit(benchmark::kMillisecond);

}  // namespace generic_bench

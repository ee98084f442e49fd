// map -> filter -> sum over a bundle of 10^7 doubles in the identity context,
// against the same pipeline written by hand over a std::vector.
#include <benchmark/benchmark.h>

#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include "Inputs.hpp"
#include "Recording.hpp"

namespace B = Data::Vector::Fusion::Bundle::Monadic;

namespace bundle_bench {

// Both benchmarks report items per second over this many doubles, so their rates compare directly.
constexpr long kCount = 10'000'000;

// The function-local static builds the input once, on first call, so its cost falls outside every
// timed loop and both benchmarks read the same values.
const std::vector<double>& input() {
  static const std::vector<double> xs = bench::repeating(kCount, 1000, 0.5);
  return xs;
}

void BM_BundlePipeline(benchmark::State& state) {
  // The conversion to the recording family happens before the loop, so only the pipeline itself is
  // timed.
  const auto v = recording::fromStd<double, false>(input());
  for (auto _ : state) {
    // The bundle is rebuilt on every iteration, and the fold that consumes it drives the map and
    // the filter.
    auto b = B::filter([](double y) { return y > 100.0; }, B::map([](double x) { return x * 1.5 + 1.0; }, B::fromVector<Platform::Id>(v)));
    double sum = B::foldlPrime([](double acc, double y) { return acc + y; }, 0.0, b);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BundlePipeline)->Unit(benchmark::kMillisecond);

void BM_HandWrittenPipeline(benchmark::State& state) {
  const std::vector<double>& xs = input();
  for (auto _ : state) {
    double sum = 0.0;
    for (double x : xs) {
      // This uses the same arithmetic and threshold as the bundle pipeline, so the sums should
      // agree. For example, x = 66.0 gives y = 100.0, which fails y > 100.0 and is left out.
      const double y = x * 1.5 + 1.0;
      if (y > 100.0) sum += y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandWrittenPipeline)->Unit(benchmark::kMillisecond);

}  // namespace bundle_bench

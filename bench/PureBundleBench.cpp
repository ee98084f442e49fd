// Pure bundles: equality of two bundles of 10^6 doubles against
// std::ranges::equal, and the plain-function zip materialised into a
// primitive array (its chunks carry f unapplied, and the strict slots apply
// it) against a hand-written loop and against the bundle layer's zip at Id,
// whose chunks are its computed elements.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <Data/Vector/Fusion/Bundle.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive.hpp>

#include "Inputs.hpp"
#include "Recording.hpp"

namespace FB = Data::Vector::Fusion::Bundle;

namespace pure_bundle_bench {

constexpr long kCount = 1'000'000;

const std::vector<double>& input() {
  static const std::vector<double> xs = bench::repeating(kCount, 1000, 0.5);
  return xs;
}

void BM_PureBundleEq(benchmark::State& state) {
  const auto a = recording::fromStd<double, false>(input());
  const auto b = recording::fromStd<double, false>(input());
  for (auto _ : state) benchmark::DoNotOptimize(FB::fromVector(a) == FB::fromVector(b));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PureBundleEq)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenEq(benchmark::State& state) {
  const std::vector<double> a = input();
  const std::vector<double> b = input();
  for (auto _ : state) benchmark::DoNotOptimize(std::ranges::equal(a, b));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandWrittenEq)->Unit(benchmark::kMicrosecond);

auto plus = [](double x, double y) { return x + y; };
using DVec = Data::Vector::Primitive::Vector<double>;

// The zip materialised into a strict array: each element is computed as it
// is written.
void BM_PureZipWithMaterialise(benchmark::State& state) {
  const DVec a = Data::Vector::Primitive::fromList(input());
  for (auto _ : state) {
    const DVec out = Data::Vector::Generic::unstream<DVec>(FB::zipWith(plus, FB::fromVector(a), FB::fromVector(a)));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PureZipWithMaterialise)->Unit(benchmark::kMicrosecond);

void BM_EagerZipWithMaterialise(benchmark::State& state) {
  const DVec a = Data::Vector::Primitive::fromList(input());
  for (auto _ : state) {
    const DVec out =
        Data::Vector::Generic::unstream<DVec>(FB::Monadic::zipWith(plus, FB::fromVector(a), FB::fromVector(a)));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EagerZipWithMaterialise)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenZip(benchmark::State& state) {
  const std::vector<double>& xs = input();
  for (auto _ : state) {
    std::vector<double> out(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) out[i] = xs[i] + xs[i];
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandWrittenZip)->Unit(benchmark::kMicrosecond);

}  // namespace pure_bundle_bench

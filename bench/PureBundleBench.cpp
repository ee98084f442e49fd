// Pure bundles: equality of two bundles of 10^6 doubles against
// std::ranges::equal, and the plain-function zip (whose elements are
// deferred applications) summed against a hand-written loop and against the
// bundle layer's zip at Id, which computes each element as it steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <Data/Vector/Fusion/Bundle.hpp>

#include "Recording.hpp"

namespace FB = Data::Vector::Fusion::Bundle;

namespace {

constexpr long kCount = 1'000'000;

const std::vector<double>& input() {
  static const std::vector<double> xs = [] {
    std::vector<double> v(kCount);
    for (long i = 0; i < kCount; ++i) v[i] = static_cast<double>(i % 1000) * 0.5;
    return v;
  }();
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

void BM_PureZipWithSum(benchmark::State& state) {
  const auto a = recording::fromStd<double, false>(input());
  for (auto _ : state) {
    auto z = FB::zipWith(plus, FB::fromVector(a), FB::fromVector(a));
    benchmark::DoNotOptimize(FB::foldlPrime([](double acc, double y) { return acc + y; }, 0.0, z));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PureZipWithSum)->Unit(benchmark::kMicrosecond);

void BM_EagerZipWithSum(benchmark::State& state) {
  const auto a = recording::fromStd<double, false>(input());
  for (auto _ : state) {
    auto z = FB::Monadic::zipWith(plus, FB::fromVector(a), FB::fromVector(a));
    benchmark::DoNotOptimize(FB::foldlPrime([](double acc, double y) { return acc + y; }, 0.0, z));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EagerZipWithSum)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenZipSum(benchmark::State& state) {
  const std::vector<double>& xs = input();
  for (auto _ : state) {
    double sum = 0.0;
    for (double x : xs) sum += x + x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandWrittenZipSum)->Unit(benchmark::kMicrosecond);

}  // namespace

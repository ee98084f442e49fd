// Boxed arrays against hand-written baselines in the same run, at 10^3 and
// 10^6 elements:
//   - fromList + foldl' over evaluated doubles vs a std::vector<double> built
//     by push_back from the same list and summed;
//   - map + foldl' (deferred elements: one deferred application per element,
//     forced by the fold) vs the same pipeline over
//     std::vector<std::shared_ptr<double>> (one shared cell per element);
//   - force (a copy of a slice into storage of its own) vs copying the same
//     range of a std::vector<double>.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <Data/Vector.hpp>

#include "Inputs.hpp"

namespace V = Data::Vector;

namespace {

std::vector<double> inputs(long n) { return bench::repeating(n, 997, 0.25); }

constexpr auto plus = [](double acc, double x) { return acc + x; };
constexpr auto scale = [](double x) { return x * 1.5 + 1.0; };

void BM_BoxedFromListFoldl(benchmark::State& state) {
  const std::vector<double> xs = inputs(state.range(0));
  for (auto _ : state) {
    const V::Vector<double> v = V::fromList(xs);
    double sum = V::foldlPrime(plus, 0.0, v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVectorFromListFoldl(benchmark::State& state) {
  const std::vector<double> xs = inputs(state.range(0));
  for (auto _ : state) {
    std::vector<double> v;
    for (double x : xs) v.push_back(x);
    double sum = 0.0;
    for (double x : v) sum = plus(sum, x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedMapFoldl(benchmark::State& state) {
  const V::Vector<double> src = V::fromList(inputs(state.range(0)));
  for (auto _ : state) {
    const V::Vector<double> m = V::map(scale, src);
    double sum = V::foldlPrime(plus, 0.0, m);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SharedPtrMapFoldl(benchmark::State& state) {
  std::vector<std::shared_ptr<double>> src;
  for (double x : inputs(state.range(0))) src.push_back(std::make_shared<double>(x));
  for (auto _ : state) {
    std::vector<std::shared_ptr<double>> m;
    m.reserve(src.size());
    for (const auto& p : src) m.push_back(std::make_shared<double>(scale(*p)));
    double sum = 0.0;
    for (const auto& p : m) sum = plus(sum, *p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedForce(benchmark::State& state) {
  const long n = state.range(0);
  const V::Vector<double> src = V::fromList(inputs(n + 2));
  const V::Vector<double> slice = V::slice(1, n, src);
  for (auto _ : state) {
    const V::Vector<double> f = V::force(slice);
    benchmark::DoNotOptimize(f.array.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorCopy(benchmark::State& state) {
  const long n = state.range(0);
  const std::vector<double> src = inputs(n + 2);
  for (auto _ : state) {
    std::vector<double> f(src.begin() + 1, src.begin() + 1 + n);
    benchmark::DoNotOptimize(f.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_BoxedFromListFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorFromListFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedMapFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_SharedPtrMapFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedForce)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorCopy)->Arg(1'000)->Arg(1'000'000);

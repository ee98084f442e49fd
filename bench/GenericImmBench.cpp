// The generic zipWith and backpermute over the benchmark family (doubles in
// the recording family, positions as Int), at 10^3 and 10^7 elements, against
// the same loops written by hand over std::vectors. Outputs are allocated the
// same way on both sides (one std::make_shared<std::vector>, as the family's
// basicUnsafeNew does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include <Data/Vector/Generic.hpp>

#include "Recording.hpp"

namespace G = Data::Vector::Generic;

namespace generic_imm_bench {

using Doubles = recording::Vec<double, false>;
using Ints = recording::Vec<Platform::Int, false>;

// Element i is ((i + salt) mod 997) * 0.25, so every value lies between 0 and 249. For example,
// salt 3 makes element 0 equal 0.75. Different salts give the two inputs different patterns.
std::vector<double> doubles(long n, int salt) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<double>((i + salt) % 997) * 0.25;
  return v;
}

// A scattered permutation-like walk: position p reads (p * 7919) mod n.
std::vector<Platform::Int> positions(long n) {
  std::vector<Platform::Int> v(static_cast<std::size_t>(n));
  // Every value lies in [0, n). For both registered sizes, 1000 and 10^7, 7919 shares no factor
  // with n, so each position appears exactly once. For n = 1000, p = 1 reads position 919.
  for (long p = 0; p < n; ++p) v[static_cast<std::size_t>(p)] = static_cast<Platform::Int>((p * 7919) % n);
  return v;
}

void BM_GenericZipWith(benchmark::State& state) {
  // The input size comes from the benchmark argument, either 1000 or 10^7.
  const long n = state.range(0);
  const Doubles a = recording::fromStd<double, false>(doubles(n, 0));
  const Doubles b = recording::fromStd<double, false>(doubles(n, 3));
  for (auto _ : state) {
    // Both inputs have n elements, so the result also has n.
    Doubles w = G::zipWith([](double x, double y) { return x * 1.5 + y; }, a, b);
    benchmark::DoNotOptimize(w.store->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// The small size keeps the data in cache and the large one streams from memory.
BENCHMARK(BM_GenericZipWith)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenZipWith(benchmark::State& state) {
  const long n = state.range(0);
  const std::vector<double> xs = doubles(n, 0);
  const std::vector<double> ys = doubles(n, 3);
  for (auto _ : state) {
    // Taking the shorter length matches zipWith stopping at the end of either input. Here both
    // lengths are n.
    const std::size_t m = std::min(xs.size(), ys.size());
    auto out = std::make_shared<std::vector<double>>(m);
    double* o = out->data();
    for (std::size_t i = 0; i < m; ++i) o[i] = xs[i] * 1.5 + ys[i];
    benchmark::DoNotOptimize(out->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HandWrittenZipWith)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

void BM_GenericBackpermute(benchmark::State& state) {
  const long n = state.range(0);
  const Doubles v = recording::fromStd<double, false>(doubles(n, 0));
  const Ints is = recording::fromStd<Platform::Int, false>(positions(n));
  for (auto _ : state) {
    // The result has one element per position, and w[p] is v[is[p]].
    Doubles w = G::backpermute(v, is);
    benchmark::DoNotOptimize(w.store->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GenericBackpermute)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// The hand loop checks each position as the checked form must.
void BM_HandWrittenBackpermute(benchmark::State& state) {
  const long n = state.range(0);
  const std::vector<double> xs = doubles(n, 0);
  const std::vector<Platform::Int> is = positions(n);
  for (auto _ : state) {
    auto out = std::make_shared<std::vector<double>>(is.size());
    double* o = out->data();
    // Casting to unsigned lets one comparison reject negative positions as well as those too
    // large. For example, -1 becomes 2^64 - 1, which is at least len.
    const auto len = static_cast<std::uint64_t>(xs.size());
    for (std::size_t p = 0; p < is.size(); ++p) {
      const Platform::Int i = is[p];
      if (static_cast<std::uint64_t>(i) >= len) [[unlikely]]
        throw std::out_of_range("position");
      // The cast to size_t is safe to use as an index only after the check above has passed.
      o[p] = xs[static_cast<std::size_t>(i)];
    }
    benchmark::DoNotOptimize(out->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HandWrittenBackpermute)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace generic_imm_bench
